// The ZIP records the reader walks, as PKWARE's APPNOTE lays them out: their
// signatures, sizes and field offsets, and little-endian field loads.
//
// All multi-byte fields are little-endian. The reader touches these records:
// the end of central directory record (found from the end of the file), the
// ZIP64 end record and its locator in front of it (when sizes, offsets or
// counts outgrow their fields), the central directory entries (read into
// memory at once), the local file header in front of each member's data, and
// two extra fields of the entries (ZIP64 sizes and offsets, the extended
// timestamp).
#pragma once

#include <cstddef>
#include <cstdint>

namespace zip::format {

// --- Little-endian loads from a byte image ---------------------------------

inline uint16_t Load16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t Load32(const uint8_t* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

inline uint64_t Load64(const uint8_t* p) {
    return uint64_t{Load32(p)} | (uint64_t{Load32(p + 4)} << 32);
}

// The four signature bytes "PK", a, b as the 32-bit value a load gives.
constexpr uint32_t Signature(uint8_t a, uint8_t b) {
    return 0x4B50u | (uint32_t{a} << 16) | (uint32_t{b} << 24);
}

inline bool HasSignature(const uint8_t* p, uint32_t signature) {
    return Load32(p) == signature;
}

// --- Local file header: 30 bytes, then name and extra field, then data ------

constexpr uint32_t kLocalHeaderSignature = Signature(3, 4);  // "PK\3\4"
constexpr size_t kLocalHeaderSize = 30;
constexpr size_t kLocalFlags = 6;              // general purpose bit flags, 2 bytes
constexpr size_t kLocalMethod = 8;             // compression method, 2 bytes
constexpr size_t kLocalDosTime = 10;           // time (low 16 bits), date (high 16 bits)
constexpr size_t kLocalCrc = 14;               // CRC-32, 4 bytes
constexpr size_t kLocalCompressedSize = 18;    // 4 bytes
constexpr size_t kLocalUncompressedSize = 22;  // 4 bytes
constexpr size_t kLocalNameLength = 26;        // 2 bytes
constexpr size_t kLocalExtraLength = 28;       // 2 bytes
static_assert(kLocalExtraLength + 2 == kLocalHeaderSize);

// General purpose flag bits.
constexpr uint16_t kFlagEncrypted = 1u << 0;
constexpr uint16_t kFlagDataDescriptor = 1u << 3;    // CRC and sizes follow the data
constexpr uint16_t kFlagStrongEncryption = 1u << 6;  // PKWARE's strong encryption
constexpr uint16_t kFlagUtf8 = 1u << 11;             // the name (and comment) are UTF-8

// The data descriptor after a member with kFlagDataDescriptor: CRC-32 and the
// two sizes, optionally preceded by this signature ("PK\7\8").
constexpr uint32_t kDataDescriptorSignature = Signature(7, 8);
// The same four bytes open the first part of a split archive (APPNOTE 8.5.3).
constexpr uint32_t kSplitSignature = kDataDescriptorSignature;

// --- Central directory entry: 46 bytes, then name, extra field, comment -----

constexpr uint32_t kCentralHeaderSignature = Signature(1, 2);  // "PK\1\2"
constexpr size_t kCentralHeaderSize = 46;
constexpr size_t kCentralHostSystem = 5;           // high byte of "version made by"
constexpr size_t kCentralMethod = 10;              // 2 bytes
constexpr size_t kCentralDosTime = 12;             // 4 bytes
constexpr size_t kCentralCompressedSize = 20;      // 4 bytes
constexpr size_t kCentralUncompressedSize = 24;    // 4 bytes
constexpr size_t kCentralNameLength = 28;          // 2 bytes
constexpr size_t kCentralExtraLength = 30;         // 2 bytes
constexpr size_t kCentralCommentLength = 32;       // 2 bytes
constexpr size_t kCentralExternalAttributes = 38;  // 4 bytes; low byte = DOS attributes
constexpr size_t kCentralLocalHeaderOffset = 42;   // 4 bytes
static_assert(kCentralLocalHeaderOffset + 4 == kCentralHeaderSize);

constexpr size_t kCentralFlags = 8;  // general purpose bit flags, 2 bytes

// The host system ("version made by", high byte) tells how to read the
// external attributes: MS-DOS's attribute byte in the low byte, or a Unix
// mode in the high 16 bits.
constexpr uint8_t kHostMsDos = 0;
constexpr uint8_t kHostUnix = 3;
constexpr uint8_t kHostMacOsX = 19;  // Unix modes too

// DOS attribute bits that have a meaning here.
constexpr uint8_t kDosReadOnly = 0x01;

// --- End of central directory record: at least 22 bytes ---------------------

constexpr uint32_t kEndRecordSignature = Signature(5, 6);  // "PK\5\6"
constexpr size_t kEndRecordSize = 22;
constexpr size_t kEndThisDisk = 4;          // number of this part of a split set, 2 bytes
constexpr size_t kEndDirectoryDisk = 6;     // the part where the directory starts, 2 bytes
constexpr size_t kEndEntries = 10;          // entries in the whole directory, 2 bytes
constexpr size_t kEndDirectorySize = 12;    // the directory's size in bytes, 4 bytes
constexpr size_t kEndDirectoryOffset = 16;  // offset of the directory's first entry, 4 bytes
constexpr size_t kEndCommentLength = 20;    // 2 bytes, then the comment
static_assert(kEndCommentLength + 2 == kEndRecordSize);
// The comment is at most 65535 bytes: the record starts within this many
// bytes of the end of the file.
constexpr size_t kEndRecordSpan = kEndRecordSize + 0xFFFF;

// --- ZIP64 end of central directory locator: 20 bytes, just before the end
// record; and the ZIP64 end record it points at: at least 56 bytes ----------

constexpr uint32_t kZip64LocatorSignature = Signature(6, 7);  // "PK\6\7"
constexpr size_t kZip64LocatorSize = 20;
constexpr size_t kZip64LocatorRecordOffset = 8;  // of the ZIP64 end record, 8 bytes
constexpr size_t kZip64LocatorDisks = 16;        // parts of the split set (1: not split), 4 bytes

constexpr uint32_t kZip64EndRecordSignature = Signature(6, 6);  // "PK\6\6"
constexpr size_t kZip64EndRecordSize = 56;
constexpr size_t kZip64EndThisDisk = 16;         // as kEndThisDisk, 4 bytes
constexpr size_t kZip64EndDirectoryDisk = 20;    // as kEndDirectoryDisk, 4 bytes
constexpr size_t kZip64EndEntries = 32;          // entries in the whole directory, 8 bytes
constexpr size_t kZip64EndDirectorySize = 40;    // 8 bytes
constexpr size_t kZip64EndDirectoryOffset = 48;  // 8 bytes
static_assert(kZip64EndDirectoryOffset + 8 == kZip64EndRecordSize);

// A 32-bit size or offset (16-bit count) holding all ones stands for the
// value in the ZIP64 records.
constexpr uint32_t kZip64Marker32 = 0xFFFFFFFFu;
constexpr uint16_t kZip64Marker16 = 0xFFFFu;

// The digital signature record that may close the directory: "PK\5\5", a
// 2-byte length, that many bytes.
constexpr uint32_t kDigitalSignatureSignature = Signature(5, 5);
constexpr size_t kDigitalSignatureHeaderSize = 6;

// --- Extra fields: a 2-byte id, a 2-byte length, the data; one after another

constexpr size_t kExtraHeaderSize = 4;
// ZIP64 sizes and offset: 8 bytes each for every one of the uncompressed
// size, compressed size and local header offset whose 32-bit field holds
// kZip64Marker32, in that order (a local header has both sizes).
constexpr uint16_t kExtraZip64 = 0x0001;
// Extended timestamp ("UT"): a flags byte, then the Unix modification time
// as a signed 32-bit count of seconds when flag bit 0 is set.
constexpr uint16_t kExtraExtendedTime = 0x5455;
constexpr uint8_t kExtendedTimeModified = 0x01;
// Info-ZIP Unicode path ("up"): a version byte (1), the CRC-32 of the
// header's own name field, then the name in UTF-8 (the rest of the field).
// Stands for the name only while that CRC matches the name.
constexpr uint16_t kExtraUnicodePath = 0x7075;
constexpr uint8_t kUnicodePathVersion = 1;
constexpr size_t kUnicodePathHeaderSize = 5;

// The data of the first extra field with the given id among `length` bytes of
// extra fields; a field that runs past them is not found. dataLength receives
// the data's length.
inline const uint8_t* FindExtraField(const uint8_t* extra, size_t length, uint16_t id,
                                     size_t& dataLength) {
    size_t at = 0;
    while (length - at >= kExtraHeaderSize) {
        const uint16_t fieldId = Load16(extra + at);
        const size_t fieldLength = Load16(extra + at + 2);
        if (fieldLength > length - at - kExtraHeaderSize) return nullptr;
        if (fieldId == id) {
            dataLength = fieldLength;
            return extra + at + kExtraHeaderSize;
        }
        at += kExtraHeaderSize + fieldLength;
    }
    return nullptr;
}

// --- Compression methods (the table of them is methods.h) -------------------

constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflated = 8;

// General purpose flag bit 1 of an LZMA member: its data end with an end
// marker (else they end after the uncompressed size).
constexpr uint16_t kFlagLzmaEndMarker = 1u << 1;

}  // namespace zip::format
