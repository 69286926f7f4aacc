// The archive test, the end record search and the central directory cursor.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <vector>

#include "unzip.h"
#include "zipformat.h"

namespace zip {
namespace {

namespace fmt = format;

constexpr size_t kEndSearchBlock = 4096;  // the end record is sought back in blocks of this size
constexpr size_t kMaxNameLength = 259;    // longer entry names are cut
// FindFirstLocalHeader looks at three quarters of this many first bytes.
constexpr int64_t kLeadInSearchSpan = 262143;

int64_t FileSize(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return -1;
    return st.st_size;
}

bool SignatureAt(int fd, int64_t offset, uint32_t signature) {
    uint8_t bytes[4];
    return ReadAt(fd, offset, bytes, sizeof bytes) == 4 && fmt::HasSignature(bytes, signature);
}

// The first local header signature in the first three quarters of the
// file's first 256 KB, or -1.
int32_t FindLocalHeaderIn(int fd) {
    const int64_t size = FileSize(fd);
    if (size <= 4) return -1;
    int64_t span = std::min(size, kLeadInSearchSpan);
    span -= span / 4;
    std::vector<uint8_t> head(static_cast<size_t>(span));
    const int64_t got = ReadAt(fd, 0, head.data(), head.size());
    if (got < 4) return -1;
    const uint8_t* const begin = head.data();
    const uint8_t* const last = begin + got - 4;  // the last position a whole signature fits
    for (const uint8_t* p = begin; p <= last; ++p) {
        p = static_cast<const uint8_t*>(std::memchr(p, 'P', static_cast<size_t>(last - p) + 1));
        if (p == nullptr) break;
        if (fmt::HasSignature(p, fmt::kLocalHeaderSignature))
            return static_cast<int32_t>(p - begin);
    }
    return -1;
}

// Whether a directory (an entry, or the end record of an empty one) starts
// at offset.
bool DirectoryStartsAt(int fd, int64_t offset) {
    return SignatureAt(fd, offset, fmt::kCentralHeaderSignature) ||
           SignatureAt(fd, offset, fmt::kEndRecordSignature);
}

// The ratio of two sizes of any magnitude: CompressionRatio works on int32,

}  // namespace

// --- Archive test ------------------------------------------------------------

int32_t FindFirstLocalHeader(std::string_view path) {
    const UniqueFd file = OpenForReading(NativePath(path));
    return file.IsOpen() ? FindLocalHeaderIn(file.Get()) : -1;
}

bool IsZipArchive(std::string_view path, int32_t& leadIn) {
    leadIn = -1;
    std::string own(path);
    SlashesToBackslashes(own);
    if (own.ends_with('\\')) own.pop_back();
    const UniqueFd file = OpenForReading(NativePath(own));
    if (!file.IsOpen()) return false;
    struct stat st {};
    if (::fstat(file.Get(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    uint8_t head[4];
    const int64_t got = ReadAt(file.Get(), 0, head, sizeof head);
    if (got < 0) return false;
    if (got == 4 && fmt::HasSignature(head, fmt::kLocalHeaderSignature)) {
        leadIn = 0;
        return true;
    }
    leadIn = FindLocalHeaderIn(file.Get());
    return leadIn > 0;
}

// --- End record and directory cursor ----------------------------------------

std::optional<EndRecord> FindEndRecord(int64_t fileSize, const ReadAtFunction& readAt) {
    if (fileSize <= 0) return std::nullopt;
    const auto block = static_cast<int64_t>(std::min<uint64_t>(fileSize, kEndSearchBlock));
    std::array<uint8_t, kEndSearchBlock> buffer;
    int64_t start = fileSize - block;
    for (;;) {
        if (!readAt(start, buffer.data(), static_cast<size_t>(block))) return std::nullopt;
        // Highest position first: a whole 22-byte record must fit in the block.
        for (int64_t i = block - static_cast<int64_t>(fmt::kEndRecordSize); i >= 0; --i) {
            const uint8_t* record = buffer.data() + i;
            if (fmt::HasSignature(record, fmt::kEndRecordSignature)) {
                return EndRecord{start + i, fmt::Load32(record + fmt::kEndDirectoryOffset),
                                 fmt::Load32(record + fmt::kEndDirectorySize)};
            }
        }
        if (start == 0) return std::nullopt;
        // The next block overlaps this one by 22 bytes, so a record that
        // straddles the boundary is still seen whole.
        start = std::max<int64_t>(0, start - (block - static_cast<int64_t>(fmt::kEndRecordSize)));
    }
}

ZipStatus DirFindFirst(std::string_view path, DirCursor& cursor, int32_t leadIn) {
    DirClose(cursor);
    cursor.Archive = OpenForReading(NativePath(path));
    if (!cursor.IsOpen()) return ZipFileError;
    const int fd = cursor.Archive.Get();
    const int64_t size = FileSize(fd);
    if (size <= 0) {
        DirClose(cursor);
        return ZipFileError;
    }
    const auto end = FindEndRecord(size, [fd](int64_t offset, uint8_t* buffer, size_t count) {
        return ReadAt(fd, offset, buffer, count) == static_cast<int64_t>(count);
    });
    if (!end) {
        DirClose(cursor);
        return ZipFileError;
    }
    if (end->Position < static_cast<int64_t>(fmt::kCentralHeaderSize)) {  // no room for an entry
        DirClose(cursor);
        return ZipDirectoryError;
    }
    int64_t offset = end->DirectoryOffset;
    if (leadIn > 0 && !DirectoryStartsAt(fd, offset) && DirectoryStartsAt(fd, offset + leadIn)) {
        offset += leadIn;  // offsets count from the archive's own start
    }
    // A directory said to start after its end record is damaged; refuse it
    // before sizing anything by it.
    if (offset > end->Position) {
        DirClose(cursor);
        return ZipDirectoryError;
    }
    // Nothing is allocated for a directory that does not start like one.
    if (!DirectoryStartsAt(fd, offset)) {
        DirClose(cursor);
        return ZipNoMoreEntries;
    }
    // A directory said to be larger than the file is damaged too. (One that
    // starts at the end record is empty, whatever its size says.)
    if (offset < end->Position && offset + int64_t{end->DirectorySize} > size) {
        DirClose(cursor);
        return ZipDirectoryError;
    }
    // The image ends with the end record's signature, which marks the end of
    // the entries.
    const auto imageSize = static_cast<size_t>(end->Position - offset + 4);
    try {
        cursor.Image.resize(imageSize);
    } catch (const std::bad_alloc&) {
        DirClose(cursor);
        return ZipDirectoryError;
    }
    if (ReadAt(fd, offset, cursor.Image.data(), imageSize) != static_cast<int64_t>(imageSize)) {
        DirClose(cursor);
        return ZipFileError;
    }
    cursor.LeadIn = std::max(leadIn, 0);
    cursor.Position = 0;
    const ZipStatus status = ReadDirEntry(cursor);
    if (status != ZipOk) DirClose(cursor);
    return status;
}

ZipStatus ReadDirEntry(DirCursor& cursor) {
    const size_t remaining = cursor.Image.size() - std::min(cursor.Position, cursor.Image.size());
    const uint8_t* const entry = cursor.Image.data() + (cursor.Image.size() - remaining);
    if (remaining >= 4 && fmt::HasSignature(entry, fmt::kEndRecordSignature))
        return ZipNoMoreEntries;
    if (remaining < fmt::kCentralHeaderSize) return ZipNoMoreEntries;
    const size_t nameLength = fmt::Load16(entry + fmt::kCentralNameLength);
    const size_t entrySize = fmt::kCentralHeaderSize + nameLength +
                             fmt::Load16(entry + fmt::kCentralExtraLength) +
                             fmt::Load16(entry + fmt::kCentralCommentLength);
    if (entrySize > remaining) return ZipNoMoreEntries;
    if (!fmt::HasSignature(entry, fmt::kCentralHeaderSignature)) return ZipNoMoreEntries;

    cursor.Method = fmt::Load16(entry + fmt::kCentralMethod);
    cursor.Time = fmt::Load32(entry + fmt::kCentralDosTime);
    cursor.CompressedSize = fmt::Load32(entry + fmt::kCentralCompressedSize);
    cursor.UncompressedSize = fmt::Load32(entry + fmt::kCentralUncompressedSize);
    cursor.HeaderOffset = fmt::Load32(entry + fmt::kCentralLocalHeaderOffset);
    cursor.Attributes = entry[fmt::kCentralHostSystem] == fmt::kHostMsDos
                            ? entry[fmt::kCentralExternalAttributes]
                            : uint8_t{0};
    const char* const name = reinterpret_cast<const char*>(entry + fmt::kCentralHeaderSize);
    const size_t kept = std::min(nameLength, kMaxNameLength);
    cursor.Name.assign(name, std::find(name, name + kept, '\0'));
    SlashesToBackslashes(cursor.Name);
    cursor.Position += entrySize;
    return ZipOk;
}

ZipStatus DirFindNext(DirCursor& cursor) {
    if (!cursor.IsOpen()) return ZipNoMoreEntries;
    const ZipStatus status = ReadDirEntry(cursor);
    if (status != ZipOk) DirClose(cursor);
    return status;
}

void DirClose(DirCursor& cursor) {
    cursor.Archive.Reset();
    std::vector<uint8_t>().swap(cursor.Image);
    cursor.Position = 0;
}

int64_t LocalHeaderPosition(const DirCursor& cursor) {
    const int64_t recorded = cursor.HeaderOffset;
    if (cursor.LeadIn <= 0 ||
        SignatureAt(cursor.Archive.Get(), recorded, fmt::kLocalHeaderSignature)) {
        return recorded;
    }
    return recorded + cursor.LeadIn;
}

}  // namespace zip
