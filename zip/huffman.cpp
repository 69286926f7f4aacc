#include "huffman.h"

#include <algorithm>
#include <array>
#include <new>
#include <utility>

namespace zip {
namespace {

constexpr uint32_t kMaxSymbols = 288;
constexpr uint32_t kMaxLength = 16;

constexpr uint32_t LowMask(uint32_t bits) {
    return (uint32_t{1} << bits) - 1;
}

// The chain under construction: every allocation is appended at the tail, so
// the first-level table heads it; on failure the whole chain goes.
class ChainBuilder {
  public:
    ~ChainBuilder() { FreeHuffmanTable(head_); }

    // A zero-filled table of 2^bits slots behind its header, or nullptr.
    HuffmanEntry* Add(uint32_t bits) {
        const uint32_t slots = uint32_t{1} << bits;
        auto* header = new (std::nothrow) HuffmanEntry[slots + 1]();
        if (!header) return nullptr;
        header->Bits = static_cast<uint8_t>(bits);
        header->Value = static_cast<uint16_t>(slots);
        HuffmanEntry* table = header + 1;
        if (tail_) {
            (tail_ - 1)->Next = table;
        } else {
            head_ = table;
        }
        tail_ = table;
        return table;
    }

    HuffmanEntry* Release() { return std::exchange(head_, nullptr); }

  private:
    HuffmanEntry* head_ = nullptr;
    HuffmanEntry* tail_ = nullptr;
};

// One open table on the path from the first-level table to the current code.
struct OpenTable {
    HuffmanEntry* slots;
    uint32_t bits;    // index width
    uint32_t prefix;  // the code bits that lead to it (its low `start` bits)
};

}  // namespace

void FreeHuffmanTable(HuffmanEntry* table) {
    while (table) {
        HuffmanEntry* header = table - 1;
        table = header->Next;
        delete[] header;
    }
}

int32_t BuildHuffmanTable(std::span<const uint16_t> lengths, uint32_t simpleCount,
                          std::span<const uint16_t> bases, std::span<const uint16_t> extraBits,
                          HuffmanTable& table, uint32_t& width) {
    table.reset();
    const auto n = static_cast<uint32_t>(lengths.size());
    if (n > kMaxSymbols) {
        width = 0;
        return HuffmanInvalid;
    }
    // The end-of-block code (symbol 256 of a literal/length code) must end
    // exactly at a table boundary; other codes have none.
    const uint32_t endOfBlockLength = n > 256 ? lengths[256] : kMaxLength;

    // Codes per length; count[0] gathers the unused symbols.
    std::array<uint32_t, kMaxLength + 1> count{};
    for (const uint16_t length : lengths) {
        if (length > kMaxLength) {
            width = 0;
            return HuffmanInvalid;
        }
        ++count[length];
    }
    if (count[0] == n) {
        width = 0;
        return HuffmanComplete;
    }
    uint32_t shortest = 1;
    while (count[shortest] == 0)
        ++shortest;
    uint32_t longest = kMaxLength;
    while (count[longest] == 0)
        --longest;
    width = std::min(std::max(width, shortest), longest);

    // Symbols in canonical order: by length, then by symbol.
    std::array<uint32_t, kMaxLength + 2> offset{};
    for (uint32_t j = 1; j <= kMaxLength; ++j)
        offset[j + 1] = offset[j] + count[j];
    std::array<uint16_t, kMaxSymbols> order{};
    for (uint32_t symbol = 0; symbol < n; ++symbol) {
        if (lengths[symbol]) order[offset[lengths[symbol]]++] = static_cast<uint16_t>(symbol);
    }
    const uint32_t realCodes = n - count[0];

    // Kraft sum: the code space left after each length must not go negative.
    // What is left at the longest length becomes invalid dummy codes there,
    // placed after every real code.
    int32_t unused = int32_t{1} << shortest;
    for (uint32_t j = shortest; j < longest; ++j) {
        unused -= static_cast<int32_t>(count[j]);
        if (unused < 0) return HuffmanInvalid;
        unused *= 2;
    }
    unused -= static_cast<int32_t>(count[longest]);
    if (unused < 0) return HuffmanInvalid;
    count[longest] += static_cast<uint32_t>(unused);

    ChainBuilder chain;
    std::array<OpenTable, kMaxLength + 1> open{};
    int level = -1;       // index of the current table in `open`
    uint32_t start = 0;   // code bits covered by the tables above the current one
    uint32_t code = 0;    // the next code, bit-reversed (first stream bit lowest)
    uint32_t placed = 0;  // codes placed so far, in canonical order

    for (uint32_t length = shortest; length <= longest; ++length) {
        for (uint32_t left = count[length]; left > 0; --left) {
            // Open tables below the current one until the code fits.
            while (level < 0 || length > start + open[level].bits) {
                uint32_t bits = width;
                if (level >= 0) {
                    start += open[level].bits;
                    // Size the sub-table by the codes that will share it: grow
                    // while the longer codes fill the room left by these ones.
                    bits = length - start;
                    const uint32_t limit = std::min(longest - start, width);
                    const uint32_t needed = left + 1;
                    if ((uint32_t{1} << bits) > needed) {
                        uint32_t room = (uint32_t{1} << bits) - needed;
                        ++bits;
                        for (uint32_t longer = length + 1; bits < limit; ++longer) {
                            room <<= 1;
                            if (count[longer] >= room) break;
                            room -= count[longer];
                            ++bits;
                        }
                    }
                    if (start < endOfBlockLength && endOfBlockLength < start + bits) {
                        bits = endOfBlockLength - start;
                    }
                }
                HuffmanEntry* slots = chain.Add(bits);
                if (!slots) return HuffmanNoMemory;
                const uint32_t prefix = code & LowMask(start);
                if (level >= 0) {
                    const OpenTable& parent = open[level];
                    HuffmanEntry& link = parent.slots[prefix >> (start - parent.bits)];
                    link.Op = static_cast<uint8_t>(16 + bits);
                    link.Bits = static_cast<uint8_t>(parent.bits);
                    link.Next = slots;
                }
                open[++level] = {slots, bits, prefix};
            }

            // The slot of this code, replicated over every index that ends in it.
            HuffmanEntry entry;
            entry.Bits = static_cast<uint8_t>(length - start);
            if (placed >= realCodes) {
                entry.Op = HuffmanOpInvalid;
            } else if (const uint32_t symbol = order[placed]; symbol < simpleCount) {
                entry.Op = symbol < 256 ? HuffmanOpLiteral : HuffmanOpEndOfBlock;
                entry.Value = static_cast<uint16_t>(symbol);
            } else {
                const uint32_t index = symbol - simpleCount;
                if (index >= bases.size() || index >= extraBits.size()) return HuffmanInvalid;
                entry.Op = static_cast<uint8_t>(extraBits[index]);
                entry.Value = bases[index];
            }
            ++placed;
            const OpenTable& current = open[level];
            const uint32_t step = uint32_t{1} << (length - start);
            for (uint32_t index = code >> start; index < (uint32_t{1} << current.bits);
                 index += step) {
                current.slots[index] = entry;
            }

            // Next canonical code: add one at bit length - 1, carrying downward
            // (the counter is bit-reversed).
            uint32_t bit = uint32_t{1} << (length - 1);
            while (code & bit) {
                code ^= bit;
                bit >>= 1;
            }
            code ^= bit;

            // Back up to the table that the new code's prefix leads to.
            while ((code & LowMask(start)) != open[level].prefix) {
                --level;
                start -= open[level].bits;
            }
        }
    }
    table.reset(chain.Release());
    return unused > 0 && longest != 1 ? HuffmanIncomplete : HuffmanComplete;
}

}  // namespace zip
