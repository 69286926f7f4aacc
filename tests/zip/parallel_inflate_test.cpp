// The parallel member decoder against Inflate on streams made to hurt it:
// zlib's with flush points, stored and fixed blocks, libdeflate's, a false
// find of the block search, references across many chunks, a last block
// at a chunk's edge, damage, the output limit and the abort key; and
// CrcCombine against CrcUpdate.
#include <libdeflate.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tests/zip/inflate_support.h"
#include "tests/zip/parallel_inflate_support.h"
#include "zip/blockfinder.h"
#include "zip/crc32.h"

namespace zip::test {
namespace {

ParallelRunOptions Chunks(uint64_t size, unsigned threads = 3) {
    ParallelRunOptions options;
    // The workers take every chunk (the speculative path); each stream is
    // decoded again with chunks left to the calling thread.
    options.decoder = {.Threads = threads, .ChunkSize = size, .FrontierChunks = 0};
    return options;
}

// A mix of the test data kinds, `size` bytes.
Bytes Mixed(size_t size, uint64_t seed) {
    Bytes out;
    const auto piece = std::max<size_t>(size / 8, 1);
    while (out.size() < size) {
        const Bytes parts[] = {TextData(piece, seed), HistoryData(piece, seed + 1),
                               BinaryData(piece, seed + 2), RunsData(piece / 4, seed + 3),
                               RandomData(piece / 8, seed + 4)};
        for (const Bytes& p : parts)
            out.insert(out.end(), p.begin(), p.end());
        seed += 5;
    }
    out.resize(size);
    return out;
}

// zlib's raw deflate with a flush of the given kind every `every` bytes.
Bytes DeflateWithFlushes(const Bytes& data, int level, int flush, size_t every,
                         int strategy = Z_DEFAULT_STRATEGY) {
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, strategy) != Z_OK)
        throw std::runtime_error("init");
    Bytes out(deflateBound(&z, data.size()) + data.size() / every * 16 + 64);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    for (size_t at = 0; at < data.size(); at += every) {
        const size_t n = std::min(every, data.size() - at);
        z.next_in = const_cast<Bytef*>(data.data() + at);
        z.avail_in = static_cast<uInt>(n);
        const bool last = at + n == data.size();
        if (deflate(&z, last ? Z_FINISH : flush) == Z_STREAM_ERROR)
            throw std::runtime_error("deflate");
    }
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

TEST(CrcCombine, GivesTheCrcOfTheConcatenation) {
    const Bytes data = RandomData(300000, 9);
    Rng rng(4);
    for (int i = 0; i < 40; ++i) {
        const size_t cut = i < 3 ? std::vector<size_t>{0, data.size(), 1}[i] : rng.Below(300000);
        const size_t end =
            i < 2 ? data.size() : cut + rng.Below(static_cast<uint32_t>(data.size() - cut) + 1);
        const uint32_t a = Crc32(data.data(), cut);
        const uint32_t b = Crc32(data.data() + cut, end - cut);
        EXPECT_EQ(CrcCombine(a, b, end - cut), Crc32(data.data(), end)) << cut << " " << end;
    }
}

// zlib's raw deflate of `data` with a sync flush after its first `cut`
// bytes, and the byte where the block after the flush starts.
std::pair<Bytes, size_t> DeflateCutAt(const Bytes& data, size_t cut, int level) {
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("init");
    Bytes out(deflateBound(&z, data.size()) + 64);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(cut);
    deflate(&z, Z_SYNC_FLUSH);
    const size_t start = z.total_out;
    z.avail_in = static_cast<uInt>(data.size() - cut);
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
    out.resize(z.total_out);
    deflateEnd(&z);
    return {out, start};
}

// The 16-bit decoder from a block after a flush, the 32 KB before it
// unknown: its symbols, the window's bytes put in for the placeholders,
// are the data after the flush. The data bring matches into the window
// copied on by overlapping matches (runs of distance 1 and short patterns
// across the flush), long outputs whose matches cross the points where the
// output grows, and every level's loops.
TEST(SymbolInflater, GivesTheDataAfterAFlushWithTheWindowPutIn) {
    Bytes runAcross = RandomData(40000, 7);
    runAcross.insert(runAcross.end(), 100000, 'x');
    for (const char* pattern : {"ab", "abc", "abcdefg", "0123456789abcde"}) {
        for (int i = 0; i < 5000; ++i)
            runAcross.insert(runAcross.end(), pattern, pattern + std::strlen(pattern));
    }
    const Bytes text = TextData(1500000, 11);
    const Bytes runs = RunsData(1500000, 12);
    const Bytes history = HistoryData(1500000, 13);
    const Bytes mixed = Mixed(1500000, 14);
    struct Case {
        const char* name;
        const Bytes* data;
        size_t cut;
    };
    const Case cases[] = {{"run across", &runAcross, 90000},
                          {"text", &text, 700001},
                          {"runs", &runs, 500000},
                          {"history", &history, 333333},
                          {"mixed", &mixed, 999999}};
    for (const Case& c : cases) {
        for (const int level : {1, 6, 9}) {
            SCOPED_TRACE(std::string(c.name) + " level " + std::to_string(level));
            const Bytes& data = *c.data;
            const auto [stream, start] = DeflateCutAt(data, c.cut, level);
            SymbolInflater inflater(stream);
            std::vector<uint16_t> out;
            SymbolRun run;
            for (uint64_t bit = 8 * uint64_t{start};; bit = run.EndBit) {
                run = inflater.Run({bit, false}, UINT64_MAX, SIZE_MAX, out);
                if (run.Stop != SymbolStop::Clean) break;
            }
            ASSERT_EQ(run.Stop, SymbolStop::Final);
            ASSERT_EQ(out.size(), data.size() - c.cut);
            const uint8_t* const window = data.data() + c.cut - kUnknownWindow;
            size_t placeholders = 0;
            size_t wrong = 0;
            for (size_t i = 0; i < out.size(); ++i) {
                const uint16_t symbol = out[i];
                ASSERT_LT(symbol, kWindowSymbol + kUnknownWindow);
                placeholders += symbol >= kWindowSymbol;
                const uint8_t byte = symbol < kWindowSymbol ? static_cast<uint8_t>(symbol)
                                                            : window[symbol - kWindowSymbol];
                if (byte != data[c.cut + i] && wrong++ == 0) {
                    ADD_FAILURE() << "first at " << i;
                }
            }
            EXPECT_EQ(wrong, 0u);
            if (level > 1 || c.data == &runAcross) {
                EXPECT_GT(placeholders, 0u);
            }
        }
    }
}

TEST(ParallelInflate, ZlibStreamsWithFlushesStoredAndFixedBlocks) {
    const Bytes data = Mixed(2 << 20, 1);
    struct Case {
        const char* name;
        Bytes stream;
        bool speculative;  // the search finds blocks to start from
    };
    const Case cases[] = {
        {"level 1", RawDeflate(data, 1), true},
        {"level 6", RawDeflate(data, 6), true},
        {"level 9", RawDeflate(data, 9), true},
        {"full flushes", DeflateWithFlushes(data, 6, Z_FULL_FLUSH, 100000), true},
        {"sync flushes", DeflateWithFlushes(data, 6, Z_SYNC_FLUSH, 77777), true},
        {"stored blocks", RawDeflate(data, 0), true},
        {"fixed blocks", RawDeflate(data, 6, 15, Z_FIXED), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ParallelOutcome o = ExpectParallelLikeSerial(c.stream, Chunks(64 << 10));
        EXPECT_EQ(o.status, ZipOk);
        EXPECT_TRUE(o.bytes == data);
        if (c.speculative) {
            EXPECT_GT(o.stats.Speculative, o.stats.Chunks / 2);
        }
    }
}

TEST(ParallelInflate, LibdeflateStreams) {
    const Bytes data = Mixed(2 << 20, 7);
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(12);
    ASSERT_NE(compressor, nullptr);
    Bytes stream(libdeflate_deflate_compress_bound(compressor, data.size()));
    stream.resize(libdeflate_deflate_compress(compressor, data.data(), data.size(), stream.data(),
                                              stream.size()));
    libdeflate_free_compressor(compressor);
    ASSERT_FALSE(stream.empty());
    const ParallelOutcome o = ExpectParallelLikeSerial(stream, Chunks(64 << 10));
    EXPECT_TRUE(o.bytes == data);
    EXPECT_GT(o.stats.Speculative, o.stats.Chunks / 2);
}

// A stored block whose payload is a deflate stream of its own: the search
// finds that stream's dynamic block, which decodes without fault, but
// decoding from the start never reaches it.
TEST(ParallelInflate, FalseFindInsideAStoredBlockIsNotUsed) {
    const Bytes inner = DeflateWithFlushes(TextData(200000, 3), 6, Z_FULL_FLUSH, 60000);
    const Bytes payload(inner.begin(), inner.begin() + std::min<size_t>(inner.size(), 40000));
    ASSERT_TRUE(IsDynamicHeader(payload, 0));
    BitWriter w;
    w.Put(0, 1).Put(0, 2).Align();  // not final, stored
    const auto n = static_cast<uint32_t>(2000 + payload.size());
    w.Put(n, 16).Put(~n & 0xFFFF, 16);
    const Bytes filler = TextData(2000, 8);  // text: no block start in it
    for (const uint8_t b : filler)
        w.Byte(b);
    for (const uint8_t b : payload)
        w.Byte(b);
    Bytes stream = w.Finish();
    const Bytes rest = RawDeflate(HistoryData(300000, 2), 6);
    stream.insert(stream.end(), rest.begin(), rest.end());
    const ParallelOutcome o = ExpectParallelLikeSerial(stream, Chunks(1024));
    EXPECT_EQ(o.status, ZipOk);
    EXPECT_GE(o.stats.Unused, 1u);
}

// Long runs: references reach across many chunks, each of which gives less
// than the 32 KB window of output.
TEST(ParallelInflate, ReferencesAcrossManySmallChunks) {
    Bytes data = RunsData(1 << 20, 5);
    const Bytes zeros(1 << 20, 0);
    data.insert(data.end(), zeros.begin(), zeros.end());
    const Bytes text = TextData(1 << 20, 6);
    data.insert(data.end(), text.begin(), text.end());
    for (const int level : {1, 9}) {
        SCOPED_TRACE(level);
        const ParallelOutcome o = ExpectParallelLikeSerial(RawDeflate(data, level), Chunks(1000));
        EXPECT_TRUE(o.bytes == data);
    }
}

// The last block starts exactly at a chunk's first byte, or the stream ends
// exactly at a chunk's end.
TEST(ParallelInflate, LastBlockAtAChunkEdge) {
    const Bytes first = HistoryData(500000, 1);
    const Bytes second = TextData(300000, 2);
    // A full flush ends the first part at a byte boundary.
    Bytes data = first;
    data.insert(data.end(), second.begin(), second.end());
    const Bytes stream = DeflateWithFlushes(data, 6, Z_FULL_FLUSH, first.size());
    const Bytes head = DeflateWithFlushes(first, 6, Z_FULL_FLUSH, first.size() - 1);
    // head ends with the final block; without it, where the last block starts.
    z_stream z{};
    ASSERT_EQ(deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    Bytes part(deflateBound(&z, first.size()) + 64);
    z.next_in = const_cast<Bytef*>(first.data());
    z.avail_in = static_cast<uInt>(first.size());
    z.next_out = part.data();
    z.avail_out = static_cast<uInt>(part.size());
    ASSERT_NE(deflate(&z, Z_FULL_FLUSH), Z_STREAM_ERROR);
    const size_t lastStart = z.total_out;
    deflateEnd(&z);
    ASSERT_FALSE(head.empty());
    for (const uint64_t chunk :
         {uint64_t{lastStart}, uint64_t{lastStart - 1}, uint64_t{lastStart + 1},
          uint64_t{stream.size()}, uint64_t{stream.size() / 2}, uint64_t{stream.size() - 1}}) {
        SCOPED_TRACE(chunk);
        const ParallelOutcome o = ExpectParallelLikeSerial(stream, Chunks(chunk));
        EXPECT_TRUE(o.bytes == data);
    }
}

TEST(ParallelInflate, DamagedAndTruncatedStreamsFailAsInflateFails) {
    const Bytes data = Mixed(1 << 20, 3);
    const Bytes stream = RawDeflate(data, 6);
    Rng rng(12);
    for (int i = 0; i < 24; ++i) {
        Bytes damaged = stream;
        const size_t at = rng.Below(static_cast<uint32_t>(stream.size()));
        SCOPED_TRACE(at);
        if (i % 3 == 0) {
            damaged.resize(at);  // cut short
        } else {
            for (size_t k = at; k < std::min(at + 1 + i % 5, damaged.size()); ++k)
                damaged[k] = static_cast<uint8_t>(rng.Next());
        }
        ExpectParallelLikeSerial(damaged, Chunks(16 << 10));
    }
}

// Streams cut just after a block that ends inside a byte, in chunks of a
// few bytes: the pieces the calling thread decodes stop at that boundary
// after the decoder looked past the end of the input into the zeros served
// after it; the boundary must count where it is, and the blocks after it
// (in those zeros) fail as in Inflate.
TEST(ParallelInflate, StreamsCutAfterABlockInTinyChunks) {
    const Bytes data = HistoryData(40000, 2);
    z_stream z{};
    ASSERT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    Bytes stream(deflateBound(&z, data.size()) + 1024);
    z.next_out = stream.data();
    z.avail_out = static_cast<uInt>(stream.size());
    std::vector<size_t> blockEnds;
    for (size_t at = 0; at < data.size(); at += 7000) {
        z.next_in = const_cast<Bytef*>(data.data() + at);
        z.avail_in = static_cast<uInt>(std::min<size_t>(7000, data.size() - at));
        ASSERT_NE(deflate(&z, Z_BLOCK), Z_STREAM_ERROR);  // ends the block, not the byte
        blockEnds.push_back(z.total_out);
    }
    ASSERT_NE(deflate(&z, Z_FINISH), Z_STREAM_ERROR);
    stream.resize(z.total_out);
    deflateEnd(&z);
    for (const size_t end : blockEnds) {
        for (size_t cut = end - 1; cut <= end + 2; ++cut) {
            SCOPED_TRACE(cut);
            const Bytes shorter(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(cut));
            for (const uint64_t chunk : {uint64_t{37}, uint64_t{500}, uint64_t{cut - 2}})
                ExpectParallelLikeSerial(shorter, Chunks(chunk));
        }
    }
}

TEST(ParallelInflate, OutputLimitStopsAsInflateStops) {
    const Bytes data = Mixed(2 << 20, 4);
    const Bytes stream = RawDeflate(data, 6);
    for (const uint64_t limit :
         {uint64_t{0}, uint64_t{1000}, uint64_t{kInflateFlushSize}, uint64_t{kInflateFlushSize + 1},
          uint64_t{(1 << 20) + 12345}, uint64_t{data.size() - 1}, uint64_t{data.size()}}) {
        SCOPED_TRACE(limit);
        ParallelRunOptions options = Chunks(64 << 10);
        options.outputLimit = limit;
        const ParallelOutcome o = ExpectParallelLikeSerial(stream, options);
        EXPECT_EQ(o.overrun, limit < data.size());
    }
    // Fixed blocks first, which the search does not look for (the calling
    // thread decodes them into the output), then dynamic ones, which the
    // chunks give after it (at the frontier too): the limit counts both.
    z_stream z{};
    ASSERT_EQ(deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_FIXED), Z_OK);
    Bytes mixed(deflateBound(&z, data.size()) + 1024);
    z.next_out = mixed.data();
    z.avail_out = static_cast<uInt>(mixed.size());
    const size_t half = data.size() / 2;
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(half);
    ASSERT_EQ(deflate(&z, Z_FULL_FLUSH), Z_OK);
    ASSERT_EQ(deflateParams(&z, 6, Z_DEFAULT_STRATEGY), Z_OK);
    z.next_in = const_cast<Bytef*>(data.data() + half);
    z.avail_in = static_cast<uInt>(data.size() - half);
    ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    mixed.resize(z.total_out);
    deflateEnd(&z);
    for (const uint64_t limit : {uint64_t{half + 200000}, uint64_t{data.size() - 1}}) {
        SCOPED_TRACE(limit);
        ParallelRunOptions options = Chunks(64 << 10);
        options.outputLimit = limit;
        const ParallelOutcome o = ExpectParallelLikeSerial(mixed, options);
        EXPECT_TRUE(o.overrun);
        EXPECT_GT(o.stats.Redecoded, 0u);
    }
    // A chunk that outgrows its memory is decoded on by the calling thread.
    ParallelRunOptions small = Chunks(64 << 10);
    small.decoder.ChunkOutputLimit = 100000;
    const ParallelOutcome o = ExpectParallelLikeSerial(stream, small);
    EXPECT_TRUE(o.bytes == data);
}

// The calling thread decodes the chunks left to it as bytes, from the true
// boundary with the true window (the first two chunks always: no worker
// takes them), and the workers the others from found starts; a key pressed
// once the first chunks are done stops a frontier chunk's decoding too.
TEST(ParallelInflate, FrontierChunksDecodedAsBytesByTheCallingThread) {
    const Bytes data = Mixed(2 << 20, 11);
    for (const unsigned frontier : {1u, 2u, 3u}) {
        SCOPED_TRACE(frontier);
        ParallelRunOptions options = Chunks(64 << 10);
        options.decoder.FrontierChunks = frontier;
        const ParallelOutcome o = ExpectParallelLikeSerial(RawDeflate(data, 6), options);
        EXPECT_TRUE(o.bytes == data);
        EXPECT_GE(o.stats.Frontier, std::min(frontier, 2u));
        EXPECT_GT(o.stats.Speculative, 0u);
        EXPECT_EQ(o.stats.Redecoded, 0u);
    }
    int polls = 0;
    ParallelRunOptions late = Chunks(64 << 10);
    late.decoder.FrontierChunks = 3;
    late.abortKey = [&polls] { return ++polls > 3; };
    const ParallelOutcome o = DecodeInParallel(RawDeflate(data, 6), late);
    EXPECT_EQ(o.status, ZipUserAbort);
    EXPECT_TRUE(o.aborted);
    EXPECT_LT(o.bytes.size(), data.size());
}

TEST(ParallelInflate, AbortKeyStopsTheMember) {
    const Bytes stream = RawDeflate(Mixed(1 << 20, 5), 6);
    ParallelRunOptions options = Chunks(64 << 10);
    options.abortKey = [] { return true; };
    const ParallelOutcome o = ExpectParallelLikeSerial(stream, options);
    EXPECT_EQ(o.status, ZipUserAbort);
}

}  // namespace
}  // namespace zip::test
