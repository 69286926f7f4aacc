// BuildHuffmanTable / FreeHuffmanTable: statuses, width adjustment, the
// table chain's layout, sub-table widths, and that every code of a code set
// decodes to its symbol (checked against canonical codes computed here from
// RFC 1951's definition).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/zip/code_support.h"
#include "tests/zip/failing_allocation.h"
#include "zip/huffman.h"

namespace zip {
namespace {

using Lengths = std::vector<uint16_t>;

// The codes of RFC 1951, section 3.2.2, in stream order (first bit lowest).
std::vector<uint32_t> StreamCodes(const Lengths& lengths) {
    std::vector<uint32_t> codes = test::CanonicalCodes(lengths);
    for (size_t s = 0; s < codes.size(); ++s)
        codes[s] = test::StreamOrder(codes[s], lengths[s]);
    return codes;
}

struct Decoded {
    uint8_t op;
    uint16_t value;
    uint32_t bits;  // code bits consumed by all the slots on the way
};

// Walks the chain as a decoder does.
Decoded Decode(const HuffmanEntry* table, uint32_t width, uint64_t stream) {
    const HuffmanEntry* e = &table[stream & ((1u << width) - 1)];
    uint32_t used = 0;
    while (e->Op > HuffmanOpLiteral && e->Op != HuffmanOpInvalid) {
        used += e->Bits;
        stream >>= e->Bits;
        const uint32_t sub = e->Op - 16u;
        e = &e->Next[stream & ((1u << sub) - 1)];
    }
    return {e->Op, e->Value, used + e->Bits};
}

struct Chain {
    std::vector<uint32_t> widths;  // of every allocation, in chain order
};

Chain WalkChain(const HuffmanEntry* table) {
    Chain chain;
    for (const HuffmanEntry* t = table; t; t = (t - 1)->Next) {
        const HuffmanEntry& header = t[-1];
        chain.widths.push_back(header.Bits);
        EXPECT_EQ(header.Value, static_cast<uint16_t>(1u << header.Bits));
    }
    return chain;
}

// Every link slot of the chain points at a later allocation of that chain,
// records the width of its own table, and is reached exactly once.
void ExpectLinksConsistent(const HuffmanEntry* table) {
    std::vector<const HuffmanEntry*> tables;
    for (const HuffmanEntry* t = table; t; t = (t - 1)->Next)
        tables.push_back(t);
    std::multiset<const HuffmanEntry*> targets;
    for (const HuffmanEntry* t : tables) {
        const uint32_t slots = 1u << t[-1].Bits;
        for (uint32_t i = 0; i < slots; ++i) {
            if (t[i].Op <= HuffmanOpLiteral || t[i].Op == HuffmanOpInvalid) continue;
            EXPECT_EQ(t[i].Bits, t[-1].Bits);
            EXPECT_EQ(t[i].Op - 16u, t[i].Next[-1].Bits);
            targets.insert(t[i].Next);
        }
    }
    EXPECT_EQ(targets.size(), tables.size() - 1);
    for (size_t i = 1; i < tables.size(); ++i)
        EXPECT_EQ(targets.count(tables[i]), 1u);
}

struct StatusCase {
    const char* name;
    Lengths lengths;
    int32_t status;
    bool hasTable;
};

TEST(BuildHuffmanTable, StatusOfNamedCodeSets) {
    const std::vector<StatusCase> cases = {
        {"complete, four 2-bit codes", {2, 2, 2, 2}, HuffmanComplete, true},
        {"complete, 1-2-3-3", {1, 2, 3, 3}, HuffmanComplete, true},
        {"two 1-bit codes", {1, 0, 1}, HuffmanComplete, true},
        {"single 1-bit code counts as complete", {0, 1, 0}, HuffmanComplete, true},
        {"single 2-bit code is incomplete", {2}, HuffmanIncomplete, true},
        {"1-2 leaves a 2-bit code unused", {1, 2}, HuffmanIncomplete, true},
        {"three 1-bit codes", {1, 1, 1}, HuffmanInvalid, false},
        {"over-subscribed only at the longest length", {1, 2, 2, 2}, HuffmanInvalid, false},
        {"over-subscribed at a shorter length", {2, 2, 2, 2, 2, 3}, HuffmanInvalid, false},
        {"length 17", {1, 17}, HuffmanInvalid, false},
        {"all zero", {0, 0, 0}, HuffmanComplete, false},
        {"sixteen-bit codes", Lengths(256, 16), HuffmanIncomplete, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HuffmanTable table;
        uint32_t width = 9;
        EXPECT_EQ(BuildHuffmanTable(c.lengths, 300, {}, {}, table, width), c.status);
        EXPECT_EQ(table != nullptr, c.hasTable);
        if (!c.hasTable && c.status == HuffmanComplete) {
            EXPECT_EQ(width, 0u);
        }
    }
}

TEST(BuildHuffmanTable, SingleOneBitCodeDecodesItsOtherHalfAsInvalid) {
    HuffmanTable table;
    uint32_t width = 7;
    ASSERT_EQ(BuildHuffmanTable(Lengths{0, 0, 1}, 300, {}, {}, table, width), HuffmanComplete);
    EXPECT_EQ(width, 1u);
    const HuffmanEntry* t = table.get();
    EXPECT_EQ(t[0].Op, HuffmanOpLiteral);
    EXPECT_EQ(t[0].Value, 2);
    EXPECT_EQ(t[0].Bits, 1);
    EXPECT_EQ(t[1].Op, HuffmanOpInvalid);
    EXPECT_EQ(t[1].Bits, 1);
}

TEST(BuildHuffmanTable, RequestedWidthIsRaisedToShortestAndLoweredToLongest) {
    struct WidthCase {
        const char* name;
        Lengths lengths;
        uint32_t requested;
        uint32_t used;
    };
    Lengths tenBits(1024, 10);
    Lengths sevenBits(128, 7);
    const std::vector<WidthCase> cases = {
        {"longest code 7 bits, 9 asked", sevenBits, 9, 7},
        {"shortest code 10 bits, 7 asked", tenBits, 7, 10},
        {"0 asked", {1, 2, 3, 3}, 0, 1},
        {"in range", {1, 2, 3, 4, 4}, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HuffmanTable table;
        uint32_t width = c.requested;
        // 1024 symbols exceed a Deflate alphabet; take the first 288 of them.
        std::span<const uint16_t> lengths(c.lengths);
        if (lengths.size() > 288) lengths = lengths.first(288);
        const int32_t status = BuildHuffmanTable(lengths, 300, {}, {}, table, width);
        EXPECT_LE(status, HuffmanIncomplete);
        EXPECT_EQ(width, c.used);
        EXPECT_EQ(WalkChain(table.get()).widths.front(), c.used);
    }
}

// Complete code sets of random shape: split random leaves of a code tree
// until `symbols` leaves exist, no deeper than maxLength, and give the leaves
// to random symbols of an alphabet of n.
Lengths RandomCompleteCode(std::mt19937& rng, uint32_t n, uint32_t symbols, uint32_t maxLength) {
    std::vector<uint16_t> leaves = {0};
    while (leaves.size() < symbols) {
        const size_t i = rng() % leaves.size();
        if (leaves[i] >= maxLength) {
            // Split the shallowest leaf instead.
            size_t best = 0;
            for (size_t j = 1; j < leaves.size(); ++j) {
                if (leaves[j] < leaves[best]) best = j;
            }
            if (leaves[best] >= maxLength) break;
            ++leaves[best];
            leaves.push_back(leaves[best]);
            continue;
        }
        ++leaves[i];
        leaves.push_back(leaves[i]);
    }
    Lengths lengths(n, 0);
    std::vector<uint32_t> slots(n);
    for (uint32_t s = 0; s < n; ++s)
        slots[s] = s;
    for (uint32_t s = n - 1; s > 0; --s)
        std::swap(slots[s], slots[rng() % (s + 1)]);
    for (size_t i = 0; i < leaves.size(); ++i)
        lengths[slots[i]] = leaves[i];
    return lengths;
}

TEST(BuildHuffmanTable, EveryCodeDecodesToItsSymbolAtEveryWidth) {
    std::mt19937 rng(20240501);
    std::vector<uint16_t> bases(288), extra(288);
    for (uint32_t i = 0; i < 288; ++i) {
        bases[i] = static_cast<uint16_t>(1000 + 7 * i);
        extra[i] = static_cast<uint16_t>(i % 14);
    }
    for (int round = 0; round < 60; ++round) {
        const uint32_t n = 2 + rng() % 287;
        const uint32_t symbols = 2 + rng() % (n - 1);
        const uint32_t maxLength = 15 + round % 2;
        const Lengths lengths = RandomCompleteCode(rng, n, symbols, maxLength);
        const uint32_t simple = rng() % (n + 1);
        const auto codes = StreamCodes(lengths);
        for (uint32_t requested = 1; requested <= 12; ++requested) {
            SCOPED_TRACE("round " + std::to_string(round) + ", width " + std::to_string(requested));
            HuffmanTable table;
            uint32_t width = requested;
            ASSERT_EQ(BuildHuffmanTable(lengths, simple, bases, extra, table, width),
                      HuffmanComplete);
            ExpectLinksConsistent(table.get());
            for (uint32_t s = 0; s < n; ++s) {
                if (!lengths[s]) continue;
                const uint64_t stream = codes[s] | (uint64_t{rng()} << lengths[s]);
                const Decoded d = Decode(table.get(), width, stream);
                ASSERT_EQ(d.bits, lengths[s]) << "symbol " << s;
                if (s < simple) {
                    EXPECT_EQ(d.op, s < 256 ? HuffmanOpLiteral : HuffmanOpEndOfBlock);
                    EXPECT_EQ(d.value, s);
                } else {
                    EXPECT_EQ(d.op, extra[s - simple]);
                    EXPECT_EQ(d.value, bases[s - simple]);
                }
            }
        }
    }
}

TEST(BuildHuffmanTable, UnusedCodesOfAnIncompleteSetDecodeAsInvalid) {
    // Distance-like code: 1, 2 and 3 bits used, the second 3-bit code missing.
    const Lengths lengths = {1, 2, 3};
    HuffmanTable table;
    uint32_t width = 6;
    ASSERT_EQ(BuildHuffmanTable(lengths, 300, {}, {}, table, width), HuffmanIncomplete);
    EXPECT_EQ(width, 3u);
    const auto codes = StreamCodes(lengths);
    for (uint32_t s = 0; s < 3; ++s)
        EXPECT_EQ(Decode(table.get(), width, codes[s]).value, s);
    // 111 read in stream order is the unused code.
    const Decoded unused = Decode(table.get(), width, 0b111);
    EXPECT_EQ(unused.op, HuffmanOpInvalid);
    EXPECT_EQ(unused.bits, 3u);
}

TEST(BuildHuffmanTable, FixedLiteralLengthCodeHasOneAndTwoBitSubTables) {
    // RFC 1951's fixed code at width 7: 7-bit codes fill first-level slots,
    // each 7-bit prefix of the 8-bit codes gets a 1-bit sub-table (152 / 2)
    // and each prefix of the 9-bit codes a 2-bit one (112 / 4).
    Lengths lengths(288);
    for (int s = 0; s < 288; ++s)
        lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    HuffmanTable table;
    uint32_t width = 7;
    ASSERT_EQ(BuildHuffmanTable(lengths, 257, std::vector<uint16_t>(31), std::vector<uint16_t>(31),
                                table, width),
              HuffmanComplete);
    const Chain chain = WalkChain(table.get());
    ASSERT_EQ(chain.widths.size(), 1u + 76 + 28);
    EXPECT_EQ(chain.widths[0], 7u);
    EXPECT_EQ(std::count(chain.widths.begin(), chain.widths.end(), 1u), 76);
    EXPECT_EQ(std::count(chain.widths.begin(), chain.widths.end(), 2u), 28);
    ExpectLinksConsistent(table.get());
    // Symbol 256 is code 0000000: the end-of-block slot at index 0.
    EXPECT_EQ(table.get()[0].Op, HuffmanOpEndOfBlock);
    EXPECT_EQ(table.get()[0].Bits, 7);
}

TEST(BuildHuffmanTable, SubTableIsNotWidenedForASingleCodeOfItsLength) {
    // 0, 10, 110, 1110, 1111 at width 2: the 3-bit code's sub-table stays one
    // bit wide (one code of that length left, plus one, is not below 2^1), so
    // the 4-bit codes get a 1-bit table of their own.
    HuffmanTable table;
    uint32_t width = 2;
    ASSERT_EQ(BuildHuffmanTable(Lengths{1, 2, 3, 4, 4}, 300, {}, {}, table, width),
              HuffmanComplete);
    EXPECT_EQ(WalkChain(table.get()).widths, (std::vector<uint32_t>{2, 1, 1}));
    const HuffmanEntry* root = table.get();
    // 11 (stream order: index 3) links to the sub-table.
    ASSERT_EQ(root[3].Op, 17);
    EXPECT_EQ(root[3].Bits, 2);
    const HuffmanEntry* sub = root[3].Next;
    EXPECT_EQ(sub[0].Op, HuffmanOpLiteral);
    EXPECT_EQ(sub[0].Value, 2);
    EXPECT_EQ(sub[0].Bits, 1);
    ASSERT_EQ(sub[1].Op, 17);
    EXPECT_EQ(sub[1].Bits, 1);
    EXPECT_EQ(sub[1].Next[0].Value, 3);
    EXPECT_EQ(sub[1].Next[1].Value, 4);
}

TEST(BuildHuffmanTable, SubTableEndsWhereTheEndOfBlockCodeEnds) {
    // 0 (1 bit), one 3-bit code 100, six 4-bit codes. At width 1 the sub-table
    // under "1" would take 3 bits; when the 3-bit code is symbol 256 of a
    // literal/length code it is cut to 2 bits, ending at that code, and the
    // 4-bit codes get 1-bit tables below it.
    Lengths literalLength(257, 0);
    literalLength[0] = 1;
    literalLength[256] = 3;
    for (int s = 1; s <= 6; ++s)
        literalLength[s] = 4;
    Lengths other(literalLength.begin(), literalLength.begin() + 8);
    other[7] = 3;
    struct EobCase {
        const char* name;
        Lengths lengths;
        std::vector<uint32_t> widths;
    };
    const std::vector<EobCase> cases = {
        {"end-of-block code of 3 bits", literalLength, {1, 2, 1, 1, 1}},
        {"no end-of-block code", other, {1, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HuffmanTable table;
        uint32_t width = 1;
        ASSERT_EQ(BuildHuffmanTable(c.lengths, 257, {}, {}, table, width), HuffmanComplete);
        EXPECT_EQ(WalkChain(table.get()).widths, c.widths);
        ExpectLinksConsistent(table.get());
        const auto codes = StreamCodes(c.lengths);
        for (uint32_t s = 0; s < c.lengths.size(); ++s) {
            if (c.lengths[s]) {
                EXPECT_EQ(Decode(table.get(), width, codes[s]).value, s);
            }
        }
    }
}

TEST(BuildHuffmanTable, SymbolsPastTheSimpleOnesTakeTheirListEntries) {
    // Op is the low byte of the extra-bit entry: 0x163 gives 99, invalid.
    const std::vector<uint16_t> bases = {3, 4, 0};
    const std::vector<uint16_t> extra = {0, 5, 0x163};
    const Lengths lengths = {2, 2, 2, 2};  // symbol 0 simple, 1..3 from the lists
    const auto codes = StreamCodes(lengths);
    HuffmanTable table;
    uint32_t width = 2;
    ASSERT_EQ(BuildHuffmanTable(lengths, 1, bases, extra, table, width), HuffmanComplete);
    const std::vector<Decoded> expected = {
        {HuffmanOpLiteral, 0, 2}, {0, 3, 2}, {5, 4, 2}, {HuffmanOpInvalid, 0, 2}};
    for (uint32_t s = 0; s < 4; ++s) {
        const Decoded d = Decode(table.get(), width, codes[s]);
        EXPECT_EQ(d.op, expected[s].op) << s;
        EXPECT_EQ(d.value, expected[s].value) << s;
    }
    // Without the lists the same symbols cannot be placed.
    width = 2;
    EXPECT_EQ(BuildHuffmanTable(lengths, 1, {}, extra, table, width), HuffmanInvalid);
    EXPECT_EQ(table, nullptr);
    width = 2;
    EXPECT_EQ(BuildHuffmanTable(lengths, 1, bases, {}, table, width), HuffmanInvalid);
    EXPECT_EQ(table, nullptr);
}

TEST(BuildHuffmanTable, OutOfMemoryAtAnyTableReleasesTheChain) {
    Lengths lengths(288);
    for (int s = 0; s < 288; ++s)
        lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    // The fixed code needs 105 allocations; fail the first, a middle and the last.
    for (const int failAt : {0, 1, 50, 104}) {
        SCOPED_TRACE(failAt);
        HuffmanTable table;
        uint32_t width = 7;
        testkit::FailNothrowAllocation(failAt);
        EXPECT_EQ(BuildHuffmanTable(lengths, 300, {}, {}, table, width), HuffmanNoMemory);
        testkit::FailNothrowAllocation(-1);
        EXPECT_EQ(table, nullptr);  // the sanitizer build checks nothing leaked
    }
}

}  // namespace
}  // namespace zip
