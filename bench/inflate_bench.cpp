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
// The best round of each counts; MB/s are of uncompressed output (10^6
// bytes per second of this thread's CPU time, which other programs running
// on the machine disturb less than the clock), reported for the large
// files, the small files and all. Naming one decoder runs that one alone
// (no ratios), for a profiler's view of it (perf stat, callgrind).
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
    bool small;    // under corpus/small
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

struct Timing {
    double small = 1e300, large = 1e300;  // best seconds per group
};

// Runs `decode` over every stream, per group, keeping the best time.
void Measure(const std::vector<Stream>& streams, const char* who,
             const std::function<bool(const Stream&)>& decode, Timing& best) {
    for (const bool small : {false, true}) {
        const double start = ThreadSeconds();
        for (size_t i = 0; i < streams.size(); ++i) {
            if (streams[i].small == small && !decode(streams[i])) Fail(who, i);
        }
        const double seconds = ThreadSeconds() - start;
        double& slot = small ? best.small : best.large;
        slot = std::min(slot, seconds);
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
    std::vector<Stream> streams;
    size_t bytes[2] = {0, 0}, compressed[2] = {0, 0};
    size_t largest = 0;
    for (const auto& path : paths) {
        const Bytes data = ReadFile(path);
        const bool small = path.lexically_relative(corpus).begin()->string() == "small";
        streams.push_back(
            {Deflate(data), data.size(),
             static_cast<uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size()))), small});
        bytes[small] += data.size();
        compressed[small] += streams.back().raw.size();
        largest = std::max(largest, data.size());
    }
    std::printf("corpus %s: %zu files\n", corpus.string().c_str(), streams.size());
    std::printf("  large files: %.1f MB -> %.1f MB deflated\n", bytes[0] / 1e6,
                compressed[0] / 1e6);
    std::printf("  small files: %.1f MB -> %.1f MB deflated\n", bytes[1] / 1e6,
                compressed[1] / 1e6);

    z_stream z{};
    inflateInit2(&z, -15);
    Bytes zlibBuffer(65536);
    libdeflate_decompressor* ld = libdeflate_alloc_decompressor();
    Bytes ldOut(largest);

    Timing ours, zlib, libdeflate;
    for (int round = 0; round < rounds; ++round) {
        if (runs("ours")) Measure(streams, "ours", DecodeOurs, ours);
        if (runs("zlib")) {
            Measure(
                streams, "zlib", [&](const Stream& s) { return DecodeZlib(z, s, zlibBuffer); },
                zlib);
        }
        if (runs("libdeflate")) {
            Measure(
                streams, "libdeflate",
                [&](const Stream& s) { return DecodeLibdeflate(ld, s, ldOut); }, libdeflate);
        }
    }
    inflateEnd(&z);
    libdeflate_free_decompressor(ld);

    if (!only.empty()) {
        const Timing& t = only == "ours" ? ours : only == "zlib" ? zlib : libdeflate;
        std::printf(
            "best of %d rounds, %s alone, MB/s of output: large files %.0f, small files "
            "%.0f, all %.0f\n",
            rounds, only.c_str(), bytes[0] / t.large / 1e6, bytes[1] / t.small / 1e6,
            (bytes[0] + bytes[1]) / (t.large + t.small) / 1e6);
        return 0;
    }
    std::printf("best of %d rounds, MB/s of output:\n", rounds);
    std::printf("  (ours and libdeflate with the CRC-32 of the output, zlib without it)\n");
    std::printf("  %-12s %10s %10s %10s %12s %12s %12s\n", "", "ours", "zlib", "libdeflate",
                "ours/zlib", "libdef/zlib", "ours/libdef");
    const auto row = [](const char* name, double n, double o, double zl, double ldf) {
        std::printf("  %-12s %10.0f %10.0f %10.0f %11.2fx %11.2fx %11.2fx\n", name, n / o / 1e6,
                    n / zl / 1e6, n / ldf / 1e6, zl / o, zl / ldf, ldf / o);
    };
    row("large files", static_cast<double>(bytes[0]), ours.large, zlib.large, libdeflate.large);
    row("small files", static_cast<double>(bytes[1]), ours.small, zlib.small, libdeflate.small);
    row("all", static_cast<double>(bytes[0] + bytes[1]), ours.large + ours.small,
        zlib.large + zlib.small, libdeflate.large + libdeflate.small);
    return 0;
}
