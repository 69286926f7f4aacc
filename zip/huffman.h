// Lookup tables for canonical prefix codes read least significant bit first:
// the Huffman codes of Deflate (RFC 1951) and the Shannon-Fano trees of
// Implode (PKWARE's APPNOTE). The chained tables of BuildHuffmanTable serve
// explode's exact path; the packed tables of BuildPackedTable serve the
// fast loops, and inflate's exact path too.
//
// Table layout
// ------------
// A code is decoded by indexing a table with the next `width` bits of the
// stream (the low bits of the bit buffer). The slot found either ends the code
// (a leaf: it consumes `Bits` bits) or links to a sub-table that the following
// bits index, for codes longer than the first-level width:
//
//   first-level table (2^width slots)
//     [low width bits] --leaf---> Op/Bits/Value
//                      --link---> Op = 16 + j, Bits = width, Next = sub-table of 2^j slots
//                                   [next j bits] --leaf or link--> ...
//
// Every table is one allocation of 2^j + 1 slots, every one written by the
// builder. Slot 0 is a header (Bits = j, Value = 2^j truncated to 16 bits,
// Next = the next allocation of the chain); a table reference points at
// slot 1. All tables of
// one BuildHuffmanTable call form one chain headed by the first-level table,
// released as a whole by FreeHuffmanTable.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <span>

namespace zip {

struct HuffmanEntry {
    // 0..13: Value is a base, add the Op extra bits that follow the code;
    // 15: end of block; 16: literal (Value); 17..32: link to a sub-table
    // indexed by Op - 16 bits; 99: invalid code.
    uint8_t Op = 0;
    // Bits this slot consumes; for a link, the index width of its own table.
    uint8_t Bits = 0;
    // Literal byte or simple symbol, or the base of a length or distance.
    uint16_t Value = 0;
    // The sub-table of a link slot (in a header slot: the next allocation).
    HuffmanEntry* Next = nullptr;
};

// Op values with a meaning of their own.
constexpr uint8_t HuffmanOpEndOfBlock = 15;
constexpr uint8_t HuffmanOpLiteral = 16;
constexpr uint8_t HuffmanOpInvalid = 99;

// Statuses of BuildHuffmanTable.
enum : int32_t {
    HuffmanComplete = 0,    // complete code, or a single code of length 1, or no code at all
    HuffmanIncomplete = 1,  // unused codes remain; they decode as invalid (Op 99)
    HuffmanInvalid = 2,     // over-subscribed, a length above 16, or a needed list missing
    HuffmanNoMemory = 3,
};

// The symbols of a code in canonical order (by length, then by symbol), the
// order in which RFC 1951 assigns consecutive codes; shared by
// BuildHuffmanTable and the decoders' own tables.
struct CanonicalOrder {
    std::array<uint32_t, 17> count;     // codes per length; count[0]: symbols without one
    std::array<uint16_t, 288> symbols;  // those with a code first, in canonical order
    uint32_t codes;
};

// False when there are more than 288 lengths or a length is above 16.
bool SortCanonical(std::span<const uint16_t> lengths, CanonicalOrder& order);

// The canonical code that follows `code` (of `length` bits), both held
// bit-reversed, first stream bit lowest: add one at bit length - 1, carrying
// downward.
constexpr uint32_t NextReversedCode(uint32_t code, uint32_t length) {
    uint32_t bit = uint32_t{1} << (length - 1);
    while (code & bit) {
        code ^= bit;
        bit >>= 1;
    }
    return code ^ bit;
}

// The status BuildHuffmanTable gives the code of `sorted` (complete,
// incomplete or over-subscribed), without building anything: for a decoder
// that builds tables of its own. The same rules: no code at all, and a
// single code of length 1, count as complete.
int32_t CheckCode(const CanonicalOrder& sorted);

// The entries of BuildPackedTable that are its own.
constexpr uint32_t kPackedLink = 1u << 15;
constexpr uint32_t kPackedUnused = 0;

// Fills `table` with the packed lookup table of the canonical code of
// `lengths` (sorted by SortCanonical, accepted by CheckCode), for a
// decoder's fast loop: one 32-bit entry per index of the next `rootBits`
// stream bits (first bit lowest), and sub-tables after them for longer
// codes.
//   EntryOf(symbol, codeLength)  the entry of a code, in the decoder's own
//                layout (the decoder tells its entries from links)
//   unused codes of an incomplete code get kPackedUnused
//   a longer code's prefix gets a link: kPackedLink, the sub-table's offset
//                in bits 16..31 and its width in bits 8..11. The sub-table
//                is indexed by the bits that follow the first `rootBits`;
//                it is as wide as the longest code of that prefix needs,
//                and its entries count the whole code (first-level bits
//                included)
// False if the sub-tables would not fit in `table`.
template <uint32_t (*EntryOf)(uint32_t, uint32_t)>
bool BuildPackedTable(const CanonicalOrder& sorted, std::span<const uint16_t> lengths,
                      uint32_t rootBits, std::span<uint32_t> table) {
    const uint32_t codes = sorted.codes;
    const auto& order = sorted.symbols;
    // Canonical codes, bit-reversed (first stream bit lowest).
    std::array<uint16_t, 288> reversedCode;
    for (uint32_t i = 0, code = 0; i < codes; ++i) {
        reversedCode[i] = static_cast<uint16_t>(code);
        code = NextReversedCode(code, lengths[order[i]]);
    }

    // First level: the table grows with the code length, each doubling
    // repeating what the shorter codes filled; a code of length l then
    // takes the one new slot its l bits name. Unused codes stay kPackedUnused.
    const uint32_t rootSize = 1u << rootBits;
    uint32_t i = 0;
    table[0] = table[1] = kPackedUnused;
    for (uint32_t length = 1, size = 2; length <= rootBits; ++length, size *= 2) {
        if (length > 1) std::copy_n(table.begin(), size / 2, table.begin() + size / 2);
        for (; i < codes && lengths[order[i]] == length; ++i) {
            table[reversedCode[i]] = EntryOf(order[i], length);
        }
    }

    // Longer codes: one sub-table per first-level prefix. Codes sharing a
    // prefix are consecutive in canonical order, the last one the longest.
    uint32_t used = rootSize;
    uint32_t subOffset = 0;
    uint32_t subBits = 0;
    for (uint32_t prefix = rootSize; i < codes; ++i) {
        const uint32_t length = lengths[order[i]];
        const uint32_t code = reversedCode[i];
        if ((code & (rootSize - 1)) != prefix) {
            prefix = code & (rootSize - 1);
            uint32_t last = i;
            while (last + 1 < codes && (reversedCode[last + 1] & (rootSize - 1)) == prefix)
                ++last;
            subBits = lengths[order[last]] - rootBits;
            subOffset = used;
            used += 1u << subBits;
            if (used > table.size()) return false;
            std::fill_n(table.begin() + subOffset, 1u << subBits, kPackedUnused);
            table[prefix] = subOffset << 16 | kPackedLink | subBits << 8;
        }
        const uint32_t entry = EntryOf(order[i], length);
        for (uint32_t index = code >> rootBits; index < (1u << subBits);
             index += 1u << (length - rootBits)) {
            table[subOffset + index] = entry;
        }
    }
    return true;
}

// Releases every table of the chain that starts at `table`; nullptr is a no-op.
void FreeHuffmanTable(HuffmanEntry* table);

struct HuffmanTableDeleter {
    void operator()(HuffmanEntry* table) const { FreeHuffmanTable(table); }
};
// Owns one chain; index it with table.get()[bits].
using HuffmanTable = std::unique_ptr<HuffmanEntry, HuffmanTableDeleter>;

// Builds the lookup tables of the canonical code given by one length per
// symbol (0: the symbol has no code; at most 288 symbols, lengths up to 16).
//
//   lengths     the code length of each symbol; n = lengths.size()
//   simpleCount symbols below it stand for themselves: Op 16 (literal) below
//               256, Op 15 (end of block) from 256 on, Value = the symbol
//   bases       for symbol >= simpleCount, the Value, indexed by symbol - simpleCount
//   extraBits   for symbol >= simpleCount, the Op (low byte), same index;
//               either list may be empty when every coded symbol is simple
//   table       receives the chain (empty when every length is 0, and on
//               statuses 2 and 3)
//   width       in: the first-level index width wanted; out: the width used,
//               raised to the shortest code length and lowered to the longest
//               (0 when there is no code)
//
// Returns a Huffman status. Unused codes of an incomplete code are filled with
// invalid slots of the longest length; a code made of a single 1-bit code
// counts as complete (its other half decodes as invalid).
int32_t BuildHuffmanTable(std::span<const uint16_t> lengths, uint32_t simpleCount,
                          std::span<const uint16_t> bases, std::span<const uint16_t> extraBits,
                          HuffmanTable& table, uint32_t& width);

// The same for lengths already put in canonical order by SortCanonical (for
// a decoder that needs the order for tables of its own as well).
int32_t BuildHuffmanTable(const CanonicalOrder& sorted, std::span<const uint16_t> lengths,
                          uint32_t simpleCount, std::span<const uint16_t> bases,
                          std::span<const uint16_t> extraBits, HuffmanTable& table,
                          uint32_t& width);

}  // namespace zip
