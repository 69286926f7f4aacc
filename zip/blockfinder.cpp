#include "zip/blockfinder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "zip/frame.h"
#include "zip/huffman.h"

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
// Packed tables (huffman.h) whose entries hold kValid and the code length
// in bits 0..4; a literal or the end of block its symbol in bits 16..24; a
// length (kLength) or a distance its base in bits 16..31 and its extra bits
// in bits 8..11. Unused codes, and the symbols that may be declared but not
// used (literal/length 286 and 287, distance 30 and 31), are kPackedUnused.
constexpr uint32_t kValid = 1u << 14;
constexpr uint32_t kLength = 1u << 13;
constexpr uint32_t kLiteralRoot = 10;
constexpr uint32_t kDistanceRoot = 8;
// Sub-tables: a complete code has at most 144 prefixes longer than the
// first level, each of at most 2^(15 - root) entries; the distance code may
// be incomplete, with one code per prefix: at most 30 of them.
constexpr uint32_t kLiteralTable = (1u << kLiteralRoot) + 144 * (1u << (15 - kLiteralRoot));
constexpr uint32_t kDistanceTable = (1u << kDistanceRoot) + 30 * (1u << (15 - kDistanceRoot));

uint32_t LiteralEntry(uint32_t symbol, uint32_t length) {
    if (symbol > 285) return kPackedUnused;
    if (symbol <= kEndOfBlock) return symbol << 16 | kValid | length;
    const uint32_t i = symbol - 257;
    return uint32_t{kLengthBase[i]} << 16 | uint32_t{kLengthExtra[i]} << 8 | kLength | kValid |
           length;
}
uint32_t DistanceEntry(uint32_t symbol, uint32_t length) {
    if (symbol > 29) return kPackedUnused;
    return uint32_t{kDistanceBase[symbol]} << 16 | uint32_t{kDistanceExtra[symbol]} << 8 | kValid |
           length;
}

// The base plus the extra bits of a length or distance entry, from the
// bits after its code.
inline uint32_t BaseAndExtra(uint32_t e, uint64_t after) {
    return (e >> 16) + static_cast<uint32_t>(after & ((1u << ((e >> 8) & 15)) - 1));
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
    if (!codes.hasDistance) return true;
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

// Output room the fast loop keeps: a longest match, and the overrun of its
// 16-symbol copies.
constexpr size_t kFastRoom = 258 + 16;
// Input the fast loop leaves unread: a refill's 8-byte load from at most 7
// bytes further on.
constexpr size_t kFastInput = 16;

// Decodes symbols of the current block while the input lasts, through a
// 64-bit accumulator refilled by 8-byte loads; leaves the reader at the
// first symbol it does not take (one that reaches before the start, or an
// invalid one: the exact loop decides) and true after the end of block.
bool FastSymbols(Bits& in, const Codes& codes, std::vector<uint16_t>& out, size_t& n) {
    const std::span<const uint8_t> data = in.Data();
    if (data.size() < kFastInput) return false;
    const uint8_t* const start = data.data();
    const uint8_t* const end = start + data.size() - kFastInput;
    const uint64_t position = in.Position();
    const uint8_t* p = start + (position >> 3);
    if (p > end) return false;
    uint64_t bits = Load64(p) >> (position & 7);
    uint32_t count = 64 - static_cast<uint32_t>(position & 7);
    p += 8;
    const uint32_t* const lit = codes.literal.data();
    const uint32_t* const dist = codes.distance.data();
    const bool hasDistance = codes.hasDistance;
    bool endOfBlock = false;
    for (;;) {
        if (count < 48) {
            bits |= Load64(p) << count;
            p += (63 - count) >> 3;
            count |= 56;
        }
        if (p > end) break;
        if (n + kFastRoom > out.size()) {
            // The room the buffer has, else half as much again.
            out.resize(out.capacity() >= n + kFastRoom
                           ? out.capacity()
                           : std::max(out.size() + out.size() / 2, n + (size_t{1} << 20)));
        }
        const uint32_t e = Lookup(lit, kLiteralRoot, bits);
        if (!(e & kValid)) break;
        uint32_t used = e & 31;
        if (!(e & kLength)) {
            bits >>= used;
            count -= used;
            if ((e >> 16) == kEndOfBlock) {
                endOfBlock = true;
                break;
            }
            out[n++] = static_cast<uint16_t>(e >> 16);
            // At least 33 bits are left: a second literal needs no refill.
            const uint32_t next = Lookup(lit, kLiteralRoot, bits);
            if ((next & (kValid | kLength)) == kValid && (next >> 16) != kEndOfBlock) {
                out[n++] = static_cast<uint16_t>(next >> 16);
                bits >>= next & 31;
                count -= next & 31;
            }
            continue;
        }
        if (!hasDistance) break;
        uint64_t rest = bits >> used;
        const uint32_t length = BaseAndExtra(e, rest);
        rest >>= (e >> 8) & 15;
        used += (e >> 8) & 15;
        const uint32_t d = Lookup(dist, kDistanceRoot, rest);
        if (!(d & kValid)) break;
        rest >>= d & 31;
        const uint32_t distance = BaseAndExtra(d, rest);
        used += (d & 31) + ((d >> 8) & 15);
        if (distance > n) break;  // placeholders: the exact loop's
        bits >>= used;
        count -= used;
        uint16_t* const o = out.data() + n;
        const uint16_t* const from = o - distance;
        if (distance >= 16) {
            // Pieces of 16 never read what they write; the last may run
            // past the match, into the room kept.
            std::memcpy(o, from, 32);
            for (uint32_t j = 16; j < length; j += 16)
                std::memcpy(o + j, from + j, 32);
        } else if (distance >= 8) {
            for (uint32_t j = 0; j < length; j += 8)
                std::memcpy(o + j, from + j, 16);
        } else if (distance == 1) {
            std::fill_n(o, length, from[0]);
        } else {
            for (uint32_t j = 0; j < length; ++j)
                o[j] = from[j];
        }
        n += length;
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
    const auto reserve = [&](size_t more) {
        if (n + more > out.size()) out.resize(std::max(out.size() * 2, n + more + 65536));
    };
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
                uint32_t used = e & 31;
                if (!(e & kLength)) {
                    in.Skip(used);
                    if ((e >> 16) == kEndOfBlock) break;
                    reserve(1);
                    out[n++] = static_cast<uint16_t>(e >> 16);
                    continue;
                }
                if (!codes.hasDistance) return fail();
                bits >>= used;
                const uint32_t length = BaseAndExtra(e, bits);
                bits >>= (e >> 8) & 15;
                used += (e >> 8) & 15;
                const uint32_t d = Lookup(dist, kDistanceRoot, bits);
                if (!(d & kValid)) return fail();
                bits >>= d & 31;
                const uint32_t distance = BaseAndExtra(d, bits);
                used += (d & 31) + ((d >> 8) & 15);
                in.Skip(used);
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
