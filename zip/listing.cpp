// Listing: every member whose name matches a mask, reported in directory order.
#include <limits>

#include "unzip.h"

namespace zip {
namespace {

// The ratio of two sizes of any magnitude: CompressionRatio works on int32,
// so sizes beyond it lose two digits at a time first.
int32_t Ratio(int64_t compressed, int64_t uncompressed) {
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    while (compressed > kMax || uncompressed > kMax) {
        compressed /= 100;
        uncompressed /= 100;
    }
    return CompressionRatio(static_cast<int32_t>(compressed), static_cast<int32_t>(uncompressed));
}

}  // namespace

ListResult ListArchive(std::string_view archivePath, std::string_view mask,
                       const ListCallback& callback) {
    if (archivePath.empty() || !callback) return {ZipMissingArgument, 0};
    int32_t leadIn = -1;
    if (!IsZipArchive(archivePath, leadIn)) return {ZipNotArchive, 0};
    ReportRecord record;
    DirCursor cursor;
    if (DirFindFirst(archivePath, cursor, leadIn) != ZipOk) return {ZipDirectoryError, 0};
    int32_t count = 0;
    int64_t totalSize = 0;
    int64_t totalCompressed = 0;
    do {
        if (!MatchMask(mask, cursor.Name)) continue;
        ++count;
        totalSize += cursor.UncompressedSize;
        totalCompressed += cursor.CompressedSize;
        record.Name = cursor.Name;
        record.Time = static_cast<int32_t>(cursor.Time);
        record.Size = cursor.UncompressedSize;
        record.CompressedSize = cursor.CompressedSize;
        record.Attributes = cursor.Attributes;
        record.Method = cursor.Method;
        record.Ratio = Ratio(cursor.CompressedSize, cursor.UncompressedSize);
        record.Status = ReportListed;
        callback(0, record);
    } while (DirFindNext(cursor) == ZipOk);
    DirClose(cursor);

    record.Name = archivePath;
    record.Time = -1;
    record.Size = totalSize;
    record.CompressedSize = totalCompressed;
    record.Attributes = -1;
    record.Method = 0;
    record.Ratio = Ratio(totalCompressed, totalSize);
    record.Status = ReportFinished;
    callback(count, record);
    return {ZipOk, count};
}

}  // namespace zip
