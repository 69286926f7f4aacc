#include "zip/inflate64.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <span>

#include "zip/huffman.h"

namespace zip {
namespace {

// --- Format constants --------------------------------------------------------

// Literal/length symbols 257..287: base length and extra bits. 285 is
// Deflate64's (16 extra bits); 286 and 287 are invalid when used.
constexpr uint32_t kLengthSymbols = 29;  // 257..285
constexpr std::array<uint16_t, kLengthSymbols> kLengthBase = {
    3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
    31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 3};
constexpr std::array<uint8_t, kLengthSymbols> kLengthExtra = {
    0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 16};
static_assert(kLengthBase[27] + (1u << kLengthExtra[27]) - 1 == 258);
static_assert(kLengthBase[28] + (1u << kLengthExtra[28]) - 1 == 65538);

// Distance symbols 0..31, all used (30 and 31 are Deflate64's).
constexpr uint32_t kDistanceSymbols = 32;
constexpr std::array<uint32_t, kDistanceSymbols> kDistanceBase = {
    1,    2,    3,    4,    5,    7,     9,     13,    17,    25,   33,
    49,   65,   97,   129,  193,  257,   385,   513,   769,   1025, 1537,
    2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 32769, 49153};
constexpr std::array<uint8_t, kDistanceSymbols> kDistanceExtra = {
    0, 0, 0, 0, 1, 1, 2,  2,  3,  3,  4,  4,  5,  5,  6,  6,
    7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14};
static_assert(kDistanceBase[31] + (1u << kDistanceExtra[31]) - 1 == 65536);

constexpr std::array<uint8_t, 19> kCodeLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                      11, 4,  12, 3, 13, 2, 14, 1, 15};

constexpr uint32_t kLiteralLengthSymbols = 288;
constexpr uint32_t kEndOfBlock = 256;
constexpr uint32_t kFirstLengthSymbol = 257;

constexpr uint32_t LowMask(uint32_t bits) {
    return (uint32_t{1} << bits) - 1;
}

// --- Codes -------------------------------------------------------------------
//
// A code is a packed table of huffman.h (BuildPackedTable) whose first level
// is as wide as kRootBits or the longest code, whichever is less, so that a
// symbol never asks the bit reader for more bits than its own code holds.
// Entries of ours: the symbol in bits 16..24, kLeaf, the code length in the
// low bits; a link has kPackedLink, an unused code kPackedUnused.

constexpr uint32_t kRootBits = 9;
constexpr uint32_t kLeaf = 1u << 14;
constexpr uint32_t kMaxCodeLength = 15;

constexpr uint32_t LeafEntry(uint32_t symbol, uint32_t codeLength) {
    return symbol << 16 | kLeaf | codeLength;
}

// At most one sub-table per code longer than the first level.
constexpr size_t TableSize(uint32_t symbols) {
    return (size_t{1} << kRootBits) + symbols * (size_t{1} << (kMaxCodeLength - kRootBits));
}

struct Code {
    std::array<uint32_t, TableSize(kLiteralLengthSymbols)> table;
    uint32_t rootBits = 0;
    bool empty = true;  // no symbol has a code
};

// Builds the code of `lengths`. False for an over-subscribed code, and for
// an incomplete one unless `incompleteOk` (a single code of length 1 counts
// as complete).
bool BuildCode(std::span<const uint16_t> lengths, bool incompleteOk, Code& code) {
    CanonicalOrder sorted;
    if (!SortCanonical(lengths, sorted)) return false;
    const int32_t check = CheckCode(sorted);
    if (check == HuffmanInvalid || (check == HuffmanIncomplete && !incompleteOk)) return false;
    code.empty = sorted.codes == 0;
    if (code.empty) {
        code.rootBits = 0;
        return true;
    }
    uint32_t longest = 0;
    for (uint32_t length = 1; length <= kMaxCodeLength; ++length) {
        if (sorted.count[length] != 0) longest = length;
    }
    code.rootBits = std::min(kRootBits, longest);
    return BuildPackedTable<LeafEntry>(sorted, lengths, code.rootBits, code.table);
}

// --- The output buffer -------------------------------------------------------
//
//   [ history, kHistorySize ][ this flush, kInflate64FlushSize ]
//                            ^kHistorySize                     ^kEnd
//
// The history starts as zeros, so a distance reaching before the first
// output byte copies zeros. When `pos` reaches kEnd, this flush is written
// and its last kHistorySize bytes move into the history. `stop` (at most
// kEnd) is where the frame's output limit falls.

constexpr uint32_t kHistorySize = 65536;
constexpr uint32_t kEnd = kHistorySize + kInflate64FlushSize;

struct Decoder {
    explicit Decoder(ExtractFrame& frame) : f(frame) {}

    ExtractFrame& f;
    std::unique_ptr<uint8_t[]> buffer;  // kEnd bytes
    uint32_t pos = kHistorySize;
    uint32_t stop = kHistorySize;
    Code literalLength;
    Code distance;

    void SetStop() {
        const uint64_t room = f.OutputLimit - f.BytesWritten;
        stop = kHistorySize + static_cast<uint32_t>(std::min<uint64_t>(room, kInflate64FlushSize));
    }

    // Room for at least one more byte: flushes a full buffer; false with
    // the status when the limit or a write stops it.
    bool MakeRoom(ZipStatus& status) {
        if (pos < stop) return true;
        if (stop < kEnd) {
            f.OutputOverrun = true;
            status = ZipWriteError;
            return false;
        }
        if (!f.WriteOutput(buffer.get() + kHistorySize, kInflate64FlushSize)) {
            status = ZipWriteError;
            return false;
        }
        std::memmove(buffer.get(), buffer.get() + kEnd - kHistorySize, kHistorySize);
        pos = kHistorySize;
        SetStop();
        f.Pump();
        return true;
    }

    ZipStatus Finish() {
        const uint32_t n = pos - kHistorySize;
        return f.WriteOutput(buffer.get() + kHistorySize, n) ? ZipOk : ZipWriteError;
    }

    ZipStatus Literal(uint8_t byte) {
        ZipStatus status = ZipOk;
        if (!MakeRoom(status)) return status;
        buffer[pos++] = byte;
        return ZipOk;
    }

    // A match; distance is at most kHistorySize, so it never reaches before
    // the buffer.
    ZipStatus Match(uint32_t dist, uint32_t length) {
        while (length > 0) {
            ZipStatus status = ZipOk;
            if (!MakeRoom(status)) return status;
            const uint32_t n = std::min(length, stop - pos);
            uint8_t* const to = buffer.get() + pos;
            const uint8_t* const from = to - dist;
            for (uint32_t i = 0; i < n; ++i)  // forward: a short distance repeats
                to[i] = from[i];
            pos += n;
            length -= n;
        }
        return ZipOk;
    }

    uint32_t TakeBits(uint32_t n) {
        if (n == 0) return 0;
        f.NeedBits(n);
        const uint32_t value = f.BitBuffer & LowMask(n);
        f.DropBits(n);
        return value;
    }

    // The next symbol of code; false for a code the stream cannot use.
    bool Symbol(const Code& code, uint32_t& symbol) {
        if (code.empty) return false;
        const uint32_t root = code.rootBits;
        f.NeedBits(root);
        uint32_t entry = code.table[f.BitBuffer & LowMask(root)];
        if (entry & kPackedLink) {
            const uint32_t width = (entry >> 8) & 0xF;
            f.NeedBits(root + width);
            entry = code.table[(entry >> 16) + ((f.BitBuffer >> root) & LowMask(width))];
        }
        if (!(entry & kLeaf)) return false;
        f.DropBits(entry & 0x1F);
        symbol = entry >> 16;
        return true;
    }

    ZipStatus Checkpoint() const {
        if (f.AbortRequested) return ZipUserAbort;
        if (f.InputExhausted) return ZipReadError;
        return ZipOk;
    }

    ZipStatus Stored();
    ZipStatus Dynamic();
    ZipStatus Codes();
    ZipStatus Run();
};

ZipStatus Decoder::Stored() {
    f.DropBits(f.BitCount % 8u);
    const uint32_t length = TakeBits(16);
    const uint32_t complement = TakeBits(16);
    if (f.InputExhausted) return ZipReadError;
    if (length != (~complement & 0xFFFF)) return ZipDataError;
    for (uint32_t i = 0; i < length; ++i) {
        if (const ZipStatus status = Checkpoint(); status != ZipOk) return status;
        if (const ZipStatus status = Literal(static_cast<uint8_t>(TakeBits(8))); status != ZipOk)
            return status;
    }
    return Checkpoint();
}

ZipStatus Decoder::Dynamic() {
    const uint32_t literals = TakeBits(5) + 257;
    const uint32_t distances = TakeBits(5) + 1;
    const uint32_t lengthCodes = TakeBits(4) + 4;
    std::array<uint16_t, 19> codeLengthLengths{};
    for (uint32_t i = 0; i < lengthCodes; ++i)
        codeLengthLengths[kCodeLengthOrder[i]] = static_cast<uint16_t>(TakeBits(3));
    if (f.InputExhausted) return ZipReadError;
    Code& codeLengthCode = distance;  // free until the distance code is built
    if (!BuildCode(codeLengthLengths, false, codeLengthCode)) return ZipDataError;

    std::array<uint16_t, kLiteralLengthSymbols + kDistanceSymbols> lengths{};
    const uint32_t total = literals + distances;
    for (uint32_t next = 0; next < total;) {
        if (const ZipStatus status = Checkpoint(); status != ZipOk) return status;
        uint32_t symbol = 0;
        if (!Symbol(codeLengthCode, symbol)) return ZipDataError;
        if (symbol < 16) {
            lengths[next++] = static_cast<uint16_t>(symbol);
            continue;
        }
        uint16_t value = 0;
        uint32_t repeat = 0;
        if (symbol == 16) {
            if (next == 0) return ZipDataError;  // nothing to repeat
            value = lengths[next - 1];
            repeat = 3 + TakeBits(2);
        } else if (symbol == 17) {
            repeat = 3 + TakeBits(3);
        } else {
            repeat = 11 + TakeBits(7);
        }
        if (next + repeat > total) return ZipDataError;
        std::fill_n(lengths.begin() + next, repeat, value);
        next += repeat;
    }
    if (const ZipStatus status = Checkpoint(); status != ZipOk) return status;
    if (lengths[kEndOfBlock] == 0) return ZipDataError;  // the block could not end
    const std::span<const uint16_t> all(lengths);
    if (!BuildCode(all.first(literals), false, literalLength)) return ZipDataError;
    if (!BuildCode(all.subspan(literals, distances), true, distance)) return ZipDataError;
    return Codes();
}

ZipStatus Decoder::Codes() {
    for (;;) {
        if (const ZipStatus status = Checkpoint(); status != ZipOk) return status;
        uint32_t symbol = 0;
        if (!Symbol(literalLength, symbol)) return ZipDataError;
        if (symbol < kEndOfBlock) {
            if (const ZipStatus status = Literal(static_cast<uint8_t>(symbol)); status != ZipOk)
                return status;
            continue;
        }
        if (symbol == kEndOfBlock) return ZipOk;
        const uint32_t index = symbol - kFirstLengthSymbol;
        if (index >= kLengthSymbols) return ZipDataError;  // 286, 287
        const uint32_t length = kLengthBase[index] + TakeBits(kLengthExtra[index]);
        uint32_t distanceSymbol = 0;
        if (!Symbol(distance, distanceSymbol) || distanceSymbol >= kDistanceSymbols)
            return ZipDataError;
        const uint32_t dist =
            kDistanceBase[distanceSymbol] + TakeBits(kDistanceExtra[distanceSymbol]);
        if (f.InputExhausted) return ZipReadError;
        if (const ZipStatus status = Match(dist, length); status != ZipOk) return status;
    }
}

// The fixed codes of block type 1: Deflate's, distance symbols 30 and 31
// valid.
void BuildFixedCodes(Code& literalLength, Code& distance) {
    std::array<uint16_t, kLiteralLengthSymbols> literal{};
    std::fill_n(literal.begin(), 144, 8);
    std::fill_n(literal.begin() + 144, 112, 9);
    std::fill_n(literal.begin() + 256, 24, 7);
    std::fill_n(literal.begin() + 280, 8, 8);
    std::array<uint16_t, kDistanceSymbols> distances{};
    distances.fill(5);
    BuildCode(literal, false, literalLength);
    BuildCode(distances, false, distance);
}

ZipStatus Decoder::Run() {
    buffer.reset(new (std::nothrow) uint8_t[kEnd]);
    if (!buffer) return ZipWriteError;
    std::memset(buffer.get(), 0, kHistorySize);
    SetStop();
    for (bool last = false; !last;) {
        if (const ZipStatus status = Checkpoint(); status != ZipOk) return status;
        last = TakeBits(1) != 0;
        ZipStatus status = ZipOk;
        switch (TakeBits(2)) {
            case 0:
                status = Stored();
                break;
            case 1:
                BuildFixedCodes(literalLength, distance);
                status = Codes();
                break;
            case 2:
                status = Dynamic();
                break;
            default:
                status = f.InputExhausted ? ZipReadError : ZipDataError;
                break;
        }
        if (status != ZipOk) return status;
    }
    return Finish();
}

}  // namespace

ZipStatus Inflate64(ExtractFrame& frame) {
    frame.InputPos = 0;
    frame.InputLast = -1;
    frame.BitBuffer = 0;
    frame.BitCount = 0;
    // The codes' tables are large: on the heap, the stack of a pumped host
    // stays small.
    const std::unique_ptr<Decoder> decoder(new (std::nothrow) Decoder(frame));
    if (!decoder) return ZipWriteError;
    return decoder->Run();
}

}  // namespace zip
