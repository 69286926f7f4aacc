#include "zip/inflate.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <utility>

#include "zip/crc32.h"
#include "zip/huffman.h"
#include "zip/matchcopy.h"

// Two decoding paths share every block, and one set of tables: per code,
// a packed first-level table of kRootBits bits with sub-tables for longer
// codes (below).
//
// The exact path decodes one symbol at a time through the frame's NeedBits /
// DropBits. It decides every status, every refill of the input and every
// flush. For a symbol it loads the first-level width, lowered to the
// longest code (so that a stream ending in short codes is not read past),
// and for a longer code the bits of its sub-table.
//
// A fast loop takes over while it can prove it changes nothing observable:
// at least kFastInputMargin unread bytes remain in InputBuffer (so it never
// needs a refill, and the flags it would test cannot change) and at least
// kFastOutputMargin bytes remain before the output buffer's stop (so no
// flush and no output limit falls inside it, and its copies may overrun).
// Its FastReader keeps 56..63 bits in a 64-bit accumulator filled by 8-byte
// loads; any symbol it does not handle (end of block, invalid codes) is left
// to the exact path. On leaving it hands unread whole bytes back to
// InputBuffer, so the exact path continues from the same bit with less read
// ahead than the symbol-by-symbol reading would have; the exact path loads
// lazily, so from the next refill on both have read alike. A dynamic
// header's code-length symbols go through the same reader while it can.
//
// There are two fast loops, and each block's code chooses (BlockCodes): a
// loop is bound by the chain from one symbol's table entry to the next
// one's, and by the processor's guesses at the branch between literal and
// match, each wrong one costing about as much as a symbol.
//   * The literal-run loop branches on each symbol: a literal then costs one
//     lookup, a run of them goes without a wrong guess, and a match costs
//     its two lookups and, mostly, a wrong guess at each change between
//     literals and matches. Where nearly every symbol is a short match whose
//     two codes fit in the first level together (zlib -1's draw histories),
//     an entry holds the whole match: one lookup.
//   * The uniform loop takes every symbol through the same steps, a literal
//     as a match of length 1: two lookups per symbol, and nothing to guess.
//     Where its block's code has short codes enough, an entry holds two
//     literals, or a literal and the length after it: two symbols for the
//     cost of one.
// A block's code tells how often its encoder saw literals; where they are
// fewer than kUniformLiteralShare of the symbols (text, machine code, and
// most of what compresses well), the uniform loop is the faster one, by a
// quarter on text and a tenth on machine code.
//
// InflateWithoutFastLoop runs the exact path alone, with every table built
// per block; Inflate keeps the fixed code's tables once built. Both decode
// into the same output buffer (below), kept with one set of packed tables
// for dynamic blocks between members. No table is allocated: a block's
// tables are built into that set, the fixed code's into static storage.

namespace zip {
namespace {

// --- Format constants (RFC 1951, 3.2.5 and 3.2.7) -------------------------

// Literal/length symbols 257..287: base length and extra bits. 286 and 287
// can be declared by a dynamic header but not used: their Op is 99.
constexpr std::array<uint16_t, 31> kLengthBase = {3,  4,   5,   6,   7,   8,   9,   10, 11, 13, 15,
                                                  17, 19,  23,  27,  31,  35,  43,  51, 59, 67, 83,
                                                  99, 115, 131, 163, 195, 227, 258, 0,  0};
constexpr std::array<uint16_t, 31> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2,  2, 2,
                                                   3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0, 99, 99};

// Distance symbols 0..31; 30 and 31 likewise invalid.
constexpr std::array<uint16_t, 32> kDistanceBase = {
    1,   2,   3,   4,   5,    7,    9,    13,   17,   25,   33,   49,    65,    97,    129, 193,
    257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 0,   0};
constexpr std::array<uint16_t, 32> kDistanceExtra = {0,  0,  0,  0,  1,  1,  2,  2,  3,  3, 4,
                                                     4,  5,  5,  6,  6,  7,  7,  8,  8,  9, 9,
                                                     10, 10, 11, 11, 12, 12, 13, 13, 99, 99};
static_assert(kLengthBase[28] == 258 &&
              kDistanceBase[29] + (1u << kDistanceExtra[29]) - 1 == 32768);

// Order in which a dynamic header gives the code-length code's lengths.
constexpr std::array<uint8_t, 19> kCodeLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                      11, 4,  12, 3, 13, 2, 14, 1, 15};

constexpr uint32_t kLiteralLengthSymbols = 288;
constexpr uint32_t kDistanceSymbols = 32;
constexpr uint32_t kFirstLengthSymbol = 257;
constexpr uint32_t kMaxMatch = 258;

constexpr uint32_t LowMask(uint32_t bits) {
    return (uint32_t{1} << bits) - 1;
}

// --- The output buffer -------------------------------------------------------
//
// Both paths decode straight into one linear buffer:
//
//   [ history, kHistorySize ][ this flush, kInflateFlushSize ]
//                            ^start                           ^end
//
// A match copies from the bytes before it: in this flush, or in the history
// (the last 32768 bytes of the flushes before). When `out` reaches `end`, the
// bytes [start, end) are written and the last kHistorySize of them move into
// the history. Bytes before `valid` were never output (the member started
// there): a distance reaching before it copies zeros. `stop` (at most `end`)
// is where the member's output limit falls: the byte there is never decoded,
// so a stream that runs past the declared size stops at once.
//
// The history holds zeros when a member starts (the buffer is kept between
// members, and what a member moved into the history is cleared before the
// next one starts): the fast loop's copies then need no test for a distance
// reaching before the first byte, they copy the zeros the exact path writes.

constexpr uint32_t kHistorySize = 32768;
constexpr uint32_t kOutputBufferSize = kHistorySize + kInflateFlushSize;

struct Output {
    uint8_t* start = nullptr;
    uint8_t* end = nullptr;
    uint8_t* out = nullptr;
    uint8_t* valid = nullptr;
    uint8_t* stop = nullptr;
    // Bytes at the end of the history that may not be zero.
    uint32_t* historyWritten = nullptr;
    // The bytes [start, fed) of this flush are fed to `crc`, the frame's
    // CRC-32 register carried on past them (a stored block's, fed as they
    // are copied); the flush feeds the rest and hands it to the frame.
    uint8_t* fed = nullptr;
    uint32_t crc = 0;

    void Reset(uint8_t* buffer, uint32_t& written, const ExtractFrame& f) {
        start = buffer + kHistorySize;
        end = start + kInflateFlushSize;
        out = valid = start;
        historyWritten = &written;
        std::memset(start - written, 0, written);
        written = 0;
        SetStop(f);
    }
    // After a flush: where the frame's output limit falls in this flush.
    void SetStop(const ExtractFrame& f) {
        const uint64_t room = f.BytesWritten < f.OutputLimit ? f.OutputLimit - f.BytesWritten : 0;
        stop = start + std::min<uint64_t>(room, kInflateFlushSize);
        fed = start;
        crc = f.CrcRegister;
    }
    // Feeds the bytes decoded since `fed` to the CRC-32.
    void FeedCrc() {
        crc = CrcUpdate(crc, fed, static_cast<size_t>(out - fed));
        fed = out;
    }
};

// Writes the bytes decoded since the last flush. In the middle of the member
// (`keepHistory`) the last kHistorySize bytes become the history and the
// host's pump runs: a flush comes at least every kInflateFlushSize bytes.
bool Flush(ExtractFrame& f, Output& o, bool keepHistory) {
    const bool written = f.WriteOutput(o.start, static_cast<size_t>(o.out - o.start),
                                       static_cast<size_t>(o.fed - o.start), o.crc);
    if (keepHistory) {
        const auto keep = std::min<size_t>(kHistorySize, static_cast<size_t>(o.out - o.valid));
        std::memmove(o.start - keep, o.out - keep, keep);
        *o.historyWritten = std::max(*o.historyWritten, static_cast<uint32_t>(keep));
        o.valid = o.start - keep;
        o.out = o.start;
        o.SetStop(f);
        f.Pump();
    }
    return written;
}

// A byte that would pass the member's output limit: nothing more is decoded.
ZipStatus Overrun(ExtractFrame& f) {
    f.OutputOverrun = true;
    return ZipWriteError;
}

// Stores one byte; a full buffer is flushed. ZipWriteError when the flush
// failed or the byte would pass the output limit.
ZipStatus PutByte(ExtractFrame& f, Output& o, uint8_t byte) {
    if (o.out == o.stop) return Overrun(f);
    *o.out++ = byte;
    if (o.out == o.end && !Flush(f, o, true)) return ZipWriteError;
    return ZipOk;
}

// dst[i] = dst[i - distance] for i = 0 .. length-1, in increasing order, so
// a distance shorter than the length repeats the last `distance` bytes.
// Writes exactly `length` bytes.
[[gnu::always_inline]] inline void CopyBack(uint8_t* dst, uint32_t distance, uint32_t length) {
    const uint8_t* src = dst - distance;
    if (distance >= 8 && length >= 8) {
        // Chunks no longer than the distance never read bytes they write; the
        // last chunk ends exactly at `length`, overlapping the one before.
        uint32_t i = 0;
        if (distance >= 16 && length >= 16) {
            for (; i + 16 < length; i += 16)
                Copy16(dst + i, src + i);
            Copy16(dst + length - 16, src + length - 16);
            return;
        }
        for (; i + 8 < length; i += 8)
            Copy8(dst + i, src + i);
        Copy8(dst + length - 8, src + length - 8);
    } else if (distance >= 4 && length >= 4 && length < 8) {
        Copy4(dst, src);
        Copy4(dst + length - 4, src + length - 4);
    } else if (distance == 1) {
        std::memset(dst, *src, length);
    } else if (distance < 8 && length >= 16) {
        // Distance 2..7: an 8-byte pattern written at steps that are a
        // multiple of the distance, then the rest byte by byte.
        uint8_t pattern[8];
        for (uint32_t k = 0; k < 8; ++k)
            pattern[k] = src[k % distance];
        const uint32_t step = 8 - 8 % distance;
        uint32_t i = 0;
        for (; i + 8 <= length; i += step)
            std::memcpy(dst + i, pattern, 8);
        for (; i < length; ++i)
            dst[i] = dst[i - distance];
    } else {
        for (uint32_t i = 0; i < length; ++i)
            dst[i] = src[i];
    }
}

// CopyBack for a match that may reach before the first output byte: those
// bytes are zeros.
void CopyBackPastStart(uint8_t* dst, const uint8_t* valid, uint32_t distance, uint32_t length) {
    const auto reach = static_cast<size_t>(dst - valid);
    uint32_t zeros = 0;
    if (distance > reach) {
        zeros = static_cast<uint32_t>(std::min<size_t>(length, distance - reach));
        std::memset(dst, 0, zeros);
    }
    if (zeros < length) CopyBack(dst + zeros, distance, length - zeros);
}

// A match of the exact path: byte-exact, flushing a full buffer, stopping at
// the output limit.
ZipStatus CopyMatch(ExtractFrame& f, Output& o, uint32_t distance, uint32_t length) {
    while (length > 0) {
        if (o.out == o.stop) return Overrun(f);
        const auto piece = static_cast<uint32_t>(std::min<size_t>(length, o.stop - o.out));
        CopyBackPastStart(o.out, o.valid, distance, piece);
        o.out += piece;
        length -= piece;
        if (o.out == o.end && !Flush(f, o, true)) return ZipWriteError;
    }
    return ZipOk;
}

// --- Packed tables of the fast loops -------------------------------------
//
// One 32-bit entry per index of the next kRootBits stream bits:
//   literal        bit 31; bit 12; bits 16..23 the byte; bits 0..5 the code
//                  length. In the literal-run loop's blocks bits 8..15 hold
//                  the first level's width instead of bit 12
//                  (LiteralRunEntry)
//   literal pair   (combined entries, below) two literals whose codes fit
//                  in the first level together, the second byte below 128:
//                  as a literal, and bit 13; bits 24..30 the second byte;
//                  bits 8..11 the first code's length, bits 0..5 both
//                  codes'
//   length or      bit 14; bits 16..30 the base; bits 8..13 the code length
//   distance       (the extra bits start there); bits 0..5 the bits the
//                  whole symbol takes, code plus extra bits
//   whole match    (the literal-run loop's blocks only) a length without
//                  extra bits (3..10) and its distance, whose codes fit in
//                  the first level together: bits 14 and 30; bits 16..18
//                  the length less 3, bits 24..28 the distance symbol;
//                  bits 8..13 both codes' length (the distance's extra
//                  bits start there), bits 0..5 the bits of the whole
//                  match. The exact path takes the length alone, its code
//                  length from the code's lengths (BlockCodes)
//   literal, then  (combined entries) a literal and the length after it,
//   length         whose codes fit in the first level together, the base
//                  below 128: bits 14 and 15; bits 16..23 the byte; bits
//                  24..30 the base; bits 8..13 both codes' length (the
//                  length's extra bits start there), bits 0..5 both
//                  symbols' bits, extra bits included. The literal's own
//                  code length is not in the entry: the exact path finds it
//                  among the code's lengths (BlockCodes)
//   link           bit 15 (in an entry that is no literal, without bit
//                  14): the code is longer than kRootBits; bits 16..30
//                  give the sub-table's offset, bits 8..11 its width; it is
//                  indexed by the bits that follow the first kRootBits, and
//                  its entries count the whole code (first-level bits
//                  included)
//   end of block   bit 13; bits 0..5 the code length (the fast loop leaves
//                  it to the exact path)
//   none of them   an invalid or unused code
// Bits 6 and 7 are always clear, so that a whole entry can be subtracted
// from the reader's bit count (FastReader). The layout is chosen for the
// instructions of the fast loops: the literal test is a sign test, the extra
// bits of a length or distance come out of two shifts by the entry itself
// (the low byte for the symbol's end, the second byte for the code length:
// a 64-bit shift counts only its low six bits, so bit 14 does not disturb
// it), and a literal's bit 12 is how far the table of no distance lies
// before the distance table, in bytes (the uniform loop, below).
//
// Combined entries (literal pairs and a literal then a length) are made
// only for blocks that the uniform loop decodes, and only where they repay
// it (WorthCombining): a round of the uniform loop then decodes two symbols
// where the codes of both fit in the first level, for the cost of one. The
// draw histories are digits and spaces of codes of 4 or 5 bits between
// short matches: nearly half of their literals come two or more in a row,
// and two matches in five follow a literal.
constexpr uint32_t kLiteral = 1u << 31;
constexpr uint32_t kNoDistanceOffset = 1u << 12;
constexpr uint32_t kLengthOrDistance = 1u << 14;
constexpr uint32_t kLink = kPackedLink;
constexpr uint32_t kEndOfBlock = 1u << 13;
constexpr uint32_t kPair = 1u << 13;  // in a literal's entry
constexpr uint32_t kLiteralThenLength = kLink | kLengthOrDistance;
// The last length symbol of base below 128 (115, symbol 280).
constexpr uint32_t kLastCombinedLength = 280;
constexpr uint32_t kWholeMatch = 1u << 30;  // with kLengthOrDistance
// Whole matches are of the lengths without extra bits: 3..10.
constexpr uint32_t kLongestWholeMatch = 10;
constexpr uint32_t kLeave = 0;

constexpr bool IsLiteral(uint32_t entry) {
    return static_cast<int32_t>(entry) < 0;
}

constexpr bool IsLiteralThenLength(uint32_t entry) {
    return (entry & kLiteralThenLength) == kLiteralThenLength;
}

constexpr bool IsWholeMatch(uint32_t entry) {
    return (entry & (kLiteral | kLink | kLengthOrDistance | kWholeMatch)) ==
           (kLengthOrDistance | kWholeMatch);
}

// A whole match's length and distance symbol.
constexpr uint32_t WholeMatchLength(uint32_t entry) {
    return ((entry >> 16) & 7) + 3;
}
constexpr uint32_t WholeMatchDistanceSymbol(uint32_t entry) {
    return (entry >> 24) & 31;
}

// The bits a literal's entry takes on the exact path, which takes the first
// literal of a pair alone.
constexpr uint32_t LiteralBits(uint32_t entry) {
    return entry & kPair ? (entry >> 8) & 0xF : entry & 63;
}

// The bytes the uniform loop stores for a literal's entry (the second only
// counts for a pair; a literal-then-length's copy overwrites it).
constexpr uint16_t LiteralBytes(uint32_t entry) {
    return static_cast<uint16_t>((entry >> 16) & 0x7FFF);
}

constexpr uint32_t kLiteralRootBits = 11;
constexpr uint32_t kDistanceRootBits = 10;
// Sub-tables: a complete literal/length code has at most 144 prefixes with
// longer codes (each holds two codes at least), of at most 2^(15 - 11)
// entries; the distance code may be incomplete: 32 prefixes of at most
// 2^(15 - 10) entries. (The widths were measured on the benchmark corpus:
// 11 and 10 bits beat 11 and 8, and 12 and 10.)
constexpr uint32_t kLiteralTableSize = (1u << kLiteralRootBits) + 144 * (1u << (15 - 11));
constexpr uint32_t kDistanceTableSize = (1u << kDistanceRootBits) + 32 * (1u << (15 - 10));

// What the uniform loop finds where a match finds its distance: a literal
// goes through the steps of a match of length 1 whose copy lands past the
// literal, from bytes far enough back that nothing recent is waited for
// (not a multiple of 4096 back either, whose addresses the processor would
// take for the ones just written).
constexpr uint32_t kLiteralCopyDistance = 30720;
// The copy reads within the output buffer: its history lies before the
// first byte a fast loop writes.
static_assert(kLiteralCopyDistance <= kHistorySize);

// The packed tables of one code pair: the literal/length table, the table
// of no distance (kDistanceFirstLevel entries, all the same) and the
// distance table, in that order (the fast loops reach all three from one
// pointer, and a literal's kNoDistanceOffset leads from the distance table
// to the one before it).
constexpr uint32_t kDistanceFirstLevel = 1u << kDistanceRootBits;
struct PackedCodes {
    PackedCodes() { noDistance.fill(kLiteralCopyDistance << 16 | kLengthOrDistance); }
    std::array<uint32_t, kLiteralTableSize> literalLength;
    std::array<uint32_t, kDistanceFirstLevel> noDistance;
    std::array<uint32_t, kDistanceTableSize> distance;
    // Whether the literal entries are the literal-run loop's
    // (LiteralRunEntry): that loop needs them, the uniform one the plain
    // ones.
    bool literalRunEntries = false;
};
static_assert(offsetof(PackedCodes, noDistance) == sizeof(uint32_t) * kLiteralTableSize);
static_assert(offsetof(PackedCodes, distance) ==
              offsetof(PackedCodes, noDistance) + kNoDistanceOffset);
static_assert(sizeof(uint32_t) * kDistanceFirstLevel == kNoDistanceOffset);

}  // namespace

// What one member's inflate works in: the dynamic blocks' packed tables and
// the output buffer. Also the set a reader's cache keeps between members
// (frame.h): neither needs clearing.
struct InflateTables {
    PackedCodes dynamic;
    std::array<uint8_t, kOutputBufferSize> output;
    // The bytes at the end of the output's history that may not be zero:
    // all of them in a new set.
    uint32_t historyWritten = kHistorySize;
};

void InflateTablesDeleter::operator()(InflateTables* tables) const noexcept {
    delete tables;
}

namespace {

uint32_t PackSymbol(uint32_t base, uint32_t codeLength, uint32_t extraBits) {
    return base << 16 | kLengthOrDistance | codeLength << 8 | (codeLength + extraBits);
}

uint32_t LiteralLengthEntry(uint32_t symbol, uint32_t codeLength) {
    if (symbol < 256) return kLiteral | symbol << 16 | kNoDistanceOffset | codeLength;
    if (symbol == 256) return kEndOfBlock | codeLength;
    const uint32_t i = symbol - kFirstLengthSymbol;
    if (kLengthExtra[i] == HuffmanOpInvalid) return kLeave;
    return PackSymbol(kLengthBase[i], codeLength, kLengthExtra[i]);
}

// The literal/length entries of a block the literal-run loop decodes: a
// literal's bits 8..15 hold kLiteralRootBits instead (its bit 12 is the
// uniform loop's), so that its low 16 bits are the BEXTR control that takes
// the next symbol's first-level index from the bits at the literal's start
// (LiteralRunRound).
uint32_t LiteralRunEntry(uint32_t symbol, uint32_t codeLength) {
    if (symbol < 256) return kLiteral | symbol << 16 | kLiteralRootBits << 8 | codeLength;
    return LiteralLengthEntry(symbol, codeLength);
}

uint32_t DistanceEntry(uint32_t symbol, uint32_t codeLength) {
    if (kDistanceExtra[symbol] == HuffmanOpInvalid) return kLeave;
    return PackSymbol(kDistanceBase[symbol], codeLength, kDistanceExtra[symbol]);
}

// A code's lengths with their canonical order.
struct SortedCode {
    std::span<const uint16_t> lengths;
    CanonicalOrder order;

    explicit SortedCode(std::span<const uint16_t> l) : lengths(l) { SortCanonical(l, order); }
};

// A block's codes as the decoding reads them: the packed tables, and the
// bits the exact path loads for a first lookup (the first-level width,
// lowered to the longest code).
struct BlockCodes {
    const PackedCodes* tables = nullptr;
    uint32_t literalLoad = 0;
    uint32_t distanceLoad = 0;  // 0: the block has no distance code
    // Which fast loop decodes the block (below): the uniform one when its
    // code expects fewer literals than kUniformLiteralShare of its symbols
    // (and not fewer than kUniformMinLiteralShare).
    bool uniform = false;
    // Whether its literal/length table holds combined entries
    // (CombineSymbols).
    bool combined = false;
    // Then, or with whole matches (CombineMatches), the literal/length
    // code's lengths: the exact path's bits for the literal of a
    // literal-then-length entry, or the length of a whole match.
    const uint16_t* literalLengths = nullptr;
};

// A code's lengths say how often its encoder saw each symbol: a code of
// length l stands for about 2^-l of them. The literals' share, in 1/2^15.
uint32_t LiteralShare(std::span<const uint16_t> literalLengthLengths) {
    uint32_t share = 0;
    for (const uint16_t length : literalLengthLengths.first(256)) {
        if (length != 0) share += uint32_t{1} << (15 - length);
    }
    return share;
}

// Where the uniform loop starts to pay: measured on the benchmark corpus
// with five encoders (inflate_bench). At 55% the blocks of machine code and
// of the small files kept the literal-run loop, 10% and 5% slower there;
// at 70% only data of mostly literals does (binary.bin, 1% to 2% faster
// with it), and 75% costs binary.bin more than it gains elsewhere.
constexpr uint32_t kUniformLiteralShare = 32768 * 70 / 100;
// Below this share of literals the literal-run loop's branch is nearly
// always guessed right (a match), and it skips the uniform loop's lookup of
// no distance: zlib -1's draw histories (0.5% to 3.4% literals) are 1% to
// 3% faster with it, its text (7% to 12%) 3% slower.
constexpr uint32_t kUniformMinLiteralShare = 32768 * 5 / 100;

// A block whose code gives the longest match (length symbol 285, 258 bytes)
// a code of kLongestMatchCodeBits or fewer expects an eighth of its symbols
// or more to be such matches: its time goes to the copies, and the
// literal-run loop, whose branch then guesses a match, decodes it faster.
// Runs of zeros (sparse.img in the benchmark corpus): 5% to 18% faster at
// every encoder, the other data untouched (their 285 codes are longer).
constexpr uint32_t kLongestMatchCodeBits = 3;

bool MostlyLongestMatches(std::span<const uint16_t> literalLengthLengths) {
    constexpr size_t kLongestMatch = 285;
    return literalLengthLengths.size() > kLongestMatch &&
           literalLengthLengths[kLongestMatch] != 0 &&
           literalLengthLengths[kLongestMatch] <= kLongestMatchCodeBits;
}

uint32_t LongestCode(const CanonicalOrder& sorted) {
    uint32_t longest = 15;
    while (longest > 0 && sorted.count[longest] == 0)
        --longest;
    return longest;
}

// Whether the uniform loop decodes a block of these codes (BlockCodes).
bool UniformCodes(const SortedCode& literalLength, const SortedCode& distance) {
    const uint32_t literals = LiteralShare(literalLength.lengths);
    return distance.order.codes != 0 && literals >= kUniformMinLiteralShare &&
           literals < kUniformLiteralShare && !MostlyLongestMatches(literalLength.lengths);
}

// Builds the tables of a literal/length and a distance code (both accepted
// by CheckCode) into `tables`, with the literal-run loop's literal entries
// (LiteralRunEntry) when `literalRuns`. `uniform`: the block's loop
// (BlockCodes). False if they would not fit.
bool BuildBlockCodes(const SortedCode& literalLength, const SortedCode& distance, bool uniform,
                     bool literalRuns, PackedCodes& tables, BlockCodes& codes) {
    if (!(literalRuns
              ? BuildPackedTable<LiteralRunEntry>(literalLength.order, literalLength.lengths,
                                                  kLiteralRootBits, tables.literalLength)
              : BuildPackedTable<LiteralLengthEntry>(literalLength.order, literalLength.lengths,
                                                     kLiteralRootBits, tables.literalLength)) ||
        !BuildPackedTable<DistanceEntry>(distance.order, distance.lengths, kDistanceRootBits,
                                         tables.distance)) {
        return false;
    }
    codes.tables = &tables;
    codes.literalLoad = std::min(kLiteralRootBits, LongestCode(literalLength.order));
    codes.distanceLoad = std::min(kDistanceRootBits, LongestCode(distance.order));
    codes.uniform = uniform;
    tables.literalRunEntries = literalRuns;
    return true;
}

// Makes the combined entries (the packed tables' note) of the first-level
// literals whose code leaves room for the code after it: a literal below
// 128 (a pair) or a length of base below 128 (a literal then a length).
// Each pair of codes of a and b bits (a + b <= 11) fills its 2^(11 - a - b)
// entries, found from both codes: the pass costs what it makes, not the
// table's size.
void CombineSymbols(const SortedCode& literalLength, PackedCodes& tables) {
    struct Code {
        uint32_t entry;  // the symbol's first-level entry
        uint32_t code;   // reversed
        uint32_t bits;
    };
    std::array<Code, 256> firsts;
    std::array<Code, 128 + kLastCombinedLength + 1 - kFirstLengthSymbol> seconds;
    uint32_t firstCount = 0;
    uint32_t secondCount = 0;
    const CanonicalOrder& order = literalLength.order;
    for (uint32_t i = 0, code = 0; i < order.codes; ++i) {
        const uint32_t symbol = order.symbols[i];
        const uint32_t bits = literalLength.lengths[symbol];
        if (bits >= kLiteralRootBits) break;  // canonical order: the rest are longer
        const Code c{LiteralLengthEntry(symbol, bits), code, bits};
        if (symbol < 256) firsts[firstCount++] = c;
        if (symbol < 128 || (symbol >= kFirstLengthSymbol && symbol <= kLastCombinedLength))
            seconds[secondCount++] = c;
        code = NextReversedCode(code, bits);
    }
    uint32_t* const t = tables.literalLength.data();
    for (uint32_t i = 0; i < firstCount; ++i) {
        const Code& first = firsts[i];
        const uint32_t a = first.bits;
        for (uint32_t j = 0; j < secondCount && a + seconds[j].bits <= kLiteralRootBits; ++j) {
            const Code& second = seconds[j];
            const uint32_t next = second.entry;
            const uint32_t both = a + second.bits;
            uint32_t entry;
            if (IsLiteral(next)) {
                entry = (first.entry & ~63u) | kPair | ((next >> 16) & 0xFF) << 24 | a << 8 | both;
            } else {
                entry = (next >> 16) << 24 | (first.entry & 0x00FF0000) | kLiteralThenLength |
                        both << 8 | (a + (next & 63));
            }
            for (uint32_t index = first.code | second.code << a; index < (1u << kLiteralRootBits);
                 index += 1u << both)
                t[index] = entry;
        }
    }
}

// Makes whole matches (the packed tables' note) of the first-level lengths
// without extra bits whose code leaves room for the distance's code after
// it; as CombineSymbols, from the pairs of codes.
void CombineMatches(const SortedCode& literalLength, const SortedCode& distance,
                    PackedCodes& tables) {
    struct Code {
        uint32_t symbol;
        uint32_t code;  // reversed
        uint32_t bits;
    };
    std::array<Code, kLongestWholeMatch - 2> lengths;
    std::array<Code, 30> distances;
    uint32_t lengthCount = 0;
    uint32_t distanceCount = 0;
    for (uint32_t i = 0, code = 0; i < literalLength.order.codes; ++i) {
        const uint32_t symbol = literalLength.order.symbols[i];
        const uint32_t bits = literalLength.lengths[symbol];
        if (bits >= kLiteralRootBits) break;  // canonical order: the rest are longer
        if (symbol >= kFirstLengthSymbol && symbol <= kFirstLengthSymbol + kLongestWholeMatch - 3)
            lengths[lengthCount++] = {symbol, code, bits};
        code = NextReversedCode(code, bits);
    }
    for (uint32_t i = 0, code = 0; i < distance.order.codes; ++i) {
        const uint32_t symbol = distance.order.symbols[i];
        const uint32_t bits = distance.lengths[symbol];
        if (bits >= kLiteralRootBits) break;
        if (symbol < 30) distances[distanceCount++] = {symbol, code, bits};
        code = NextReversedCode(code, bits);
    }
    uint32_t* const t = tables.literalLength.data();
    for (uint32_t i = 0; i < lengthCount; ++i) {
        const Code& length = lengths[i];
        const uint32_t a = length.bits;
        for (uint32_t j = 0; j < distanceCount && a + distances[j].bits <= kLiteralRootBits; ++j) {
            const Code& d = distances[j];
            const uint32_t codes = a + d.bits;
            const uint32_t entry = d.symbol << 24 | kWholeMatch |
                                   (length.symbol - kFirstLengthSymbol) << 16 | kLengthOrDistance |
                                   codes << 8 | (codes + kDistanceExtra[d.symbol]);
            for (uint32_t index = length.code | d.code << a; index < (1u << kLiteralRootBits);
                 index += 1u << codes)
                t[index] = entry;
        }
    }
}

// The fixed code (RFC 1951, 3.2.6). Its distance code declares 30 of its 32
// codes: incomplete.
struct FixedLengths {
    std::array<uint16_t, kLiteralLengthSymbols> literalLength;
    std::array<uint16_t, 30> distance;
};
constexpr FixedLengths MakeFixedLengths() {
    FixedLengths f{};
    for (uint32_t s = 0; s < kLiteralLengthSymbols; ++s) {
        f.literalLength[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    }
    for (auto& l : f.distance)
        l = 5;
    return f;
}
constexpr FixedLengths kFixedLengths = MakeFixedLengths();

// The fixed code's tables (BuildBlockCodes).
BlockCodes BuildFixedCodes(PackedCodes& tables, bool literalRuns) {
    BlockCodes codes;
    const SortedCode literalLength(kFixedLengths.literalLength);
    const SortedCode distance(kFixedLengths.distance);
    BuildBlockCodes(literalLength, distance, UniformCodes(literalLength, distance), literalRuns,
                    tables, codes);
    return codes;
}

// The fixed code never changes: its tables are built on first use into
// static storage and kept, once with the literal-run loop's literal entries
// and once with the plain ones.
const BlockCodes& SharedFixedCodes(bool literalRuns) {
    static PackedCodes plainTables;
    static PackedCodes literalRunTables;
    if (literalRuns) {
        static const BlockCodes codes = BuildFixedCodes(literalRunTables, true);
        return codes;
    }
    static const BlockCodes codes = BuildFixedCodes(plainTables, false);
    return codes;
}

// --- The fast loops ----------------------------------------------------------

// Bytes that must remain unread in InputBuffer: the three refills of one
// round of the literal-run loop (after its literals, after a length, after
// a distance; the uniform loop has two) load 8 bytes each from at most 7
// bytes apart, 22 bytes; what is left over covers the two bytes the exact
// path may have read ahead of the last symbol.
constexpr int32_t kFastInputMargin = 24;
// Output of one round: at most three literals before a longest match, and
// the room the copy of that match keeps after it.
constexpr uint32_t kFastOutputMargin = 3 + kMaxMatch + kCopyRoom;
// The buffer never fills inside a fast loop, and the output limit is never
// reached there: both are left to the exact path.
static_assert(kFastOutputMargin > 3 + kMaxMatch);
// The most one round of a fast loop reads (three refills) and writes.
constexpr size_t kFastRoundInput = 3 * 7;
constexpr size_t kFastRoundOutput = 3 + kMaxMatch;
static_assert(kFastInputMargin >= 2 * 7 + 8 + 2);

// The extra bits of a length or distance entry, read from `bits` at the
// symbol's start: the bits below the symbol's end (the entry's low byte),
// shifted past its code (the second byte; the shift counts six bits). With
// BMI2 the first step is one instruction (BZHI reads the low byte of its
// count itself).
template <bool kBmi2>
[[gnu::always_inline]] inline uint32_t ExtraValue(uint64_t bits, uint32_t e) {
    uint64_t low;
#if defined(__x86_64__) && defined(__GNUC__)
    if constexpr (kBmi2) {
        // Only ever instantiated in code compiled for BMI2 (the loops' Extended
        // versions).
        asm("bzhi %q2, %1, %0" : "=r"(low) : "r"(bits), "r"(e));
    } else
#endif
    {
        low = bits & ((uint64_t{1} << (e & 63)) - 1);
    }
    return static_cast<uint32_t>(low >> ((e >> 8) & 63));
}

// The first-level index of the symbol after a first-level literal of the
// literal-run loop's tables (LiteralRunEntry), from `bits` at the literal's
// start: its low 16 bits are the control of BMI1's BEXTR (start in the low
// byte, width in the second), one instruction of one cycle where a shift and
// a mask take two on the chain from one literal's entry to the next one's.
template <bool kExtended>
[[gnu::always_inline]] inline uint32_t NextIndex(uint64_t bits, uint32_t e) {
#if defined(__x86_64__) && defined(__GNUC__)
    if constexpr (kExtended) {
        uint64_t index;
        asm("bextr %q2, %1, %0" : "=r"(index) : "r"(bits), "r"(e));
        return static_cast<uint32_t>(index);
    }
#endif
    return static_cast<uint32_t>(bits >> (e & 63)) & LowMask(kLiteralRootBits);
}

// a if `select` is 1, b if it is 0, without a branch.
constexpr uint32_t Select(uint32_t select, uint32_t a, uint32_t b) {
    return b ^ ((a ^ b) & (0u - select));
}

bool HasFastInput(const ExtractFrame& f) {
    return f.HasUnreadBytes(kFastInputMargin);
}

bool CanRunFast(const ExtractFrame& f, const Output& o) {
    return HasFastInput(f) && o.stop - o.out >= static_cast<std::ptrdiff_t>(kFastOutputMargin);
}

// The entry of a code longer than a table's first level: `link` is its
// prefix's entry, `bits` the stream from the code's start.
[[gnu::always_inline]] inline uint32_t SubEntry(const uint32_t* table, uint32_t link, uint64_t bits,
                                                uint32_t rootBits) {
    return table[(link >> 16) + ((bits >> rootBits) & LowMask((link >> 8) & 0xF))];
}

// What a round of a fast loop works on: the reader, the output, and the
// entry of the next symbol, already looked up (it is only consumed once
// decided on).
struct FastState {
    FastReader r;
    uint8_t* out;
    uint32_t e;
};

// One round of the literal-run loop, for blocks with many literals: a
// literal costs one lookup and a store, and up to four of them follow one
// another without a refill, at the price of a branch between literal and
// match that the processor may guess wrong. False when the next symbol is
// left to the exact path (nothing of it consumed).
template <bool kExtended>
[[gnu::always_inline]] inline bool LiteralRunRound(FastState& s, const uint32_t* lit,
                                                   const uint32_t* dist) {
    FastReader& r = s.r;
    uint32_t& e = s.e;
    uint8_t*& out = s.out;
    constexpr uint32_t kLiteralMask = LowMask(kLiteralRootBits);
    if (IsLiteral(e)) {
        // First-level literals take at most 11 bits: four fit in one refill.
        // The next index is taken from the bits before the literal is
        // consumed, in one step (NextIndex).
        uint32_t next = NextIndex<kExtended>(r.bits, e);
        r.Consume(e);
        *out++ = static_cast<uint8_t>(e >> 16);
        e = lit[next];
        if (IsLiteral(e)) {
            next = NextIndex<kExtended>(r.bits, e);
            r.Consume(e);
            *out++ = static_cast<uint8_t>(e >> 16);
            e = lit[next];
            if (IsLiteral(e)) {
                next = NextIndex<kExtended>(r.bits, e);
                r.Consume(e);
                *out++ = static_cast<uint8_t>(e >> 16);
                e = lit[next];
                if (IsLiteral(e)) {
                    // At least 12 bits remain after four literals: the
                    // next index does not wait for the refill.
                    next = NextIndex<kExtended>(r.bits, e);
                    r.Consume(e);
                    *out++ = static_cast<uint8_t>(e >> 16);
                    r.Refill();
                    e = lit[next];
                    return true;
                }
            }
        }
        r.Refill();
    }
    if (!(e & kLengthOrDistance)) [[unlikely]] {
        // A code longer than the first level, or one for the exact path.
        if (!(e & kLink)) return false;
        e = SubEntry(lit, e, r.bits, kLiteralRootBits);
        if (IsLiteral(e)) {
            r.Consume(e);
            *out++ = static_cast<uint8_t>(e >> 16);
            r.Refill();
            e = lit[r.bits & kLiteralMask];
            return true;
        }
        if (!(e & kLengthOrDistance)) return false;
    }

    if (e & kWholeMatch) {
        // A whole match (at most 24 bits): one lookup, and the next symbol's
        // entry loads while the match is copied.
        const uint32_t length = WholeMatchLength(e);
        const uint32_t distance =
            kDistanceBase[WholeMatchDistanceSymbol(e)] + ExtraValue<kExtended>(r.bits, e);
        r.Consume(e);
        e = lit[r.bits & kLiteralMask];
        r.Refill();
        CopyMatchWithOverrun<kExtended, kExtended>(out, distance, length);
        out += length;
        return true;
    }

    // A length (at most 20 bits) and its distance (at most 28).
    const uint64_t afterLength = r.bits >> (e & 63);
    const uint32_t length = (e >> 16) + ExtraValue<kExtended>(r.bits, e);
    uint32_t d = dist[afterLength & LowMask(kDistanceRootBits)];
    if (!(d & kLengthOrDistance)) [[unlikely]] {
        if (!(d & kLink)) return false;
        d = SubEntry(dist, d, afterLength, kDistanceRootBits);
        if (!(d & kLengthOrDistance)) return false;
    }
    // Refilled while the distance's entry loads: at least 36 bits are held
    // after the length (a round starts refilled), enough for the distance's
    // lookup.
    const FastReader::Refilled refilled = r.RefillAfter(afterLength, e);
    const uint32_t distance = (d >> 16) + ExtraValue<kExtended>(refilled.bits, d);
    r.Take(refilled, d);
    // At least 28 bits are left: the next symbol's entry loads while the
    // reader refills and the match is copied.
    e = lit[r.bits & kLiteralMask];
    r.Refill();

    // A distance reaching before the member's first byte copies the zeros of
    // the history (Output).
    CopyMatchWithOverrun<kExtended, kExtended>(out, distance, length);
    out += length;
    return true;
}

// One round of the uniform loop, for blocks of mostly matches: one symbol,
// whatever it is, through the same steps, with no branch on what it is, so
// nothing is guessed wrong. A literal finds its "distance" in the table of
// no distance (its kNoDistanceOffset selects it), which takes no bits; its
// byte is stored, and the match copy of length 1 that follows writes past
// it from kLiteralCopyDistance back (what it writes is overwritten by the
// output that follows). A match's copy overwrites the byte stored at its
// start. One refill per symbol, while the distance's entry loads: a symbol
// starts with at least 28 bits (56 refilled, at most 28 of a distance), the
// most a first-level literal/length code and its extra bits take (16)
// leaves 12 for the distance's first-level lookup, and a longer
// literal/length code refills first. False as LiteralRunRound.
//
// kCombined: the block's table holds combined entries. A round then stores
// one or two literals and copies nothing of its own (a literal entry), or
// copies a match after no literal or one (a length): the literals' two
// bytes are stored whatever the entry, and the copy lands after the
// literals, over the second byte of a single literal. A literal then a
// length takes its bits, the base included, as a length would; its base
// lies a byte higher. Without combined entries the round is a few
// instructions shorter.
template <bool kExtended, bool kCombined>
[[gnu::always_inline]] inline bool UniformRound(FastState& s, const uint32_t* lit,
                                                const uint32_t* dist) {
    FastReader& r = s.r;
    uint32_t& e = s.e;
    if (!(e & (kLiteral | kLengthOrDistance))) [[unlikely]] {
        // A code longer than the first level, or one for the exact path.
        if (!(e & kLink)) return false;
        e = SubEntry(lit, e, r.bits, kLiteralRootBits);
        if (!(e & (kLiteral | kLengthOrDistance))) return false;
        r.Refill();
    }
    // Literals stored: 1 or 2 (a pair), 1 before a length, 0 for a match;
    // and whether the entry has no length (kNoDistanceOffset).
    const uint32_t literals = kCombined ? (e >> 31) + ((e >> 13) & 1) + ((e >> 15) & 1) : e >> 31;
    const uint32_t literalOnly = kCombined ? (e >> 12) & 1 : e >> 31;
    const uint64_t afterLength = r.bits >> (e & 63);
    // The distance table, or for a literal the table before it.
    const auto* const distances = reinterpret_cast<const uint32_t*>(
        reinterpret_cast<const uint8_t*>(dist) - (e & kNoDistanceOffset));
    uint32_t d = distances[afterLength & LowMask(kDistanceRootBits)];
    // Refilled while the distance's entry loads.
    const FastReader::Refilled refilled = r.RefillAfter(afterLength, e);
    if (!(d & kLengthOrDistance)) [[unlikely]] {
        if (!(d & kLink)) return false;
        d = SubEntry(dist, d, refilled.bits, kDistanceRootBits);
        if (!(d & kLengthOrDistance)) return false;
    }
    // Bit 15 moves a literal-then-length's base 8 bits up.
    const uint32_t base = kCombined ? e >> (16 + ((e >> 12) & 8)) : e >> 16;
    // The copy's length: a match's; for a literal alone, nothing of its own
    // (combined entries) or the literal's own length.
    const uint32_t length =
        Select(literalOnly, kCombined ? 0 : literals, base + ExtraValue<kExtended>(r.bits, e));
    const uint32_t distance = (d >> 16) + ExtraValue<kExtended>(refilled.bits, d);
    r.Take(refilled, d);
    if constexpr (kCombined) {
        const uint16_t bytes = LiteralBytes(e);
        std::memcpy(s.out, &bytes, 2);
    } else {
        *s.out = static_cast<uint8_t>(e >> 16);
    }
    // The next symbol's entry loads while the match is copied.
    e = lit[r.bits & LowMask(kLiteralRootBits)];
    CopyMatchWithOverrun<kExtended, kExtended>(s.out + literals, distance, length);
    s.out += kCombined ? literals + length : length;
    return true;
}

// The fast loop a block runs.
enum class FastKind { LiteralRuns, Uniform, UniformCombined };

// Decodes whole symbols while CanRunFast holds, round by round; see the note
// at the top. kKind: the literal-run loop, or the uniform one (reading
// combined entries or not).
// kExtended: compiled for BMI1, BMI2 and SSSE3 (the loops' Extended versions).
template <bool kExtended, FastKind kKind>
[[gnu::always_inline]] inline void FastLoop(ExtractFrame& f, Output& o, const PackedCodes& codes) {
    // Every table through one pointer: one register less in a loop that
    // needs them all.
    const uint32_t* const lit = codes.literalLength.data();
    const uint32_t* const dist = lit + kLiteralTableSize + kDistanceFirstLevel;
    uint8_t* const outLimit = o.stop - kFastOutputMargin;
    FastState s{FastReader(f, kFastInputMargin), o.out, 0};
    // Each round starts just after a refill, with the next symbol's entry.
    s.r.Refill();
    s.e = lit[s.r.bits & LowMask(kLiteralRootBits)];
    bool going = true;
    while (going && s.r.HasInput() && s.out <= outLimit) {
        // Rounds in batches that cannot pass either limit: one counter in
        // the loop instead of two comparisons that need registers of their
        // own.
        size_t rounds = std::min(static_cast<size_t>(s.r.limit - s.r.in) / kFastRoundInput,
                                 static_cast<size_t>(outLimit - s.out) / kFastRoundOutput) +
                        1;
        do {
            if constexpr (kKind == FastKind::LiteralRuns) {
                going = LiteralRunRound<kExtended>(s, lit, dist);
            } else {
                going = UniformRound<kExtended, kKind == FastKind::UniformCombined>(s, lit, dist);
            }
        } while (going && --rounds > 0);
    }
    s.r.GiveBack(f);
    o.out = s.out;
}

// The loops compiled for processors with BMI1 (BEXTR), BMI2 (shifts and
// masks by a register without the count register) and SSSE3 (byte
// shuffles), chosen at run time, and for any processor.
#if defined(__x86_64__) && defined(__GNUC__)
template <FastKind kKind>
__attribute__((target("bmi,bmi2,ssse3"))) void FastLoopExtended(ExtractFrame& f, Output& o,
                                                                const PackedCodes& codes) {
    FastLoop<true, kKind>(f, o, codes);
}
#endif
template <FastKind kKind>
void FastLoopPlain(ExtractFrame& f, Output& o, const PackedCodes& codes) {
    FastLoop<false, kKind>(f, o, codes);
}

void RunFastLoop(ExtractFrame& f, Output& o, const PackedCodes& codes, FastKind kind) {
    using Loop = void (*)(ExtractFrame&, Output&, const PackedCodes&);
    // Each loop reads literal entries of its own kind; tables built for the
    // other loop are left to the exact path: slower, never wrong.
    if (codes.literalRunEntries != (kind == FastKind::LiteralRuns)) return;
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool extended = __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
                                 __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("avx2");
    if (extended) {
        static constexpr Loop kLoops[] = {FastLoopExtended<FastKind::LiteralRuns>,
                                          FastLoopExtended<FastKind::Uniform>,
                                          FastLoopExtended<FastKind::UniformCombined>};
        kLoops[static_cast<int>(kind)](f, o, codes);
        return;
    }
#endif
    static constexpr Loop kLoops[] = {FastLoopPlain<FastKind::LiteralRuns>,
                                      FastLoopPlain<FastKind::Uniform>,
                                      FastLoopPlain<FastKind::UniformCombined>};
    kLoops[static_cast<int>(kind)](f, o, codes);
}

// --- Blocks ---------------------------------------------------------------------

// The work area (packed tables and output buffer): the set the reader's
// cache holds, or a new one; given back to the cache after the member.
InflateTables* TakeWorkArea(ExtractFrame& f) {
    if (f.Cache != nullptr && f.Cache->SpareInflateTables)
        return f.Cache->SpareInflateTables.release();
    return new InflateTables;
}

struct WorkAreaReturn {
    DecoderCache* cache = nullptr;
    void operator()(InflateTables* area) const {
        if (cache != nullptr) {
            cache->SpareInflateTables.reset(area);
        } else {
            delete area;
        }
    }
};

struct Inflater {
    Inflater(ExtractFrame& frame, InflateLoop fastLoop)
        : f(frame), area(TakeWorkArea(frame), WorkAreaReturn{frame.Cache}), loop(fastLoop) {
        o.Reset(area->output.data(), area->historyWritten, frame);
    }

    ExtractFrame& f;
    std::unique_ptr<InflateTables, WorkAreaReturn> area;
    Output o;
    InflateLoop loop;
    // Bytes of input the last block took; -1 before the first.
    int64_t lastBlockInput = -1;
    // A dynamic block's code lengths: literal/length, then distance.
    std::array<uint16_t, kLiteralLengthSymbols + kDistanceSymbols> lengths{};

    // Whether a fast loop runs (false: the exact path alone).
    bool Fast() const { return loop != InflateLoop::None; }
    // Whether the fast loop of a block whose code chose `uniform` is the
    // uniform one.
    bool Uniform(bool uniform) const {
        return loop == InflateLoop::PerBlock ? uniform : loop == InflateLoop::Uniform;
    }
    bool Uniform(const BlockCodes& codes) const { return Uniform(codes.uniform); }
    // Whether the literal-run loop decodes it (its tables need
    // LiteralRunEntry).
    bool LiteralRuns(bool uniform) const { return Fast() && !Uniform(uniform); }
};

// Reads `n` extra bits.
uint32_t TakeBits(ExtractFrame& f, uint32_t n) {
    f.NeedBits(n);
    const uint32_t v = f.BitBuffer & LowMask(n);
    f.DropBits(n);
    return v;
}

// The exact path's lookup of the next code in a packed table: loads `load`
// bits for the first level, and for a longer code the bits of its
// sub-table. Consumes nothing.
uint32_t ExactEntry(ExtractFrame& f, const uint32_t* table, uint32_t rootBits, uint32_t load) {
    f.NeedBits(load);
    uint32_t e = table[f.BitBuffer & LowMask(rootBits)];
    if ((e & (kLiteral | kLink | kLengthOrDistance)) == kLink) {
        const uint32_t subBits = (e >> 8) & 0xF;
        f.NeedBits(rootBits + subBits);
        e = table[(e >> 16) + ((f.BitBuffer >> rootBits) & LowMask(subBits))];
    }
    return e;
}

// The base of a length or distance entry plus its extra bits, read after
// its code.
uint32_t TakeLengthOrDistance(ExtractFrame& f, uint32_t e) {
    const uint32_t codeLength = (e >> 8) & 63;
    f.DropBits(codeLength);
    return (e >> 16) + TakeBits(f, (e & 63) - codeLength);
}

// Symbols of one compressed block until its end-of-block code, through the
// fast loop (unless the exact path runs alone) and the exact path.
ZipStatus InflateCodes(Inflater& z, const BlockCodes& codes) {
    ExtractFrame& f = z.f;
    Output& o = z.o;
    const uint32_t* const lit = codes.tables->literalLength.data();
    const uint32_t* const dist = codes.tables->distance.data();
    while (!f.AbortRequested && !f.InputExhausted) {
        if (z.Fast() && CanRunFast(f, o)) {
            RunFastLoop(f, o, *codes.tables,
                        !z.Uniform(codes) ? FastKind::LiteralRuns
                        : codes.combined  ? FastKind::UniformCombined
                                          : FastKind::Uniform);
        }

        const uint32_t e = ExactEntry(f, lit, kLiteralRootBits, codes.literalLoad);
        if (IsLiteral(e) || IsLiteralThenLength(e)) {
            const auto byte = static_cast<uint8_t>(e >> 16);
            f.DropBits(IsLiteral(e) ? LiteralBits(e) : codes.literalLengths[byte]);
            if (const ZipStatus status = PutByte(f, o, byte)) return status;
            continue;
        }
        if (e & kEndOfBlock) {
            f.DropBits(e & 63);
            return ZipOk;
        }
        if (!(e & kLengthOrDistance)) return ZipFormatError;
        uint32_t length;
        if (IsWholeMatch(e)) {
            // Its length alone: a symbol without extra bits.
            length = WholeMatchLength(e);
            f.DropBits(codes.literalLengths[kFirstLengthSymbol - 3 + length]);
        } else {
            length = TakeLengthOrDistance(f, e);
        }
        if (codes.distanceLoad == 0) return ZipFormatError;  // no distance codes
        const uint32_t d = ExactEntry(f, dist, kDistanceRootBits, codes.distanceLoad);
        if (!(d & kLengthOrDistance)) return ZipFormatError;
        const uint32_t distance = TakeLengthOrDistance(f, d);
        if (const ZipStatus status = CopyMatch(f, o, distance, length)) return status;
    }
    return f.AbortRequested ? ZipUserAbort : ZipReadError;
}

// Extra bits after a code-length symbol: 16 repeats the previous length 3..6
// times (2 bits), 17 gives 3..10 zeros (3 bits), 18 gives 11..138 (7 bits).
constexpr uint32_t CodeLengthExtraBits(uint32_t symbol) {
    return symbol < 16 ? 0 : symbol == 16 ? 2 : symbol == 17 ? 3 : 7;
}

// Stores the code lengths that code-length symbols give, in order.
struct CodeLengthReader {
    std::span<uint16_t> lengths;
    uint32_t total;  // lengths the header declared
    uint32_t next = 0;
    uint16_t previous = 0;

    // ZipOk, or the status when a repeat runs past the declared lengths:
    // ZipDataError for the codes 16 and 17, ZipFormatError for 18.
    ZipStatus Store(uint32_t symbol, uint32_t extra) {
        uint32_t repeat = 1;
        uint16_t value = 0;
        if (symbol < 16) {
            value = static_cast<uint16_t>(symbol);
        } else {
            repeat = (symbol == 18 ? 11 : 3) + extra;
            if (next + repeat > total) return symbol == 18 ? ZipFormatError : ZipDataError;
            if (symbol == 16) value = previous;
        }
        std::fill_n(lengths.begin() + next, repeat, value);
        next += repeat;
        previous = value;
        return ZipOk;
    }
};

ZipStatus InflateStored(Inflater& z) {
    ExtractFrame& f = z.f;
    Output& o = z.o;
    f.DropBits(f.BitCount % 8);
    uint32_t count = TakeBits(f, 16);
    f.NeedBits(16);
    if (count != (~f.BitBuffer & 0xFFFF)) return ZipFormatError;
    f.DropBits(16);
    while (count > 0 && !f.AbortRequested && !f.InputExhausted) {
        if (z.Fast() && f.BitCount == 0 && o.out < o.stop) {
            // No bits held: the bytes go straight to the output, as the byte
            // loop below would move them, fed to the CRC-32 while they are
            // copied (the output before them first).
            const auto room = static_cast<size_t>(o.stop - o.out);
            if (f.InputPos <= f.InputLast) {
                const auto n = static_cast<uint32_t>(std::min<size_t>(
                    {count, static_cast<size_t>(f.InputLast + 1 - f.InputPos), room}));
                o.FeedCrc();
                o.crc = CrcCopy(o.crc, o.out, f.InputBuffer + f.InputPos, n);
                f.InputPos += static_cast<int32_t>(n);
                o.out += n;
                o.fed = o.out;
                count -= n;
                if (o.out == o.end && !Flush(f, o, true)) return ZipWriteError;
                continue;
            }
            // The next refill, read straight into the output when all of it
            // falls within the block and the room: the same read the byte
            // loop makes, the same state after it.
            if (const size_t n = f.RefillInto(o.out, std::min<size_t>(count, room)); n > 0) {
                o.FeedCrc();
                o.out += n;
                o.FeedCrc();
                count -= static_cast<uint32_t>(n);
                if (o.out == o.end && !Flush(f, o, true)) return ZipWriteError;
                continue;
            }
            // Refilled into the input buffer: its first byte goes through
            // the byte loop, after the flags the refill may have set, as
            // there.
        }
        --count;
        f.NeedBits(8);
        if (const ZipStatus status = PutByte(f, o, static_cast<uint8_t>(f.BitBuffer)))
            return status;
        f.DropBits(8);
    }
    if (f.AbortRequested) return ZipUserAbort;
    if (f.InputExhausted) return ZipReadError;
    return ZipOk;
}

ZipStatus InflateFixed(Inflater& z) {
    if (z.Fast())
        return InflateCodes(z, SharedFixedCodes(z.LiteralRuns(SharedFixedCodes(false).uniform)));
    return InflateCodes(z, BuildFixedCodes(z.area->dynamic, false));
}

// The code-length code of a dynamic header: at most 7 bits, so one entry
// per 7-bit index, its symbol and code length (0: no code, the unused half
// of a single 1-bit code).
struct CodeLengthCode {
    std::array<uint8_t, 128> symbol;
    std::array<uint8_t, 128> bits;
    uint32_t load;  // the longest code: the bits a lookup loads
};

// False for a code that is incomplete, over-subscribed or empty.
bool BuildCodeLengthCode(std::span<const uint16_t> lengths, CodeLengthCode& c) {
    CanonicalOrder sorted;
    SortCanonical(lengths, sorted);
    if (CheckCode(sorted) != HuffmanComplete || sorted.codes == 0) return false;
    c.bits.fill(0);
    for (uint32_t i = 0, code = 0; i < sorted.codes; ++i) {
        const uint32_t symbol = sorted.symbols[i];
        const uint32_t length = lengths[symbol];
        for (uint32_t index = code; index < 128; index += 1u << length) {
            c.symbol[index] = static_cast<uint8_t>(symbol);
            c.bits[index] = static_cast<uint8_t>(length);
        }
        code = NextReversedCode(code, length);
    }
    c.load = LongestCode(sorted);
    return true;
}

// Bytes of the member's data read so far (the bits held count as read).
int64_t InputPosition(const ExtractFrame& f) {
    return f.BytesConsumed - (f.InputLast + 1 - f.InputPos);
}

// Whether a block's combined entries repay making them (a pass over the
// pairs of short codes, well under a microsecond). The block must not be
// short: its length is only known at its end, so the last block's input
// counts, and for the first block the member's. Without this gate the
// sparse file loses 4% to 6% on the many short blocks of libdeflate and
// 7-Zip; with it at 16 KB the small files lose 5%, and the blocks of binary
// data of libdeflate -12 (about 8 KB) 6%.
constexpr int64_t kCombiningBlockInput = 1024;

// The input of the block before, or of the member for the first block: a
// guess at a block's length before it is decoded.
int64_t BlockInput(const Inflater& z) {
    return z.lastBlockInput >= 0               ? z.lastBlockInput
           : z.f.CompressedSize == SizeUnknown ? INT64_MAX
                                               : z.f.CompressedSize;
}
// And its code must give enough of them: the first-level entries that
// become combined ones (CombinedEntries) are the share of the rounds that
// start with two symbols, as far as the code's lengths tell. Measured on the
// benchmark corpus (inflate_bench): the draw histories have 20% to 65% of
// them and decode 15% to 24% faster, text 18% (9% faster), code 12% to 18%
// (up to 9% faster); machine code mostly has fewer than 10%, and is 2% to 3%
// slower when every block makes them, as fast as without them at 12%.
constexpr uint32_t kCombiningEntries = (1u << kLiteralRootBits) * 12 / 100;

// The first-level entries CombineSymbols makes of a code: a literal of a
// code of a bits and a literal below 128 or a length of base below 128 of a
// code of b bits share 2^(11 - a - b) of them when a + b <= 11.
uint32_t CombinedEntries(std::span<const uint16_t> lengths) {
    std::array<uint32_t, 16> literals{};
    std::array<uint32_t, 16> seconds{};
    for (uint32_t s = 0; s < 256; ++s) {
        ++literals[lengths[s]];
        if (s < 128) ++seconds[lengths[s]];
    }
    for (uint32_t s = kFirstLengthSymbol;
         s < std::min<size_t>(lengths.size(), kLastCombinedLength + 1); ++s)
        ++seconds[lengths[s]];
    uint32_t entries = 0;
    for (uint32_t a = 1; a < kLiteralRootBits; ++a) {
        for (uint32_t b = 1; a + b <= kLiteralRootBits; ++b)
            entries += literals[a] * seconds[b] << (kLiteralRootBits - a - b);
    }
    return entries;
}

bool WorthCombining(const Inflater& z, std::span<const uint16_t> literalLengthLengths) {
    return BlockInput(z) >= kCombiningBlockInput &&
           CombinedEntries(literalLengthLengths) >= kCombiningEntries;
}

// Whether a block's whole matches repay making them: a block of 16 KB of
// input or more, and a code where they are most of the symbols (by the
// first-level entries they take, as for combined entries). Each one saves a
// lookup, but a match that is not whole is then a branch guessed wrong:
// zlib -1's draw histories (all but 3% of the entries whole matches) decode
// 45% faster, but the blocks of machine code and binary data of 10% to 25%
// are 1% to 3% slower, and of 30% to 50% no faster.
constexpr uint32_t kWholeMatchEntries = (1u << kLiteralRootBits) / 2;
constexpr int64_t kWholeMatchBlockInput = 16384;
// A block of fewer literals than this whose whole matches repay making them
// goes to the literal-run loop, which reads them, rather than to the uniform
// one: zlib -1's text (7% to 8% literals, 88% of the entries whole matches)
// decodes 30% faster. Its code (20% literals) is 13% slower there.
constexpr uint32_t kWholeMatchLiteralShare = 32768 * 15 / 100;

// The first-level entries CombineMatches makes of a code: a length of a
// code of a bits and a distance of a code of b bits share 2^(11 - a - b) of
// them when a + b <= 11.
uint32_t WholeMatchEntries(std::span<const uint16_t> literalLengthLengths,
                           std::span<const uint16_t> distanceLengths) {
    std::array<uint32_t, 16> lengths{};
    std::array<uint32_t, 16> distances{};
    for (uint32_t s = kFirstLengthSymbol; s <= kFirstLengthSymbol + kLongestWholeMatch - 3; ++s)
        ++lengths[literalLengthLengths[s]];
    for (uint32_t s = 0; s < std::min<size_t>(distanceLengths.size(), 30); ++s)
        ++distances[distanceLengths[s]];
    uint32_t entries = 0;
    for (uint32_t a = 1; a < kLiteralRootBits; ++a) {
        for (uint32_t b = 1; a + b <= kLiteralRootBits; ++b)
            entries += lengths[a] * distances[b] << (kLiteralRootBits - a - b);
    }
    return entries;
}

bool WorthWholeMatches(const Inflater& z, std::span<const uint16_t> literalLengthLengths,
                       std::span<const uint16_t> distanceLengths) {
    return BlockInput(z) >= kWholeMatchBlockInput &&
           WholeMatchEntries(literalLengthLengths, distanceLengths) >= kWholeMatchEntries;
}

ZipStatus InflateDynamic(Inflater& z) {
    ExtractFrame& f = z.f;
    const uint32_t literalCount = 257 + TakeBits(f, 5);
    const uint32_t distanceCount = 1 + TakeBits(f, 5);
    const uint32_t codeLengthCount = 4 + TakeBits(f, 4);

    auto& lengths = z.lengths;
    lengths.fill(0);
    for (uint32_t i = 0; i < codeLengthCount; ++i) {
        lengths[kCodeLengthOrder[i]] = static_cast<uint16_t>(TakeBits(f, 3));
    }
    const uint32_t total = literalCount + distanceCount;
    {
        CodeLengthCode code;
        if (!BuildCodeLengthCode(std::span(lengths).first(19), code)) return ZipFormatError;
        CodeLengthReader lengthReader{lengths, total};
        if (z.Fast() && HasFastInput(f)) {
            // While the input buffer holds enough, through the fast reader.
            FastReader r(f, kFastInputMargin);
            ZipStatus status = ZipOk;
            while (status == ZipOk && lengthReader.next < total && r.HasInput()) {
                r.Refill();
                const uint32_t index = r.bits & 127;
                if (code.bits[index] == 0) {
                    status = ZipFormatError;
                    break;
                }
                r.Consume(code.bits[index]);
                const uint32_t symbol = code.symbol[index];
                const uint32_t extraBits = CodeLengthExtraBits(symbol);
                const auto extra = static_cast<uint32_t>(r.bits & LowMask(extraBits));
                r.Consume(extraBits);
                status = lengthReader.Store(symbol, extra);
            }
            // The reader stands where the exact path would, on failure too.
            r.GiveBack(f);
            if (status != ZipOk) return status;
        }
        while (lengthReader.next < total) {
            f.NeedBits(code.load);
            const uint32_t index = f.BitBuffer & 127;
            if (code.bits[index] == 0) return ZipFormatError;  // unused half of a 1-bit code
            f.DropBits(code.bits[index]);
            const uint32_t symbol = code.symbol[index];
            const uint32_t extra = TakeBits(f, CodeLengthExtraBits(symbol));
            if (const ZipStatus status = lengthReader.Store(symbol, extra)) return status;
        }
    }

    // Code lengths come from code-length symbols 0..15: they sort. The
    // literal/length code must be complete (or one 1-bit code); the distance
    // code may be incomplete, or empty for a block of literals only.
    const SortedCode literalLength{std::span(lengths).first(literalCount)};
    const SortedCode distance{std::span(lengths).subspan(literalCount, distanceCount)};
    if (CheckCode(literalLength.order) != HuffmanComplete || literalLength.order.codes == 0 ||
        CheckCode(distance.order) > HuffmanIncomplete) {
        return ZipFormatError;
    }
    // The exact path alone (InflateWithoutFastLoop) decodes from the plain
    // tables: it stays the reference for the entries of two symbols.
    const bool wholeMatches = z.Fast() && distance.order.codes != 0 &&
                              WorthWholeMatches(z, literalLength.lengths, distance.lengths);
    const bool uniform =
        UniformCodes(literalLength, distance) &&
        !(wholeMatches && LiteralShare(literalLength.lengths) < kWholeMatchLiteralShare);
    BlockCodes codes;
    if (!BuildBlockCodes(literalLength, distance, uniform, z.LiteralRuns(uniform), z.area->dynamic,
                         codes)) {
        return ZipFormatError;
    }
    // Only the uniform loop (and the exact path) reads combined entries.
    if (z.Fast() && z.Uniform(codes) && WorthCombining(z, literalLength.lengths)) {
        CombineSymbols(literalLength, z.area->dynamic);
        codes.combined = true;
        codes.literalLengths = lengths.data();
    } else if (!z.Uniform(codes) && wholeMatches) {
        CombineMatches(literalLength, distance, z.area->dynamic);
        codes.literalLengths = lengths.data();
    }
    return InflateCodes(z, codes);
}

ZipStatus InflateBlock(Inflater& z, bool& lastBlock) {
    lastBlock = TakeBits(z.f, 1) != 0;
    switch (TakeBits(z.f, 2)) {
        case 0:
            return InflateStored(z);
        case 1:
            return InflateFixed(z);
        case 2:
            return InflateDynamic(z);
        default:
            return ZipFormatError;
    }
}

// Bits of the member's data read so far (the zeros served past its end
// count too).
uint64_t BitPosition(const ExtractFrame& f) {
    const int64_t bytes = f.InputEnded ? f.BytesConsumed + f.InputPos : InputPosition(f);
    return static_cast<uint64_t>(bytes) * 8 - f.BitCount;
}

// The whole stream, or with `part` the piece of it InflatePart describes.
ZipStatus RunInflate(ExtractFrame& frame, InflateLoop fastLoop, InflatePart* part = nullptr) {
    Inflater z(frame, fastLoop);
    frame.InputPos = 0;
    frame.InputLast = -1;
    frame.BitCount = 0;
    frame.BitBuffer = 0;
    uint64_t stopBit = UINT64_MAX;
    if (part != nullptr) {
        // The history before the part's first byte, as the blocks before it
        // left it.
        const size_t keep = std::min<size_t>(part->Window.size(), kHistorySize);
        if (keep != 0)
            std::memcpy(z.o.start - keep, part->Window.data() + part->Window.size() - keep, keep);
        z.area->historyWritten = kHistorySize;
        z.o.valid = z.o.start - keep;
        if (part->SkipBits != 0) TakeBits(frame, part->SkipBits);
        stopBit = part->StopBit;
        part->LastBlock = false;
    }
    const auto finish = [&](ZipStatus status) {
        if (part != nullptr) {
            part->EndBit = BitPosition(frame);
            part->Decoded = frame.BytesWritten + static_cast<uint64_t>(z.o.out - z.o.start);
        }
        return status;
    };
    bool lastBlock = false;
    do {
        // Once the input's end is reached, its last blocks are decoded as
        // the whole stream's are: to the last one, or to the failure.
        if (!frame.InputEnded && BitPosition(frame) >= stopBit) break;
        const int64_t start = InputPosition(frame);
        const ZipStatus status = InflateBlock(z, lastBlock);
        if (status != ZipOk) return finish(status);
        z.lastBlockInput = InputPosition(frame) - start;
    } while (!lastBlock);
    if (part != nullptr) part->LastBlock = lastBlock;
    return finish(Flush(frame, z.o, false) ? ZipOk : ZipWriteError);
}

}  // namespace

ZipStatus Inflate(ExtractFrame& frame) {
    return RunInflate(frame, InflateLoop::PerBlock);
}

ZipStatus InflateWithoutFastLoop(ExtractFrame& frame) {
    return RunInflate(frame, InflateLoop::None);
}

ZipStatus InflateWith(ExtractFrame& frame, InflateLoop loop) {
    return RunInflate(frame, loop);
}

ZipStatus InflatePartOf(ExtractFrame& frame, InflatePart& part) {
    return RunInflate(frame, InflateLoop::PerBlock, &part);
}

}  // namespace zip
