// Listing: every member whose name matches a mask, reported in directory order.
#include <algorithm>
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

// a + b, held at the largest int64 instead of passing it.
int64_t SaturatingAdd(int64_t a, uint64_t b) {
    constexpr auto kMax = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    return static_cast<int64_t>(std::min(kMax, static_cast<uint64_t>(a) + std::min(b, kMax)));
}

}  // namespace

ListResult ListArchive(std::string_view archivePath, std::string_view mask,
                       const ListCallback& callback) {
    if (archivePath.empty() || !callback) return {ZipMissingArgument, 0};
    ReportRecord record;
    DirCursor cursor;
    const ZipStatus found = DirFindFirst(archivePath, cursor);
    if (found != ZipOk && found != ZipNoMoreEntries) return {found, 0};
    int32_t count = 0;
    int64_t totalSize = 0;
    int64_t totalCompressed = 0;
    for (ZipStatus at = found; at == ZipOk; at = DirFindNext(cursor)) {
        if (!MatchMask(mask, cursor.Name)) continue;
        ++count;
        totalSize = SaturatingAdd(totalSize, cursor.UncompressedSize);
        totalCompressed = SaturatingAdd(totalCompressed, cursor.CompressedSize);
        record.Name = cursor.Name;
        record.StoredName = cursor.StoredName;
        record.Time = static_cast<int32_t>(cursor.Time);
        record.Size = SaturatingAdd(0, cursor.UncompressedSize);
        record.CompressedSize = SaturatingAdd(0, cursor.CompressedSize);
        record.Attributes = cursor.Attributes;
        record.Method = cursor.Method;
        record.Ratio = Ratio(record.CompressedSize, record.Size);
        record.Kind = RecordKind::Member;
        callback(0, record);
    }
    DirClose(cursor);

    record.Name = archivePath;
    record.StoredName = {};
    record.Time = -1;
    record.Size = totalSize;
    record.CompressedSize = totalCompressed;
    record.Attributes = -1;
    record.Method = 0;
    record.Ratio = Ratio(totalCompressed, totalSize);
    record.Kind = RecordKind::Totals;
    callback(count, record);
    return {ZipOk, count};
}

}  // namespace zip
