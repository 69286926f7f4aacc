// Finding the archive in a file (its end records and directory) and the
// central directory cursor.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "zip/decrypt.h"
#include "zip/unzip.h"
#include "zip/zipformat.h"

namespace zip {
namespace {

namespace fmt = format;

// File positions are signed 64-bit here while ZIP64 stores unsigned 64-bit values, so a stored
// value is compared with this limit before it is cast to int64_t.
constexpr int64_t kMaxOffset = std::numeric_limits<int64_t>::max();

// Returns -1 when fstat fails; LocateIn turns that into ZipFileError.
int64_t FileSize(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return -1;
    return st.st_size;
}

// A negative offset, a failed read and different bytes all give false, so a caller cannot tell a
// read error from a mismatch.
bool SignatureAt(const ReadAtFunction& readAt, int64_t offset, uint32_t signature) {
    uint8_t bytes[4];
    return offset >= 0 && readAt(offset, bytes, sizeof bytes) &&
           fmt::HasSignature(bytes, signature);
}

// One central directory entry decoded from its bytes (at least the fixed
// part, and its lengths checked to fit), as the cursor shows it.
void DecodeEntry(const uint8_t* entry, DirCursor& cursor) {
    const size_t nameLength = fmt::Load16(entry + fmt::kCentralNameLength);
    const size_t extraLength = fmt::Load16(entry + fmt::kCentralExtraLength);
    cursor.Method = fmt::Load16(entry + fmt::kCentralMethod);
    cursor.Flags = fmt::Load16(entry + fmt::kCentralFlags);
    cursor.Time = fmt::Load32(entry + fmt::kCentralDosTime);
    const uint32_t compressed = fmt::Load32(entry + fmt::kCentralCompressedSize);
    const uint32_t uncompressed = fmt::Load32(entry + fmt::kCentralUncompressedSize);
    const uint32_t offset = fmt::Load32(entry + fmt::kCentralLocalHeaderOffset);
    const uint8_t host = entry[fmt::kCentralHostSystem];
    const uint32_t external = fmt::Load32(entry + fmt::kCentralExternalAttributes);
    cursor.Attributes = host == fmt::kHostMsDos ? static_cast<uint8_t>(external) : uint8_t{0};
    cursor.UnixMode = host == fmt::kHostUnix || host == fmt::kHostMacOsX
                          ? static_cast<uint16_t>(external >> 16)
                          : uint16_t{0};

    const uint8_t* const name = entry + fmt::kCentralHeaderSize;
    const uint8_t* const extra = name + nameLength;
    cursor.StoredName = {reinterpret_cast<const char*>(name), nameLength};
    cursor.Names.Decode(cursor.StoredName, cursor.Flags, extra, extraLength, cursor.DisplayName);
    cursor.Name = cursor.DisplayName;
    SlashesToBackslashes(cursor.Name);
    cursor.DataMethod = cursor.Method;
    if (cursor.Method == kMethodAes) {
        if (const std::optional<AesField> aes = FindAesField(extra, extraLength))
            cursor.DataMethod = aes->Method;
    }

    // The ZIP64 field holds, in this order, each value whose field is full.
    cursor.Damaged = false;
    size_t zip64Length = 0;
    const uint8_t* zip64 = fmt::FindExtraField(extra, extraLength, fmt::kExtraZip64, zip64Length);
    const auto wide = [&](uint32_t narrow) -> uint64_t {
        if (narrow != fmt::kZip64Marker32) return narrow;
        if (zip64 == nullptr || zip64Length < 8) {
            cursor.Damaged = true;
            return narrow;
        }
        const uint64_t value = fmt::Load64(zip64);
        zip64 += 8;
        zip64Length -= 8;
        return value;
    };
    cursor.UncompressedSize = wide(uncompressed);
    cursor.CompressedSize = wide(compressed);
    cursor.HeaderOffset = wide(offset);
    if (cursor.UncompressedSize > uint64_t{kMaxOffset} ||
        cursor.CompressedSize > uint64_t{kMaxOffset} ||
        cursor.HeaderOffset > uint64_t{kMaxOffset}) {
        cursor.Damaged = true;
    }

    size_t timeLength = 0;
    const uint8_t* const time =
        fmt::FindExtraField(extra, extraLength, fmt::kExtraExtendedTime, timeLength);
    cursor.ModifiedTime.reset();
    if (time != nullptr && timeLength >= 5 && (time[0] & fmt::kExtendedTimeModified) != 0)
        cursor.ModifiedTime = static_cast<int32_t>(fmt::Load32(time + 1));
}

// The size of the entry at `at` in the image when it is whole (signature,
// fixed part, name, extra field and comment within `size`), else 0.
size_t EntrySize(const uint8_t* image, size_t size, size_t at) {
    // Needs at <= size, else the subtraction wraps; both callers test at < size first.
    const size_t left = size - at;
    if (left < fmt::kCentralHeaderSize) return 0;
    const uint8_t* const entry = image + at;
    if (!fmt::HasSignature(entry, fmt::kCentralHeaderSignature)) return 0;
    // Three 16-bit lengths plus the fixed part stay below 200,000, so the sum cannot overflow. A
    // whole entry is never empty, which leaves 0 free to mean failure.
    const size_t entrySize = fmt::kCentralHeaderSize +
                             fmt::Load16(entry + fmt::kCentralNameLength) +
                             fmt::Load16(entry + fmt::kCentralExtraLength) +
                             fmt::Load16(entry + fmt::kCentralCommentLength);
    return entrySize <= left ? entrySize : 0;
}

// Whether the image is exactly `entries` whole entries (of a 16-bit count:
// the count's low 16 bits, as writers that know no ZIP64 record it),
// optionally closed by a digital signature record; entries becomes the
// number found.
bool ParsesAsDirectory(const std::vector<uint8_t>& image, uint64_t& entries, bool wideCount) {
    const size_t size = image.size();
    size_t at = 0;
    uint64_t found = 0;
    while (at < size) {
        const uint8_t* const p = image.data() + at;
        if (size - at >= fmt::kDigitalSignatureHeaderSize &&
            fmt::HasSignature(p, fmt::kDigitalSignatureSignature)) {
            // The signature record must reach exactly to the end of the image, and it is not
            // counted as an entry.
            if (size - at - fmt::kDigitalSignatureHeaderSize != fmt::Load16(p + 4)) return false;
            break;
        }
        const size_t entrySize = EntrySize(image.data(), size, at);
        if (entrySize == 0) return false;
        at += entrySize;
        ++found;
    }
    // With a 16-bit count, 70000 entries are recorded as 4464 (70000 - 65536). The masked
    // comparison accepts that, and entries then becomes 70000.
    if (wideCount ? found != entries : (found & 0xFFFF) != entries) return false;
    entries = found;
    return true;
}

// What one end record candidate declares.
struct Declared {
    int64_t DirectoryEnd = 0;  // where the directory must end: the (ZIP64) end record
    uint64_t Size = 0;
    uint64_t Offset = 0;
    uint64_t Entries = 0;
    bool Zip64 = false;
    bool Split = false;  // the records name other parts of a split set
};

// Reads the end record at position (and the ZIP64 records it leads to);
// false when they are not whole.
bool ReadDeclared(int64_t position, const uint8_t* record, const ReadAtFunction& readAt,
                  Declared& declared) {
    declared.DirectoryEnd = position;
    declared.Entries = fmt::Load16(record + fmt::kEndEntries);
    declared.Size = fmt::Load32(record + fmt::kEndDirectorySize);
    declared.Offset = fmt::Load32(record + fmt::kEndDirectoryOffset);
    declared.Zip64 = false;
    declared.Split = fmt::Load16(record + fmt::kEndThisDisk) != 0 ||
                     fmt::Load16(record + fmt::kEndDirectoryDisk) != 0;
    const int64_t locatorAt = position - static_cast<int64_t>(fmt::kZip64LocatorSize);
    uint8_t locator[fmt::kZip64LocatorSize];
    if (locatorAt < 0 || !readAt(locatorAt, locator, sizeof locator) ||
        !fmt::HasSignature(locator, fmt::kZip64LocatorSignature)) {
        return true;
    }
    // The ZIP64 end record stands where the locator says or, in an archive
    // behind a lead-in whose offsets count from its own start, right before
    // the locator.
    uint8_t zip64[fmt::kZip64EndRecordSize];
    const uint64_t recorded = fmt::Load64(locator + fmt::kZip64LocatorRecordOffset);
    const int64_t adjacent = locatorAt - static_cast<int64_t>(fmt::kZip64EndRecordSize);
    int64_t at = -1;
    for (const int64_t candidate :
         {recorded <= uint64_t{kMaxOffset} ? static_cast<int64_t>(recorded) : int64_t{-1},
          adjacent}) {
        if (candidate >= 0 && candidate <= adjacent && readAt(candidate, zip64, sizeof zip64) &&
            fmt::HasSignature(zip64, fmt::kZip64EndRecordSignature)) {
            at = candidate;
            break;
        }
    }
    if (at < 0) return false;
    declared.DirectoryEnd = at;
    declared.Entries = fmt::Load64(zip64 + fmt::kZip64EndEntries);
    declared.Size = fmt::Load64(zip64 + fmt::kZip64EndDirectorySize);
    declared.Offset = fmt::Load64(zip64 + fmt::kZip64EndDirectoryOffset);
    declared.Zip64 = true;
    declared.Split = fmt::Load32(zip64 + fmt::kZip64EndThisDisk) != 0 ||
                     fmt::Load32(zip64 + fmt::kZip64EndDirectoryDisk) != 0 ||
                     fmt::Load32(locator + fmt::kZip64LocatorDisks) > 1;
    return true;
}

// The outcome of trying one candidate.
enum class Tried { Found, NotHere, ReadFailed, NoMemory, SplitSet };

Tried TryCandidate(int64_t fileSize, int64_t position, const uint8_t* record,
                   const ReadAtFunction& readAt, uint64_t& budget, DirectoryLocation& location,
                   std::vector<uint8_t>& image) {
    Declared declared;
    if (!ReadDeclared(position, record, readAt, declared)) return Tried::NotHere;
    // The last part of a split set: its records name other parts, and its
    // offsets count in them. Told as such when the record is whole (its
    // comment ends the file), not found by chance in some member's data.
    if (declared.Split && position + static_cast<int64_t>(fmt::kEndRecordSize) +
                                  fmt::Load16(record + fmt::kEndCommentLength) ==
                              fileSize) {
        return Tried::SplitSet;
    }
    const auto end = static_cast<uint64_t>(declared.DirectoryEnd);
    if (declared.Size > end || declared.Offset > end - declared.Size) return Tried::NotHere;
    // Entries of at least 46 bytes each.
    if (declared.Entries > declared.Size / fmt::kCentralHeaderSize) return Tried::NotHere;
    if (declared.Entries == 0 && declared.Size > 0 && declared.Zip64) return Tried::NotHere;
    const auto start = static_cast<int64_t>(end - declared.Size);
    const int64_t shift = start - static_cast<int64_t>(declared.Offset);
    if (declared.Size > 0) {
        if (!SignatureAt(readAt, start, fmt::kCentralHeaderSignature)) return Tried::NotHere;
        if (declared.Size > budget) return Tried::NotHere;
        budget -= declared.Size;
        try {
            image.resize(static_cast<size_t>(declared.Size));
        } catch (const std::bad_alloc&) {
            return Tried::NoMemory;
        }
        if (!readAt(start, image.data(), image.size())) return Tried::ReadFailed;
        if (!ParsesAsDirectory(image, declared.Entries, declared.Zip64)) return Tried::NotHere;
    } else {
        image.clear();
        if (declared.Entries != 0) return Tried::NotHere;
    }
    location = {position, start, declared.Size, declared.Entries, shift, declared.Zip64};
    // Offsets counted from the archive's own start: its first member must
    // stand there, else the directory was found only by chance.
    if (shift != 0 && !image.empty()) {
        DirCursor first;
        DecodeEntry(image.data(), first);
        if (first.Damaged || first.HeaderOffset > static_cast<uint64_t>(kMaxOffset - shift) ||
            !SignatureAt(readAt, static_cast<int64_t>(first.HeaderOffset) + shift,
                         fmt::kLocalHeaderSignature)) {
            return Tried::NotHere;
        }
    }
    return Tried::Found;
}

}  // namespace

// --- Finding the archive ---------------------------------------------------------

ZipStatus LocateDirectory(int64_t fileSize, const ReadAtFunction& readAt,
                          DirectoryLocation& location, std::vector<uint8_t>& image) {
    image.clear();
    if (fileSize < static_cast<int64_t>(fmt::kEndRecordSize)) {
        return fileSize >= 4 && SignatureAt(readAt, 0, fmt::kLocalHeaderSignature)
                   ? ZipDirectoryError
                   : ZipNotArchive;
    }
    const auto tailSize =
        static_cast<size_t>(std::min<int64_t>(fileSize, static_cast<int64_t>(fmt::kEndRecordSpan)));
    const int64_t tailStart = fileSize - static_cast<int64_t>(tailSize);
    std::vector<uint8_t> tail(tailSize);
    if (!readAt(tailStart, tail.data(), tail.size())) return ZipFileError;
    // What the candidates may read of directories, all together.
    uint64_t budget = 2 * static_cast<uint64_t>(fileSize);
    bool anyCandidate = false;
    for (size_t i = tailSize - fmt::kEndRecordSize + 1; i-- > 0;) {
        const uint8_t* const record = tail.data() + i;
        if (record[0] != 'P' || !fmt::HasSignature(record, fmt::kEndRecordSignature)) continue;
        anyCandidate = true;
        switch (TryCandidate(fileSize, tailStart + static_cast<int64_t>(i), record, readAt, budget,
                             location, image)) {
            case Tried::Found:
                return ZipOk;
            case Tried::SplitSet:
                std::vector<uint8_t>().swap(image);
                return ZipSplitArchive;
            case Tried::ReadFailed:
                image.clear();
                return ZipFileError;
            case Tried::NoMemory:
                image.clear();
                return ZipDirectoryError;
            case Tried::NotHere:
                break;
        }
    }
    std::vector<uint8_t>().swap(image);
    // The first part of a split set opens with the split signature; its
    // end record is on the last part.
    if (SignatureAt(readAt, 0, fmt::kSplitSignature)) return ZipSplitPart;
    if (anyCandidate) return ZipDirectoryError;
    return SignatureAt(readAt, 0, fmt::kLocalHeaderSignature) ? ZipDirectoryError : ZipNotArchive;
}

namespace {

ZipStatus LocateIn(int fd, DirectoryLocation& location, std::vector<uint8_t>& image) {
    const int64_t size = FileSize(fd);
    if (size < 0) return ZipFileError;
    return LocateDirectory(
        size,
        [fd](int64_t offset, uint8_t* buffer, size_t count) {
            // A short read counts as a failure, so the search never looks at a partly filled
            // buffer.
            return ReadAt(fd, offset, buffer, count) == static_cast<int64_t>(count);
        },
        location, image);
}

}  // namespace

// leadIn is -1 whenever the result is false. On success it is the directory's shift, 0 when the
// recorded offsets already count from the start of the file.
bool IsZipArchive(std::string_view path, int64_t& leadIn) {
    leadIn = -1;
    std::string own(path);
    SlashesToBackslashes(own);
    if (own.ends_with('\\')) own.pop_back();
    const UniqueFd file = OpenForReading(NativePath(own));
    if (!file.IsOpen()) return false;
    struct stat st {};
    // A directory can also be opened for reading on POSIX systems, so the file type is checked
    // before searching.
    if (::fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    DirectoryLocation location;
    std::vector<uint8_t> image;
    if (LocateIn(file.Get(), location, image) != ZipOk) return false;
    leadIn = location.Shift;
    return true;
}

// --- Directory cursor ---------------------------------------------------------------

namespace {

// Whether the file name ends in ".z" and two or more digits, as the parts of
// a split set before the last do (".z01", ".Z02", ".z100").
bool IsSplitPartName(std::string_view path) {
    size_t digits = 0;
    while (digits < path.size() && path[path.size() - 1 - digits] >= '0' &&
           path[path.size() - 1 - digits] <= '9') {
        ++digits;
    }
    if (digits < 2 || path.size() < digits + 2) return false;
    const size_t dot = path.size() - digits - 2;
    return path[dot] == '.' && (path[dot + 1] == 'z' || path[dot + 1] == 'Z');
}

}  // namespace

ZipStatus DirFindFirst(std::string_view path, DirCursor& cursor) {
    DirClose(cursor);
    cursor.Archive = OpenForReading(NativePath(path));
    if (!cursor.IsOpen()) return ZipFileError;
    struct stat st {};
    if (::fstat(cursor.Archive.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        DirClose(cursor);
        return ZipNotArchive;
    }
    ZipStatus status = LocateIn(cursor.Archive.Get(), cursor.Location, cursor.Image);
    if (status != ZipOk) {
        DirClose(cursor);
        // The parts before the last are named .z01, .z02, ...: such a file
        // without an end record of its own is one of them.
        if ((status == ZipNotArchive || status == ZipDirectoryError) && IsSplitPartName(path))
            status = ZipSplitPart;
        return status;
    }
    cursor.Position = 0;
    cursor.EntriesLeft = cursor.Image.empty() ? 0 : cursor.Location.Entries;
    return DirFindNext(cursor);
}

// Overwrites the cursor's entry fields with the next entry. A Damaged entry still returns ZipOk,
// so the caller has to look at that flag. At the end the cursor is closed, and further calls keep
// returning ZipNoMoreEntries.
ZipStatus DirFindNext(DirCursor& cursor) {
    if (!cursor.IsOpen()) return ZipNoMoreEntries;
    // LocateDirectory made sure of every entry; the count ends the walk
    // before a digital signature record.
    const size_t entrySize =
        cursor.EntriesLeft > 0 && cursor.Position < cursor.Image.size()
            ? EntrySize(cursor.Image.data(), cursor.Image.size(), cursor.Position)
            : 0;
    if (entrySize == 0) {
        DirClose(cursor);
        return ZipNoMoreEntries;
    }
    DecodeEntry(cursor.Image.data() + cursor.Position, cursor);
    cursor.Position += entrySize;
    --cursor.EntriesLeft;
    return ZipOk;
}

// Only StoredName is cleared among the entry fields; Name, the sizes and the rest keep the last
// entry's values.
void DirClose(DirCursor& cursor) {
    cursor.Archive.Reset();
    std::vector<uint8_t>().swap(cursor.Image);
    cursor.Position = 0;
    cursor.EntriesLeft = 0;
    cursor.StoredName = {};
}

// Turns the recorded offset into a position in the file: offset 0 behind a 100-byte lead-in gives
// 100. Returns -1 when the sum would exceed int64_t, and does not check that a local header stands
// there.
int64_t LocalHeaderPosition(const DirCursor& cursor) {
    if (cursor.HeaderOffset >
        static_cast<uint64_t>(kMaxOffset - std::max<int64_t>(cursor.Location.Shift, 0)))
        return -1;
    return static_cast<int64_t>(cursor.HeaderOffset) + cursor.Location.Shift;
}

}  // namespace zip
