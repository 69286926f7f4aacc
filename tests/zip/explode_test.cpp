// Explode (method 6): the tree descriptions, the four kinds of member, the
// window rules (zeros before the start, the final match, wrapping), and the
// statuses. Hand-built members spell out their fields; the test-only encoder
// covers whole members of every kind, including the two kinds no real sample
// exists of (4 KB with a literal tree, 8 KB without).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/zip/failing_allocation.h"
#include "tests/zip/legacy_testkit.h"
#include "zip/explode.h"

namespace zip {
namespace {

using testkit::BitWriter;
using Bytes = std::vector<uint8_t>;

constexpr uint16_t kLarge = ImplodeFlagLargeDictionary;
constexpr uint16_t kLiterals = ImplodeFlagLiteralTree;

Bytes Text(const std::string& s) {
    return {s.begin(), s.end()};
}

// Code lengths for a hand-built member. "Flat" trees give every symbol the
// same length, so a symbol's code is the symbol itself in that many bits.
struct Trees {
    std::vector<uint16_t> literal = std::vector<uint16_t>(256, 8);
    std::vector<uint16_t> length = std::vector<uint16_t>(64, 6);
    std::vector<uint16_t> distance = std::vector<uint16_t>(64, 6);
};

// A hand-built imploded member: the tree descriptions (one byte-packed list
// per tree), then the bit stream of literals and matches.
class Member {
  public:
    explicit Member(uint16_t flags, Trees trees = {}) : flags_(flags), trees_(std::move(trees)) {}

    // Flag bit 1, then the literal: its tree code (bit-inverted) or, without
    // a literal tree, the plain 8 bits.
    void Literal(uint8_t byte) {
        bits_.Put(1, 1);
        if (flags_ & kLiterals) {
            Code(trees_.literal, byte);
        } else {
            bits_.Put(byte, 8);
        }
    }

    // Flag bit 0; the low 6 or 7 bits of distance - 1; the distance tree code
    // of the rest; the length tree code of length - minimum (symbol 63 is
    // followed by 8 bits of length - minimum - 63).
    void Match(uint32_t distance, uint32_t length) {
        const uint32_t lowBits = flags_ & kLarge ? 7 : 6;
        const uint32_t minimum = flags_ & kLiterals ? 3 : 2;
        bits_.Put(0, 1);
        bits_.Put(distance - 1, lowBits);
        Code(trees_.distance, (distance - 1) >> lowBits);
        const uint32_t symbol = std::min(length - minimum, 63u);
        Code(trees_.length, symbol);
        if (symbol == 63) bits_.Put(length - minimum - 63, 8);
    }

    Bytes Data() const {
        Bytes data;
        if (flags_ & kLiterals) Append(data, testkit::DescribeTree(trees_.literal));
        Append(data, testkit::DescribeTree(trees_.length));
        Append(data, testkit::DescribeTree(trees_.distance));
        Append(data, bits_.Finish());
        return data;
    }
    uint16_t Flags() const { return flags_; }

  private:
    static void Append(Bytes& to, const Bytes& bytes) {
        to.insert(to.end(), bytes.begin(), bytes.end());
    }
    void Code(const std::vector<uint16_t>& lengths, uint32_t symbol) {
        bits_.PutCode(testkit::CanonicalCodes(lengths)[symbol], lengths[symbol], true);
    }

    uint16_t flags_;
    Trees trees_;
    BitWriter bits_;
};

using Outcome = testkit::DecodeOutcome;

// The member's data as an archive holds it: other bytes follow (here a
// central directory signature).
Bytes InArchive(const Bytes& data) {
    Bytes archive = data;
    archive.insert(archive.end(), {'P', 'K', 1, 2});
    return archive;
}

// Runs Explode and ExplodeWithoutFastLoop over the same data: they must
// agree in everything observable.
Outcome RunBoth(const Bytes& data, testkit::MemberSizes sizes, size_t sinkLimit = SIZE_MAX,
                bool abortKey = false) {
    return testkit::DecodeBoth(Explode, ExplodeWithoutFastLoop, data, sizes, sinkLimit, abortKey);
}

// Runs both decoders over the member; CompressedSize stops before the bytes
// after it.
Outcome RunExplode(const Bytes& data, uint16_t flags, int32_t uncompressedSize,
                   int32_t compressedSize = -1) {
    return RunBoth(InArchive(data),
                   {flags, compressedSize < 0 ? static_cast<int32_t>(data.size()) : compressedSize,
                    uncompressedSize});
}

Outcome RunExplode(const Member& member, int32_t uncompressedSize, int32_t compressedSize = -1) {
    return RunExplode(member.Data(), member.Flags(), uncompressedSize, compressedSize);
}

// --- Tree descriptions -----------------------------------------------------

TEST(ReadExplodeLengths, YieldsExactlyTheExpectedNumberOfLengths) {
    struct Case {
        const char* name;
        Bytes description;
        size_t expected;  // lengths wanted
        ZipStatus status;
    };
    const Case cases[] = {
        // count byte 3: four bytes follow; 0xF5 = 16 times length 6.
        {"64 lengths in four runs", {0x03, 0xF5, 0xF5, 0xF5, 0xF5}, 64, ZipOk},
        // count 0: one byte; 0x00 = once length 1. Too few for 64.
        {"falls short", {0x00, 0x00}, 64, ZipFormatError},
        {"three runs of 16 fall short", {0x02, 0xF5, 0xF5, 0xF5}, 64, ZipFormatError},
        // 16 + 16 + 16 + 15 = 63, then a run of 2 (0x15) overruns by one.
        {"last run overruns", {0x04, 0xF5, 0xF5, 0xF5, 0xE5, 0x15}, 64, ZipFormatError},
        // Five runs of 16 for 64: the fifth alone overruns.
        {"whole run too many", {0x04, 0xF5, 0xF5, 0xF5, 0xF5, 0xF5}, 64, ZipFormatError},
        // 16 runs of 16 times length 8 (0xF7).
        {"256 literal lengths",
         [] {
             Bytes d{0x0F};
             d.insert(d.end(), 16, 0xF7);
             return d;
         }(),
         256, ZipOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes archive = c.description;
        archive.push_back(0xAA);  // the byte after the description is never read
        VectorSink sink;
        MemorySource source(archive.data(), archive.size());
        ExtractFrame frame(source, sink);
        frame.CompressedSize = static_cast<int32_t>(archive.size());
        std::vector<uint16_t> lengths(c.expected, 0);
        EXPECT_EQ(ReadExplodeLengths(frame, lengths), c.status);
        if (c.status == ZipOk) {
            EXPECT_EQ(lengths, std::vector<uint16_t>(c.expected, c.expected == 64 ? 6 : 8));
            EXPECT_EQ(frame.InputPos, static_cast<int32_t>(c.description.size()));
        }
    }
}

TEST(Explode, RefusesTreesThatAreNotOneCompleteCode) {
    struct Case {
        const char* name;
        uint16_t flags;
        Trees trees;
    };
    const auto with = [](auto change) {
        Trees t;
        change(t);
        return t;
    };
    const Case cases[] = {
        {"literal tree incomplete (256 x 9 bits)", kLiterals,
         with([](Trees& t) { t.literal.assign(256, 9); })},
        {"literal tree over-subscribed (256 x 7 bits)", kLiterals,
         with([](Trees& t) { t.literal.assign(256, 7); })},
        {"length tree incomplete (64 x 7 bits)", 0, with([](Trees& t) { t.length.assign(64, 7); })},
        {"distance tree over-subscribed (64 x 5 bits)", kLarge,
         with([](Trees& t) { t.distance.assign(64, 5); })},
        {"distance tree one code short", kLiterals | kLarge,
         with([](Trees& t) { t.distance[63] = 7; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Member member(c.flags, c.trees);
        member.Literal('x');
        EXPECT_EQ(RunExplode(member, 1).status, ZipFormatError);
    }
}

TEST(Explode, RefusesDescriptionsThatOverrunOrFallShort) {
    // Each tree position in turn gets a description with one length too many
    // or too few; the member is otherwise valid.
    const Bytes literal{0x0F, 0xF7, 0xF7, 0xF7, 0xF7, 0xF7, 0xF7, 0xF7, 0xF7,
                        0xF7, 0xF7, 0xF7, 0xF7, 0xF7, 0xF7, 0xF7, 0xF7};
    const Bytes tree64{0x03, 0xF5, 0xF5, 0xF5, 0xF5};
    const Bytes tree65{0x04, 0xF5, 0xF5, 0xF5, 0xF5, 0x05};  // one more length 6
    const Bytes tree63{0x03, 0xF5, 0xF5, 0xF5, 0xE5};        // the last run is 15 long
    const Bytes literal257 = [&] {
        Bytes d = literal;
        d[0] = 0x10;
        d.push_back(0x07);
        return d;
    }();
    struct Case {
        const char* name;
        uint16_t flags;
        std::vector<Bytes> descriptions;
    };
    const Case cases[] = {
        {"literal tree overruns", kLiterals, {literal257, tree64, tree64}},
        {"length tree overruns", kLiterals, {literal, tree65, tree64}},
        {"distance tree falls short", kLiterals, {literal, tree64, tree63}},
        {"length tree falls short, two trees", 0, {tree63, tree64}},
        {"distance tree overruns, two trees", kLarge, {tree64, tree65}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes data;
        for (const Bytes& d : c.descriptions)
            data.insert(data.end(), d.begin(), d.end());
        data.insert(data.end(), 8, 0xFF);  // literals, were the trees accepted
        EXPECT_EQ(RunExplode(data, c.flags, 2).status, ZipFormatError);
    }
}

TEST(Explode, ReleasesTheTablesBuiltSoFarWhenOneCannotBeBuilt) {
    // Three trees, each with codes longer than its first-level width, so each
    // chain has sub-tables: every allocation in turn fails, and the member is
    // refused with the tables built before it released (the sanitizer build
    // reports any leak).
    // Literal: 251 x 8 bits, 2 x 7, 1 x 9, 2 x 10 (first level: 9 bits).
    // Length and distance: 59 x 6 bits, 2 x 5, 1 x 7, 2 x 8 (first level: 7).
    Trees trees;
    trees.literal.assign(256, 8);
    trees.literal[251] = trees.literal[252] = 7;
    trees.literal[253] = 9;
    trees.literal[254] = trees.literal[255] = 10;
    trees.length.assign(64, 6);
    trees.length[59] = trees.length[60] = 5;
    trees.length[61] = 7;
    trees.length[62] = trees.length[63] = 8;
    trees.distance = trees.length;
    Member member(kLiterals | kLarge, trees);
    member.Literal('a');
    member.Match(1, 3);

    // Explode alone: each decoder builds the chained tables once.
    const Bytes data = InArchive(member.Data());
    const testkit::MemberSizes sizes{member.Flags(), static_cast<int32_t>(data.size() - 4), 4};
    const int before = testkit::NothrowAllocations();
    ASSERT_EQ(testkit::DecodeInto(Explode, data, sizes).status, ZipOk);
    const int allocations = testkit::NothrowAllocations() - before;
    ASSERT_GE(allocations, 6);  // a first-level table and a sub-table per tree, at least
    for (int fail = 0; fail < allocations; ++fail) {
        SCOPED_TRACE(fail);
        testkit::FailNothrowAllocation(fail);
        const Outcome out = testkit::DecodeInto(Explode, data, sizes);
        testkit::FailNothrowAllocation(-1);
        EXPECT_EQ(out.status, ZipFormatError);
    }
}

// --- Decoding ----------------------------------------------------------------

TEST(Explode, MinimumMatchLengthDependsOnTheLiteralTree) {
    struct Case {
        const char* name;
        uint16_t flags;
        Bytes expected;  // 'a' 'b', then length symbol 0 at distance 2
    };
    const Case cases[] = {
        {"literal tree, 4 KB: symbol 0 is 3 bytes", kLiterals, Text("ababa")},
        {"literal tree, 8 KB", kLiterals | kLarge, Text("ababa")},
        {"no literal tree, 4 KB: symbol 0 is 2 bytes", 0, Text("abab")},
        {"no literal tree, 8 KB", kLarge, Text("abab")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Member member(c.flags);
        member.Literal('a');
        member.Literal('b');
        member.Match(2, c.flags & kLiterals ? 3 : 2);  // length symbol 0 either way
        const Outcome out = RunExplode(member, static_cast<int32_t>(c.expected.size()));
        EXPECT_EQ(out.status, ZipOk);
        EXPECT_EQ(out.bytes, c.expected);
    }
}

TEST(Explode, PlainLiteralsAreNotInvertedTreeCodesAre) {
    // Without a literal tree 0x5A is sent as its own 8 bits; with one, the
    // flat tree's code of 0x5A is sent inverted (0xA5 on the wire).
    Member plain(0);
    plain.Literal(0x5A);
    Member tree(kLiterals);
    tree.Literal(0x5A);
    const auto lastTwo = [](const Member& m) {
        const Bytes data = m.Data();
        return Bytes(data.end() - 2, data.end());
    };
    const auto onTheWire = [](uint8_t byte) {  // flag bit 1, then the 8 bits
        return Bytes{static_cast<uint8_t>(1 | byte << 1), static_cast<uint8_t>(byte >> 7)};
    };
    EXPECT_EQ(lastTwo(plain), onTheWire(0x5A));
    EXPECT_EQ(lastTwo(tree), onTheWire(0xA5));
    for (const Member* m : {&plain, &tree}) {
        const Outcome out = RunExplode(*m, 1);
        EXPECT_EQ(out.status, ZipOk);
        EXPECT_EQ(out.bytes, Bytes{0x5A});
    }
}

TEST(Explode, LengthSymbol63ReadsEightMoreBitsDistanceSymbol63DoesNot) {
    for (const uint16_t flags : {uint16_t{0}, kLarge, kLiterals, uint16_t(kLiterals | kLarge)}) {
        SCOPED_TRACE(flags);
        const uint32_t minimum = flags & kLiterals ? 3 : 2;
        const uint32_t farthest = flags & kLarge ? 8192 : 4096;  // distance symbol 63
        Member member(flags);
        member.Literal('x');
        // Length symbol 63 with 8 bits of 200: minimum + 263 bytes, all before
        // the first output byte (zeros).
        member.Match(farthest, minimum + 63 + 200);
        member.Literal('y');
        // Length symbol 62 at distance symbol 63 (no extra bits anywhere).
        member.Match(farthest, minimum + 62);
        member.Literal('z');
        Bytes expected{'x'};
        expected.insert(expected.end(), minimum + 263, 0);
        expected.push_back('y');
        expected.insert(expected.end(), minimum + 62, 0);
        expected.push_back('z');
        const Outcome out = RunExplode(member, static_cast<int32_t>(expected.size()));
        EXPECT_EQ(out.status, ZipOk);
        EXPECT_EQ(out.bytes, expected);
    }
}

TEST(Explode, ReferencesBeforeTheStartGiveZerosUntilTheWindowWraps) {
    // Before the first flush: 'a' 'b' then 4 bytes from distance 5. The first
    // three lie before the output (zeros), the fourth is the 'a'.
    Member early(kLiterals | kLarge);
    early.Literal('a');
    early.Literal('b');
    early.Match(5, 4);
    const Outcome before = RunExplode(early, 6);
    EXPECT_EQ(before.status, ZipOk);
    EXPECT_EQ(before.bytes, (Bytes{'a', 'b', 0, 0, 0, 'a'}));

    // After 32768 + 2 literals the window has been flushed once: the same
    // match now copies the real bytes 5 back, across the window's end.
    Member late(kLiterals | kLarge);
    Bytes expected;
    for (uint32_t i = 0; i < 32770; ++i) {
        const auto byte = static_cast<uint8_t>(i * 7 + i / 256);
        late.Literal(byte);
        expected.push_back(byte);
    }
    late.Match(5, 4);
    for (int i = 0; i < 4; ++i)
        expected.push_back(expected[expected.size() - 5]);
    const Outcome after = RunExplode(late, static_cast<int32_t>(expected.size()));
    EXPECT_EQ(after.status, ZipOk);
    EXPECT_EQ(after.bytes, expected);
}

TEST(Explode, FinalMatchIsCopiedWholePastTheSize) {
    // UncompressedSize 4: 'a', then a match of 5 from distance 1. The count
    // runs out inside the match; the match is still copied whole.
    Member member(kLiterals);
    member.Literal('a');
    member.Match(1, 5);
    const Outcome out = RunExplode(member, 4);
    EXPECT_EQ(out.status, ZipOk);
    EXPECT_EQ(out.bytes, Text("aaaaaa"));
}

TEST(Explode, EmptyMemberStillReadsAndChecksTheTrees) {
    Member valid(kLiterals | kLarge);
    const Outcome ok = RunExplode(valid, 0);
    EXPECT_EQ(ok.status, ZipOk);
    EXPECT_TRUE(ok.bytes.empty());

    Trees bad;
    bad.distance.assign(64, 7);  // incomplete
    Member invalid(kLiterals | kLarge, bad);
    EXPECT_EQ(RunExplode(invalid, 0).status, ZipFormatError);
}

TEST(Explode, DistanceLookupWidthSwitchAbove200000Bytes) {
    // A distance tree with codes of 4 to 9 bits: a 7-bit first-level table
    // sends the 8- and 9-bit codes through sub-tables, an 8-bit one only the
    // 9-bit codes. Lengths: 59 x 6, then 4, 7, 8, 9, 9 (complete).
    Trees trees;
    trees.distance.assign(64, 6);
    trees.distance[59] = 4;
    trees.distance[60] = 7;
    trees.distance[61] = 8;
    trees.distance[62] = 9;
    trees.distance[63] = 9;
    Member member(kLarge, trees);
    Bytes expected;
    for (uint32_t i = 0; i < 8192; ++i) {  // a full dictionary of history
        const auto byte = static_cast<uint8_t>(i ^ (i >> 5));
        member.Literal(byte);
        expected.push_back(byte);
    }
    for (uint32_t symbol = 0; symbol < 64; ++symbol) {  // every distance code
        const uint32_t distance = symbol * 128 + 1 + symbol % 128;
        member.Match(distance, 3);
        for (int i = 0; i < 3; ++i)
            expected.push_back(expected[expected.size() - distance]);
    }
    for (const int32_t compressedSize : {200000, 200001}) {
        SCOPED_TRACE(compressedSize);
        const Outcome out =
            RunExplode(member, static_cast<int32_t>(expected.size()), compressedSize);
        EXPECT_EQ(out.status, ZipOk);
        EXPECT_EQ(out.bytes, expected);
    }
}

// --- Whole members from the test encoder ----------------------------------------

struct Kind {
    const char* name;
    testkit::ImplodeOptions options;
};

class ExplodeKinds : public ::testing::TestWithParam<Kind> {};

TEST_P(ExplodeKinds, DecodesEncodedMembersByteForByte) {
    struct Input {
        const char* name;
        Bytes bytes;
    };
    Bytes runs(70000, 'r');  // matches of length symbol 63 over and over
    for (size_t i = 0; i < runs.size(); i += 997)
        runs[i] = static_cast<uint8_t>(i);
    const Input inputs[] = {
        {"text", testkit::SampleText(150000, 1)},
        {"binary", testkit::SampleBinary(120000, 2)},
        {"runs", runs},
        {"one byte", Bytes{'q'}},
    };
    for (const Input& in : inputs) {
        SCOPED_TRACE(in.name);
        const testkit::Imploded imploded = testkit::ImplodeForTest(in.bytes, GetParam().options);
        const Outcome out =
            RunExplode(imploded.data, imploded.flags, static_cast<int32_t>(in.bytes.size()));
        EXPECT_EQ(out.status, ZipOk);
        EXPECT_TRUE(out.bytes == in.bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(AllFour, ExplodeKinds,
                         ::testing::Values(Kind{"Dict4KTwoTrees", {false, false}},
                                           Kind{"Dict4KLiteralTree", {false, true}},
                                           Kind{"Dict8KTwoTrees", {true, false}},
                                           Kind{"Dict8KLiteralTree", {true, true}}),
                         [](const auto& param) { return std::string(param.param.name); });

// Trees with a staircase of short codes and then codes of 15 and 16 bits,
// complete: the lengths 1..k for the first k symbols leave 2^-k of the code
// space, which the rest fill with codes of 15 bits (two units of 2^-16
// each) and 16 bits (one unit).
std::vector<uint16_t> Staircase(uint32_t symbols, uint32_t steps) {
    std::vector<uint16_t> lengths(symbols);
    for (uint32_t s = 0; s < steps; ++s)
        lengths[s] = static_cast<uint16_t>(s + 1);
    const uint32_t rest = symbols - steps;
    const uint32_t units = 1u << (16 - steps);
    const uint32_t fifteen = units - rest;  // 2 * fifteen + sixteen == units
    for (uint32_t s = steps; s < symbols; ++s)
        lengths[s] = s < steps + fifteen ? 15 : 16;
    return lengths;
}

TEST(Explode, LongCodesGoThroughTheFastLoopsSubTables) {
    // Trees whose codes run to 16 bits, longer than the fast loop's first
    // levels (11 bits for literals, 9 for lengths and distances), and a
    // member of random literals and matches that uses every code: both
    // paths decode it alike, to the bytes worked out here (zeros before the
    // first byte).
    Trees trees;
    trees.literal = Staircase(256, 8);
    trees.length = Staircase(64, 10);
    trees.distance = Staircase(64, 10);
    for (const int flags : {0, int{kLarge}, int{kLiterals}, kLarge | kLiterals}) {
        SCOPED_TRACE(flags);
        const uint32_t dictionary = flags & kLarge ? 8192 : 4096;
        const uint32_t minimum = flags & kLiterals ? 3 : 2;
        Member member(static_cast<uint16_t>(flags), trees);
        Bytes expected;
        uint32_t state = 2024 + static_cast<uint32_t>(flags);
        const auto next = [&state] {
            state = state * 1103515245u + 12345u;
            return state >> 8;
        };
        for (int i = 0; i < 20000; ++i) {
            if (next() % 3 == 0) {
                const auto byte = static_cast<uint8_t>(next());
                member.Literal(byte);
                expected.push_back(byte);
                continue;
            }
            const uint32_t distance = 1 + next() % dictionary;
            const uint32_t symbol = next() % 8 == 0 ? 63 : next() % 63;
            const uint32_t length = minimum + symbol + (symbol == 63 ? next() % 256 : 0);
            member.Match(distance, length);
            for (uint32_t k = 0; k < length; ++k) {
                const size_t pos = expected.size();
                expected.push_back(pos >= distance ? expected[pos - distance] : 0);
            }
        }
        const Outcome out = RunExplode(member, static_cast<int32_t>(expected.size()));
        EXPECT_EQ(out.status, ZipOk);
        EXPECT_TRUE(out.bytes == expected);
    }
}

// --- Statuses ------------------------------------------------------------------

TEST(Explode, Statuses) {
    // Several input buffers' worth of compressed data.
    const Bytes input = testkit::SampleText(600000, 7);
    const testkit::Imploded imploded = testkit::ImplodeForTest(input, {true, true});
    const auto size = static_cast<int32_t>(input.size());
    const auto compressed = static_cast<int32_t>(imploded.data.size());
    ASSERT_GT(compressed, 3 * ExtractFrame::kInputBufferSize);

    struct Case {
        const char* name;
        size_t sinkLimit;
        bool abortKey;
        int64_t compressedSize;
        int64_t uncompressedSize;
        size_t dataBytes;  // of the member that the archive holds
        int32_t status;
    };
    const size_t all = imploded.data.size();
    const Case cases[] = {
        {"decoded", SIZE_MAX, false, compressed, size, all, ZipOk},
        {"first window write fails", 1000, false, compressed, size, all, ZipWriteError},
        {"final write fails", input.size() / 32768 * 32768, false, compressed, size, all,
         ZipWriteError},
        {"archive ends inside the data", SIZE_MAX, false, compressed, size, all / 2, ZipReadError},
        {"sizes in a data descriptor: runs to the end of the archive", SIZE_MAX, false, SizeUnknown,
         SizeUnknown, all, ZipReadError},
        {"abort key held at the second refill", SIZE_MAX, true, compressed, size, all,
         ZipUserAbort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes data =
            c.dataBytes == all
                ? InArchive(imploded.data)
                : Bytes(imploded.data.begin(),
                        imploded.data.begin() + static_cast<std::ptrdiff_t>(c.dataBytes));
        const Outcome out = RunBoth(data, {imploded.flags, c.compressedSize, c.uncompressedSize},
                                    c.sinkLimit, c.abortKey);
        EXPECT_EQ(out.status, c.status);
        // Whole and right exactly when decoded.
        EXPECT_EQ(out.bytes == input && out.crc == Crc32(input.data(), input.size()),
                  c.status == ZipOk);
        if (c.status == ZipUserAbort) {
            // Stopped without writing the partly filled window.
            EXPECT_EQ(out.bytes.size() % 32768, 0u);
        }
    }
}

TEST(Explode, StopsAtTheFirstLiteralOrMatchPastTheOutputLimit) {
    // A member that decodes to more than its output limit allows: decoding
    // stops at the literal or match that would pass it, before copying it.
    // Where the reader stands then is where a member declaring limit + 1
    // bytes ends: right after that same literal or match.
    const Bytes input = testkit::SampleText(100000, 11);
    for (const bool literalTree : {false, true}) {
        const testkit::Imploded imploded = testkit::ImplodeForTest(input, {true, literalTree});
        const auto compressed = static_cast<int32_t>(imploded.data.size());
        for (const uint64_t limit : {0, 1, 1000, 40000}) {
            SCOPED_TRACE(std::string(literalTree ? "literal tree" : "no literal tree") +
                         ", limit " + std::to_string(limit));
            const Outcome there = RunBoth(
                imploded.data, {imploded.flags, compressed, static_cast<int32_t>(limit + 1)});
            ASSERT_EQ(there.status, ZipOk);
            ASSERT_GT(there.bytes.size(), limit);

            const Outcome stopped =
                RunBoth(imploded.data,
                        {imploded.flags, compressed, static_cast<int32_t>(input.size()), limit});
            EXPECT_EQ(stopped.status, ZipWriteError);
            EXPECT_TRUE(stopped.overrun);
            EXPECT_EQ(stopped.bitsConsumed, there.bitsConsumed);
            EXPECT_LE(stopped.bytes.size(), limit);
        }
    }
}

}  // namespace
}  // namespace zip
