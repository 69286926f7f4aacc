// The ZIP records the reader walks, as PKWARE's APPNOTE lays them out: their
// signatures, sizes and field offsets, and little-endian field loads.
//
// All multi-byte fields are little-endian. The reader only ever touches three
// records: the end of central directory record (found from the end of the
// file), the central directory entries (read into memory at once) and the
// local file header in front of each member's data.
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
constexpr uint16_t kFlagDataDescriptor = 1u << 3;  // CRC and sizes follow the data

// The data descriptor after a member with kFlagDataDescriptor: CRC-32 and the
// two sizes, optionally preceded by this signature ("PK\7\8").
constexpr uint32_t kDataDescriptorSignature = Signature(7, 8);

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

constexpr uint8_t kHostMsDos = 0;  // the only host whose attribute byte is read

// DOS attribute bits that have a meaning here.
constexpr uint8_t kDosReadOnly = 0x01;

// --- End of central directory record: at least 22 bytes ---------------------

constexpr uint32_t kEndRecordSignature = Signature(5, 6);  // "PK\5\6"
constexpr size_t kEndRecordSize = 22;
constexpr size_t kEndDirectorySize = 12;    // the directory's size in bytes, 4 bytes
constexpr size_t kEndDirectoryOffset = 16;  // offset of the directory's first entry, 4 bytes
static_assert(kEndDirectoryOffset + 4 + 2 == kEndRecordSize);  // then the comment length

// --- Compression methods -----------------------------------------------------

constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodShrunk = 1;
constexpr uint16_t kMethodImploded = 6;
constexpr uint16_t kMethodDeflated = 8;
// Bit m set for every method m the reader knows: {0, 1, 6, 8}.
constexpr uint32_t kKnownMethods = (1u << kMethodStored) | (1u << kMethodShrunk) |
                                   (1u << kMethodImploded) | (1u << kMethodDeflated);
static_assert(kKnownMethods == 0x143);

inline bool IsKnownMethod(uint16_t method) {
    return method < 32 && ((kKnownMethods >> method) & 1u) != 0;
}

}  // namespace zip::format
