// inflate_bench: our Inflate against libdeflate and ISA-L on the same raw
// deflate streams, per class of data and per encoder.
//
//   inflate_bench [corpus-dir] [rounds] [DECODER] [ENCODER] [CLASS]
//
// The data: every file of the corpus's big/ and small/ folders (default:
// corpus/ at the top of the source tree, made by bench/make_corpus.sh), in
// classes:
//   histories     big/history_*.txt, the draw histories the updater unpacks
//   text          big/prose.txt
//   code          big/code.c
//   binary        big/binary.bin
//   compressed    big/compressed.bin (mostly stored blocks)
//   sparse        big/sparse.img (mostly long matches)
//   small files   small/, 5,000 files of 1-20 KB
//   machine code  up to 48 MB of this machine's shared libraries (the .so
//                 files of /usr/lib/x86_64-linux-gnu above 64 KB, by name):
//                 real executable code, but not the same on every machine
// and the encoders: zlib levels 1, 6 and 9, libdeflate level 12, and 7-Zip's
// deflate at -mx9 (`7zz a -tzip -mm=Deflate -mx9`, the streams taken out of
// its archive; a file it stores instead is left out of that encoder's row).
// The streams are made once and kept in CORPUS/inflate-streams/ (made again
// when the corpus's MANIFEST.txt or the library list changes).
//
// Each round decodes every (encoder, class) group with each decoder in turn,
// the first of them another one each round (ours, libdeflate, ISA-L, ours,
// ...; three rounds or more give each one every place):
//   ours        Inflate through an ExtractFrame over a MemorySource (read in
//               place, as memory is), with the reader's cache between
//               members, CRC-32 included, into a sink that discards the
//               output;
//   libdeflate  libdeflate_deflate_decompress() into a buffer of the
//               original size (it needs the whole output in memory), then
//               libdeflate_crc32() of that output, as an extraction must;
//   isal        ISA-L's isal_inflate() into a buffer of the original size,
//               with its own CRC-32 of the output (crc_flag ISAL_GZIP_NO_HDR);
//   zlib        only when named: inflate() raw through a 64 KiB buffer;
//   ours-literal, ours-uniform, ours-exact
//               only when named: ours with the literal-run loop or the
//               uniform loop for every block, or with the exact path alone;
//   ours-symbols
//               only when named: the parallel member decoder's 16-bit
//               decoder (blockfinder.h) on the whole stream, as if the
//               window before it were unknown (its symbols checked the
//               first time, and timed without the check after that).
// Every decoder's CRC-32 is checked against the original's. MB/s are of
// uncompressed output (10^6 bytes per second of this thread's CPU time,
// which other programs on the machine disturb less than the clock); the best
// round of each group counts, and the median of the rounds is printed too.
// Naming one decoder runs that one alone (no ratios), and an encoder and a
// class narrow it further, for a profiler's view (perf stat, callgrind).
#include <isa-l/igzip_lib.h>
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "zip/blockfinder.h"
#include "zip/frame.h"
#include "zip/inflate.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

[[noreturn]] void Die(const std::string& message) {
    std::fprintf(stderr, "inflate_bench: %s\n", message.c_str());
    std::exit(1);
}

// --- The data ---------------------------------------------------------------

const std::vector<std::string> kClasses = {"histories",  "text",   "code",        "binary",
                                           "compressed", "sparse", "small files", "machine code"};

struct File {
    std::string key;  // "big/prose.txt", "small/...", "lib/libfoo.so"
    fs::path path;
    size_t cls;
};

size_t ClassOf(const std::string& key) {
    const auto is = [&key](const char* prefix) { return key.rfind(prefix, 0) == 0; };
    if (is("small/")) return 6;
    if (is("lib/")) return 7;
    if (is("big/history_")) return 0;
    if (is("big/prose")) return 1;
    if (is("big/code")) return 2;
    if (is("big/binary")) return 3;
    if (is("big/compressed")) return 4;
    return 5;
}

std::vector<File> FindFiles(const fs::path& corpus) {
    std::vector<File> files;
    for (const char* group : {"big", "small"}) {
        for (const auto& entry : fs::recursive_directory_iterator(corpus / group)) {
            if (!entry.is_regular_file()) continue;
            const std::string key = entry.path().lexically_relative(corpus).generic_string();
            files.push_back({key, entry.path(), ClassOf(key)});
        }
    }
    std::vector<fs::path> libs;
    const fs::path libDir = "/usr/lib/x86_64-linux-gnu";
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(libDir, ec)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && !entry.is_symlink() &&
            name.find(".so") != std::string::npos && entry.file_size() > 65536) {
            libs.push_back(entry.path());
        }
    }
    std::sort(libs.begin(), libs.end());
    size_t total = 0;
    for (const auto& lib : libs) {
        const size_t size = fs::file_size(lib);
        if (total + size > 48'000'000) continue;
        total += size;
        files.push_back({"lib/" + lib.filename().string(), lib, 7});
    }
    std::sort(files.begin(), files.end(),
              [](const File& a, const File& b) { return a.key < b.key; });
    return files;
}

// --- The encoders -----------------------------------------------------------

const std::vector<std::string> kEncoders = {"zlib -1", "zlib -6", "zlib -9", "libdeflate -12",
                                            "7zz -mx9"};

Bytes ZlibDeflate(const Bytes& data, int level) {
    z_stream z{};
    deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&z, data.size()));
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) Die("zlib's deflate failed");
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

Bytes LibdeflateDeflate(libdeflate_compressor* c, const Bytes& data) {
    Bytes out(libdeflate_deflate_compress_bound(c, data.size()));
    const size_t n =
        libdeflate_deflate_compress(c, data.data(), data.size(), out.data(), out.size());
    if (n == 0) Die("libdeflate's compressor failed");
    out.resize(n);
    return out;
}

uint32_t Le16(const uint8_t* p) {
    return p[0] | uint32_t{p[1]} << 8;
}
uint32_t Le32(const uint8_t* p) {
    return Le16(p) | Le16(p + 2) << 16;
}

// 7-Zip's deflate -mx9 of every file: one archive per folder of the files
// (7zz works from a list of names), the deflated members' data taken out of
// it by its central directory. Files it stores are missing from the result.
std::map<std::string, Bytes> SevenZipDeflate(const std::vector<File>& files, const fs::path& work) {
    std::map<std::string, Bytes> streams;
    // One archive per root (corpus, library folder): names relative to it.
    std::map<fs::path, std::vector<const File*>> byRoot;
    for (const File& f : files) {
        const fs::path rel = f.key.substr(f.key.find('/') + 1);
        fs::path root = f.path;
        for (auto it = rel.begin(); it != rel.end(); ++it)
            root = root.parent_path();
        byRoot[root].push_back(&f);
    }
    int n = 0;
    for (const auto& [root, members] : byRoot) {
        const fs::path list = work / ("7zz-list-" + std::to_string(n) + ".txt");
        const fs::path archive = work / ("7zz-" + std::to_string(n++) + ".zip");
        {
            std::ofstream out(list);
            for (const File* f : members)
                out << f->path.lexically_relative(root).generic_string() << '\n';
        }
        fs::remove(archive);
        const std::string command = "cd '" + root.string() +
                                    "' && 7zz a -tzip -mm=Deflate -mx9 -bd -bso0 '" +
                                    archive.string() + "' @'" + list.string() + "'";
        if (std::system(command.c_str()) != 0) Die("7zz failed: " + command);
        const Bytes zip = ReadFile(archive);
        fs::remove(archive);
        fs::remove(list);
        // The end of central directory record (7zz writes no comment).
        if (zip.size() < 22 || Le32(&zip[zip.size() - 22]) != 0x06054b50)
            Die("7zz's archive has no plain end record");
        const uint8_t* end = &zip[zip.size() - 22];
        size_t at = Le32(end + 16);
        const uint32_t count = Le16(end + 10);
        std::map<std::string, const File*> byName;
        for (const File* f : members)
            byName[f->path.lexically_relative(root).generic_string()] = f;
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* c = &zip[at];
            if (Le32(c) != 0x02014b50) Die("7zz's central directory is not as expected");
            const uint32_t method = Le16(c + 10), size = Le32(c + 20);
            const uint32_t nameLength = Le16(c + 28);
            const std::string name(reinterpret_cast<const char*>(c + 46), nameLength);
            const size_t local = Le32(c + 42);
            at += 46 + nameLength + Le16(c + 30) + Le16(c + 32);
            const auto it = byName.find(name);
            if (method != 8 || it == byName.end()) continue;
            const uint8_t* h = &zip[local];
            const size_t data = local + 30 + Le16(h + 26) + Le16(h + 28);
            streams[it->second->key] = Bytes(zip.begin() + data, zip.begin() + data + size);
        }
    }
    return streams;
}

// --- The stream cache -----------------------------------------------------

struct Stream {
    Bytes raw;
    size_t size = 0;
    uint32_t crc = 0;
};

// Each encoder's streams in one file: a header line naming what they were
// made from, then per file its key, its stream's size and the stream.
std::string Fingerprint(const fs::path& corpus, const std::vector<File>& files) {
    const Bytes manifest = ReadFile(corpus / "MANIFEST.txt");
    uLong crc = crc32(0, manifest.data(), static_cast<uInt>(manifest.size()));
    for (const File& f : files) {
        crc = crc32(crc, reinterpret_cast<const Bytef*>(f.key.data()),
                    static_cast<uInt>(f.key.size()));
        const uint64_t size = fs::file_size(f.path);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(&size), sizeof size);
    }
    return "inflate-streams 1 " + std::to_string(crc) + "\n";
}

bool LoadStreams(const fs::path& path, const std::string& fingerprint,
                 std::map<std::string, Bytes>& out) {
    const Bytes all = ReadFile(path);
    if (all.size() < fingerprint.size() ||
        std::memcmp(all.data(), fingerprint.data(), fingerprint.size()) != 0) {
        return false;
    }
    size_t at = fingerprint.size();
    while (at + 12 <= all.size()) {
        const uint32_t keyLength = Le32(&all[at]);
        const uint64_t size = Le32(&all[at + 4]) | uint64_t{Le32(&all[at + 8])} << 32;
        at += 12;
        if (at + keyLength + size > all.size()) return false;
        std::string key(reinterpret_cast<const char*>(&all[at]), keyLength);
        at += keyLength;
        out[key] = Bytes(all.begin() + static_cast<std::ptrdiff_t>(at),
                         all.begin() + static_cast<std::ptrdiff_t>(at + size));
        at += size;
    }
    return at == all.size();
}

void SaveStreams(const fs::path& path, const std::string& fingerprint,
                 const std::map<std::string, Bytes>& streams) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << fingerprint;
    for (const auto& [key, raw] : streams) {
        uint8_t head[12];
        const auto put = [&head](int at, uint32_t v) {
            for (int i = 0; i < 4; ++i)
                head[at + i] = static_cast<uint8_t>(v >> (8 * i));
        };
        put(0, static_cast<uint32_t>(key.size()));
        put(4, static_cast<uint32_t>(raw.size()));
        put(8, static_cast<uint32_t>(static_cast<uint64_t>(raw.size()) >> 32));
        out.write(reinterpret_cast<const char*>(head), 12);
        out << key;
        out.write(reinterpret_cast<const char*>(raw.data()),
                  static_cast<std::streamsize>(raw.size()));
    }
}

std::map<std::string, Bytes> EncodeAll(size_t encoder, const std::vector<File>& files,
                                       const fs::path& work) {
    std::map<std::string, Bytes> streams;
    if (encoder == 4) return SevenZipDeflate(files, work);
    libdeflate_compressor* c = encoder == 3 ? libdeflate_alloc_compressor(12) : nullptr;
    const int levels[] = {1, 6, 9};
    for (const File& f : files) {
        const Bytes data = ReadFile(f.path);
        streams[f.key] = c ? LibdeflateDeflate(c, data) : ZlibDeflate(data, levels[encoder]);
    }
    if (c) libdeflate_free_compressor(c);
    return streams;
}

// --- The decoders -----------------------------------------------------------

class DiscardSink final : public zip::ByteSink {
  public:
    bool Write(const uint8_t*, size_t) override { return true; }
};

// What a reader keeps between members (inflate's tables and output buffer),
// handed to every frame as the reader does.
zip::DecoderCache cache;

bool DecodeOurs(const Stream& s, zip::InflateLoop loop = zip::InflateLoop::PerBlock) {
    zip::MemorySource source(s.raw.data(), s.raw.size());
    DiscardSink sink;
    zip::ExtractFrame frame(source, sink);
    frame.Cache = &cache;
    frame.CompressedSize = static_cast<int64_t>(s.raw.size());
    return zip::InflateWith(frame, loop) == zip::ZipOk && ~frame.CrcRegister == s.crc &&
           frame.BytesWritten == s.size;
}

// The parallel member decoder's 16-bit decoder (blockfinder.h) on the whole
// stream from its first block, as if the window before it were unknown: its
// speed per output byte against Inflate's on the same data. The first time
// a stream is decoded its symbols are checked to be bytes, their CRC-32
// against the original's; the rounds after that time the decoding alone.
bool DecodeSymbols(const Stream& s, std::vector<uint16_t>& out, Bytes& bytes,
                   std::set<const Stream*>& checked) {
    out.clear();
    zip::SymbolInflater symbols(s.raw);
    // It stops where the last 32 KB hold no placeholder (Clean), here after
    // two blocks: on from there, appending.
    zip::SymbolRun run;
    for (uint64_t bit = 0;; bit = run.EndBit) {
        run = symbols.Run({bit, false}, UINT64_MAX, SIZE_MAX, out);
        if (run.Stop != zip::SymbolStop::Clean) break;
    }
    if (run.Stop != zip::SymbolStop::Final || out.size() != s.size) return false;
    if (!checked.insert(&s).second) return true;
    uint16_t any = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        any |= out[i];
        bytes[i] = static_cast<uint8_t>(out[i]);
    }
    return any < zip::kWindowSymbol && zip::Crc32(bytes.data(), out.size()) == s.crc;
}

bool DecodeLibdeflate(libdeflate_decompressor* d, const Stream& s, Bytes& out) {
    size_t actual = 0;
    return libdeflate_deflate_decompress(d, s.raw.data(), s.raw.size(), out.data(), s.size,
                                         &actual) == LIBDEFLATE_SUCCESS &&
           actual == s.size && libdeflate_crc32(0, out.data(), actual) == s.crc;
}

bool DecodeIsal(inflate_state& state, const Stream& s, Bytes& out) {
    isal_inflate_reset(&state);
    state.crc_flag = ISAL_GZIP_NO_HDR;
    state.next_in = const_cast<uint8_t*>(s.raw.data());
    state.avail_in = static_cast<uint32_t>(s.raw.size());
    state.next_out = out.data();
    state.avail_out = static_cast<uint32_t>(out.size());
    const int rc = isal_inflate(&state);
    return rc == ISAL_DECOMP_OK && state.block_state == ISAL_BLOCK_FINISH &&
           state.total_out == s.size && state.crc == s.crc;
}

bool DecodeZlib(z_stream& z, const Stream& s, Bytes& buffer) {
    inflateReset(&z);
    z.next_in = const_cast<Bytef*>(s.raw.data());
    z.avail_in = static_cast<uInt>(s.raw.size());
    uLong crc = 0;
    int rc;
    do {
        z.next_out = buffer.data();
        z.avail_out = static_cast<uInt>(buffer.size());
        rc = inflate(&z, Z_NO_FLUSH);
        crc = crc32(crc, buffer.data(), static_cast<uInt>(buffer.size() - z.avail_out));
    } while (rc == Z_OK);
    return rc == Z_STREAM_END && z.total_out == s.size && crc == s.crc;
}

double ThreadSeconds() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The streams of one encoder and one class, timed together.
struct Group {
    size_t encoder, cls;
    size_t bytes = 0;
    std::vector<const Stream*> streams;
    std::vector<std::vector<double>> seconds;  // per decoder, per round
};

double Best(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path corpus =
        fs::absolute(argc > 1 ? fs::path(argv[1]) : fs::path(DRAVIX_SOURCE_DIR) / "corpus");
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const std::string only = argc > 3 ? argv[3] : "";
    const std::string onlyEncoder = argc > 4 ? argv[4] : "";
    const std::string onlyClass = argc > 5 ? argv[5] : "";
    // The last three only when named: our decoder with one fast loop for
    // every block, or with none.
    const std::vector<std::string> decoders = {"ours",       "libdeflate",   "isal",
                                               "zlib",       "ours-literal", "ours-uniform",
                                               "ours-exact", "ours-symbols"};
    if (!only.empty() && std::find(decoders.begin(), decoders.end(), only) == decoders.end())
        Die("unknown decoder " + only +
            " (ours, libdeflate, isal, zlib, ours-literal, ours-uniform, ours-exact or "
            "ours-symbols)");
    if (!onlyEncoder.empty() &&
        std::find(kEncoders.begin(), kEncoders.end(), onlyEncoder) == kEncoders.end())
        Die("unknown encoder " + onlyEncoder + " (\"zlib -1\", ..., \"7zz -mx9\")");
    if (!onlyClass.empty() &&
        std::find(kClasses.begin(), kClasses.end(), onlyClass) == kClasses.end())
        Die("unknown class " + onlyClass);
    if (!fs::is_directory(corpus / "big") || !fs::is_directory(corpus / "small"))
        Die("no corpus at " + corpus.string() + " (make it with bench/make_corpus.sh)");

    const std::vector<File> files = FindFiles(corpus);
    const std::string fingerprint = Fingerprint(corpus, files);
    const fs::path cacheDir = corpus / "inflate-streams";
    fs::create_directories(cacheDir);

    // Every file's size and CRC-32, then each encoder's streams.
    std::map<std::string, Stream> base;
    size_t largest = 0;
    std::vector<size_t> classBytes(kClasses.size());
    for (const File& f : files) {
        const Bytes data = ReadFile(f.path);
        Stream& s = base[f.key];
        s.size = data.size();
        s.crc = static_cast<uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size())));
        largest = std::max(largest, data.size());
        classBytes[f.cls] += data.size();
    }
    std::vector<std::map<std::string, Stream>> streams(kEncoders.size());
    for (size_t e = 0; e < kEncoders.size(); ++e) {
        if (!onlyEncoder.empty() && kEncoders[e] != onlyEncoder) continue;
        const fs::path cacheFile = cacheDir / ("encoder-" + std::to_string(e) + ".bin");
        std::map<std::string, Bytes> raw;
        if (!LoadStreams(cacheFile, fingerprint, raw)) {
            std::fprintf(stderr, "encoding with %s ...\n", kEncoders[e].c_str());
            raw = EncodeAll(e, files, cacheDir);
            SaveStreams(cacheFile, fingerprint, raw);
        }
        for (auto& [key, bytes] : raw) {
            if (!base.count(key)) continue;
            Stream s = base[key];
            s.raw = std::move(bytes);
            streams[e][key] = std::move(s);
        }
    }

    std::vector<Group> groups;
    for (size_t e = 0; e < kEncoders.size(); ++e) {
        for (size_t c = 0; c < kClasses.size(); ++c) {
            if (!onlyClass.empty() && kClasses[c] != onlyClass) continue;
            Group g{e, c, 0, {}, std::vector<std::vector<double>>(decoders.size())};
            for (const File& f : files) {
                const auto it = streams[e].find(f.key);
                if (f.cls != c || it == streams[e].end()) continue;
                g.streams.push_back(&it->second);
                g.bytes += it->second.size;
            }
            if (!g.streams.empty()) groups.push_back(std::move(g));
        }
    }

    std::printf("corpus %s: %zu files\n", corpus.string().c_str(), files.size());
    for (size_t c = 0; c < kClasses.size(); ++c)
        std::printf("  %-13s %8.1f MB\n", kClasses[c].c_str(), classBytes[c] / 1e6);

    z_stream z{};
    inflateInit2(&z, -15);
    Bytes zlibBuffer(65536);
    libdeflate_decompressor* ld = libdeflate_alloc_decompressor();
    inflate_state isal;
    isal_inflate_init(&isal);
    Bytes whole(largest);
    std::vector<uint16_t> symbols;
    std::set<const Stream*> checkedSymbols;
    const std::vector<std::function<bool(const Stream&)>> decode = {
        [](const Stream& s) { return DecodeOurs(s); },
        [&](const Stream& s) { return DecodeLibdeflate(ld, s, whole); },
        [&](const Stream& s) { return DecodeIsal(isal, s, whole); },
        [&](const Stream& s) { return DecodeZlib(z, s, zlibBuffer); },
        [](const Stream& s) { return DecodeOurs(s, zip::InflateLoop::LiteralRuns); },
        [](const Stream& s) { return DecodeOurs(s, zip::InflateLoop::Uniform); },
        [](const Stream& s) { return DecodeOurs(s, zip::InflateLoop::None); },
        [&](const Stream& s) { return DecodeSymbols(s, symbols, whole, checkedSymbols); },
    };
    // Each round: every group, each decoder in turn on it (the peers then
    // share the machine's state of that moment), each round starting with
    // the next decoder. The order counts where the data do not stay in the
    // cache: a decoder that follows another on the same streams finds them
    // there, and one that follows a decoder that wrote its whole output
    // into a buffer finds the cache full of that output, to be written back
    // first. In the same order every round, ISA-L always had the streams of
    // compressed.bin (12 MB) from libdeflate, and ours the cache of ISA-L's
    // output of the group before (ours 16,000 MB/s there, 32,000 in the
    // other places).
    for (int round = 0; round < rounds; ++round) {
        for (Group& g : groups) {
            for (size_t turn = 0; turn < decoders.size(); ++turn) {
                const size_t d =
                    only.empty() && turn < 3 ? (turn + static_cast<size_t>(round)) % 3 : turn;
                if (only.empty() ? d >= 3 : decoders[d] != only) continue;
                const double start = ThreadSeconds();
                for (const Stream* s : g.streams) {
                    if (!decode[d](*s))
                        Die(decoders[d] + " failed on a stream of " + kEncoders[g.encoder] + ", " +
                            kClasses[g.cls]);
                }
                g.seconds[d].push_back(ThreadSeconds() - start);
            }
        }
    }
    inflateEnd(&z);
    libdeflate_free_decompressor(ld);

    if (!only.empty()) {
        const size_t d = static_cast<size_t>(std::find(decoders.begin(), decoders.end(), only) -
                                             decoders.begin());
        std::printf("best of %d rounds, %s alone, MB/s of output:\n", rounds, only.c_str());
        for (const Group& g : groups) {
            std::printf("  %-15s %-13s %8.0f\n", kEncoders[g.encoder].c_str(),
                        kClasses[g.cls].c_str(), g.bytes / Best(g.seconds[d]) / 1e6);
        }
        return 0;
    }
    std::printf(
        "best of %d rounds (median in brackets), MB/s of output, each decoder with the "
        "CRC-32 of its output;\nratio = peer's time / ours (above 1: ours faster)\n",
        rounds);
    std::printf("  %-15s %-13s %8s %8s %8s %15s %15s\n", "encoder", "class", "ours", "libdef",
                "isa-l", "ours/libdeflate", "ours/isa-l");
    double worstLd = 1e9, worstIsal = 1e9;
    std::string worstLdAt, worstIsalAt;
    for (const Group& g : groups) {
        const double o = Best(g.seconds[0]), l = Best(g.seconds[1]), i = Best(g.seconds[2]);
        const double om = Median(g.seconds[0]), lm = Median(g.seconds[1]),
                     im = Median(g.seconds[2]);
        std::printf("  %-15s %-13s %8.0f %8.0f %8.0f   %5.2fx (%5.2f)   %5.2fx (%5.2f)\n",
                    kEncoders[g.encoder].c_str(), kClasses[g.cls].c_str(), g.bytes / o / 1e6,
                    g.bytes / l / 1e6, g.bytes / i / 1e6, l / o, lm / om, i / o, im / om);
        const std::string at = kEncoders[g.encoder] + ", " + kClasses[g.cls];
        if (l / o < worstLd) worstLd = l / o, worstLdAt = at;
        if (i / o < worstIsal) worstIsal = i / o, worstIsalAt = at;
    }
    std::printf("lowest: ours/libdeflate %.2fx (%s), ours/isa-l %.2fx (%s)\n", worstLd,
                worstLdAt.c_str(), worstIsal, worstIsalAt.c_str());
    return 0;
}
