#include "zip/blockfinder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "zip/frame.h"
#include "zip/huffman.h"
#include "zip/matchcopy.h"

namespace zip {
namespace {

// --- Format constants (RFC 1951, 3.2.5 and 3.2.7) ----------------------------

constexpr std::array<uint16_t, 29> kLengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                  15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                  67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<uint16_t, 30> kDistanceBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<uint8_t, 30> kDistanceExtra = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                    4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                    9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr std::array<uint8_t, 19> kCodeLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                      11, 4,  12, 3, 13, 2, 14, 1, 15};

// The most codes a header may declare here: what encoders write (Inflate
// also takes 288 and 32, which no encoder uses).
constexpr uint32_t kMostLiteralCodes = 286;
constexpr uint32_t kMostDistanceCodes = 30;
constexpr uint32_t kEndOfBlock = 256;

// --- Reading bits from memory ----------------------------------------------------

// Bits of a buffer, first bit lowest; past its end the bits are zeros and
// Past() tells that some were consumed.
class Bits {
  public:
    Bits(std::span<const uint8_t> data, uint64_t bit) : data_(data), pos_(bit) {}

    // The next 57 bits at least.
    uint64_t Peek() const {
        const size_t byte = static_cast<size_t>(pos_ >> 3);
        uint64_t v = 0;
        if (byte + 8 <= data_.size()) {
            v = Load64(data_.data() + byte);
        } else if (byte < data_.size()) {
            uint8_t tail[8] = {};
            std::memcpy(tail, data_.data() + byte, data_.size() - byte);
            v = Load64(tail);
        }
        return v >> (pos_ & 7);
    }
    uint32_t Take(uint32_t n) {
        const auto v = static_cast<uint32_t>(Peek() & ((uint64_t{1} << n) - 1));
        pos_ += n;
        return v;
    }
    void Skip(uint32_t n) { pos_ += n; }
    void SetPosition(uint64_t bit) { pos_ = bit; }
    void Align() { pos_ = (pos_ + 7) & ~uint64_t{7}; }
    bool Past() const { return pos_ > uint64_t{8} * data_.size(); }
    uint64_t Position() const { return pos_; }
    std::span<const uint8_t> Data() const { return data_; }

  private:
    std::span<const uint8_t> data_;
    uint64_t pos_;
};

// --- Code tables --------------------------------------------------------------------
//
// Packed tables (huffman.h), one 32-bit entry per index of the next root
// bits, laid out for the fast loop:
//   literal       bit 31 (a sign test), kValid; bits 16..23 the byte; bits
//                 0..5 the code length
//   end of block  kValid and kEnd; bits 16..24 the symbol (256); bits 0..5
//                 the code length
//   length        kValid and kLength; bits 16..24 the base; bits 8..11 the
//   distance      code length (the extra bits start there); bits 0..5 the
//                 bits of the whole symbol, code and extra bits (kValid
//                 alone marks a distance)
//   link          kPackedLink: a longer code (huffman.h)
// Unused codes, and the symbols that may be declared but not used
// (literal/length 286 and 287, distance 30 and 31), are kPackedUnused.
// Bits 6 and 7 are clear: the whole entry's low byte is the bits it takes.
constexpr uint32_t kLiteral = 1u << 31;
constexpr uint32_t kValid = 1u << 14;
constexpr uint32_t kLength = 1u << 13;
constexpr uint32_t kEnd = 1u << 12;
constexpr uint32_t kLiteralRoot = 11;
constexpr uint32_t kDistanceRoot = 10;
// Sub-tables: a complete code has at most 144 prefixes longer than the
// first level, each of at most 2^(15 - root) entries; the distance code may
// be incomplete, with one code per prefix: at most 30 of them.
constexpr uint32_t kLiteralTable = (1u << kLiteralRoot) + 144 * (1u << (15 - kLiteralRoot));
constexpr uint32_t kDistanceTable = (1u << kDistanceRoot) + 30 * (1u << (15 - kDistanceRoot));

uint32_t PackedValue(uint32_t base, uint32_t extra, uint32_t length) {
    return base << 16 | kValid | length << 8 | (length + extra);
}
uint32_t LiteralEntry(uint32_t symbol, uint32_t length) {
    if (symbol > 285) return kPackedUnused;
    if (symbol < kEndOfBlock) return kLiteral | symbol << 16 | kValid | length;
    if (symbol == kEndOfBlock) return symbol << 16 | kEnd | kValid | length;
    const uint32_t i = symbol - 257;
    return PackedValue(kLengthBase[i], kLengthExtra[i], length) | kLength;
}
uint32_t DistanceEntry(uint32_t symbol, uint32_t length) {
    if (symbol > 29) return kPackedUnused;
    return PackedValue(kDistanceBase[symbol], kDistanceExtra[symbol], length);
}

// The bits an entry takes: a literal's or the end of block's code, a length's
// or a distance's code and extra bits.
constexpr uint32_t EntryBits(uint32_t e) {
    return e & 63;
}
// The symbol of a literal or the end of block.
constexpr uint32_t EntrySymbol(uint32_t e) {
    return (e >> 16) & 0x1FF;
}
// The value of a length or distance entry: its base plus the extra bits,
// from the bits at its code's start.
[[gnu::always_inline]] inline uint32_t EntryValue(uint32_t e, uint64_t bits) {
    const uint64_t low = bits & ((uint64_t{1} << (e & 63)) - 1);
    return ((e >> 16) & 0x7FFF) + static_cast<uint32_t>(low >> ((e >> 8) & 15));
}

[[gnu::always_inline]] inline uint32_t Lookup(const uint32_t* table, uint32_t root, uint64_t bits) {
    uint32_t e = table[bits & ((1u << root) - 1)];
    if (e & kPackedLink) e = table[(e >> 16) + ((bits >> root) & ((1u << ((e >> 8) & 0xF)) - 1))];
    return e;
}

struct Codes {
    std::array<uint32_t, kLiteralTable> literal;
    std::array<uint32_t, kDistanceTable> distance;
    bool hasDistance = false;
};

bool BuildCodes(std::span<const uint16_t> literal, std::span<const uint16_t> distance,
                const CanonicalOrder& literalOrder, const CanonicalOrder& distanceOrder,
                Codes& codes) {
    if (!BuildPackedTable<LiteralEntry>(literalOrder, literal, kLiteralRoot, codes.literal))
        return false;
    codes.hasDistance = distanceOrder.codes > 0;
    if (!codes.hasDistance) {
        // The fast loop looks distances up whatever the code: none is valid.
        std::fill_n(codes.distance.begin(), 1u << kDistanceRoot, kPackedUnused);
        return true;
    }
    return BuildPackedTable<DistanceEntry>(distanceOrder, distance, kDistanceRoot, codes.distance);
}

const Codes& FixedCodes() {
    static const std::unique_ptr<Codes> codes = [] {
        auto c = std::make_unique<Codes>();
        std::array<uint16_t, 288> literal{};
        for (uint32_t s = 0; s < 288; ++s)
            literal[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
        std::array<uint16_t, 30> distance{};
        distance.fill(5);
        CanonicalOrder lo;
        CanonicalOrder dorder;
        SortCanonical(literal, lo);
        SortCanonical(distance, dorder);
        BuildCodes(literal, distance, lo, dorder, *c);
        return c;
    }();
    return *codes;
}

// Reads a dynamic header after its three header bits; with `codes`, builds
// its tables there. False when it is not valid (see the note in the header).
bool ReadDynamicHeader(Bits& in, Codes* codes) {
    const uint64_t head = in.Peek();
    const uint32_t literalCount = 257 + (head & 31);
    const uint32_t distanceCount = 1 + ((head >> 5) & 31);
    const uint32_t codeLengthCount = 4 + ((head >> 10) & 15);
    if (literalCount > kMostLiteralCodes || distanceCount > kMostDistanceCodes) return false;
    in.Skip(14);

    // The code-length code, complete (Kraft's sum of 2^-length is one), or a
    // single code of length 1, as CheckCode counts it.
    std::array<uint16_t, 19> clLengths{};
    const uint64_t lengthBits = in.Peek();
    uint32_t kraft = 0;
    uint32_t used = 0;
    for (uint32_t i = 0; i < codeLengthCount; ++i) {
        const auto length = static_cast<uint16_t>((lengthBits >> (3 * i)) & 7);
        clLengths[kCodeLengthOrder[i]] = length;
        if (length != 0) {
            kraft += 128u >> length;
            ++used;
        }
    }
    in.Skip(3 * codeLengthCount);
    if (kraft != 128 && !(used == 1 && kraft == 64)) return false;

    // Its table: symbol and length per 7-bit index (length 0: the unused
    // half of a single 1-bit code).
    std::array<uint8_t, 128> clSymbol{};
    std::array<uint8_t, 128> clBits{};
    {
        CanonicalOrder sorted;
        SortCanonical(clLengths, sorted);
        for (uint32_t i = 0, code = 0; i < sorted.codes; ++i) {
            const uint32_t symbol = sorted.symbols[i];
            const uint32_t length = clLengths[symbol];
            for (uint32_t index = code; index < 128; index += 1u << length) {
                clSymbol[index] = static_cast<uint8_t>(symbol);
                clBits[index] = static_cast<uint8_t>(length);
            }
            code = NextReversedCode(code, length);
        }
    }

    // The code lengths; a first repeat (16) repeats length 0, as Inflate reads it.
    std::array<uint16_t, kMostLiteralCodes + kMostDistanceCodes> lengths{};
    const uint32_t total = literalCount + distanceCount;
    uint16_t previous = 0;
    for (uint32_t next = 0; next < total;) {
        const uint64_t bits = in.Peek();
        const uint32_t index = bits & 127;
        const uint32_t length = clBits[index];
        if (length == 0) return false;
        const uint32_t symbol = clSymbol[index];
        if (symbol < 16) {
            lengths[next++] = previous = static_cast<uint16_t>(symbol);
            in.Skip(length);
            continue;
        }
        const uint32_t extraBits = symbol == 16 ? 2 : symbol == 17 ? 3 : 7;
        const uint32_t repeat = (symbol == 18 ? 11 : 3) +
                                static_cast<uint32_t>((bits >> length) & ((1u << extraBits) - 1));
        if (next + repeat > total) return false;
        const uint16_t value = symbol == 16 ? previous : 0;
        std::fill_n(lengths.begin() + next, repeat, value);
        next += repeat;
        previous = value;
        in.Skip(length + extraBits);
    }
    if (in.Past()) return false;

    const std::span<const uint16_t> literal(lengths.data(), literalCount);
    const std::span<const uint16_t> distance(lengths.data() + literalCount, distanceCount);
    if (literal[kEndOfBlock] == 0) return false;
    CanonicalOrder literalOrder;
    CanonicalOrder distanceOrder;
    SortCanonical(literal, literalOrder);
    if (CheckCode(literalOrder) != HuffmanComplete || literalOrder.codes == 0) return false;
    SortCanonical(distance, distanceOrder);
    if (CheckCode(distanceOrder) > HuffmanIncomplete) return false;
    // The tables fit the codes accepted here (their sizes are made for
    // them); without a place for them, none are built.
    return codes == nullptr || BuildCodes(literal, distance, literalOrder, distanceOrder, *codes);
}

uint16_t Load16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Whether a non-final stored block may have its LEN field at byte p, with
// its header bits (all zero: not final, type 00) at or after fromBit.
bool IsStoredStart(std::span<const uint8_t> data, size_t p, uint64_t fromBit) {
    if (p < 2 || p + 4 > data.size()) return false;
    if (Load16(data.data() + p) != static_cast<uint16_t>(~Load16(data.data() + p + 2)))
        return false;
    // The header's three bits end within the byte before p (then padding).
    const uint32_t before = Load16(data.data() + p - 2);
    for (uint64_t h = 8 * p - 10; h <= 8 * p - 3; ++h) {
        if (h < fromBit) continue;
        if (((before >> (h - (8 * p - 16))) & 7) == 0) return true;
    }
    return false;
}

// Whether the kUnknownWindow symbols from `from` hold a placeholder.
bool HasPlaceholder(const uint16_t* from) {
    uint16_t any = 0;
    for (uint32_t i = 0; i < kUnknownWindow; ++i)
        any |= from[i];
    return any >= kWindowSymbol;
}

// Symbols the fast loop may write past a match's end (CopySymbols).
constexpr size_t kCopyOverrun = 16;
// The most one round of the fast loop writes, and reads: four literals, or
// up to three and a match; three refills of at most 7 bytes each.
constexpr size_t kRoundOutput = 3 + 258;
constexpr size_t kRoundInput = 21;
// Input the fast loop leaves unread: a refill's 8-byte load from the last
// byte it may reach.
constexpr size_t kFastInput = 16;
// Symbols the output grows by when the fast loop runs short of room (each
// one zeroed once, by the vector, before it is written).
constexpr size_t kGrowth = size_t{1} << 18;

void Grow(std::vector<uint16_t>& out, size_t needed) {
    if (needed > out.size()) out.resize(std::max(needed, out.size() + kGrowth));
}

// The index k mod d of the patterns of short distances (CopySymbols).
constexpr DistancePatterns<8> kSymbolPatterns = MakeDistancePatterns<8>();

// o[i] = o[i - distance] for i = 0 .. length-1 in increasing order, for
// 1 <= distance <= what lies before o; may write up to kCopyOverrun - 1
// symbols more. Blocks no longer than the distance never read what they
// write; a short distance repeats a pattern of 8 symbols gathered first,
// stored at steps of a multiple of the distance.
[[gnu::always_inline]] inline void CopySymbols(uint16_t* o, uint32_t distance, uint32_t length) {
    const uint16_t* const from = o - distance;
    if (distance >= 16) [[likely]] {
        std::memcpy(o, from, 32);
        for (uint32_t j = 16; j < length; j += 16)
            std::memcpy(o + j, from + j, 32);
        return;
    }
    if (distance >= 8) {
        std::memcpy(o, from, 16);
        for (uint32_t j = 8; j < length; j += 8)
            std::memcpy(o + j, from + j, 16);
        return;
    }
    uint16_t pattern[8];
    for (uint32_t k = 0; k < 8; ++k)
        pattern[k] = from[kSymbolPatterns.index[distance][k]];
    const uint32_t step = kSymbolPatterns.step[distance];
    for (uint32_t j = 0; j < length; j += step)
        std::memcpy(o + j, pattern, 16);
}

// Decodes symbols of the current block while the input lasts, in rounds of
// at most kRoundInput bytes and kRoundOutput symbols (batches of rounds
// that cannot pass either end need no test per symbol), through a 64-bit
// accumulator of 56..63 bits after each refill. Leaves the reader at the
// first symbol it does not take (one that reaches before the start, or an
// invalid one: the exact loop decides) and true after the end of block.
bool FastSymbols(Bits& in, const Codes& codes, std::vector<uint16_t>& out, size_t& n) {
    const std::span<const uint8_t> data = in.Data();
    if (data.size() < kFastInput + 8) return false;
    const uint8_t* const start = data.data();
    const uint8_t* const end = start + data.size() - kFastInput;
    const uint64_t position = in.Position();
    const uint8_t* p = start + (position >> 3);
    if (p + 8 > end) return false;
    // 56 - (position & 7) bits held, to the byte before p.
    uint64_t bits = Load64(p) >> (position & 7);
    uint32_t count = 56 - static_cast<uint32_t>(position & 7);
    p += 7;
    const auto refill = [&]() {
        bits |= Load64(p) << count;
        p += (63 - count) >> 3;
        count |= 56;
    };
    const auto consume = [&](uint32_t e) {
        bits >>= EntryBits(e);
        count -= EntryBits(e);
    };
    const uint32_t* const lit = codes.literal.data();
    const uint32_t* const dist = codes.distance.data();
    constexpr uint32_t kLiteralMask = (1u << kLiteralRoot) - 1;
    constexpr uint32_t kDistanceMask = (1u << kDistanceRoot) - 1;
    bool endOfBlock = false;
    bool going = true;
    refill();
    uint32_t e = lit[bits & kLiteralMask];
    while (going) {
        if (out.size() - n < kCopyOverrun + 64 * kRoundOutput)
            Grow(out, n + kCopyOverrun + 64 * kRoundOutput);
        uint16_t* const base = out.data();
        uint16_t* o = base + n;
        // p may stand up to 7 bytes past `end` after the first refill.
        size_t rounds = std::min(p < end ? static_cast<size_t>(end - p) / kRoundInput : 0,
                                 (out.size() - n - kCopyOverrun) / kRoundOutput);
        if (rounds == 0) break;
        // Each round starts refilled, with the next symbol's first-level entry.
        do {
            if (static_cast<int32_t>(e) < 0) {
                // First-level literals take at most 11 bits: four fit in
                // one refill, and the entry after them too.
                *o++ = static_cast<uint8_t>(e >> 16);
                consume(e);
                e = lit[bits & kLiteralMask];
                if (static_cast<int32_t>(e) < 0) {
                    *o++ = static_cast<uint8_t>(e >> 16);
                    consume(e);
                    e = lit[bits & kLiteralMask];
                    if (static_cast<int32_t>(e) < 0) {
                        *o++ = static_cast<uint8_t>(e >> 16);
                        consume(e);
                        e = lit[bits & kLiteralMask];
                        if (static_cast<int32_t>(e) < 0) {
                            *o++ = static_cast<uint8_t>(e >> 16);
                            consume(e);
                            e = lit[bits & kLiteralMask];
                            refill();
                            continue;
                        }
                    }
                }
                refill();
            }
            if (!(e & kLength)) [[unlikely]] {
                if (e & kPackedLink) {
                    e = lit[(e >> 16) + ((bits >> kLiteralRoot) & ((1u << ((e >> 8) & 15)) - 1))];
                    if (static_cast<int32_t>(e) < 0) {
                        *o++ = static_cast<uint8_t>(e >> 16);
                        consume(e);
                        refill();
                        e = lit[bits & kLiteralMask];
                        continue;
                    }
                }
                if (!(e & kLength)) {
                    if (e & kEnd) {
                        consume(e);
                        endOfBlock = true;
                    }
                    going = false;
                    break;
                }
            }
            // A length (at most 20 bits) and its distance (at most 28).
            const uint32_t length = EntryValue(e, bits);
            const uint64_t after = bits >> EntryBits(e);
            uint32_t d = dist[after & kDistanceMask];
            if (!(d & kValid)) [[unlikely]] {
                if (d & kPackedLink)
                    d = dist[(d >> 16) +
                             ((after >> kDistanceRoot) & ((1u << ((d >> 8) & 15)) - 1))];
                if (!(d & kValid)) {
                    going = false;
                    break;
                }
            }
            const uint32_t distance = EntryValue(d, after);
            if (distance > static_cast<size_t>(o - base)) [[unlikely]] {
                going = false;  // placeholders: the exact loop's
                break;
            }
            // Refilled after the length (at least 36 bits held then): at
            // least 28 are left after the distance, and the next symbol's
            // entry loads before the round's last refill.
            count -= EntryBits(e);
            bits = after | Load64(p) << count;
            p += (63 - count) >> 3;
            count |= 56;
            consume(d);
            e = lit[bits & kLiteralMask];
            refill();
            CopySymbols(o, distance, length);
            o += length;
        } while (--rounds > 0);
        n = static_cast<size_t>(o - base);
    }
    in.SetPosition(static_cast<uint64_t>(p - start) * 8 - count);
    return endOfBlock;
}

}  // namespace

bool IsDynamicHeader(std::span<const uint8_t> data, uint64_t bit) {
    Bits in(data, bit);
    if ((in.Peek() & 7) != 4) return false;  // BFINAL 0, BTYPE 10
    in.Skip(3);
    return ReadDynamicHeader(in, nullptr);
}

std::optional<BlockStart> FindBlockStart(std::span<const uint8_t> data, uint64_t fromBit,
                                         uint64_t toBit) {
    toBit = std::min<uint64_t>(toBit, uint64_t{8} * data.size());
    for (uint64_t bit = fromBit; bit < toBit; ++bit) {
        if ((bit & 7) == 0 && bit >= 16 && IsStoredStart(data, bit / 8, fromBit))
            return BlockStart{bit, true};
        const uint64_t v = Bits(data, bit).Peek();
        // Not final, dynamic; at most 286 literal/length and 30 distance codes.
        if ((v & 7) != 4 || ((v >> 3) & 31) > 29 || ((v >> 8) & 31) > 29) continue;
        if (IsDynamicHeader(data, bit)) return BlockStart{bit, false};
    }
    return std::nullopt;
}

SymbolRun SymbolInflater::Run(BlockStart start, uint64_t stopBit, size_t maxOutput,
                              std::vector<uint16_t>& out) {
    SymbolRun run;
    Bits in(data_, start.Bit);
    auto dynamic = std::make_unique<Codes>();
    size_t n = out.size();
    const auto reserve = [&](size_t more) { Grow(out, n + more); };
    const auto fail = [&] {
        out.resize(n);
        run.Stop = SymbolStop::Error;
        run.EndBit = in.Position();
        return run;
    };
    bool storedNext = start.Stored;
    for (;;) {
        bool final = false;
        uint32_t type = 0;
        if (!storedNext) {
            const uint32_t header = in.Take(3);
            final = (header & 1) != 0;
            type = header >> 1;
        }
        storedNext = false;
        if (type == 0) {
            in.Align();
            const auto byte = static_cast<size_t>(in.Position() / 8);
            if (byte + 4 > data_.size()) return fail();
            const uint16_t length = Load16(data_.data() + byte);
            if (length != static_cast<uint16_t>(~Load16(data_.data() + byte + 2))) return fail();
            if (byte + 4 + length > data_.size()) return fail();
            reserve(length);
            const uint8_t* from = data_.data() + byte + 4;
            for (uint32_t i = 0; i < length; ++i)
                out[n + i] = from[i];
            n += length;
            in.Skip(32 + 8 * uint32_t{length});
        } else if (type == 3) {
            return fail();
        } else {
            if (type == 2 && !ReadDynamicHeader(in, dynamic.get())) return fail();
            const Codes& codes = type == 1 ? FixedCodes() : *dynamic;
            const uint32_t* const lit = codes.literal.data();
            const uint32_t* const dist = codes.distance.data();
            for (;;) {
                if (FastSymbols(in, codes, out, n)) {
                    break;  // the end of the block
                }
                if (in.Past()) return fail();
                uint64_t bits = in.Peek();
                const uint32_t e = Lookup(lit, kLiteralRoot, bits);
                if (!(e & kValid)) return fail();
                if (!(e & kLength)) {
                    in.Skip(EntryBits(e));
                    if (EntrySymbol(e) == kEndOfBlock) break;
                    reserve(1);
                    out[n++] = static_cast<uint16_t>(EntrySymbol(e));
                    continue;
                }
                if (!codes.hasDistance) return fail();
                const uint32_t length = EntryValue(e, bits);
                bits >>= EntryBits(e);
                const uint32_t d = Lookup(dist, kDistanceRoot, bits);
                if (!(d & kValid)) return fail();
                const uint32_t distance = EntryValue(d, bits);
                in.Skip(EntryBits(e) + EntryBits(d));
                reserve(length);
                uint16_t* const o = out.data() + n;
                uint32_t j = 0;
                if (distance > n) {
                    // Into the window before the start: placeholders.
                    const auto reach = static_cast<uint32_t>(distance - n);
                    const uint32_t k = std::min(length, reach);
                    for (; j < k; ++j)
                        o[j] = static_cast<uint16_t>(kWindowSymbol + kUnknownWindow - reach + j);
                }
                const uint16_t* const base = out.data();
                for (; j < length; ++j)
                    o[j] = base[n + j - distance];
                n += length;
            }
        }
        if (in.Past()) return fail();
        ++run.Blocks;
        run.EndBit = in.Position();
        if (final) {
            run.Stop = SymbolStop::Final;
            break;
        }
        if (run.EndBit >= stopBit || n > maxOutput) {
            run.Stop = SymbolStop::Boundary;
            break;
        }
        if (run.Blocks >= 2 && n >= kUnknownWindow &&
            !HasPlaceholder(out.data() + n - kUnknownWindow)) {
            run.Stop = SymbolStop::Clean;
            break;
        }
    }
    out.resize(n);
    return run;
}

}  // namespace zip
