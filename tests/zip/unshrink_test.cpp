// Unshrink (method 1): codes and control sequences, the free list and the
// partial clear, the bit budget, the 767-byte output pieces, damaged chains,
// and the statuses. Hand-built members list their codes; the test-only
// encoder covers whole members (code size 13, full tables, many clears).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/zip/legacy_testkit.h"
#include "zip/unshrink.h"

namespace zip {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Text(const std::string& s) {
    return {s.begin(), s.end()};
}

// A hand-built shrunk member: codes written at the current code size, which
// only a grow sequence changes (as in the decoder).
class Codes {
  public:
    Codes& Code(uint32_t code) {
        bits_.Put(code, size_);
        return *this;
    }
    Codes& Chars(const std::string& literals) {
        for (const char c : literals)
            Code(static_cast<uint8_t>(c));
        return *this;
    }
    Codes& Control(uint32_t subcode) { return Code(256).Code(subcode); }
    Codes& Grow() {
        Control(1);
        ++size_;
        return *this;
    }
    Codes& Clear() { return Control(2); }
    Bytes Data() const { return bits_.Finish(); }

  private:
    testkit::BitWriter bits_;
    uint32_t size_ = 9;
};

using Outcome = testkit::DecodeOutcome;

// Runs Unshrink and UnshrinkWithoutFastLoop over the same data: they must
// agree in everything observable.
Outcome RunBoth(const Bytes& data, testkit::MemberSizes sizes, size_t sinkLimit = SIZE_MAX,
                bool abortKey = false) {
    return testkit::DecodeBoth(Unshrink, UnshrinkWithoutFastLoop, data, sizes, sinkLimit, abortKey);
}

// Runs both decoders over the member's data followed by other archive bytes.
Outcome RunUnshrink(const Bytes& data, int32_t compressedSize, size_t sinkLimit = SIZE_MAX) {
    Bytes archive = data;
    archive.insert(archive.end(), {'P', 'K', 1, 2});
    return RunBoth(archive, {0, compressedSize, 0}, sinkLimit);
}

Outcome RunUnshrink(const Codes& codes) {
    const Bytes data = codes.Data();
    return RunUnshrink(data, static_cast<int32_t>(data.size()));
}

TEST(Unshrink, HandBuiltMembers) {
    struct Case {
        const char* name;
        std::function<Codes()> codes;
        int32_t status;
        std::string output;  // written before the status; '|' separates the codes' strings
    };
    const Case cases[] = {
        {"single first code", [] { return Codes().Chars("A"); }, ZipOk, "A"},
        // 'a' 'b' (257 = ab) 257 (258 = ba) then 259, the head itself: the
        // previous string "ab" and its own first byte; then 259 is in use.
        {"code equal to the free-list head",
         [] { return Codes().Chars("ab").Code(257).Code(259).Code(259); }, ZipOk, "a|b|ab|aba|aba"},
        {"grow four times to 13 bits",
         [] { return Codes().Chars("a").Grow().Grow().Grow().Grow().Chars("b").Code(257); }, ZipOk,
         "abab"},
        {"fifth increase", [] { return Codes().Chars("a").Grow().Grow().Grow().Grow().Grow(); },
         ZipFormatError, ""},
        {"subcode 0", [] { return Codes().Chars("ab").Control(0).Chars("c"); }, ZipFormatError, ""},
        {"subcode 3", [] { return Codes().Chars("ab").Control(3).Chars("c"); }, ZipFormatError, ""},
        // The clear finds no string yet: 'b' still becomes 257 = ab.
        {"partial clear before any string",
         [] { return Codes().Chars("a").Clear().Chars("b").Code(257); }, ZipOk, "abab"},
        // 257 = ab, 258 = bc, 259 = cd, 260 = da, 261 = (257)e = abe. The clear
        // keeps 257 (prefix of 261) and frees 258..261; then 258 = ef,
        // 259 = fg, 260 = ge, 261 = (258)f = eff, in that order.
        {"freed codes reused lowest first",
         [] {
             return Codes()
                 .Chars("abcd")
                 .Code(257)
                 .Chars("e")
                 .Clear()
                 .Chars("fg")
                 .Code(258)
                 .Code(259)
                 .Code(257)
                 .Code(261);
         },
         ZipOk, "abcd|ab|e|f|g|ef|fg|ab|eff"},
        // Damaged: 257 = ab, 258 = ba, the clear frees both (neither is a
        // prefix), and the next string takes 257 with the previous code 257
        // as its prefix: 257 is its own prefix, its chain never ends.
        {"string chained to itself",
         [] { return Codes().Chars("ab").Code(257).Clear().Chars("c").Code(257); }, ZipFormatError,
         ""},
        // 257 = ab, 258 = bc, 259 = ca, 260 = (257)x = abx, 261 = xa,
        // 262 = (260)y. The first clear keeps 257 and 260 (prefixes) and
        // frees 258, 259, 261, 262; 'z' makes 258 = yz. The second clear,
        // with the head at 259, examines only 257 and 258 and frees both,
        // though 260 (above the head, in use) has 257 for its prefix: 260's
        // chain now ends in a free code. Its string is the suffix bytes met,
        // after the low byte of the free-list link (-258) that ends the walk
        // ("abx" before the clear, which a remembered string would give).
        {"clear frees the prefix of a code above the head",
         [] {
             return Codes()
                 .Chars("abc")
                 .Code(257)
                 .Chars("x")
                 .Code(260)
                 .Chars("y")
                 .Clear()
                 .Chars("z")
                 .Clear()
                 .Code(260);
         },
         ZipOk,
         "abc|ab|x|abx|y|z|\xFE"
         "bx"},
        // Damaged: 300 is sent while free (decoded as "aa"), so 258 = (300)b
        // has a free prefix above the head. The clear frees 257 and 258 and
        // must leave 300's free-list link alone: 44 strings later 300 is
        // assigned and 301 comes next ("cd"), instead of the table looking
        // full (which would decode 301 as "dd").
        {"free code above the head as a prefix",
         [] {
             Codes c;
             c.Chars("a").Code(300).Chars("b").Clear();
             for (int i = 0; i < 44; ++i)
                 c.Chars("c");
             return c.Chars("d").Code(301).Clear().Chars("e");
         },
         ZipOk, "a|aa|b|" + std::string(44, 'c') + "|d|cd|e"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome out = RunUnshrink(c.codes());
        EXPECT_EQ(out.status, c.status);
        std::string expected = c.output;
        std::erase(expected, '|');
        EXPECT_EQ(out.bytes, Text(expected));
    }
}

TEST(Unshrink, FullTableAddsNoStringUntilAPartialClear) {
    // 'a', four grows to 13 bits, then 7934 literals: strings 257..8190, each
    // two literals. Code 257 then takes the last free code (8191 = the last
    // literal + 'a'); the table is full, so 8190 and 'L' add nothing (a slot
    // for 8192 would have taken (257)l7933 there and kept 257 as its prefix).
    // The clear frees every code, as none is a prefix of another; 257 comes
    // first and, sent next, is the head itself: "L" + "L".
    const auto literal = [](int i) { return static_cast<char>('A' + i % 26); };
    Codes codes;
    codes.Chars("a").Grow().Grow().Grow().Grow();
    std::string expected = "a";
    for (int i = 1; i <= 7934; ++i) {
        codes.Code(static_cast<uint8_t>(literal(i)));
        expected += literal(i);
    }
    codes.Code(257).Code(8190).Chars("L").Clear().Code(257);
    expected +=
        std::string{'a', literal(1)} + std::string{literal(7933), literal(7934)} + "L" + "LL";
    const Outcome out = RunUnshrink(codes);
    EXPECT_EQ(out.status, ZipOk);
    EXPECT_TRUE(out.bytes == Text(expected));
}

TEST(Unshrink, BitBudgetEndsTheData) {
    // 'a' (9 bits), 256 and 1 (9 bits each: grow to 10), 'b' (10 bits): 37
    // bits in 5 bytes.
    const Bytes data = Codes().Chars("a").Grow().Chars("b").Data();
    ASSERT_EQ(data.size(), 5u);
    struct Case {
        const char* name;
        int32_t compressedSize;
        std::string output;
    };
    const Case cases[] = {
        {"whole member", 5, "ab"},
        // 32 bits: 23 after the first code, 5 after the control sequence,
        // which costs two codes: too few for a 10-bit code.
        {"control sequence costs two codes", 4, "a"},
        // 16 bits: 7 left after the first code.
        {"room for the first code only", 2, "a"},
        // Nothing of the member is read: the first code comes from the zeros
        // past its end.
        {"empty: the first code is still read", 0, std::string(1, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome out = RunUnshrink(data, c.compressedSize);
        EXPECT_EQ(out.status, ZipOk);
        EXPECT_EQ(out.bytes, Text(c.output));
    }
}

TEST(Unshrink, BudgetBeyondInt32Bits) {
    // 2^28 + 2 bytes are 2^31 + 16 bits: less the first code's 9 still beyond
    // what int32 holds. A wrapped budget would end after the first code, with
    // ZipOk; the whole budget runs on after 'a' 'b' 257 into the end of the
    // data, and the decoder stops there.
    const Bytes data = Codes().Chars("ab").Code(257).Data();
    const Outcome out = RunBoth(data, {0, (1 << 28) + 2, 0});
    EXPECT_EQ(out.status, ZipReadError);
    EXPECT_TRUE(out.bytes.empty());  // nothing written of a failed member
}

TEST(Unshrink, OutputGoesOutIn32KPieces) {
    const Bytes input = testkit::SampleText(70000, 3);
    const testkit::Shrunk shrunk = testkit::ShrinkForTest(input);
    const Outcome out = RunUnshrink(shrunk.data, static_cast<int32_t>(shrunk.data.size()));
    EXPECT_EQ(out.status, ZipOk);
    EXPECT_EQ(out.bytes, input);
    EXPECT_EQ(out.writes, (std::vector<size_t>{32768, 32768, 70000 - 2 * 32768}));
}

// --- Whole members from the test encoder ----------------------------------------

TEST(Unshrink, DecodesEncodedMembersByteForByte) {
    Bytes runs(300000, 'r');
    for (size_t i = 0; i < runs.size(); i += 1009)
        runs[i] = static_cast<uint8_t>(i >> 3);
    struct Case {
        const char* name;
        Bytes input;
        testkit::ShrinkOptions options;
        uint32_t minClears;     // partial clears the encoder sent, at least
        uint32_t minFullCodes;  // codes sent with a full table, at least
        uint32_t minCodeSize;   // reached by the encoder, at least
    };
    const Case cases[] = {
        {"text, clear when full", testkit::SampleText(400000, 4), {true, 0}, 1, 1, 13},
        {"text, never cleared: the table stays full",
         testkit::SampleText(400000, 5),
         {false, 0},
         0,
         10000,
         13},
        {"binary, clear every 700 codes", testkit::SampleBinary(300000, 6), {true, 700}, 50, 0, 9},
        {"binary, clear when full", testkit::SampleBinary(300000, 8), {true, 0}, 1, 1, 13},
        {"long runs", runs, {true, 0}, 0, 0, 9},
        {"one byte", Bytes{'z'}, {true, 0}, 0, 0, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testkit::Shrunk shrunk = testkit::ShrinkForTest(c.input, c.options);
        EXPECT_GE(shrunk.clears, c.minClears);
        EXPECT_GE(shrunk.fullCodes, c.minFullCodes);
        EXPECT_GE(shrunk.codeSize, c.minCodeSize);
        const Outcome out = RunUnshrink(shrunk.data, static_cast<int32_t>(shrunk.data.size()));
        EXPECT_EQ(out.status, ZipOk);
        EXPECT_TRUE(out.bytes == c.input);
    }
}

// --- Statuses ------------------------------------------------------------------

TEST(Unshrink, Statuses) {
    // Several input buffers' worth of compressed data.
    const Bytes input = testkit::SampleText(600000, 9);
    const testkit::Shrunk shrunk = testkit::ShrinkForTest(input);
    const auto compressed = static_cast<int32_t>(shrunk.data.size());
    ASSERT_GT(compressed, 3 * ExtractFrame::kInputBufferSize);
    struct Case {
        const char* name;
        int64_t compressedSize;
        size_t sinkLimit;
        bool abortKey;
        int32_t status;
    };
    const Case cases[] = {
        {"decoded", compressed, SIZE_MAX, false, ZipOk},
        {"sizes in a data descriptor", SizeUnknown, SIZE_MAX, false, ZipNotSupported},
        {"first piece cannot be written", compressed, 100, false, ZipWriteError},
        {"last piece cannot be written", compressed, input.size() - 1, false, ZipWriteError},
        {"abort key held at the second refill", compressed, SIZE_MAX, true, ZipUserAbort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome out = RunBoth(shrunk.data, {0, c.compressedSize, 0}, c.sinkLimit, c.abortKey);
        EXPECT_EQ(out.status, c.status);
        // Whole and right exactly when decoded; nothing at all when refused.
        EXPECT_EQ(out.bytes == input && out.crc == Crc32(input.data(), input.size()),
                  c.status == ZipOk);
        if (c.status == ZipNotSupported) {
            EXPECT_TRUE(out.writes.empty());
        }
    }
}

TEST(Unshrink, StopsAtTheFirstCodePastTheOutputLimit) {
    // A member that decodes to more than its output limit allows: decoding
    // stops at the code whose string would pass it. Then a member cut where
    // the reader stands decodes to the bytes up to that code's string: past
    // the limit, but by less than one string (the old window-sized buffer
    // went on to its next flush).
    const Bytes input = testkit::SampleText(100000, 12);
    const testkit::Shrunk shrunk = testkit::ShrinkForTest(input);
    const auto compressed = static_cast<int32_t>(shrunk.data.size());
    for (const uint64_t limit : {0, 1, 1000, 20000}) {
        SCOPED_TRACE("limit " + std::to_string(limit));
        const Outcome stopped =
            RunBoth(shrunk.data, {0, compressed, static_cast<int32_t>(input.size()), limit});
        EXPECT_EQ(stopped.status, ZipWriteError);
        EXPECT_TRUE(stopped.overrun);
        EXPECT_LE(stopped.bytes.size(), limit);

        const Outcome cut =
            RunBoth(shrunk.data, {0, static_cast<int32_t>((stopped.bitsConsumed + 7) / 8), 0});
        EXPECT_EQ(cut.status, ZipOk);
        EXPECT_GT(cut.bytes.size(), limit);
        EXPECT_LT(cut.bytes.size(), limit + 8193);  // one string at most
        EXPECT_TRUE(std::equal(cut.bytes.begin(), cut.bytes.end(), input.begin()));
    }
}

}  // namespace
}  // namespace zip
