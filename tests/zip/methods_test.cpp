// The method table, and the methods read through it: Deflate64 from
// hand-built streams, bzip2, LZMA and zstd from their libraries' encoders,
// every one behind the reader's limits; the peers' archives (made by 7-Zip
// and Python's zipfile, in data/) and, where 7zz is installed, archives it
// makes during the test.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "tests/zip/method_encoders.h"
#include "tests/zip/zip_test_support.h"
#include "zip/methods.h"
#include "zip/unzip.h"

namespace zip {
namespace {

using namespace zip::testing;

// --- The table -------------------------------------------------------------

TEST(MethodTable, RefusalsAndTextsComeFromTheRows) {
    struct Case {
        uint16_t method;
        bool decoded;
        ZipStatus refusal;
        const char* notSupportedText;
    };
    const Case cases[] = {
        {0, true, ZipOk, "stored is not supported"},
        {8, true, ZipOk, "deflated is not supported"},
        {9, true, ZipOk, "Deflate64 is not supported"},
        {12, true, ZipOk, "bzip2 is not supported"},
        {14, true, ZipOk, "LZMA is not supported"},
        {93, true, ZipOk, "zstd is not supported"},
        {2, false, ZipNotSupported, "reduced (factor 1) is not supported"},
        {95, true, ZipOk, "XZ is not supported"},
        {98, false, ZipNotSupported, "PPMd is not supported"},
        {99, false, ZipEncrypted, "AES is not supported"},
        {77, false, ZipNotSupported, "compression method 77 is not supported"},
        {0xFFFF, false, ZipNotSupported, "compression method 65535 is not supported"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        EXPECT_EQ(HasDecoder(c.method), c.decoded);
        EXPECT_EQ(MethodRefusal(c.method), c.refusal);
        FailureDetail detail;
        detail.Method = c.method;
        EXPECT_EQ(FailureText(ZipNotSupported, detail), c.notSupportedText);
        EXPECT_EQ(FailureText(ZipCrcError, detail), StatusText(ZipCrcError));
    }
    // Every row is found by its number, and nothing else is.
    size_t found = 0;
    for (uint32_t number = 0; number <= 0xFFFF; ++number) {
        const Method* method = FindMethod(static_cast<uint16_t>(number));
        if (method == nullptr) continue;
        EXPECT_EQ(method->Number, number);
        EXPECT_EQ(method->Decode != nullptr, method->Use == MethodUse::Decoded);
        ++found;
    }
    EXPECT_EQ(found, Methods().size());
}

// --- Deflate64 streams, bit by bit -------------------------------------------

// Writes fields least significant bit first, and Huffman codes from their
// first bit (the most significant) on, as Deflate packs them.
class BitWriter {
  public:
    void Bits(uint32_t value, uint32_t count) {
        for (uint32_t i = 0; i < count; ++i)
            Bit((value >> i) & 1);
    }
    void Code(uint32_t code, uint32_t length) {
        for (uint32_t i = length; i-- > 0;)
            Bit((code >> i) & 1);
    }
    void Align() {
        while (used_ != 0)
            Bit(0);
    }
    void Byte(uint8_t b) { Bits(b, 8); }
    Bytes bytes;

  private:
    void Bit(uint32_t bit) {
        if (used_ == 0) bytes.push_back(0);
        bytes.back() |= static_cast<uint8_t>(bit << used_);
        used_ = (used_ + 1) % 8;
    }
    uint32_t used_ = 0;
};

// A literal/length symbol of the fixed code (RFC 1951, 3.2.6).
void FixedSymbol(BitWriter& w, uint32_t symbol) {
    if (symbol < 144) return w.Code(0x30 + symbol, 8);
    if (symbol < 256) return w.Code(0x190 + symbol - 144, 9);
    if (symbol < 280) return w.Code(symbol - 256, 7);
    w.Code(0xC0 + symbol - 280, 8);
}

// Stored blocks of the data, up to 65535 bytes each.
void StoredBlocks(BitWriter& w, const Bytes& data, bool last) {
    for (size_t at = 0; at < data.size() || at == 0;) {
        const size_t n = std::min<size_t>(data.size() - at, 65535);
        const bool final = last && at + n == data.size();
        w.Bits(final ? 1 : 0, 1);
        w.Bits(0, 2);
        w.Align();
        w.Bits(static_cast<uint32_t>(n), 16);
        w.Bits(static_cast<uint32_t>(~n & 0xFFFF), 16);
        for (size_t i = 0; i < n; ++i)
            w.Byte(data[at + i]);
        at += n;
        if (n == 0) break;
    }
}

// Letters of a small generator, the same in data/make_methods.py: 4 letters
// hold 2 bits each, so the data are compressible but not trivially.
Bytes Letters(size_t n, uint32_t seed) {
    Bytes out(n);
    for (uint8_t& b : out) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<uint8_t>("acgt"[(seed >> 16) & 3]);
    }
    return out;
}

// Pseudo-random bytes: incompressible.
Bytes Noise(size_t n, uint32_t seed) {
    Bytes out(n);
    for (uint8_t& b : out) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<uint8_t>(seed >> 23);
    }
    return out;
}

// 50,000 stored bytes, then a fixed block of Deflate64's own: a match of
// 1000 bytes at distance 50,000 (length symbol 285, 16 extra bits;
// distance symbol 31), one of 258 at distance 40,000 (symbol 284 with 31
// extra: Deflate64's longest length of that symbol; distance symbol 30),
// a literal and the end of the block. *expected receives the output.
Bytes Deflate64Stream(Bytes* expected) {
    const Bytes head = Letters(50000, 7);
    BitWriter w;
    StoredBlocks(w, head, false);
    w.Bits(1, 1);  // final
    w.Bits(1, 2);  // fixed codes
    FixedSymbol(w, 285);
    w.Bits(1000 - 3, 16);
    w.Code(31, 5);
    w.Bits(50000 - 49153, 14);
    FixedSymbol(w, 284);
    w.Bits(258 - 227, 5);
    w.Code(30, 5);
    w.Bits(40000 - 32769, 14);
    FixedSymbol(w, 'Z');
    FixedSymbol(w, 256);
    Bytes out = head;
    for (size_t i = 0; i < 1000; ++i)
        out.push_back(out[out.size() - 50000]);
    for (size_t i = 0; i < 258; ++i)
        out.push_back(out[out.size() - 40000]);
    out.push_back('Z');
    *expected = out;
    return w.bytes;
}

// --- Members of every method ------------------------------------------------

struct Sample {
    const char* what;
    uint16_t method;
    uint16_t flags;
    Bytes original;
    Bytes payload;
};

Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Crosses the library decoders' 256 KB pieces; compresses to more than the
// frame's 32 KB input buffer.
std::vector<Sample> Samples() {
    const Bytes text = Concat(Letters(200000, 1), Noise(120000, 2));
    const Bytes half = Letters(150000, 3);
    std::vector<Sample> samples = {
        {"bzip2", 12, 0, text, Bzip2(text)},
        {"bzip2, two streams", 12, 0, Concat(half, text), Concat(Bzip2(half, 1), Bzip2(text))},
        {"LZMA with an end marker", 14, 2, text, Lzma(text, true)},
        {"LZMA without one", 14, 0, text, Lzma(text, false)},
        {"zstd", 93, 0, text, Zstd(text)},
        {"zstd, two frames", 93, 0, Concat(half, text), Concat(Zstd(half, 1), Zstd(text, 19))},
        {"zstd as method 20", 20, 0, text, Zstd(text)},
        {"XZ", 95, 0, text, Xz(text)},
        {"XZ, two streams", 95, 0, Concat(half, text),
         Concat(Concat(Xz(half, 1, LZMA_CHECK_CRC32), Bytes(4, 0)),  // stream padding between
                Xz(text, 9, LZMA_CHECK_SHA256))},
    };
    Sample deflate64{"Deflate64", 9, 0, {}, {}};
    deflate64.payload = Deflate64Stream(&deflate64.original);
    samples.push_back(deflate64);
    Sample stored64{"Deflate64, stored blocks", 9, 0, text, {}};
    BitWriter w;
    StoredBlocks(w, text, true);
    stored64.payload = w.bytes;
    samples.push_back(stored64);
    return samples;
}

Entry MemberOf(const Sample& s, const char* name = "m.bin") {
    Entry e;
    e.name = name;
    e.payload = s.payload;
    e.crc = CrcOf(s.original);
    e.size = static_cast<uint32_t>(s.original.size());
    e.method = s.method;
    e.flags = s.flags;
    return e;
}

class MethodTest : public TempDirTest {};

TEST_F(MethodTest, EveryMethodGivesTheOriginalBytes) {
    for (const Sample& s : Samples()) {
        for (const Descriptor d : {Descriptor::None, Descriptor::Signed}) {
            SCOPED_TRACE(std::string(s.what) + (d == Descriptor::None ? "" : ", descriptor"));
            Entry e = MemberOf(s);
            e.descriptor = d;
            // A stored member after it: the decoder stops where its data end.
            const std::string path = Save(BuildArchive({e, Entry::Stored("after.txt", "after")}));
            const fs::path out = root / "out";
            fs::remove_all(out);
            const ExtractResult r = ExtractMatching(path, out.string(), "");
            EXPECT_EQ(r.Status, ZipOk);
            EXPECT_EQ(r.Files, 2);
            EXPECT_EQ(ReadFile(out / "m.bin"), s.original);
            EXPECT_EQ(ReadFile(out / "after.txt"), ToBytes("after"));
        }
    }
}

TEST_F(MethodTest, DataDescriptorWithoutDirectorySizesEndsAtTheStreamsEnd) {
    // ExtractMember on the archive alone: the sizes follow the data.
    for (const Sample& s : Samples()) {
        SCOPED_TRACE(s.what);
        fs::remove(root / "m.bin");
        Entry e = MemberOf(s);
        e.descriptor = Descriptor::Plain;
        const Bytes archive = BuildArchive({e, Entry::Stored("after.txt", "after")});
        const std::string path = Save(archive);
        const ZipStatus status = ExtractMember(path, (root / "m.bin").string(),
                                               static_cast<int64_t>(LocalHeaderOffset(archive, 0)));
        if (s.method == 14 && s.flags == 0) {
            // Nothing tells where an LZMA stream without an end marker ends.
            EXPECT_EQ(status, ZipNotSupported);
            EXPECT_FALSE(fs::exists(root / "m.bin"));
            continue;
        }
        if (std::string_view(s.what).find(", two ") != std::string_view::npos) {
            // Without its size, a member ends with its first stream: the
            // second one is left, and the CRC-32 tells.
            EXPECT_EQ(status, ZipCrcError);
            EXPECT_FALSE(fs::exists(root / "m.bin"));
            continue;
        }
        EXPECT_EQ(status, ZipOk);
        EXPECT_EQ(ReadFile(root / "m.bin"), s.original);
    }
}

TEST_F(MethodTest, EveryMethodStandsBehindTheLimits) {
    struct Limit {
        const char* what;
        std::function<void(Entry&)> change;
        std::vector<ZipStatus> allowed;  // the first one unless the method cannot tell
    };
    const std::vector<Limit> limits = {
        // LZMA without an end marker ends at the declared size: the CRC-32
        // tells, or the data that go on.
        {"declared size one less",
         [](Entry& e) { --e.size; },
         {ZipSizeError, ZipCrcError, ZipDataError}},
        {"declared size one more",
         [](Entry& e) { ++e.size; },
         {ZipSizeError, ZipDataError, ZipCrcError}},
        {"CRC-32 altered", [](Entry& e) { e.crc ^= 0x10; }, {ZipCrcError}},
        {"data cut short",
         [](Entry& e) { e.payload.resize(e.payload.size() / 2); },
         {ZipSizeError, ZipDataError}},
        {"data damaged",
         [](Entry& e) {
             for (size_t i = e.payload.size() / 3; i < e.payload.size() / 3 + 64; ++i)
                 e.payload[i] ^= 0x5A;
         },
         {ZipDataError, ZipCrcError, ZipSizeError}},
    };
    for (const Sample& s : Samples()) {
        for (const Limit& limit : limits) {
            SCOPED_TRACE(std::string(s.what) + ": " + limit.what);
            Entry e = MemberOf(s);
            limit.change(e);
            const std::string path = Save(BuildArchive({e, Entry::Stored("after.txt", "after")}));
            const fs::path out = root / "out";
            fs::remove_all(out);
            std::vector<ZipStatus> failures;
            Reader reader(
                {{}, {}, [&](std::string_view, ZipStatus status) { failures.push_back(status); }});
            const ExtractResult r = reader.ExtractMatching(path, out.string(), "");
            // The member fails alone: the run goes on to the next one.
            EXPECT_EQ(r.Status, ZipOk);
            ASSERT_EQ(failures.size(), 1u);
            EXPECT_NE(std::find(limit.allowed.begin(), limit.allowed.end(), failures[0]),
                      limit.allowed.end())
                << StatusName(failures[0]);
            EXPECT_FALSE(fs::exists(out / "m.bin"));
            EXPECT_EQ(ReadFile(out / "after.txt"), ToBytes("after"));
        }
    }
}

TEST_F(MethodTest, DeclaredSizeAboveTheCapIsRefusedAndTheCapHoldsExactly) {
    for (const Sample& s : Samples()) {
        SCOPED_TRACE(s.what);
        const std::string path = Save(BuildArchive({MemberOf(s)}));
        const fs::path out = root / "out";
        fs::remove_all(out);
        EXPECT_EQ(ExtractMatching(path, out.string(), "", s.original.size() - 1).Status,
                  ZipOutputLimit);
        EXPECT_FALSE(fs::exists(out / "m.bin"));
        EXPECT_EQ(ExtractMatching(path, out.string(), "", s.original.size()).Status, ZipOk);
        EXPECT_EQ(ReadFile(out / "m.bin"), s.original);
    }
}

TEST_F(MethodTest, AbortKeyStopsEveryMethod) {
    for (const Sample& s : Samples()) {
        SCOPED_TRACE(s.what);
        // The key is polled at each refill of the input after the first.
        ASSERT_GT(s.payload.size(), size_t{ExtractFrame::kInputBufferSize});
        const Bytes archive = BuildArchive({MemberOf(s)});
        const std::string path = Save(archive);
        int polls = 0;
        Reader reader({{}, [&] { return ++polls == 1; }});
        EXPECT_EQ(reader.ExtractMember(path, (root / "m.bin").string(),
                                       static_cast<int64_t>(LocalHeaderOffset(archive, 0))),
                  ZipUserAbort);
        EXPECT_EQ(polls, 1);
        EXPECT_FALSE(fs::exists(root / "m.bin"));
    }
}

TEST_F(MethodTest, Deflate64RulesOfItsOwn) {
    struct Case {
        const char* what;
        std::function<void(BitWriter&)> block;  // after the final-block bit
        ZipStatus status;
        Bytes output;
    };
    const Case cases[] = {
        {"a distance before the first byte copies zeros",
         [](BitWriter& w) {
             w.Bits(1, 2);
             FixedSymbol(w, 'a');
             FixedSymbol(w, 258);  // length 4
             w.Code(3, 5);         // distance 4
             FixedSymbol(w, 256);
         },
         ZipOk, Bytes{'a', 0, 0, 0, 'a'}},
        {"length symbol 286 is not one",
         [](BitWriter& w) {
             w.Bits(1, 2);
             FixedSymbol(w, 'a');
             FixedSymbol(w, 286);
             w.Code(0, 5);
             FixedSymbol(w, 256);
         },
         ZipDataError,
         {}},
        {"block type 3",
         [](BitWriter& w) {
             w.Bits(3, 2);
             w.Bits(0, 16);
         },
         ZipDataError,
         {}},
        {"a stored length whose complement differs",
         [](BitWriter& w) {
             w.Bits(0, 2);
             w.Align();
             w.Bits(1, 16);
             w.Bits(1, 16);
             w.Byte('a');
         },
         ZipDataError,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BitWriter w;
        w.Bits(1, 1);
        c.block(w);
        w.Align();
        MemorySource source(w.bytes.data(), w.bytes.size());
        VectorSink sink;
        ExtractFrame frame(source, sink);
        frame.CompressedSize = static_cast<int64_t>(w.bytes.size());
        EXPECT_EQ(DecoderFor(9)(frame), c.status);
        if (c.status == ZipOk) {
            EXPECT_EQ(sink.bytes, c.output);
        }
    }
}

TEST_F(MethodTest, ZstdWindowBeyondWhatTheMemberNeedsIsRefused) {
    // A frame written without its content size, declaring a window of
    // 2^28 bytes: more than zstd's default, and than a small member needs.
    const Bytes data = Letters(5000, 9);
    ZSTD_CCtx* context = ZSTD_createCCtx();
    ASSERT_NE(context, nullptr);
    ZSTD_CCtx_setParameter(context, ZSTD_c_windowLog, 28);
    ZSTD_CCtx_setParameter(context, ZSTD_c_contentSizeFlag, 0);
    Bytes frame(ZSTD_compressBound(data.size()) + 64);
    ZSTD_inBuffer input{data.data(), data.size(), 0};
    ZSTD_outBuffer output{frame.data(), frame.size(), 0};
    // Fed first, ended after: the compressor never learns the size.
    ASSERT_FALSE(ZSTD_isError(ZSTD_compressStream2(context, &output, &input, ZSTD_e_continue)));
    ZSTD_inBuffer none{nullptr, 0, 0};
    ASSERT_EQ(ZSTD_compressStream2(context, &output, &none, ZSTD_e_end), 0u);
    ZSTD_freeCCtx(context);
    frame.resize(output.pos);
    // A sound frame, which a decoder with room for the whole output reads.
    Bytes decoded(data.size());
    EXPECT_EQ(ZSTD_decompress(decoded.data(), decoded.size(), frame.data(), frame.size()),
              data.size());
    EXPECT_EQ(decoded, data);
    Sample s{"zstd, large window", 93, 0, data, frame};
    const std::string path = Save(BuildArchive({MemberOf(s), Entry::Stored("after.txt", "x")}));
    std::vector<ZipStatus> failures;
    Reader reader(
        {{}, {}, [&](std::string_view, ZipStatus status) { failures.push_back(status); }});
    const ExtractResult r = reader.ExtractMatching(path, (root / "out").string(), "");
    EXPECT_EQ(r.Status, ZipOk);
    EXPECT_EQ(failures, std::vector<ZipStatus>{ZipDataError});
    EXPECT_FALSE(fs::exists(root / "out" / "m.bin"));
    EXPECT_TRUE(fs::exists(root / "out" / "after.txt"));
}

// An XZ stream may ask for a dictionary up to the LZMA decoder's bound for
// members of unknown size (256 MiB); one that asks for more is refused
// before anything is allocated or written, whatever the member's size.
TEST_F(MethodTest, XzDictionaryBeyondTheMemoryLimitIsRefused) {
    const Bytes data = Letters(5000, 12);
    const Bytes xz = Xz(data, 0);
    // The first block's header follows the 12-byte stream header: its size
    // byte, flags, sizes, then the LZMA2 filter (id 0x21, one property
    // byte: the dictionary size), padding and the header's CRC-32.
    const size_t headerSize = (size_t{xz[12]} + 1) * 4;
    size_t lzma2 = 0;
    for (size_t i = 14; i + 2 < 12 + headerSize - 4; ++i) {
        if (xz[i] == 0x21 && xz[i + 1] == 0x01) {
            lzma2 = i + 2;
            break;
        }
    }
    ASSERT_NE(lzma2, 0u);
    const auto withDictionary = [&](uint8_t property) {
        Bytes changed = xz;
        changed[lzma2] = property;
        const uint32_t crc = lzma_crc32(changed.data() + 12, headerSize - 4, 0);
        for (int k = 0; k < 4; ++k)
            changed[12 + headerSize - 4 + static_cast<size_t>(k)] =
                static_cast<uint8_t>(crc >> (8 * k));
        return changed;
    };
    struct Case {
        const char* what;
        uint8_t property;  // 2^(p/2 + 12) bytes for an even p
        std::vector<ZipStatus> failures;
    };
    const Case cases[] = {
        {"64 MiB, as xz -9 writes", 28, {}},
        {"256 MiB", 32, {}},
        {"512 MiB", 34, {ZipDataError}},
        {"4 GiB", 40, {ZipDataError}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sample s{"XZ", 95, 0, data, withDictionary(c.property)};
        const std::string path = Save(BuildArchive({MemberOf(s), Entry::Stored("after.txt", "x")}));
        const fs::path out = root / "out";
        fs::remove_all(out);
        std::vector<ZipStatus> failures;
        Reader reader(
            {{}, {}, [&](std::string_view, ZipStatus status) { failures.push_back(status); }});
        EXPECT_EQ(reader.ExtractMatching(path, out.string(), "").Status, ZipOk);
        EXPECT_EQ(failures, c.failures);
        EXPECT_EQ(fs::exists(out / "m.bin"), c.failures.empty());
        if (c.failures.empty()) {
            EXPECT_EQ(ReadFile(out / "m.bin"), data);
        }
        EXPECT_TRUE(fs::exists(out / "after.txt"));
    }
}

// Members the xz program compressed, with its filters and checks; skipped
// where xz is not installed.
TEST_F(MethodTest, XzProgramsStreams) {
    if (std::system("xz --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "xz is not installed";
    const Bytes text = Concat(Letters(300000, 7), Noise(50000, 8));
    WriteFile(root / "in.bin", text);
    const char* options[] = {"-0",
                             "-9e",
                             "--check=none -6",
                             "--check=sha256 -3",
                             "--x86 --lzma2=preset=6",
                             "--delta=dist=4 --lzma2=preset=1"};
    for (const char* option : options) {
        SCOPED_TRACE(option);
        std::string command = "xz -c ";
        command += option;
        command += " '";
        command += (root / "in.bin").string();
        command += "' > '";
        command += (root / "in.xz").string();
        command += "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        Sample s{"xz", 95, 0, text, ReadFile(root / "in.xz")};
        const std::string path = Save(BuildArchive({MemberOf(s)}));
        const fs::path out = root / "out";
        fs::remove_all(out);
        EXPECT_EQ(ExtractMatching(path, out.string(), "").Status, ZipOk);
        EXPECT_EQ(ReadFile(out / "m.bin"), text);
    }
}

// --- The peers' archives -------------------------------------------------------

// data/make_methods.py made them: 7-Zip's and Python's zipfile's members
// of the same two files.
TEST_F(MethodTest, PeersArchivesOfEveryMethod) {
    const Bytes dna = Concat(Letters(40000, 11), Letters(40000, 11));
    const Bytes note = ToBytes("Deflate64, bzip2, LZMA and zstd members\n");
    const char* archives[] = {"7zz-deflate64.zip", "7zz-bzip2.zip",   "7zz-lzma.zip",
                              "python-bzip2.zip",  "python-lzma.zip", "zstd-cli.zip"};
    for (const char* name : archives) {
        SCOPED_TRACE(name);
        const fs::path out = root / name;
        const ExtractResult r =
            ExtractMatching(std::string(DRAVIX_ZIP_TEST_DATA_DIR) + "/" + name, out.string(), "");
        EXPECT_EQ(r.Status, ZipOk);
        EXPECT_EQ(r.Files, 2);
        EXPECT_EQ(ReadFile(out / "dna.txt"), dna);
        EXPECT_EQ(ReadFile(out / "note.txt"), note);
    }
}

// Archives 7zz makes now, of every method it writes that the reader reads,
// at two levels; skipped where 7zz is not installed.
TEST_F(MethodTest, SevenZipsArchivesMadeNow) {
    if (std::system("7zz i >/dev/null 2>&1") != 0) GTEST_SKIP() << "7zz is not installed";
    const fs::path in = root / "in";
    fs::create_directories(in);
    const Bytes text = Concat(Letters(300000, 5), Noise(70000, 6));
    Bytes runs;
    for (int i = 0; i < 2000; ++i) {
        const Bytes piece = Letters(static_cast<size_t>(i % 97 + 1), static_cast<uint32_t>(i));
        for (int k = 0; k < i % 7 + 1; ++k)
            runs.insert(runs.end(), piece.begin(), piece.end());
    }
    WriteFile(in / "text.txt", text);
    WriteFile(in / "runs.bin", runs);
    WriteFile(in / "empty", {});
    for (const char* method : {"Deflate64", "BZip2", "LZMA", "Deflate"}) {
        for (const char* level : {"1", "9"}) {
            SCOPED_TRACE(std::string(method) + " -mx" + level);
            const fs::path archive = root / (std::string(method) + level + ".zip");
            const std::string command = "cd '" + in.string() + "' && 7zz a -tzip -mm=" + method +
                                        " -mx" + level + " '" + archive.string() +
                                        "' text.txt runs.bin empty >/dev/null 2>&1";
            ASSERT_EQ(std::system(command.c_str()), 0);
            const fs::path out = root / "out";
            fs::remove_all(out);
            const ExtractResult r = ExtractMatching(archive.string(), out.string(), "");
            EXPECT_EQ(r.Status, ZipOk);
            EXPECT_EQ(r.Files, 3);
            EXPECT_EQ(ReadFile(out / "text.txt"), text);
            EXPECT_EQ(ReadFile(out / "runs.bin"), runs);
            EXPECT_EQ(ReadFile(out / "empty"), Bytes{});
        }
    }
}

}  // namespace
}  // namespace zip
