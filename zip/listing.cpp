// Listing: every member whose name matches a mask, reported in directory order.
#include <algorithm>
#include <limits>

#include "zip/unzip.h"

namespace zip {
namespace {

// a + b, held at the largest int64 instead of passing it.
int64_t SaturatingAdd(int64_t a, uint64_t b) {
    // Both operands are held at 2^63-1 or less before they are added, so the unsigned sum is at
    // most 2^64-2 and cannot wrap; the outer min then cuts it back to the int64 range. a must not
    // be negative: as uint64 it would be huge and the result would be the maximum.
    constexpr auto kMax = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    return static_cast<int64_t>(std::min(kMax, static_cast<uint64_t>(a) + std::min(b, kMax)));
}

}  // namespace

// The callback gets 0 with each matching member, then the number of matches with one closing
// record of totals, which comes even when nothing matched.
ListResult ListArchive(std::string_view archivePath, std::string_view mask,
                       const ListCallback& callback, std::string_view codePage) {
    if (archivePath.empty() || !callback) return {ZipMissingArgument, 0};
    ReportRecord record;
    DirCursor cursor;
    cursor.Names.SetCodePage(codePage);  // CP437 for one the system does not know
    const ZipStatus found = DirFindFirst(archivePath, cursor);
    // An archive without entries is no failure: the loop is skipped and totals of zero are
    // reported.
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
        record.DisplayName = cursor.DisplayName;
        record.StoredName = cursor.StoredName;
        record.Time = static_cast<int32_t>(cursor.Time);
        // Adding to 0 only clamps the unsigned size to what the signed field can hold.
        record.Size = SaturatingAdd(0, cursor.UncompressedSize);
        record.CompressedSize = SaturatingAdd(0, cursor.CompressedSize);
        record.Attributes = cursor.Attributes;
        record.Method = cursor.DataMethod;
        record.Ratio = CompressionRatio(record.CompressedSize, record.Size);
        record.Kind = RecordKind::Member;
        callback(0, record);
    }
    DirClose(cursor);

    // The record still holds the last member reported, so each field set in the loop is set again
    // here.
    record.Name = archivePath;
    record.DisplayName = archivePath;
    record.StoredName = {};
    record.Time = -1;
    record.Size = totalSize;
    record.CompressedSize = totalCompressed;
    record.Attributes = -1;
    record.Method = 0;
    record.Ratio = CompressionRatio(totalCompressed, totalSize);
    record.Kind = RecordKind::Totals;
    callback(count, record);
    return {ZipOk, count};
}

}  // namespace zip
