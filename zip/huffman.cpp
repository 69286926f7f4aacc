#include "zip/huffman.h"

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

    // A table of 2^bits slots behind its header, or nullptr. The slots are
    // left as they come: the builder writes every one of them (a complete
    // code, or one made complete with invalid dummy codes, covers every
    // index of every table with a code or a link), and clearing them cost
    // more than building small codes.
    HuffmanEntry* Add(uint32_t bits) {
        const uint32_t slots = uint32_t{1} << bits;
        const size_t bytes = sizeof(HuffmanEntry) * (slots + 1);
        void* storage = ::operator new[](bytes, std::nothrow);
        if (!storage) return nullptr;
        auto* header = static_cast<HuffmanEntry*>(storage);
        *header = HuffmanEntry{};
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
        ::operator delete[](header);
    }
}

bool SortCanonical(std::span<const uint16_t> lengths, CanonicalOrder& order) {
    const size_t n = lengths.size();
    if (n > kMaxSymbols) return false;
    if (std::any_of(lengths.begin(), lengths.end(), [](uint16_t l) { return l > kMaxLength; })) {
        return false;
    }
    // Four histograms side by side: runs of equal lengths would otherwise
    // make every increment wait for the one before.
    std::array<std::array<uint32_t, kMaxLength + 1>, 4> partial{};
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        ++partial[0][lengths[i]];
        ++partial[1][lengths[i + 1]];
        ++partial[2][lengths[i + 2]];
        ++partial[3][lengths[i + 3]];
    }
    for (; i < n; ++i)
        ++partial[0][lengths[i]];
    // Symbols without a code go after all the others, so that every symbol
    // is stored without a test.
    std::array<uint32_t, kMaxLength + 1> offset;
    uint32_t sum = 0;
    for (uint32_t j = 1; j <= kMaxLength; ++j) {
        order.count[j] = partial[0][j] + partial[1][j] + partial[2][j] + partial[3][j];
        offset[j] = sum;
        sum += order.count[j];
    }
    order.count[0] = partial[0][0] + partial[1][0] + partial[2][0] + partial[3][0];
    offset[0] = sum;
    order.codes = sum;
    for (uint32_t symbol = 0; symbol < n; ++symbol) {
        order.symbols[offset[lengths[symbol]]++] = static_cast<uint16_t>(symbol);
    }
    return true;
}

namespace {

// The shortest and the longest length in use (a code with at least one).
struct CodeSpan {
    uint32_t shortest;
    uint32_t longest;
};

CodeSpan SpanOf(const std::array<uint32_t, kMaxLength + 1>& count) {
    CodeSpan span{1, kMaxLength};
    while (count[span.shortest] == 0)
        ++span.shortest;
    while (count[span.longest] == 0)
        --span.longest;
    return span;
}

// Kraft sum: the code space left at the longest length, in codes of that
// length; negative when the lengths ask for more than there is (the space
// left after each length must never go negative).
int32_t UnusedCodes(const std::array<uint32_t, kMaxLength + 1>& count, CodeSpan span) {
    int32_t unused = int32_t{1} << span.shortest;
    for (uint32_t j = span.shortest; j < span.longest; ++j) {
        unused -= static_cast<int32_t>(count[j]);
        if (unused < 0) return -1;
        unused *= 2;
    }
    return unused - static_cast<int32_t>(count[span.longest]);
}

}  // namespace

int32_t CheckCode(const CanonicalOrder& sorted) {
    if (sorted.codes == 0) return HuffmanComplete;
    const CodeSpan span = SpanOf(sorted.count);
    const int32_t unused = UnusedCodes(sorted.count, span);
    if (unused < 0) return HuffmanInvalid;
    return unused > 0 && span.longest != 1 ? HuffmanIncomplete : HuffmanComplete;
}

int32_t BuildHuffmanTable(std::span<const uint16_t> lengths, uint32_t simpleCount,
                          std::span<const uint16_t> bases, std::span<const uint16_t> extraBits,
                          HuffmanTable& table, uint32_t& width) {
    CanonicalOrder sorted;
    if (!SortCanonical(lengths, sorted)) {
        table.reset();
        width = 0;
        return HuffmanInvalid;
    }
    return BuildHuffmanTable(sorted, lengths, simpleCount, bases, extraBits, table, width);
}

int32_t BuildHuffmanTable(const CanonicalOrder& sorted, std::span<const uint16_t> lengths,
                          uint32_t simpleCount, std::span<const uint16_t> bases,
                          std::span<const uint16_t> extraBits, HuffmanTable& table,
                          uint32_t& width) {
    table.reset();
    if (sorted.codes == 0) {
        width = 0;
        return HuffmanComplete;
    }
    std::array<uint32_t, kMaxLength + 1> count = sorted.count;
    const auto& order = sorted.symbols;
    const uint32_t realCodes = sorted.codes;
    // The end-of-block code (symbol 256 of a literal/length code) must end
    // exactly at a table boundary; other codes have none.
    const uint32_t endOfBlockLength = lengths.size() > 256 ? lengths[256] : kMaxLength;

    const auto [shortest, longest] = SpanOf(count);
    width = std::min(std::max(width, shortest), longest);

    // What is left of the code space at the longest length becomes invalid
    // dummy codes there, placed after every real code.
    const int32_t unused = UnusedCodes(count, {shortest, longest});
    if (unused < 0) return HuffmanInvalid;
    count[longest] += static_cast<uint32_t>(unused);

    // The slot of the code at canonical position `placed`, taking `bits`;
    // false when its symbol needs lists that are missing.
    const auto makeEntry = [&](uint32_t placed, uint32_t bits, HuffmanEntry& entry) {
        entry = {};
        entry.Bits = static_cast<uint8_t>(bits);
        if (placed >= realCodes) {
            entry.Op = HuffmanOpInvalid;
        } else if (const uint32_t symbol = order[placed]; symbol < simpleCount) {
            entry.Op = symbol < 256 ? HuffmanOpLiteral : HuffmanOpEndOfBlock;
            entry.Value = static_cast<uint16_t>(symbol);
        } else {
            const uint32_t index = symbol - simpleCount;
            if (index >= bases.size() || index >= extraBits.size()) return false;
            entry.Op = static_cast<uint8_t>(extraBits[index]);
            entry.Value = bases[index];
        }
        return true;
    };

    ChainBuilder chain;
    std::array<OpenTable, kMaxLength + 1> open{};
    uint32_t code = 0;    // the next code, bit-reversed (first stream bit lowest)
    uint32_t placed = 0;  // codes placed so far, in canonical order

    // The first-level table takes every code up to `width` bits. It is filled
    // as it would be for ever longer codes: a code of length l goes to the
    // one slot its l bits name, and each doubling of the length repeats what
    // is there. Slots that lead to longer codes become links below.
    HuffmanEntry* root = chain.Add(width);
    if (!root) return HuffmanNoMemory;
    open[0] = {root, width, 0};
    for (uint32_t length = shortest; length <= width; ++length) {
        if (length > shortest) {
            const uint32_t half = uint32_t{1} << (length - 1);
            std::copy_n(root, half, root + half);
        }
        for (uint32_t left = count[length]; left > 0; --left) {
            if (!makeEntry(placed++, length, root[code])) return HuffmanInvalid;
            code = NextReversedCode(code, length);
        }
    }

    // Longer codes, through sub-tables.
    int level = 0;       // index of the current table in `open`
    uint32_t start = 0;  // code bits covered by the tables above the current one
    for (uint32_t length = width + 1; length <= longest; ++length) {
        for (uint32_t left = count[length]; left > 0; --left) {
            // Open tables below the current one until the code fits.
            while (length > start + open[level].bits) {
                start += open[level].bits;
                // Size the sub-table by the codes that will share it: grow
                // while the longer codes fill the room left by these ones.
                uint32_t bits = length - start;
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
                HuffmanEntry* slots = chain.Add(bits);
                if (!slots) return HuffmanNoMemory;
                const uint32_t prefix = code & LowMask(start);
                const OpenTable& parent = open[level];
                HuffmanEntry& link = parent.slots[prefix >> (start - parent.bits)];
                link.Op = static_cast<uint8_t>(16 + bits);
                link.Bits = static_cast<uint8_t>(parent.bits);
                link.Value = 0;
                link.Next = slots;
                open[++level] = {slots, bits, prefix};
            }

            // The slot of this code, replicated over every index that ends in it.
            HuffmanEntry entry;
            if (!makeEntry(placed++, length - start, entry)) return HuffmanInvalid;
            const OpenTable& current = open[level];
            const uint32_t step = uint32_t{1} << (length - start);
            for (uint32_t index = code >> start; index < (uint32_t{1} << current.bits);
                 index += step) {
                current.slots[index] = entry;
            }
            code = NextReversedCode(code, length);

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
