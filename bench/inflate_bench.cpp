// inflate_bench: our Inflate against zlib and libdeflate on the same raw
// deflate streams.
//
//   inflate_bench [corpus-dir] [repetitions] [ours|zlib|libdeflate]
//
// Every file of the corpus's big/ and small/ folders (default: corpus/ at
// the top of the source tree, made by bench/make_corpus.sh) is compressed once
// with zlib (level 6, raw deflate). Each round then decodes all the streams
// with
//   ours        Inflate through an ExtractFrame over a MemorySource, with
//               the reader's cache between members, CRC-32 included, into
//               a sink that discards the output;
//   zlib        inflate() raw, streaming through one reused 64 KiB buffer;
//   libdeflate  libdeflate_deflate_decompress() into a buffer of the
//               original size (it needs the whole output in memory), then
//               libdeflate_crc32() of that output, as an extraction must.
// Ours and libdeflate both check the CRC-32 against the original's; zlib's
// raw inflate has none, so the ratios against zlib flatter zlib a little.
// MB/s are of uncompressed output (10^6 bytes per second of this thread's
// CPU time, which other programs running on the machine disturb less than
// the clock). The streams are timed in groups: each large file alone, the
// small text files (.txt and .c) and the other small files; the best round
// of each group counts. Rows: every large file, then the large files, the
// small files, the text (the four large text files and the small text
// files) and all. Naming one decoder runs that one alone (no ratios), for a
// profiler's view of it (perf stat, callgrind).
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "frame.h"
#include "inflate.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

struct Stream {
    Bytes raw;     // zlib level 6, raw deflate
    size_t size;   // uncompressed
    uint32_t crc;  // of the uncompressed data
    size_t group;  // index into the groups
};

// The streams timed together: each large file, and the small files in two.
struct Group {
    std::string name;
    bool small = false;
    bool text = false;
    size_t bytes = 0;
    std::vector<size_t> streams;
};

Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Bytes Deflate(const Bytes& data) {
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&z, data.size()));
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) {
        std::fprintf(stderr, "deflate failed\n");
        std::exit(1);
    }
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

class DiscardSink final : public zip::ByteSink {
  public:
    bool Write(const uint8_t*, size_t) override { return true; }
};

void Fail(const char* who, size_t index) {
    std::fprintf(stderr, "%s failed on stream %zu\n", who, index);
    std::exit(1);
}

// What a reader keeps between members (inflate's tables and output buffer),
// handed to every frame as the reader does.
zip::DecoderCache cache;

bool DecodeOurs(const Stream& s) {
    zip::MemorySource source(s.raw.data(), s.raw.size());
    DiscardSink sink;
    zip::ExtractFrame frame(source, sink);
    frame.Cache = &cache;
    frame.CompressedSize = static_cast<int32_t>(s.raw.size());
    return zip::Inflate(frame) == zip::ZipOk && ~frame.CrcRegister == s.crc;
}

bool DecodeZlib(z_stream& z, const Stream& s, Bytes& buffer) {
    inflateReset(&z);
    z.next_in = const_cast<Bytef*>(s.raw.data());
    z.avail_in = static_cast<uInt>(s.raw.size());
    int rc;
    do {
        z.next_out = buffer.data();
        z.avail_out = static_cast<uInt>(buffer.size());
        rc = inflate(&z, Z_NO_FLUSH);
    } while (rc == Z_OK);
    return rc == Z_STREAM_END && z.total_out == s.size;
}

bool DecodeLibdeflate(libdeflate_decompressor* d, const Stream& s, Bytes& out) {
    size_t actual = 0;
    return libdeflate_deflate_decompress(d, s.raw.data(), s.raw.size(), out.data(), s.size,
                                         &actual) == LIBDEFLATE_SUCCESS &&
           actual == s.size && libdeflate_crc32(0, out.data(), actual) == s.crc;
}

double ThreadSeconds() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The best seconds of each group, per decoder.
using Timing = std::vector<double>;

// Runs `decode` over every stream, group by group, keeping each group's best
// time.
void Measure(const std::vector<Stream>& streams, const std::vector<Group>& groups, const char* who,
             const std::function<bool(const Stream&)>& decode, Timing& best) {
    best.resize(groups.size(), 1e300);
    for (size_t g = 0; g < groups.size(); ++g) {
        const double start = ThreadSeconds();
        for (const size_t i : groups[g].streams) {
            if (!decode(streams[i])) Fail(who, i);
        }
        best[g] = std::min(best[g], ThreadSeconds() - start);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path corpus = argc > 1 ? fs::path(argv[1]) : fs::path(DRAVIX_SOURCE_DIR) / "corpus";
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const std::string only = argc > 3 ? argv[3] : "";
    if (!only.empty() && only != "ours" && only != "zlib" && only != "libdeflate") {
        std::fprintf(stderr, "unknown decoder %s (ours, zlib or libdeflate)\n", only.c_str());
        return 1;
    }
    const auto runs = [&only](const char* who) { return only.empty() || only == who; };
    if (!fs::is_directory(corpus / "big") || !fs::is_directory(corpus / "small")) {
        std::fprintf(stderr, "no corpus at %s (make it with bench/make_corpus.sh)\n",
                     corpus.string().c_str());
        return 1;
    }

    // Only the corpus itself: not the archives the extraction benchmark keeps
    // beside it.
    std::vector<fs::path> paths;
    for (const char* group : {"big", "small"}) {
        for (const auto& entry : fs::recursive_directory_iterator(corpus / group)) {
            if (entry.is_regular_file()) paths.push_back(entry.path());
        }
    }
    std::sort(paths.begin(), paths.end());
    // Each large file is a group of its own; the small files form two.
    std::vector<Group> groups;
    const auto isText = [](const fs::path& path) {
        return path.extension() == ".txt" || path.extension() == ".c";
    };
    for (const auto& path : paths) {
        if (path.lexically_relative(corpus).begin()->string() == "big")
            groups.push_back({path.filename().string(), false, isText(path), 0, {}});
    }
    const size_t smallText = groups.size();
    groups.push_back({"small text", true, true, 0, {}});
    groups.push_back({"small other", true, false, 0, {}});

    std::vector<Stream> streams;
    size_t largest = 0;
    for (size_t i = 0, big = 0; i < paths.size(); ++i) {
        const fs::path& path = paths[i];
        const Bytes data = ReadFile(path);
        const bool small = path.lexically_relative(corpus).begin()->string() == "small";
        const size_t group = small ? smallText + (isText(path) ? 0 : 1) : big++;
        streams.push_back(
            {Deflate(data), data.size(),
             static_cast<uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size()))), group});
        groups[group].bytes += data.size();
        groups[group].streams.push_back(streams.size() - 1);
        largest = std::max(largest, data.size());
    }
    std::printf("corpus %s: %zu files\n", corpus.string().c_str(), streams.size());
    for (const bool small : {false, true}) {
        size_t original = 0, deflated = 0;
        for (const Stream& s : streams) {
            if (groups[s.group].small != small) continue;
            original += s.size;
            deflated += s.raw.size();
        }
        std::printf("  %s files: %.1f MB -> %.1f MB deflated\n", small ? "small" : "large",
                    original / 1e6, deflated / 1e6);
    }

    z_stream z{};
    inflateInit2(&z, -15);
    Bytes zlibBuffer(65536);
    libdeflate_decompressor* ld = libdeflate_alloc_decompressor();
    Bytes ldOut(largest);

    Timing ours, zlib, libdeflate;
    for (int round = 0; round < rounds; ++round) {
        if (runs("ours")) Measure(streams, groups, "ours", DecodeOurs, ours);
        if (runs("zlib")) {
            Measure(
                streams, groups, "zlib",
                [&](const Stream& s) { return DecodeZlib(z, s, zlibBuffer); }, zlib);
        }
        if (runs("libdeflate")) {
            Measure(
                streams, groups, "libdeflate",
                [&](const Stream& s) { return DecodeLibdeflate(ld, s, ldOut); }, libdeflate);
        }
    }
    inflateEnd(&z);
    libdeflate_free_decompressor(ld);

    // A row sums the bytes and the best times of the groups it takes.
    struct Row {
        std::string name;
        std::function<bool(const Group&)> takes;
    };
    std::vector<Row> rows;
    for (const Group& g : groups) {
        if (!g.small) rows.push_back({g.name, [&g](const Group& other) { return &other == &g; }});
    }
    rows.push_back({"large files", [](const Group& g) { return !g.small; }});
    rows.push_back({"small files", [](const Group& g) { return g.small; }});
    rows.push_back({"text", [](const Group& g) { return g.text; }});
    rows.push_back({"all", [](const Group&) { return true; }});
    const auto sum = [&groups](const Row& row, const Timing& t) {
        double seconds = 0;
        size_t bytes = 0;
        for (size_t g = 0; g < groups.size(); ++g) {
            if (!row.takes(groups[g])) continue;
            seconds += t.empty() ? 0 : t[g];
            bytes += groups[g].bytes;
        }
        return std::pair<double, double>(static_cast<double>(bytes), seconds);
    };

    if (!only.empty()) {
        const Timing& t = only == "ours" ? ours : only == "zlib" ? zlib : libdeflate;
        std::printf("best of %d rounds, %s alone, MB/s of output:\n", rounds, only.c_str());
        for (const Row& row : rows) {
            const auto [bytes, seconds] = sum(row, t);
            std::printf("  %-20s %10.0f\n", row.name.c_str(), bytes / seconds / 1e6);
        }
        return 0;
    }
    std::printf("best of %d rounds, MB/s of output:\n", rounds);
    std::printf("  (ours and libdeflate with the CRC-32 of the output, zlib without it)\n");
    std::printf("  %-20s %10s %10s %10s %12s %12s %12s\n", "", "ours", "zlib", "libdeflate",
                "ours/zlib", "libdef/zlib", "ours/libdef");
    for (const Row& row : rows) {
        const auto [bytes, o] = sum(row, ours);
        const double zl = sum(row, zlib).second;
        const double ldf = sum(row, libdeflate).second;
        std::printf("  %-20s %10.0f %10.0f %10.0f %11.2fx %11.2fx %11.2fx\n", row.name.c_str(),
                    bytes / o / 1e6, bytes / zl / 1e6, bytes / ldf / 1e6, zl / o, zl / ldf,
                    ldf / o);
    }
    return 0;
}
