#include "zip/explode.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "zip/huffman.h"
#include "zip/matchcopy.h"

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

// --- The output ---------------------------------------------------------------
//
// One member decodes into a linear buffer:
//
//   [ history, kHistory ][ this piece, kPiece ][ room for overruns ]
//                        ^start                ^pieceEnd
//
// The history holds the kHistory bytes before `start`: zeros when the
// member starts (a distance reaching before the first byte copies zeros),
// then the end of the piece before. When `out` reaches `pieceEnd`, the
// piece is written (exactly kPiece bytes, as every write but the last) and
// the last kHistory bytes, with whatever a match wrote past the piece,
// move to the front. A match is copied whole before its piece is written.

constexpr uint32_t kHistory = 8192;  // the largest distance
constexpr uint32_t kPiece = 32768;
// The longest match (symbol 63 and 8 more bits, with a literal tree) and
// what its copy may write past its end.
constexpr uint32_t kMaxMatch = 3 + 63 + 255;
constexpr uint32_t kOverrunRoom = kMaxMatch + kCopyRoom;
static_assert(kDistanceBasesLarge[63] + 127 == kHistory);

class ExplodeOutput {
  public:
    explicit ExplodeOutput(ExtractFrame& frame)
        : frame_(frame),
          buffer_(new uint8_t[kHistory + kPiece + kOverrunRoom]),
          start_(buffer_.get() + kHistory),
          room_(frame.BytesWritten < frame.OutputLimit ? frame.OutputLimit - frame.BytesWritten
                                                       : 0) {
        std::memset(buffer_.get(), 0, kHistory);
        out = start_;
    }

    uint8_t* out;

    uint8_t* PieceEnd() const { return start_ + kPiece; }
    // Bytes the member may still produce before its output limit.
    uint64_t Room() const { return room_; }
    // The fast loop produced `count` bytes (never past the piece's end and
    // the limit).
    void Produced(uint64_t count) { room_ -= count; }

    // False when the byte would pass the output limit, or when the write
    // of a full piece failed.
    bool PutLiteral(uint8_t byte) {
        if (room_ == 0) return Overrun();
        --room_;
        *out++ = byte;
        return out < PieceEnd() || WritePiece();
    }

    // False when the match would pass the output limit (then nothing of it
    // is copied), or when the write of a full piece failed.
    bool CopyMatch(uint32_t distance, uint32_t length) {
        if (length > room_) return Overrun();
        room_ -= length;
        CopyMatchWithOverrun<false>(out, distance, length);
        out += length;
        return out < PieceEnd() || WritePiece();
    }

    // Writes the bytes of the last, partial piece.
    bool Finish() { return frame_.WriteOutput(start_, static_cast<size_t>(out - start_)); }
    uint32_t Pending() const { return static_cast<uint32_t>(out - start_); }

  private:
    // Output past the member's limit: decoding stops before producing it,
    // with OutputOverrun set, as for a write that WriteOutput refuses.
    bool Overrun() {
        frame_.OutputOverrun = true;
        return false;
    }

    bool WritePiece() {
        const bool written = frame_.WriteOutput(start_, kPiece);
        const auto past = static_cast<size_t>(out - PieceEnd());
        std::memmove(buffer_.get(), PieceEnd() - kHistory, kHistory + past);
        out = start_ + past;
        return written;
    }

    ExtractFrame& frame_;
    std::unique_ptr<uint8_t[]> buffer_;
    uint8_t* const start_;
    uint64_t room_;
};

// --- The fast loop ---------------------------------------------------------------
//
// The exact path below decodes one literal or match at a time through
// NeedBits and the chained tables. The fast loop takes over while it cannot
// change anything observable, as inflate's does: at least
// kExplodeInputMargin unread bytes remain in InputBuffer, and its output
// stays inside the piece, below the output limit and below the member's
// size (so a round never ends the member and never writes a piece). Its
// trees are packed tables (BuildPackedTable), looked up with the stream's
// bits inverted as the codes are stored.

// The first-level widths of the packed tables: most codes of a literal tree
// are shorter than 11 bits, those of the length and distance trees than 9.
constexpr uint32_t kLiteralRootBits = 11;
constexpr uint32_t kTreeRootBits = 9;
// Sub-tables: every symbol of a tree has a code (a complete one), so at
// most half of them share a prefix with another, of at most 2^(16 - root)
// entries.
constexpr uint32_t kLiteralTableSize =
    (1u << kLiteralRootBits) + kLiteralSymbols / 2 * (1u << (16 - kLiteralRootBits));
constexpr uint32_t kTreeTableSize =
    (1u << kTreeRootBits) + kTreeSymbols / 2 * (1u << (16 - kTreeRootBits));

// Entries: kCode, the value (literal, length or distance base) in bits
// 16..31, the code length in bits 0..5, and kMoreBits for the length
// symbol 63 (8 more bits follow); or a link of BuildPackedTable.
constexpr uint32_t kCode = 1u << 14;
constexpr uint32_t kMoreBits = 1u << 8;
static_assert(kPackedLink != kCode && kPackedUnused == 0);

// The entry makers of BuildPackedTable, one per tree.
uint32_t LiteralEntry(uint32_t symbol, uint32_t codeLength) {
    return symbol << 16 | kCode | codeLength;
}
template <const std::array<uint16_t, kTreeSymbols>& kBases>
uint32_t TreeEntry(uint32_t symbol, uint32_t codeLength) {
    return uint32_t{kBases[symbol]} << 16 | kCode | codeLength |
           (symbol == kTreeSymbols - 1 ? kMoreBits : 0);
}

struct PackedTrees {
    std::array<uint32_t, kLiteralTableSize> literal;
    std::array<uint32_t, kTreeTableSize> length;
    std::array<uint32_t, kTreeTableSize> distance;
};

// Bytes that must remain unread in InputBuffer: one refill per round loads
// 8 bytes; what is left over covers the two bytes the exact path may have
// read ahead of the last symbol.
constexpr int32_t kExplodeInputMargin = 16;
// The most one round writes: a longest match.
constexpr uint32_t kRoundOutput = kMaxMatch;

// The entry of the code at the low end of `inverted` (the stream's bits,
// inverted); 0 for an unused code.
[[gnu::always_inline]] inline uint32_t Lookup(const uint32_t* table, uint32_t rootBits,
                                              uint64_t inverted) {
    uint32_t e = table[inverted & LowMask(rootBits)];
    if (e & kPackedLink) [[unlikely]] {
        e = table[(e >> 16) + ((inverted >> rootBits) & LowMask((e >> 8) & 0xF))];
    }
    return e;
}

// Decodes while the conditions above hold; returns the bytes produced.
template <bool kLiteralTree, uint32_t kLowDistanceBits, bool kExtended>
[[gnu::always_inline]] inline uint64_t FastLoop(ExtractFrame& f, ExplodeOutput& o,
                                                const PackedTrees& trees, int64_t remaining) {
    const uint64_t allowed = std::min<uint64_t>(
        {static_cast<uint64_t>(o.PieceEnd() - o.out), o.Room(), static_cast<uint64_t>(remaining)});
    if (allowed <= kRoundOutput) return 0;
    uint8_t* out = o.out;
    uint8_t* const outLimit = out + (allowed - kRoundOutput);
    FastReader r(f, kExplodeInputMargin);
    const uint32_t* const literal = trees.literal.data();
    const uint32_t* const lengthTree = trees.length.data();
    const uint32_t* const distanceTree = trees.distance.data();

    // Each round starts with a refill: 56 bits at least, enough for a match
    // (1 + 7 + 16 + 16 + 8 bits), for three literals of a tree (17 bits
    // each) or six plain ones (9 bits). A symbol is consumed only once all
    // of it is decoded: one the loop cannot take is left whole to the exact
    // path.
    bool leave = false;
    while (!leave && r.HasInput() && out <= outLimit) {
        r.Refill();
        if (r.bits & 1) {
            constexpr int kLiterals = kLiteralTree ? 3 : 6;
            for (int k = 0; k < kLiterals && (r.bits & 1); ++k) {
                if constexpr (kLiteralTree) {
                    const uint32_t e = Lookup(literal, kLiteralRootBits, ~r.bits >> 1);
                    if (!(e & kCode)) {
                        leave = true;
                        break;
                    }
                    *out++ = static_cast<uint8_t>(e >> 16);
                    r.Consume(1 + (e & 63));
                } else {
                    *out++ = static_cast<uint8_t>(r.bits >> 1);
                    r.Consume(9);
                }
            }
            continue;
        }
        uint64_t bits = r.bits >> 1;
        const uint32_t low = static_cast<uint32_t>(bits) & LowMask(kLowDistanceBits);
        bits >>= kLowDistanceBits;
        const uint32_t d = Lookup(distanceTree, kTreeRootBits, ~bits);
        bits >>= d & 63;
        const uint32_t l = Lookup(lengthTree, kTreeRootBits, ~bits);
        bits >>= l & 63;
        if (!(d & l & kCode)) break;
        uint32_t length = l >> 16;
        uint32_t used = 1 + kLowDistanceBits + (d & 63) + (l & 63);
        if (l & kMoreBits) {
            length += static_cast<uint32_t>(bits) & 0xFF;
            used += 8;
        }
        r.Consume(used);
        CopyMatchWithOverrun<kExtended>(out, low + (d >> 16), length);
        out += length;
    }
    r.GiveBack(f);
    const auto produced = static_cast<uint64_t>(out - o.out);
    o.out = out;
    o.Produced(produced);
    return produced;
}

// The same loop compiled for processors with BMI2 and SSSE3 (byte shuffles
// for short distances), chosen at run time.
template <bool kLiteralTree, uint32_t kLowDistanceBits>
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("bmi2,ssse3")))
#endif
uint64_t
FastLoopExtended(ExtractFrame& f, ExplodeOutput& o, const PackedTrees& trees, int64_t remaining) {
    return FastLoop<kLiteralTree, kLowDistanceBits, true>(f, o, trees, remaining);
}

template <bool kLiteralTree, uint32_t kLowDistanceBits>
uint64_t RunFastLoop(ExtractFrame& f, ExplodeOutput& o, const PackedTrees& trees,
                     int64_t remaining) {
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool extended = __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("ssse3");
    if (extended) return FastLoopExtended<kLiteralTree, kLowDistanceBits>(f, o, trees, remaining);
#endif
    return FastLoop<kLiteralTree, kLowDistanceBits, false>(f, o, trees, remaining);
}

// The decoding loop, one instantiation per kind of member. It ends when the
// remaining count runs out, not at an end code: the data have none.
// `packed` is absent for the exact path alone.
template <bool kLiteralTree, uint32_t kLowDistanceBits>
ZipStatus ExplodeCodes(ExtractFrame& frame, const ExplodeTables& tables,
                       const PackedTrees* packed) {
    // The tree descriptions were read byte-wise: bit reading starts afresh.
    frame.BitBuffer = 0;
    frame.BitCount = 0;
    ExplodeOutput window(frame);
    int64_t remaining = frame.UncompressedSize;

    while (remaining > 0 && !frame.AbortRequested && !frame.InputExhausted) {
        if (packed && frame.HasUnreadBytes(kExplodeInputMargin)) {
            const uint64_t produced =
                RunFastLoop<kLiteralTree, kLowDistanceBits>(frame, window, *packed, remaining);
            if (produced > 0) {
                remaining -= static_cast<int64_t>(produced);
                continue;
            }
        }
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

    frame.WindowPos = window.Pending();
    if (frame.AbortRequested) return ZipUserAbort;
    if (!window.Finish()) return ZipWriteError;
    return frame.InputExhausted ? ZipReadError : ZipOk;
}

// Reads one tree description into `lengths` (`symbols` of them) and builds
// its chained table. False when the description or the code is unusable:
// too many or too few lengths, an over-subscribed or incomplete code, no
// memory.
bool ReadTree(ExtractFrame& frame, uint32_t symbols, uint32_t simpleCount,
              std::span<const uint16_t> bases, std::span<uint16_t> lengths, HuffmanTable& table,
              uint32_t& width) {
    const std::span<uint16_t> used = lengths.first(symbols);
    if (ReadExplodeLengths(frame, used) != ZipOk) return false;
    const std::span<const uint16_t> extraBits =
        bases.empty() ? std::span<const uint16_t>() : std::span<const uint16_t>(kExtraBits);
    return BuildHuffmanTable(used, simpleCount, bases, extraBits, table, width) == HuffmanComplete;
}

// The packed table of a tree whose chained table was built.
template <uint32_t (*EntryOf)(uint32_t, uint32_t)>
void PackTree(std::span<const uint16_t> lengths, uint32_t rootBits, std::span<uint32_t> table) {
    CanonicalOrder sorted;
    SortCanonical(lengths, sorted);
    // Complete codes of every symbol always fit (see the table sizes).
    BuildPackedTable<EntryOf>(sorted, lengths, rootBits, table);
}

template <const std::array<uint16_t, kTreeSymbols>& kLengthBases,
          const std::array<uint16_t, kTreeSymbols>& kDistanceBases>
void PackTrees(const std::array<uint16_t, kLiteralSymbols>* literal,
               const std::array<uint16_t, kTreeSymbols>& length,
               const std::array<uint16_t, kTreeSymbols>& distance, PackedTrees& trees) {
    if (literal) PackTree<LiteralEntry>(*literal, kLiteralRootBits, trees.literal);
    PackTree<TreeEntry<kLengthBases>>(length, kTreeRootBits, trees.length);
    PackTree<TreeEntry<kDistanceBases>>(distance, kTreeRootBits, trees.distance);
}

ZipStatus RunExplode(ExtractFrame& frame, bool fastLoop) {
    // The first read refills the input from the member's data.
    frame.InputPos = 0;
    frame.InputLast = -1;

    const bool literalTree = frame.GeneralFlags & ImplodeFlagLiteralTree;
    const bool largeDictionary = frame.GeneralFlags & ImplodeFlagLargeDictionary;

    HuffmanTable literal, length, distance;  // released on every way out
    std::array<uint16_t, kLiteralSymbols> literalLengths;
    std::array<uint16_t, kTreeSymbols> lengthLengths;
    std::array<uint16_t, kTreeSymbols> distanceLengths;
    ExplodeTables tables{
        nullptr, kLiteralWidth,
        nullptr, kLengthWidth,
        nullptr, frame.CompressedSize > kWideDistanceAbove ? kWideDistanceWidth : kDistanceWidth};
    if (literalTree && !ReadTree(frame, kLiteralSymbols, kLiteralSymbols, {}, literalLengths,
                                 literal, tables.literalWidth)) {
        return ZipFormatError;
    }
    if (!ReadTree(frame, kTreeSymbols, 0,
                  literalTree ? kLengthBasesWithLiteralTree : kLengthBasesWithoutLiteralTree,
                  lengthLengths, length, tables.lengthWidth) ||
        !ReadTree(frame, kTreeSymbols, 0,
                  largeDictionary ? kDistanceBasesLarge : kDistanceBasesSmall, distanceLengths,
                  distance, tables.distanceWidth)) {
        return ZipFormatError;
    }
    tables.literal = literal.get();
    tables.length = length.get();
    tables.distance = distance.get();

    std::unique_ptr<PackedTrees> packed;
    if (fastLoop) {
        packed.reset(new PackedTrees);
        const auto* literalIn = literalTree ? &literalLengths : nullptr;
        if (literalTree) {
            if (largeDictionary) {
                PackTrees<kLengthBasesWithLiteralTree, kDistanceBasesLarge>(
                    literalIn, lengthLengths, distanceLengths, *packed);
            } else {
                PackTrees<kLengthBasesWithLiteralTree, kDistanceBasesSmall>(
                    literalIn, lengthLengths, distanceLengths, *packed);
            }
        } else if (largeDictionary) {
            PackTrees<kLengthBasesWithoutLiteralTree, kDistanceBasesLarge>(
                literalIn, lengthLengths, distanceLengths, *packed);
        } else {
            PackTrees<kLengthBasesWithoutLiteralTree, kDistanceBasesSmall>(
                literalIn, lengthLengths, distanceLengths, *packed);
        }
    }

    if (literalTree) {
        return largeDictionary ? ExplodeCodes<true, 7>(frame, tables, packed.get())
                               : ExplodeCodes<true, 6>(frame, tables, packed.get());
    }
    return largeDictionary ? ExplodeCodes<false, 7>(frame, tables, packed.get())
                           : ExplodeCodes<false, 6>(frame, tables, packed.get());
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
    return RunExplode(frame, true);
}

ZipStatus ExplodeWithoutFastLoop(ExtractFrame& frame) {
    return RunExplode(frame, false);
}

}  // namespace zip
