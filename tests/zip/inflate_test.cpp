// Inflate: hand-built streams for the cases zlib never emits, zlib's raw
// deflate output on real-looking data, and the fast loop held to the exact
// path (same bytes, statuses, flushes, refills and reader position) at every
// buffer edge, truncation, abort and write failure.
#include "zip/inflate.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/zip/code_support.h"
#include "tests/zip/failing_allocation.h"
#include "tests/zip/inflate_support.h"
#include "tests/zip/parallel_inflate_support.h"

namespace zip::test {
namespace {

Bytes Text(const std::string& s) {
    return {s.begin(), s.end()};
}

// The fast loops: as Inflate chooses them per block, and each one for every
// block (whatever the data, each is held to the exact path).
const std::pair<const char*, Decoder> kFastLoops[] = {
    {"per block", Inflate},
    {"literal runs", [](ExtractFrame& f) { return InflateWith(f, InflateLoop::LiteralRuns); }},
    {"uniform", [](ExtractFrame& f) { return InflateWith(f, InflateLoop::Uniform); }},
};

// Decodes with the exact path and with every fast loop, checks they agree in
// every observable, and returns the outcome. A stream read whole is also
// read from a source that copies (a file's way, where stored bytes may be
// read straight into the output) instead of one that hands its bytes over
// in place: everything observable is the same again.
Outcome RunBoth(const Bytes& stream, const RunOptions& options = {}) {
    const Outcome exact = DecodeStream(InflateWithoutFastLoop, stream, options);
    RunOptions copyingOptions = options;
    copyingOptions.copying = true;
    const RunOptions& copying = copyingOptions;
    for (const RunOptions* run : {&options, &copying}) {
        if (run == &copying && (options.copying || options.chunkSeed != 0)) continue;
        SCOPED_TRACE(run->copying ? "copying source" : "source as given");
        for (const auto& [name, decoder] : kFastLoops) {
            SCOPED_TRACE(name);
            const Outcome fast = DecodeStream(decoder, stream, *run);
            EXPECT_EQ(fast.status, exact.status);
            EXPECT_EQ(fast.bytes.size(), exact.bytes.size());
            EXPECT_EQ(fast.writes, exact.writes);
            EXPECT_TRUE(fast == exact) << "fast loop and exact path differ";
        }
    }
    return exact;
}

// Output in full buffers, then the rest; no write for an empty remainder.
std::vector<size_t> ExpectedWrites(size_t size) {
    std::vector<size_t> writes(size / kInflateFlushSize, kInflateFlushSize);
    if (size % kInflateFlushSize) writes.push_back(size % kInflateFlushSize);
    return writes;
}

// `count` stored bytes in blocks of at most 65535, none of them final; the
// bytes are appended to `expected`.
void PutStored(BitWriter& w, uint32_t count, Bytes& expected, uint32_t seed) {
    Rng rng(seed);
    while (count > 0) {
        const uint32_t n = std::min<uint32_t>(count, 65535);
        w.Put(0, 1).Put(0, 2).Align();  // not final, stored
        w.Put(n, 16).Put(~n & 0xFFFF, 16);
        for (uint32_t i = 0; i < n; ++i) {
            const auto b = static_cast<uint8_t>(rng.Next());
            w.Byte(b);
            expected.push_back(b);
        }
        count -= n;
    }
}

void ExpectRoundTrip(const Bytes& data, const Bytes& stream, const RunOptions& options = {}) {
    const Outcome o = RunBoth(stream, options);
    EXPECT_EQ(o.status, ZipOk);
    EXPECT_TRUE(o.bytes == data) << "output differs from the input";
    EXPECT_EQ(o.crc, ZlibCrc(data));
    EXPECT_EQ(o.writes, ExpectedWrites(data.size()));
}

// --- Dynamic blocks by hand -----------------------------------------------------

constexpr int kClOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// A code-length symbol: 0..15 a length; 16 repeats the previous length 3..6
// times (2 extra bits), 17 gives 3..10 zeros (3 bits), 18 gives 11..138 (7 bits).
struct Cl {
    int symbol;
    uint32_t extra = 0;
};

// Spells code lengths out: runs of zeros as 18 and 17, the rest one by one.
std::vector<Cl> Spell(const std::vector<int>& lengths) {
    std::vector<Cl> out;
    for (size_t i = 0; i < lengths.size();) {
        size_t run = 0;
        while (i + run < lengths.size() && lengths[i + run] == 0)
            ++run;
        if (run >= 11) {
            run = std::min<size_t>(run, 138);
            out.push_back({18, static_cast<uint32_t>(run - 11)});
        } else if (run >= 3) {
            out.push_back({17, static_cast<uint32_t>(run - 3)});
        } else {
            out.push_back({lengths[i]});
            run = 1;
        }
        i += run;
    }
    return out;
}

// A dynamic block: its codes and the writer of its header and symbols.
struct Dynamic {
    std::vector<int> lit;   // HLIT literal/length code lengths
    std::vector<int> dist;  // HDIST distance code lengths
    // The code-length code: every symbol coded, 0..12 in 4 bits, 13..18 in 5.
    std::vector<int> cl = {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 5, 5, 5, 5, 5, 5};

    // BFINAL, BTYPE 10, HLIT, HDIST, HCLEN, the code-length code in its
    // order, then the code lengths as code-length symbols (spelt out from lit
    // and dist unless given).
    void Header(BitWriter& w, std::optional<std::vector<Cl>> symbols = {},
                bool final = true) const {
        w.Put(final ? 1 : 0, 1);  // BFINAL
        w.Put(2, 2);              // BTYPE: dynamic codes
        int hclen = 19;
        while (hclen > 4 && cl[kClOrder[hclen - 1]] == 0)
            --hclen;
        w.Put(static_cast<uint32_t>(lit.size() - 257), 5);  // HLIT
        w.Put(static_cast<uint32_t>(dist.size() - 1), 5);   // HDIST
        w.Put(static_cast<uint32_t>(hclen - 4), 4);         // HCLEN
        for (int i = 0; i < hclen; ++i)
            w.Put(static_cast<uint32_t>(cl[kClOrder[i]]), 3);
        if (!symbols) {
            std::vector<int> all = lit;
            all.insert(all.end(), dist.begin(), dist.end());
            symbols = Spell(all);
        }
        const auto codes = CanonicalCodes(cl);
        for (const Cl& c : *symbols) {
            w.Code(codes[c.symbol], cl[c.symbol]);
            if (c.symbol == 16) w.Put(c.extra, 2);
            if (c.symbol == 17) w.Put(c.extra, 3);
            if (c.symbol == 18) w.Put(c.extra, 7);
        }
    }
    void Lit(BitWriter& w, int symbol) const { w.Code(CanonicalCodes(lit)[symbol], lit[symbol]); }
    void Dist(BitWriter& w, int symbol) const {
        w.Code(CanonicalCodes(dist)[symbol], dist[symbol]);
    }
};

// 'a' 00, 'b' 01, end of block 10, length 3 (symbol 257) 11.
std::vector<int> ToyLiterals() {
    std::vector<int> lit(258, 0);
    lit['a'] = lit['b'] = lit[256] = lit[257] = 2;
    return lit;
}

struct HandCase {
    std::string name;
    Bytes stream;
    int32_t status;
    std::optional<Bytes> output = {};
    std::optional<std::vector<size_t>> writes = {};
};

std::vector<HandCase> HandCases() {
    std::vector<HandCase> cases;
    auto add = [&](std::string name, BitWriter w, int32_t status, std::optional<Bytes> out = {},
                   std::optional<std::vector<size_t>> writes = {}) {
        cases.push_back({std::move(name), w.Finish(), status, std::move(out), std::move(writes)});
    };
    {
        BitWriter w;
        w.Put(1, 1);  // BFINAL
        w.Put(3, 2);  // BTYPE 11: reserved
        add("block type 3", w, ZipFormatError);
    }
    {
        BitWriter w;
        w.Put(1, 1).Put(0, 2).Align();  // BFINAL, BTYPE 00 stored, to the byte boundary
        w.Put(3, 16).Put(0xFFFC, 16);   // LEN 3, NLEN its complement
        w.Byte('a').Byte('b').Byte('c');
        add("stored block", w, ZipOk, Text("abc"));
    }
    {
        BitWriter w;
        w.Put(1, 1).Put(0, 2).Align();  // BFINAL, stored
        w.Put(3, 16).Put(3, 16);        // LEN 3, NLEN not its complement
        w.Byte('a').Byte('b').Byte('c');
        add("stored length without its complement", w, ZipFormatError);
    }
    {
        BitWriter w;
        w.Put(0, 1).Put(0, 2).Align();  // not final, stored
        w.Put(0, 16).Put(0xFFFF, 16);   // LEN 0, NLEN 0xFFFF: no bytes
        w.Put(1, 1).Put(1, 2);          // BFINAL, BTYPE 01 fixed codes
        FixedLiteral(w, 'A');
        FixedSymbol(w, 256);  // end of block
        add("empty stored block, then a fixed block", w, ZipOk, Text("A"));
    }
    for (const int symbol : {286, 287}) {
        BitWriter w;
        w.Put(1, 1).Put(1, 2);  // BFINAL, fixed
        FixedLiteral(w, 'a');
        FixedSymbol(w, symbol);  // declared by the fixed code, invalid in use
        add("fixed literal/length symbol " + std::to_string(symbol), w, ZipFormatError);
    }
    for (const uint32_t code : {30u, 31u}) {
        BitWriter w;
        w.Put(1, 1).Put(1, 2);  // BFINAL, fixed
        FixedLiteral(w, 'a');
        FixedSymbol(w, 257);  // length 3
        w.Code(code, 5);      // distance code 30 / 31: invalid
        add("fixed distance code " + std::to_string(code), w, ZipFormatError);
    }
    {
        BitWriter w;
        w.Put(1, 1).Put(1, 2);  // BFINAL, fixed
        FixedLiteral(w, 'x');
        FixedMatch(w, 5, 3);  // from two bytes before the start: zero, zero, 'x', zero, zero
        FixedSymbol(w, 256);
        add("distance before the first byte copies zeros", w, ZipOk, Bytes{'x', 0, 0, 'x', 0, 0});
    }
    {
        BitWriter w;
        w.Put(1, 1).Put(1, 2);    // BFINAL, fixed
        FixedMatch(w, 3, 32768);  // the farthest distance, nothing written yet
        FixedSymbol(w, 256);
        add("distance 32768 at the start copies zeros", w, ZipOk, Bytes(3, 0));
    }
    {
        Dynamic d{ToyLiterals(), {1, 2}};  // distance codes 0 (distance 1) and 10 (distance 2)
        BitWriter w;
        d.Header(w);
        d.Lit(w, 'a');
        d.Lit(w, 'b');
        d.Lit(w, 257);  // length 3
        d.Dist(w, 1);   // distance 2: "aba"
        d.Lit(w, 257);
        d.Dist(w, 0);  // distance 1: "aaa"
        d.Lit(w, 256);
        add("incomplete distance code decodes", w, ZipOk, Text("ababaaaa"));
    }
    {
        Dynamic d{ToyLiterals(), {1, 2}};
        BitWriter w;
        d.Header(w);
        d.Lit(w, 'a');
        d.Lit(w, 257);
        w.Code(0b11, 2);  // the distance code nobody has
        add("unused code of an incomplete distance code", w, ZipFormatError);
    }
    {
        Dynamic d{ToyLiterals(), {1, 1}};
        std::vector<int> rest(d.lit.begin() + 3, d.lit.end());
        rest.insert(rest.end(), d.dist.begin(), d.dist.end());
        std::vector<Cl> symbols = {{16, 0}};  // first symbol 16: three times the length 0
        for (const Cl& c : Spell(rest))
            symbols.push_back(c);
        BitWriter w;
        d.Header(w, symbols);
        d.Lit(w, 'b');
        d.Lit(w, 256);
        add("first code-length symbol 16 repeats length 0", w, ZipOk, Text("b"));
    }
    for (const auto& [symbol, status] :
         {std::pair{16, ZipDataError}, {17, ZipDataError}, {18, ZipFormatError}}) {
        Dynamic d{ToyLiterals(), {1, 1}};
        std::vector<Cl> symbols = Spell(d.lit);  // the 258 literal/length lengths
        symbols.push_back({1});                  // first distance length: 1
        symbols.push_back({symbol, 0});  // 3 (16, 17) or 11 (18) more: past the 260 declared
        BitWriter w;
        d.Header(w, symbols);
        add("repeat code " + std::to_string(symbol) + " past the declared lengths", w, status);
    }
    {
        std::vector<int> lit(258, 0);
        lit['a'] = 1;  // 0
        lit[256] = 2;  // 10; 11 unused
        Dynamic d{lit, {1, 1}};
        BitWriter w;
        d.Header(w);
        add("incomplete literal/length code", w, ZipFormatError);
    }
    {
        std::vector<int> lit(257, 0);
        lit[256] = 1;  // the end of block alone, code 0
        Dynamic d{lit, {0}};
        BitWriter w;
        d.Header(w);
        w.Code(0, 1);
        add("single 1-bit literal/length code", w, ZipOk, Bytes{});
        BitWriter v;
        d.Header(v);
        v.Code(1, 1);  // its other half
        add("unused half of a single 1-bit literal/length code", v, ZipFormatError);
    }
    {
        std::vector<int> lit(258, 0);
        lit['a'] = lit['b'] = lit[256] = 1;
        Dynamic d{lit, {1, 1}};
        BitWriter w;
        d.Header(w);
        add("over-subscribed literal/length code", w, ZipFormatError);
    }
    {
        Dynamic d{ToyLiterals(), {1, 1, 1}};
        BitWriter w;
        d.Header(w);
        add("over-subscribed distance code", w, ZipFormatError);
    }
    {
        Dynamic d{ToyLiterals(), {1, 1}};
        d.cl.assign(19, 0);
        d.cl[0] = d.cl[2] = d.cl[18] = 1;  // three 1-bit codes
        BitWriter w;
        d.Header(w, std::vector<Cl>{});
        add("over-subscribed code-length code", w, ZipFormatError);
    }
    {
        Dynamic d{ToyLiterals(), {1, 1}};
        d.cl.assign(19, 0);
        d.cl[0] = d.cl[2] = d.cl[18] = 2;  // 00, 01, 10; 11 unused
        BitWriter w;
        d.Header(w, std::vector<Cl>{});
        add("incomplete code-length code", w, ZipFormatError);
    }
    {
        Dynamic d{ToyLiterals(), {1, 1}};
        d.cl.assign(19, 0);  // HCLEN 4, all four lengths 0
        BitWriter w;
        d.Header(w, std::vector<Cl>{});
        add("empty code-length code", w, ZipFormatError);
    }
    {
        Dynamic d{std::vector<int>(257, 0), {1}};
        BitWriter w;
        d.Header(w);
        add("empty literal/length code", w, ZipFormatError);
    }
    {
        Dynamic d{ToyLiterals(), {0}};  // HDIST 1, length 0: no distance code
        BitWriter w;
        d.Header(w);
        d.Lit(w, 'a');
        d.Lit(w, 'b');
        d.Lit(w, 256);
        add("empty distance code serves a block of literals", w, ZipOk, Text("ab"));
        BitWriter v;
        d.Header(v);
        d.Lit(v, 'a');
        d.Lit(v, 257);  // a length, with nothing to give its distance
        add("match with an empty distance code", v, ZipFormatError);
    }
    {
        // A code-length code of one code, 0 for length 8: 256 literals of 8
        // bits would make a complete code. Its other half must not read as
        // a length 0 (that would leave a block of literals without an end).
        Dynamic d{ToyLiterals(), {1, 1}};
        d.cl.assign(19, 0);
        d.cl[8] = 1;
        BitWriter w;
        d.Header(w, std::vector<Cl>(256, Cl{8}));
        w.Code(1, 1).Code(1, 1).Code(1, 1).Code(1, 1);  // the unused half, four times
        for (int i = 0; i < 8; ++i)
            w.Code(0x41, 8);  // literals, were it accepted
        add("unused half of a single 1-bit code-length code", w, ZipFormatError);
    }
    {
        // A buffer's worth but one of stored bytes, then a match of 10 that
        // crosses the buffer's end.
        BitWriter w;
        Bytes expected;
        PutStored(w, kInflateFlushSize - 1, expected, 1);
        w.Put(1, 1).Put(1, 2);  // BFINAL, fixed
        FixedMatch(w, 10, 1);   // ten times the last byte
        FixedSymbol(w, 256);
        expected.insert(expected.end(), 10, expected.back());
        add("match across the buffer end", w, ZipOk, expected,
            std::vector<size_t>{kInflateFlushSize, 9});
    }
    {
        BitWriter w;
        Bytes expected;
        PutStored(w, kInflateFlushSize, expected, 2);
        w.Put(1, 1).Put(0, 2).Align().Put(0, 16).Put(0xFFFF, 16);  // final, stored, empty
        add("member of exactly one buffer", w, ZipOk, expected,
            std::vector<size_t>{kInflateFlushSize});
    }
    return cases;
}

TEST(Inflate, HandBuiltStreams) {
    for (const HandCase& c : HandCases()) {
        // Trailing bytes, as an archive has after the member: a few, or
        // enough for the fast reader to take the stream's end too.
        for (const size_t trailing : {4, 64}) {
            SCOPED_TRACE(c.name + ", " + std::to_string(trailing) + " bytes after it");
            Bytes stream = c.stream;
            for (size_t i = 0; i < trailing; ++i)
                stream.push_back(static_cast<uint8_t>(0xA5 + i));
            const Outcome o = RunBoth(stream);
            EXPECT_EQ(o.status, c.status);
            if (c.output) {
                EXPECT_TRUE(o.bytes == *c.output) << "output differs";
                EXPECT_EQ(o.crc, ZlibCrc(*c.output));
            }
            if (c.writes) {
                EXPECT_EQ(o.writes, *c.writes);
            }
        }
    }
}

TEST(Inflate, BlocksAllocateNoTables) {
    // Every table is built into the decoder's work area, or for the fixed
    // code into static storage: no block allocates one, so none can fail
    // for want of memory, even with every allocation failing.
    const Bytes text = TextData(3000);
    const Bytes fixed = RawDeflate(text, 6, 15, Z_FIXED);
    const Bytes dynamic = RawDeflate(text, 6);
    struct Case {
        const char* name;
        const Bytes& stream;
        Decoder decoder;
    };
    const Case cases[] = {{"fixed, fast", fixed, Inflate},
                          {"fixed, exact", fixed, InflateWithoutFastLoop},
                          {"dynamic, fast", dynamic, Inflate},
                          {"dynamic, exact", dynamic, InflateWithoutFastLoop}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = testkit::NothrowAllocations();
        testkit::FailNothrowAllocation(0);
        const Outcome o = DecodeStream(c.decoder, c.stream);
        testkit::FailNothrowAllocation(-1);
        EXPECT_EQ(o.status, ZipOk);
        EXPECT_TRUE(o.bytes == text);
        EXPECT_EQ(testkit::NothrowAllocations(), before);
    }
}

TEST(Inflate, ReaderStopsWhereTheLastBlockEnds) {
    // What follows the stream (a data descriptor's CRC) is read on through
    // the same bit reader: to the byte boundary, then two 16-bit halves.
    const Bytes data = TextData(70000);
    for (const int level : {0, 1, 6, 9}) {
        for (const uint32_t maxChunk : {0u, 1u, 70u}) {
            SCOPED_TRACE("level " + std::to_string(level) + ", chunks " + std::to_string(maxChunk));
            Bytes stream = RawDeflate(data, level);
            stream.insert(stream.end(), {0x78, 0x56, 0x34, 0x12, 0xAA});
            for (const Decoder decoder : {Inflate, InflateWithoutFastLoop}) {
                uint32_t descriptor = 0;
                RunOptions options;
                options.chunkSeed = maxChunk ? 99 : 0;
                options.maxChunk = maxChunk;
                options.after = [&](ExtractFrame& f) {
                    f.DropBits(f.BitCount % 8);
                    f.NeedBits(16);
                    descriptor = f.BitBuffer & 0xFFFF;
                    f.DropBits(16);
                    f.NeedBits(16);
                    descriptor |= (f.BitBuffer & 0xFFFF) << 16;
                };
                EXPECT_EQ(DecodeStream(decoder, stream, options).status, ZipOk);
                EXPECT_EQ(descriptor, 0x12345678u);
            }
        }
    }
}

TEST(Inflate, LookupWidthIsLoweredToTheLongestCode) {
    // A literal/length code whose codes are all 7 bits: the end-of-block code
    // is looked up with NeedBits(7), not the 9 a dynamic table asks for.
    // Every byte arrives by a read of its own, so the bytes read show how far
    // the reader looked ahead.
    std::vector<int> lit(257, 0);
    for (int s = 0; s < 127; ++s)
        lit[s] = 7;
    lit[256] = 7;
    const Dynamic d{lit, {0}};
    BitWriter header;
    d.Header(header);
    // Fixed blocks of one 9-bit literal (19 bits each) in front bring the
    // end-of-block code to end at bit 7 of a byte: a 9-bit lookup there would
    // need one byte more.
    int prefixBlocks = 0;
    while ((prefixBlocks * 19 + header.BitCount()) % 8 != 0)
        ++prefixBlocks;
    BitWriter w;
    for (int i = 0; i < prefixBlocks; ++i) {
        w.Put(0, 1).Put(1, 2);  // not final, fixed
        FixedLiteral(w, 200);   // 9 bits
        FixedSymbol(w, 256);
    }
    d.Header(w);
    d.Lit(w, 256);
    const size_t streamBytes = (w.BitCount() + 7) / 8;
    Bytes stream = w.Finish();
    stream.insert(stream.end(), 4, 0);
    RunOptions options;
    options.chunkSeed = 1;
    options.maxChunk = 1;
    const Outcome o = RunBoth(stream, options);
    EXPECT_EQ(o.status, ZipOk);
    EXPECT_EQ(o.bytes, Bytes(prefixBlocks, 200));
    EXPECT_EQ(o.bytesConsumed, static_cast<int32_t>(streamBytes));
}

TEST(Inflate, LongestCodesAndExtraBitsEverywhere) {
    // Every symbol as long as Deflate allows: 15-bit literal and length
    // codes with up to 5 extra bits, 15-bit distance codes with up to 13, so
    // one match takes 48 bits. The output is worked out here from the
    // symbols written, with zeros before the first byte.
    std::vector<int> lit(285, 0);
    lit[256] = 1;  // end of block: 0
    for (int i = 0; i < 10; ++i)
        lit['a' + i] = 2 + i;  // a staircase of 2..11 bits
    std::vector<int> longSymbols;
    for (int i = 0; i < 10; ++i)
        longSymbols.push_back('k' + i);
    for (int s = 279; s <= 284; ++s)
        longSymbols.push_back(s);
    for (int s : longSymbols)
        lit[s] = 15;  // the 16 codes left at depth 15
    std::vector<int> dist(30, 0);
    for (int i = 0; i < 13; ++i)
        dist[i] = 1 + i;  // 1..13 bits
    for (int s = 26; s <= 29; ++s)
        dist[s] = 15;  // 4 codes at depth 15
    const Dynamic d{lit, dist};

    Rng rng(2024);
    BitWriter w;
    d.Header(w);
    Bytes expected;
    const int kLengthBase[] = {99, 115, 131, 163, 195, 227};  // symbols 279..284
    const int kLengthExtra[] = {4, 4, 5, 5, 5, 5};
    while (expected.size() < 600000) {
        if (rng.Below(5) < 3) {
            const int symbol = 'k' + static_cast<int>(rng.Below(10));
            d.Lit(w, symbol);
            expected.push_back(static_cast<uint8_t>(symbol));
            continue;
        }
        const int li = static_cast<int>(rng.Below(6));
        const uint32_t lextra = rng.Below(1u << kLengthExtra[li]);
        const int length = kLengthBase[li] + static_cast<int>(lextra);  // 284 + 31: 258
        const int ds = 26 + static_cast<int>(rng.Below(4));
        const int dbase = ((2 + (ds & 1)) << ((ds >> 1) - 1)) + 1;
        const int dbits = (ds >> 1) - 1;
        const uint32_t dextra = rng.Below(1u << dbits);
        const size_t distance = static_cast<size_t>(dbase) + dextra;
        d.Lit(w, 279 + li);
        w.Put(lextra, kLengthExtra[li]);
        d.Dist(w, ds);
        w.Put(dextra, dbits);
        for (int i = 0; i < length; ++i) {
            const size_t pos = expected.size();
            expected.push_back(pos >= distance ? expected[pos - distance] : 0);
        }
    }
    d.Lit(w, 256);
    Bytes stream = w.Finish();
    stream.insert(stream.end(), 4, 0);
    for (const uint32_t maxChunk : {0u, 20u, 70u, 700u}) {
        SCOPED_TRACE("chunks " + std::to_string(maxChunk));
        RunOptions options;
        options.chunkSeed = maxChunk ? 5 : 0;
        options.maxChunk = maxChunk;
        const Outcome o = RunBoth(stream, options);
        EXPECT_EQ(o.status, ZipOk);
        EXPECT_TRUE(o.bytes == expected) << "output differs";
    }
}

TEST(Inflate, RunsOfTheLongestFirstLevelLiterals) {
    // The literal-run loop decodes up to four first-level literals per
    // refill and looks the fifth symbol up from the bits left before the
    // refill: with literals of 10 and 11 bits (the first level's width) that
    // is the last 12 bits of the reader. Runs of every length, broken by
    // 15-bit literals, end of runs into matches, at every chunk size and
    // output limit.
    std::vector<int> lit(258, 0);
    lit[256] = 1;
    for (int i = 0; i < 10; ++i)
        lit['a' + i] = 2 + i;  // 'i' 10 bits, 'j' 11
    for (int i = 0; i < 15; ++i)
        lit['k' + i] = 15;
    lit[257] = 15;  // a length of 3
    const std::vector<int> dist = {1, 1};
    const Dynamic d{lit, dist};

    Rng rng(77);
    BitWriter w;
    d.Header(w);
    Bytes expected;
    while (expected.size() < 600000) {
        const uint32_t run = rng.Below(9);
        for (uint32_t i = 0; i < run; ++i) {
            const int symbol = rng.Below(4) == 0 ? 'i' : 'j';
            d.Lit(w, symbol);
            expected.push_back(static_cast<uint8_t>(symbol));
        }
        switch (rng.Below(3)) {
            case 0: {
                const int symbol = 'k' + static_cast<int>(rng.Below(15));
                d.Lit(w, symbol);
                expected.push_back(static_cast<uint8_t>(symbol));
                break;
            }
            case 1: {
                const int distance = 1 + static_cast<int>(rng.Below(2));
                d.Lit(w, 257);
                d.Dist(w, distance - 1);
                for (int i = 0; i < 3; ++i) {
                    const size_t pos = expected.size();
                    expected.push_back(
                        pos >= static_cast<size_t>(distance) ? expected[pos - distance] : 0);
                }
                break;
            }
            default:
                break;
        }
    }
    d.Lit(w, 256);
    Bytes stream = w.Finish();
    stream.insert(stream.end(), 4, 0);
    for (const uint32_t maxChunk : {0u, 9u, 31u, 700u}) {
        SCOPED_TRACE("chunks " + std::to_string(maxChunk));
        RunOptions options;
        options.chunkSeed = maxChunk ? 3 : 0;
        options.maxChunk = maxChunk;
        const Outcome o = RunBoth(stream, options);
        EXPECT_EQ(o.status, ZipOk);
        EXPECT_TRUE(o.bytes == expected) << "output differs";
    }
    constexpr uint64_t F = kInflateFlushSize;
    for (const uint64_t limit : {uint64_t{1}, uint64_t{4097}, F + 1, 2 * F + 3}) {
        SCOPED_TRACE("limit " + std::to_string(limit));
        RunOptions options;
        options.outputLimit = limit;
        const Outcome o = RunBoth(stream, options);
        EXPECT_EQ(o.status, ZipWriteError);
        EXPECT_TRUE(o.overrun);
        const auto flushed = static_cast<std::ptrdiff_t>(limit / F * F);
        EXPECT_TRUE(o.bytes == Bytes(expected.begin(), expected.begin() + flushed));
    }
}

TEST(Inflate, BufferFillsRightAfterAFastRound) {
    // Rounds of the fast loop that end exactly where the output buffer is
    // full or nearly so: three literals and a longest match starting at each
    // of the positions below, with enough input behind them to stay in that
    // loop. The buffer must be flushed when full all the same.
    for (uint32_t start = kInflateFlushSize - 300; start <= kInflateFlushSize - 250; ++start) {
        SCOPED_TRACE("round starting at " + std::to_string(start));
        BitWriter w;
        w.Put(1, 1).Put(1, 2);  // BFINAL, fixed
        FixedLiteral(w, 'a');
        Bytes expected(start, 'a');
        for (uint32_t left = start - 1; left > 0;) {
            uint32_t length = std::min(left, 258u);
            if (left - length == 1 || left - length == 2) length = left - 3;
            FixedMatch(w, static_cast<int>(length), 1);  // more 'a'
            left -= length;
        }
        for (const char c : {'x', 'y', 'z'}) {
            FixedLiteral(w, static_cast<uint8_t>(c));
            expected.push_back(static_cast<uint8_t>(c));
        }
        FixedMatch(w, 258, 3);  // "xyz" again and again
        for (int i = 0; i < 258; ++i)
            expected.push_back(expected[expected.size() - 3]);
        for (int i = 0; i < 2000; ++i) {
            FixedLiteral(w, 'q');
            expected.push_back('q');
        }
        FixedSymbol(w, 256);
        const Outcome o = RunBoth(w.Finish());
        EXPECT_EQ(o.status, ZipOk);
        EXPECT_TRUE(o.bytes == expected);
        EXPECT_EQ(o.writes, ExpectedWrites(expected.size()));
    }
}

// --- zlib's encoder ---------------------------------------------------------------

struct DataKind {
    const char* name;
    Bytes (*make)(size_t, uint64_t);
};
const DataKind kKinds[] = {{"text", TextData},     {"history", HistoryData},
                           {"binary", BinaryData}, {"compressed", CompressedData},
                           {"runs", RunsData},     {"random", RandomData}};

TEST(InflateZlib, EveryLevel) {
    for (const DataKind& kind : kKinds) {
        const Bytes data = kind.make(150000, 11);
        for (int level = 0; level <= 9; ++level) {
            SCOPED_TRACE(std::string(kind.name) + " level " + std::to_string(level));
            ExpectRoundTrip(data, RawDeflate(data, level));
        }
    }
}

TEST(InflateZlib, EveryStrategy) {
    const std::pair<const char*, int> strategies[] = {{"filtered", Z_FILTERED},
                                                      {"huffman only", Z_HUFFMAN_ONLY},
                                                      {"rle", Z_RLE},
                                                      {"fixed", Z_FIXED}};
    for (const DataKind& kind : kKinds) {
        const Bytes data = kind.make(120000, 12);
        for (const auto& [name, strategy] : strategies) {
            for (const int level : {1, 6, 9}) {
                SCOPED_TRACE(std::string(kind.name) + ", " + name + ", level " +
                             std::to_string(level));
                ExpectRoundTrip(data, RawDeflate(data, level, 15, strategy));
            }
        }
    }
}

TEST(InflateZlib, WindowSizesAndMemoryLevels) {
    const Bytes data = TextData(200000, 13);
    const Bytes binary = BinaryData(200000, 13);
    for (int windowBits = 9; windowBits <= 15; ++windowBits) {
        for (const int memLevel : {1, 8, 9}) {
            SCOPED_TRACE("window bits " + std::to_string(windowBits) + ", memory level " +
                         std::to_string(memLevel));
            ExpectRoundTrip(data, RawDeflate(data, 9, windowBits, Z_DEFAULT_STRATEGY, memLevel));
            ExpectRoundTrip(binary,
                            RawDeflate(binary, 6, windowBits, Z_DEFAULT_STRATEGY, memLevel));
        }
    }
}

TEST(InflateZlib, SizesAroundTheWindow) {
    for (const size_t size : {0, 1, 2, 32767, 32768, 32769, 65536, 3 * 32768 + 5}) {
        for (const DataKind& kind : kKinds) {
            const Bytes data = kind.make(size, 14);
            for (const int level : {0, 1, 6, 9}) {
                SCOPED_TRACE(std::string(kind.name) + ", " + std::to_string(size) +
                             " bytes, level " + std::to_string(level));
                ExpectRoundTrip(data, RawDeflate(data, level));
            }
        }
    }
}

TEST(InflateZlib, InputInSmallReadsOfEverySize) {
    // Buffer edges everywhere: the fast loop starts and stops all the time.
    for (const DataKind& kind : kKinds) {
        const Bytes data = kind.make(100000, 15);
        for (const int level : {0, 6}) {
            SCOPED_TRACE(std::string(kind.name) + " level " + std::to_string(level));
            RunOptions options;
            options.chunkSeed = 7 + level;
            ExpectRoundTrip(data, RawDeflate(data, level), options);
        }
    }
}

// --- Truncation, abort, write failure: both paths agree ------------------------

TEST(InflateEdges, TruncatedStreamsEndAlikeOnBothPaths) {
    const Bytes data = TextData(40000, 16);
    const Bytes full = RawDeflate(data, 6);
    // Every cut near the ends of 4096-byte reads, and a spread elsewhere.
    std::vector<size_t> cuts;
    for (size_t edge = 4096; edge < full.size(); edge += 4096) {
        for (size_t c = edge - 24; c <= edge + 24; ++c)
            cuts.push_back(c);
    }
    for (size_t c = 0; c < full.size(); c += 37)
        cuts.push_back(c);
    for (size_t c = full.size() - 8; c < full.size(); ++c)
        cuts.push_back(c);
    for (const size_t cut : cuts) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        const Bytes stream(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut));
        const Outcome o = RunBoth(stream);
        EXPECT_NE(o.status, ZipOk);
        // The member's size says where it ends; the archive goes on.
        RunOptions sized;
        sized.compressedSize = static_cast<int32_t>(cut);
        const Outcome s = RunBoth(full, sized);
        if (s.status == ZipOk) {
            EXPECT_TRUE(s.bytes == data);
        }
    }
}

TEST(InflateEdges, AbortKeyStopsAtTheNextSymbol) {
    const Bytes data = BinaryData(400000, 17);
    for (const int level : {0, 6}) {
        SCOPED_TRACE(level);
        const Bytes stream = RawDeflate(data, level);
        RunOptions options;
        options.compressedSize = static_cast<int32_t>(stream.size());
        options.abortKey = [] { return true; };
        const Outcome o = RunBoth(stream, options);
        EXPECT_EQ(o.status, ZipUserAbort);
        EXPECT_LT(o.bytes.size(), data.size());
    }
}

TEST(InflateEdges, WriteFailureStopsWithZipWriteError) {
    const Bytes data = TextData(2 * kInflateFlushSize + 1000, 18);
    for (const size_t failAfter :
         {size_t{0}, size_t{kInflateFlushSize}, 2 * size_t{kInflateFlushSize} - 1}) {
        SCOPED_TRACE(failAfter);
        RunOptions options;
        options.failAfter = failAfter;
        const Outcome o = RunBoth(RawDeflate(data, 6), options);
        EXPECT_EQ(o.status, ZipWriteError);
        EXPECT_EQ(o.writes.size(), failAfter / kInflateFlushSize + 1);
    }
}

// --- The output buffer: its boundaries and the exact stop ------------------------

// A stream built piece by piece, with the expected output and, after each
// symbol, the output size and where the reader stands: after a literal or a
// match, its last bit; for a stored byte, its first bit (the decoder loads
// it before it knows whether the byte may be stored).
struct Script {
    BitWriter w;
    Bytes out;
    struct Mark {
        size_t outputEnd;
        size_t bit;
    };
    std::vector<Mark> marks;

    void Stored(uint32_t count, uint32_t seed) {
        Rng rng(seed);
        while (count > 0) {
            const uint32_t n = std::min<uint32_t>(count, 65535);
            StoredBlock(n, rng);
            count -= n;
        }
    }
    // One stored block of n bytes (none: an empty block), not final.
    void StoredBlock(uint32_t n, Rng& rng) {
        w.Put(0, 1).Put(0, 2).Align();  // not final, stored
        w.Put(n, 16).Put(~n & 0xFFFF, 16);
        for (uint32_t i = 0; i < n; ++i) {
            const auto b = static_cast<uint8_t>(rng.Next());
            marks.push_back({out.size() + 1, w.BitCount()});
            w.Byte(b);
            out.push_back(b);
        }
    }
    void FixedBlock(bool last) { w.Put(last ? 1 : 0, 1).Put(1, 2); }
    void Literal(uint8_t b) {
        FixedLiteral(w, b);
        out.push_back(b);
        marks.push_back({out.size(), w.BitCount()});
    }
    void Match(int length, int distance) {
        FixedMatch(w, length, distance);
        for (int i = 0; i < length; ++i) {
            const size_t n = out.size();
            out.push_back(n >= static_cast<size_t>(distance) ? out[n - distance] : 0);
        }
        marks.push_back({out.size(), w.BitCount()});
    }
    void EndBlock() { FixedSymbol(w, 256); }
    // Where the reader stands after the symbol whose output passes `limit`.
    size_t StopBit(uint64_t limit) const {
        for (const Mark& m : marks) {
            if (m.outputEnd > limit) return m.bit;
        }
        return SIZE_MAX;
    }
};

constexpr uint32_t F = kInflateFlushSize;

TEST(InflateBuffer, MatchesAndStoredBlocksAtTheBufferEdges) {
    struct Case {
        const char* name;
        std::function<void(Script&)> build;
    };
    const Case cases[] = {
        {"distance 1 across a flush",
         [](Script& s) {
             s.Stored(F - 100, 1);
             s.FixedBlock(true);
             s.Match(258, 1);
         }},
        {"distance 32768 across a flush",
         [](Script& s) {
             s.Stored(F - 100, 2);
             s.FixedBlock(true);
             s.Match(258, 32768);
         }},
        {"distance 1 and 32768 right after a flush",
         [](Script& s) {
             s.Stored(F, 3);
             s.FixedBlock(true);
             s.Match(3, 1);
             s.Match(258, 32768);
             s.Match(3, 32768);
         }},
        {"matches reaching back across two flushes",
         [](Script& s) {
             s.Stored(2 * F - 10, 4);
             s.FixedBlock(true);
             for (int i = 0; i < 300; ++i)
                 s.Match(3 + i % 256, 1 + (i * 7919) % 32768);
         }},
        {"distance 32768 before anything was flushed reads zeros, after it history",
         [](Script& s) {
             s.Stored(20000, 5);
             s.FixedBlock(false);
             s.Match(258, 32768);
             s.EndBlock();
             s.Stored(F, 6);
             s.FixedBlock(true);
             s.Match(258, 32768);
         }},
        {"short distances overrunning near the buffer end",
         [](Script& s) {
             s.Stored(F - 2000, 7);
             s.FixedBlock(true);
             for (int i = 0; i < 400; ++i)
                 s.Match(3 + i % 40, 1 + i % 20);
         }},
        {"stored blocks across flushes",
         [](Script& s) {
             s.Stored(3 * F + 12345, 8);
             s.FixedBlock(true);
             s.Match(258, 32768);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Script s;
        c.build(s);
        s.EndBlock();
        const Bytes stream = s.w.Finish();
        for (const uint64_t chunkSeed : {0, 9}) {
            RunOptions options;
            options.chunkSeed = chunkSeed;
            options.maxChunk = 5000;
            const Outcome o = RunBoth(stream, options);
            EXPECT_EQ(o.status, ZipOk);
            EXPECT_TRUE(o.bytes == s.out) << "output differs";
            EXPECT_EQ(o.writes, ExpectedWrites(s.out.size()));
        }
    }
}

TEST(InflateExactStop, DecodingStopsAtTheFirstBytePastTheLimit) {
    // Streams that decode to more than the limit: decoding stops at the
    // symbol (or stored byte) that would pass it, before reading on; the
    // output written is the flushes made before that.
    Script literals;
    literals.FixedBlock(true);
    for (uint32_t i = 0; i < F + 2000; ++i)
        literals.Literal(static_cast<uint8_t>('a' + i % 26));
    Script matches;
    matches.FixedBlock(true);
    matches.Literal('m');
    while (matches.out.size() < F + 2000)
        matches.Match(258, 1);
    Script stored;
    stored.Stored(F + 2000, 10);
    stored.FixedBlock(true);
    for (Script* s : {&literals, &matches, &stored})
        s->EndBlock();
    const std::pair<const char*, Script*> streams[] = {
        {"literals", &literals}, {"matches", &matches}, {"stored", &stored}};
    for (const auto& [name, script] : streams) {
        const Bytes stream = script->w.Finish();
        for (const uint64_t limit : {uint64_t{0}, uint64_t{1}, uint64_t{1000}, uint64_t{F - 1},
                                     uint64_t{F}, uint64_t{F + 300}}) {
            SCOPED_TRACE(std::string(name) + ", limit " + std::to_string(limit));
            RunOptions options;
            options.outputLimit = limit;
            const Outcome o = RunBoth(stream, options);
            EXPECT_EQ(o.status, ZipWriteError);
            EXPECT_TRUE(o.overrun);
            EXPECT_EQ(o.BitsConsumed(), static_cast<int64_t>(script->StopBit(limit)));
            const size_t flushed = limit / F * F;
            EXPECT_TRUE(o.bytes ==
                        Bytes(script->out.begin(),
                              script->out.begin() + static_cast<std::ptrdiff_t>(flushed)));
        }
        // Exactly the whole output is within the limit.
        RunOptions whole;
        whole.outputLimit = script->out.size();
        const Outcome o = RunBoth(stream, whole);
        EXPECT_EQ(o.status, ZipOk);
        EXPECT_FALSE(o.overrun);
        EXPECT_TRUE(o.bytes == script->out);
    }
}

// --- Stored blocks: copied out whole, read straight into the output ---------------

// Stored blocks of every size that meets the input's 32768-byte reads: the
// bytes already read are copied out of the input buffer; a read that falls
// wholly within a block and the output's room goes straight into the
// output when the source copies (a file), and the source's own bytes are
// read when it holds them in memory. Each way stops, flushes and ends
// exactly as the byte-by-byte exact path: at output limits inside and at the
// end of blocks, at truncations around the reads' edges, with and without
// the member's size, and through short reads.
TEST(InflateStored, BlocksAtEveryEdgeOfTheReadsAndTheOutput) {
    constexpr uint32_t R = ExtractFrame::kInputBufferSize;
    struct Case {
        const char* name;
        uint32_t lead;  // literals of a fixed block first: the blocks start later
        std::vector<uint32_t> blocks;
    };
    const Case cases[] = {
        {"empty blocks between others", 3, {0, 7, 0, 0, 65535, 0}},
        {"one byte short of a read, a read, one more", 0, {R - 5, R - 10, R, R + 1, 1}},
        {"reads inside long blocks", 100, {65535, 65535, 65535, 65535, 65535}},
        {"blocks straddling every read", 1, {40000, 30000, 50000, 20000, 65535, 33}},
        {"across flushes", 17, {65535, 65535, 65535, 65535, 65535, 65535, 65535, 65535, 9000}},
    };
    int readsElsewhere = 0;
    for (const Case& c : cases) {
        Script s;
        Rng rng(c.blocks.size() + c.lead);
        if (c.lead > 0) {
            s.FixedBlock(false);
            for (uint32_t i = 0; i < c.lead; ++i)
                s.Literal(static_cast<uint8_t>('a' + i % 26));
            s.EndBlock();
        }
        for (const uint32_t n : c.blocks)
            s.StoredBlock(n, rng);
        s.FixedBlock(true);
        s.Literal('z');
        s.EndBlock();
        const Bytes stream = s.w.Finish();
        const uint64_t total = s.out.size();
        for (const bool sized : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (sized ? ", sized" : ", no size"));
            RunOptions options;
            options.compressedSize = sized ? static_cast<int64_t>(stream.size()) : SizeUnknown;
            for (const uint64_t chunkSeed : {0, 5}) {
                RunOptions run = options;
                run.chunkSeed = chunkSeed;
                run.maxChunk = 40000;
                const Outcome o = RunBoth(stream, run);
                EXPECT_EQ(o.status, ZipOk);
                EXPECT_TRUE(o.bytes == s.out) << "output differs";
                EXPECT_EQ(o.crc, ZlibCrc(s.out));
                EXPECT_EQ(o.writes, ExpectedWrites(s.out.size()));
            }
            RunOptions copying = options;
            copying.copying = true;
            copying.readsElsewhere = &readsElsewhere;
            DecodeStream(Inflate, stream, copying);

            // Output limits inside blocks, at their ends, at the flushes.
            std::vector<uint64_t> limits = {0, 1, total - 1, total};
            uint64_t end = c.lead;
            for (const uint32_t n : c.blocks) {
                for (const uint64_t at : {end + n / 2, end + n})
                    limits.push_back(at);
                end += n;
            }
            for (uint64_t f = F; f < total; f += F) {
                limits.push_back(f - 1);
                limits.push_back(f);
            }
            for (const uint64_t limit : limits) {
                if (limit > total) continue;
                SCOPED_TRACE("limit " + std::to_string(limit));
                RunOptions limited = options;
                limited.outputLimit = limit;
                const Outcome o = RunBoth(stream, limited);
                if (limit == total) {
                    EXPECT_EQ(o.status, ZipOk);
                    EXPECT_TRUE(o.bytes == s.out);
                    continue;
                }
                EXPECT_EQ(o.status, ZipWriteError);
                EXPECT_TRUE(o.overrun);
                EXPECT_EQ(o.BitsConsumed(), static_cast<int64_t>(s.StopBit(limit)));
                const size_t flushed = limit / F * F;
                EXPECT_TRUE(o.bytes == Bytes(s.out.begin(),
                                             s.out.begin() + static_cast<std::ptrdiff_t>(flushed)));
            }

            // Truncated around the reads' edges, in the first block's
            // header and in the last block: both paths end alike.
            std::vector<size_t> cuts = {0, 1, 3, 5, stream.size() - 1};
            for (size_t edge = R; edge < stream.size(); edge += R) {
                for (const size_t cut : {edge - 3, edge - 1, edge, edge + 1, edge + 6})
                    cuts.push_back(cut);
            }
            for (const size_t cut : cuts) {
                if (cut >= stream.size()) continue;
                SCOPED_TRACE("cut at " + std::to_string(cut));
                const Bytes head(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(cut));
                RunOptions truncated = options;
                if (sized) truncated.compressedSize = static_cast<int64_t>(cut);
                const Outcome o = RunBoth(sized ? stream : head, truncated);
                // (The last block's bits may end in zeros the end's slack
                // gives back.)
                if (cut + 8 < stream.size()) {
                    EXPECT_NE(o.status, ZipOk);
                }
            }
        }
    }
    // A read went straight into the output (the copy saved) somewhere.
    EXPECT_GT(readsElsewhere, 0);
}

TEST(InflateExactStop, HistoriesStopAtEveryLimitAlikeOnBothPaths) {
    // Draw histories are where the uniform loop's entries hold two symbols
    // (two literals, or a literal and a length; zlib -6 and -9) and the
    // literal-run loop's a whole match (zlib -1): a limit may fall between
    // the two symbols, inside the match, or just past it; the fast loop must
    // stop where the exact path does. Limits around the first flush and
    // spread over the rest, with the input in one piece and in small reads.
    const Bytes data = HistoryData(3 * F / 2, 21);
    for (const int level : {1, 6, 9}) {
        const Bytes stream = RawDeflate(data, level);
        std::vector<uint64_t> limits;
        for (uint64_t limit = F - 24; limit <= F + 24; ++limit)
            limits.push_back(limit);
        for (uint64_t limit = 5000; limit < data.size(); limit += 37813)
            for (uint64_t near = limit; near < limit + 12; ++near)
                limits.push_back(near);
        for (const uint64_t limit : limits) {
            for (const uint64_t chunkSeed : {0, 23}) {
                SCOPED_TRACE("level " + std::to_string(level) + ", limit " + std::to_string(limit) +
                             ", chunks " + std::to_string(chunkSeed));
                RunOptions options;
                options.outputLimit = limit;
                options.chunkSeed = chunkSeed;
                const Outcome o = RunBoth(stream, options);
                EXPECT_EQ(o.status, ZipWriteError);
                EXPECT_TRUE(o.overrun);
                const size_t flushed = limit / F * F;
                EXPECT_TRUE(o.bytes == Bytes(data.begin(),
                                             data.begin() + static_cast<std::ptrdiff_t>(flushed)));
            }
        }
    }
}

// --- The parallel member decoder on the streams above ---------------------------

// Every hand-built stream and zlib's streams of every kind and level,
// through the parallel member decoder with chunks so small that every
// stream is cut into several: the same status, bytes and counts as Inflate.
TEST(InflateParallel, EveryStreamOfTheSuiteAsInflateDecodesIt) {
    for (const HandCase& c : HandCases()) {
        for (const uint64_t chunk : {uint64_t{1}, uint64_t{3}, uint64_t{7}, uint64_t{4096}}) {
            if (chunk < 64 && c.stream.size() > 4096) continue;  // a chunk per byte: too many
            SCOPED_TRACE(c.name + ", chunks of " + std::to_string(chunk));
            ParallelRunOptions options;
            options.decoder = {.Threads = 3, .ChunkSize = chunk};
            ExpectParallelLikeSerial(c.stream, options);
        }
    }
    uint32_t speculative = 0;
    for (const DataKind& kind : kKinds) {
        const Bytes data = kind.make(150000, 11);
        for (int level = 0; level <= 9; ++level) {
            SCOPED_TRACE(std::string(kind.name) + " level " + std::to_string(level));
            ParallelRunOptions options;
            options.decoder = {.Threads = 3, .ChunkSize = 4096};
            const ParallelOutcome o = ExpectParallelLikeSerial(RawDeflate(data, level), options);
            EXPECT_TRUE(o.bytes == data);
            speculative += o.stats.Speculative;
        }
    }
    // Chunks really were decoded from the starts the search found.
    EXPECT_GT(speculative, 20u);
}

}  // namespace
}  // namespace zip::test
