#include "explode.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "huffman.h"

namespace zip {
namespace {

constexpr uint32_t kLiteralSymbols = 256;
constexpr uint32_t kTreeSymbols = 64;  // length and distance trees

// Requested first-level lookup widths (BuildHuffmanTable adjusts them to the
// trees' shortest and longest codes). The distance tree of a large member is
// looked up one bit wider: its distance codes are used often enough there to
// pay for the bigger table.
constexpr uint32_t kLiteralWidth = 9;
constexpr uint32_t kLengthWidth = 7;
constexpr uint32_t kDistanceWidth = 7;
constexpr uint32_t kWideDistanceWidth = 8;
constexpr int32_t kWideDistanceAbove = 200000;  // compressed bytes

// Symbol c of a length or distance tree stands for first + step * c; symbol 63
// is followed by 8 extra bits (for a length; a distance ignores them).
constexpr std::array<uint16_t, kTreeSymbols> Bases(uint16_t first, uint16_t step) {
    std::array<uint16_t, kTreeSymbols> bases{};
    for (uint32_t c = 0; c < kTreeSymbols; ++c)
        bases[c] = static_cast<uint16_t>(first + step * c);
    return bases;
}
// The minimum match length is 3 with a literal tree, 2 without.
constexpr auto kLengthBasesWithLiteralTree = Bases(3, 1);
constexpr auto kLengthBasesWithoutLiteralTree = Bases(2, 1);
// The distance symbol gives the distance's high bits above the 7 (8192-byte
// dictionary) or 6 (4096) low bits that precede it in the stream.
constexpr auto kDistanceBasesLarge = Bases(1, 128);
constexpr auto kDistanceBasesSmall = Bases(1, 64);
constexpr std::array<uint16_t, kTreeSymbols> kExtraBits = [] {
    std::array<uint16_t, kTreeSymbols> extra{};
    extra[kTreeSymbols - 1] = 8;
    return extra;
}();
static_assert(kDistanceBasesLarge[63] + 127 == 8192 && kDistanceBasesSmall[63] + 63 == 4096,
              "the largest distance is the dictionary size");

constexpr uint32_t LowMask(uint32_t bits) {
    return (uint32_t{1} << bits) - 1;
}

struct ExplodeTables {
    const HuffmanEntry* literal;  // nullptr without a literal tree
    uint32_t literalWidth;
    const HuffmanEntry* length;
    uint32_t lengthWidth;
    const HuffmanEntry* distance;
    uint32_t distanceWidth;
};

// Decodes one code of a tree. The codes are stored bit-inverted, so each
// table level is indexed with the complement of the stream's bits. Returns
// the leaf, or nullptr for an invalid code.
inline const HuffmanEntry* DecodeInverted(ExtractFrame& frame, const HuffmanEntry* table,
                                          uint32_t width) {
    frame.NeedBits(width);
    const HuffmanEntry* entry = &table[~frame.BitBuffer & LowMask(width)];
    while (entry->Op > HuffmanOpLiteral) {
        if (entry->Op == HuffmanOpInvalid) return nullptr;
        frame.DropBits(entry->Bits);
        const uint32_t subWidth = entry->Op - 16u;
        frame.NeedBits(subWidth);
        entry = &entry->Next[~frame.BitBuffer & LowMask(subWidth)];
    }
    frame.DropBits(entry->Bits);
    return entry;
}

// The window of one member: positions, the first-wrap state, and the flush.
class ExplodeWindow {
  public:
    explicit ExplodeWindow(ExtractFrame& frame)
        : frame_(frame),
          bytes_(frame.Window.get()),
          room_(frame.BytesWritten < frame.OutputLimit ? frame.OutputLimit - frame.BytesWritten
                                                       : 0) {}

    uint32_t pos = 0;
    // True until the window was flushed for the first time: positions from
    // pos on were never written, so a reference there lies before the output.
    bool notWrapped = true;

    // False when the flush of a full window failed, or when the byte would
    // pass the output limit.
    bool PutLiteral(uint8_t byte) {
        if (room_ == 0) return Overrun();
        --room_;
        bytes_[pos++] = byte;
        return pos < ExtractFrame::kWindowSize || Wrap();
    }

    // Copies `length` bytes from `distance` back (in 16-bit arithmetic, as the
    // window position and distance are), piece by piece up to the window's end.
    // False when a flush failed, or when the match would pass the output
    // limit (then nothing of it is copied).
    bool CopyMatch(uint32_t distance, uint32_t length) {
        if (length > room_) return Overrun();
        room_ -= length;
        constexpr uint32_t kMask = ExtractFrame::kWindowSize - 1;
        uint32_t source = (pos - distance) & 0xFFFFu;
        while (length > 0) {
            source &= kMask;
            const uint32_t piece =
                std::min(ExtractFrame::kWindowSize - std::max(source, pos), length);
            if (notWrapped && pos <= source) {
                std::memset(bytes_ + pos, 0, piece);
            } else if (source > pos || pos - source >= piece) {
                // Reading ahead of the writes, or not overlapping: a block
                // move gives what a byte-by-byte copy would.
                std::memmove(bytes_ + pos, bytes_ + source, piece);
            } else {
                // The source overlaps the bytes being written: they repeat.
                for (uint32_t i = 0; i < piece; ++i)
                    bytes_[pos + i] = bytes_[source + i];
            }
            pos += piece;
            source += piece;
            length -= piece;
            if (pos == ExtractFrame::kWindowSize && !Wrap()) return false;
        }
        return true;
    }

  private:
    // Output past the member's limit: decoding stops before producing it,
    // with OutputOverrun set, as for a write that WriteOutput refuses.
    bool Overrun() {
        frame_.OutputOverrun = true;
        return false;
    }

    bool Wrap() {
        pos = 0;
        notWrapped = false;
        return frame_.FlushWindow(ExtractFrame::kWindowSize);
    }

    ExtractFrame& frame_;
    uint8_t* bytes_;
    uint64_t room_;  // bytes the member may still produce
};

// The decoding loop, one instantiation per kind of member. It ends when the
// remaining count runs out, not at an end code: the data have none.
template <bool kLiteralTree, uint32_t kLowDistanceBits>
ZipStatus ExplodeCodes(ExtractFrame& frame, const ExplodeTables& tables) {
    // The tree descriptions were read byte-wise: bit reading starts afresh.
    frame.BitBuffer = 0;
    frame.BitCount = 0;
    ExplodeWindow window(frame);
    int64_t remaining = frame.UncompressedSize;

    while (remaining > 0 && !frame.AbortRequested && !frame.InputExhausted) {
        frame.NeedBits(1);
        const bool isLiteral = frame.BitBuffer & 1u;
        frame.DropBits(1);
        if (isLiteral) {
            --remaining;
            uint8_t byte;
            if constexpr (kLiteralTree) {
                const HuffmanEntry* entry =
                    DecodeInverted(frame, tables.literal, tables.literalWidth);
                if (!entry) return ZipFormatError;
                byte = static_cast<uint8_t>(entry->Value);
            } else {
                frame.NeedBits(8);
                byte = static_cast<uint8_t>(frame.BitBuffer);
                frame.DropBits(8);
            }
            if (!window.PutLiteral(byte)) return ZipWriteError;
            continue;
        }

        frame.NeedBits(kLowDistanceBits);
        const uint32_t low = frame.BitBuffer & LowMask(kLowDistanceBits);
        frame.DropBits(kLowDistanceBits);
        // The distance slot's Op (8 for symbol 63) is never an extra-bit count.
        const HuffmanEntry* distance = DecodeInverted(frame, tables.distance, tables.distanceWidth);
        if (!distance) return ZipFormatError;
        const HuffmanEntry* lengthEntry = DecodeInverted(frame, tables.length, tables.lengthWidth);
        if (!lengthEntry) return ZipFormatError;
        uint32_t length = lengthEntry->Value;
        if (lengthEntry->Op != 0) {  // symbol 63: 8 more bits
            frame.NeedBits(8);
            length += frame.BitBuffer & 0xFFu;
            frame.DropBits(8);
        }
        remaining -= static_cast<int32_t>(length);
        if (!window.CopyMatch(low + distance->Value, length)) return ZipWriteError;
    }

    frame.WindowPos = window.pos;
    if (frame.AbortRequested) return ZipUserAbort;
    if (!frame.FlushWindow(window.pos)) return ZipWriteError;
    return frame.InputExhausted ? ZipReadError : ZipOk;
}

// Reads one tree description and builds its table. False when the description
// or the code is unusable: too many or too few lengths, an over-subscribed or
// incomplete code, no memory.
bool ReadTree(ExtractFrame& frame, uint32_t symbols, uint32_t simpleCount,
              std::span<const uint16_t> bases, HuffmanTable& table, uint32_t& width) {
    std::array<uint16_t, kLiteralSymbols> lengths;
    const std::span<uint16_t> used(lengths.data(), symbols);
    if (ReadExplodeLengths(frame, used) != ZipOk) return false;
    const std::span<const uint16_t> extraBits =
        bases.empty() ? std::span<const uint16_t>() : std::span<const uint16_t>(kExtraBits);
    return BuildHuffmanTable(used, simpleCount, bases, extraBits, table, width) == HuffmanComplete;
}

}  // namespace

ZipStatus ReadExplodeLengths(ExtractFrame& frame, std::span<uint16_t> lengths) {
    const size_t expected = lengths.size();
    const uint32_t descriptionBytes = uint32_t{frame.ReadByte()} + 1;
    size_t stored = 0;
    for (uint32_t i = 0; i < descriptionBytes; ++i) {
        const uint8_t packed = frame.ReadByte();
        const auto bitLength = static_cast<uint16_t>((packed & 15u) + 1);
        const size_t repeat = (packed >> 4) + 1u;
        if (stored + repeat > expected) return ZipFormatError;
        std::fill_n(lengths.begin() + static_cast<std::ptrdiff_t>(stored), repeat, bitLength);
        stored += repeat;
    }
    return stored == expected ? ZipOk : ZipFormatError;
}

ZipStatus Explode(ExtractFrame& frame) {
    // The first read refills the input from the member's data.
    frame.InputPos = 0;
    frame.InputLast = -1;

    const bool literalTree = frame.GeneralFlags & ImplodeFlagLiteralTree;
    const bool largeDictionary = frame.GeneralFlags & ImplodeFlagLargeDictionary;

    HuffmanTable literal, length, distance;  // released on every way out
    ExplodeTables tables{
        nullptr, kLiteralWidth,
        nullptr, kLengthWidth,
        nullptr, frame.CompressedSize > kWideDistanceAbove ? kWideDistanceWidth : kDistanceWidth};
    if (literalTree &&
        !ReadTree(frame, kLiteralSymbols, kLiteralSymbols, {}, literal, tables.literalWidth)) {
        return ZipFormatError;
    }
    if (!ReadTree(frame, kTreeSymbols, 0,
                  literalTree ? kLengthBasesWithLiteralTree : kLengthBasesWithoutLiteralTree,
                  length, tables.lengthWidth) ||
        !ReadTree(frame, kTreeSymbols, 0,
                  largeDictionary ? kDistanceBasesLarge : kDistanceBasesSmall, distance,
                  tables.distanceWidth)) {
        return ZipFormatError;
    }
    tables.literal = literal.get();
    tables.length = length.get();
    tables.distance = distance.get();

    if (literalTree) {
        return largeDictionary ? ExplodeCodes<true, 7>(frame, tables)
                               : ExplodeCodes<true, 6>(frame, tables);
    }
    return largeDictionary ? ExplodeCodes<false, 7>(frame, tables)
                           : ExplodeCodes<false, 6>(frame, tables);
}

}  // namespace zip
