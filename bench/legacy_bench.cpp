// How fast our explode and unshrink decode, against 7-Zip (`7zz t`) testing
// the same members in the same run.
//
//     legacy_bench [RUNS]     one line per member, MB/s of both and the ratios
//
// Members: every shrunk and imploded member of tests/fixtures/zip/legacy, and
// larger ones made by the test-only encoders from real data on this machine
// (C headers from /usr/include as text, a shared library as binary), each
// imploded in all four ways and shrunk.
//
// Fair timing: our side decodes through the frame exactly as an extraction
// does (CRC-32 included), into a sink that discards the bytes. 7-Zip's side
// tests an archive that holds `copies` copies of the member (so its own work
// outweighs starting the process), and the time of testing an archive with
// one empty member (process start-up, archive opening) is subtracted. Both
// sides decode the same number of copies, in RUNS rounds (default 9) of one
// run of ours and one of 7zz, one after the other, so that a busy moment of
// the machine falls on both; per member it prints the MB/s of the best run
// of each side and the ratio of those, and the median of the rounds' ratios
// (the steadier figure on a shared machine), for wall-clock and CPU time
// apart (CPU time would show 7zz using more than one core). 7zz's exit status
// must be 0, which also checks the test encoders' members against an
// independent decoder.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/zip/legacy_testkit.h"
#include "tests/zip/zip_test_support.h"
#include "zip/crc32.h"
#include "zip/explode.h"
#include "zip/unshrink.h"
#include "zip/unzip.h"
#include "zip/zipformat.h"

namespace {

namespace fs = std::filesystem;
namespace kit = zip::testkit;
namespace fmt = zip::format;
using Bytes = std::vector<uint8_t>;

struct Member {
    std::string name;
    uint16_t method;
    uint16_t flags;
    Bytes data;  // compressed
    uint32_t size;
    uint32_t crc;
};

class DiscardSink final : public zip::ByteSink {
  public:
    bool Write(const uint8_t*, size_t) override { return true; }
};

// Wall-clock and CPU seconds, each the best of several runs (the machine may
// be shared: the CPU figures are the steadier ones).
struct Timing {
    double wall = 1e300;
    double cpu = 1e300;
    bool ok = true;
    void Keep(double w, double c) {
        wall = std::min(wall, w);
        cpu = std::min(cpu, c);
    }
    void Keep(const Timing& t) {
        Keep(t.wall, t.cpu);
        ok = ok && t.ok;
    }
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double ProcessCpu() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

template <typename F>
Timing TimeOurs(int runs, F&& f) {
    Timing timing;
    for (int i = 0; i < runs; ++i) {
        const double wall = Now(), cpu = ProcessCpu();
        f();
        timing.Keep(Now() - wall, ProcessCpu() - cpu);
    }
    return timing;
}

// Runs `7zz t` on the archive, silently, `runs` times; its CPU time comes from
// the child's resource usage.
Timing Time7z(const fs::path& archive, int runs) {
    Timing timing;
    for (int i = 0; i < runs; ++i) {
        const double start = Now();
        const pid_t pid = fork();
        if (pid == 0) {
            execlp("7zz", "7zz", "t", "-bso0", "-bsp0", "-bse0", archive.c_str(),
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        const bool waited = pid > 0 && wait4(pid, &status, 0, &usage) == pid;
        const auto seconds = [](const timeval& t) {
            return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
        };
        timing.Keep(Now() - start, seconds(usage.ru_utime) + seconds(usage.ru_stime));
        timing.ok = timing.ok && waited && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    return timing;
}

// Every shrunk and imploded member of the legacy fixtures, found through the
// reader's directory cursor; flags, CRC-32 and data offset come from the
// member's local header.
std::vector<Member> FixtureMembers() {
    std::vector<Member> members;
    const fs::path dir = fs::path(DRAVIX_SOURCE_DIR) / "tests/fixtures/zip/legacy";
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        const Bytes archive = zip::testing::ReadFile(file);
        zip::DirCursor cursor;
        for (int32_t status = zip::DirFindFirst(file.string(), cursor); status == zip::ZipOk;
             status = zip::DirFindNext(cursor)) {
            if (cursor.Method != 1 && cursor.Method != 6) continue;
            const uint8_t* header = archive.data() + zip::LocalHeaderPosition(cursor);
            const auto data = header + fmt::kLocalHeaderSize +
                              fmt::Load16(header + fmt::kLocalNameLength) +
                              fmt::Load16(header + fmt::kLocalExtraLength);
            members.push_back({file.filename().string() + ":" + cursor.Name, cursor.Method,
                               fmt::Load16(header + fmt::kLocalFlags),
                               Bytes(data, data + cursor.CompressedSize),
                               static_cast<uint32_t>(cursor.UncompressedSize),
                               fmt::Load32(header + fmt::kLocalCrc)});
        }
        zip::DirClose(cursor);
    }
    return members;
}

// A stored-looking archive of `copies` copies of the member, for 7zz.
Bytes ArchiveOfCopies(const Member& m, int copies) {
    std::vector<zip::testing::Entry> entries(static_cast<size_t>(copies));
    for (int i = 0; i < copies; ++i) {
        zip::testing::Entry& e = entries[static_cast<size_t>(i)];
        e.name = std::to_string(i);
        e.name.insert(e.name.begin(), 'm');
        e.payload = m.data;
        e.crc = m.crc;
        e.size = m.size;
        e.method = m.method;
        e.flags = m.flags;
    }
    return zip::testing::BuildArchive(entries);
}

Bytes HeaderText(size_t size) {
    std::vector<fs::path> headers;
    for (const auto& entry : fs::recursive_directory_iterator(
             "/usr/include", fs::directory_options::skip_permission_denied)) {
        if (entry.is_regular_file() && entry.path().extension() == ".h")
            headers.push_back(entry.path());
    }
    std::sort(headers.begin(), headers.end());
    Bytes text;
    for (const fs::path& h : headers) {
        if (text.size() >= size) break;
        const Bytes bytes = zip::testing::ReadFile(h);
        text.insert(text.end(), bytes.begin(), bytes.end());
    }
    text.resize(std::min(text.size(), size));
    return text;
}

Bytes LibraryBytes(size_t size) {
    for (const char* candidate : {"/usr/lib/x86_64-linux-gnu/libQt6Core.so.6",
                                  "/usr/lib/x86_64-linux-gnu/libstdc++.so.6", "/proc/self/exe"}) {
        if (!fs::exists(candidate)) continue;
        Bytes bytes = zip::testing::ReadFile(candidate);
        bytes.resize(std::min(bytes.size(), size));
        return bytes;
    }
    return {};
}

std::vector<Member> EncodedMembers() {
    std::vector<Member> members;
    struct Source {
        const char* name;
        Bytes bytes;
    };
    const Source sources[] = {{"headers", HeaderText(4u << 20)},
                              {"libQt6Core", LibraryBytes(4u << 20)}};
    for (const Source& s : sources) {
        if (s.bytes.empty()) continue;
        const uint32_t size = static_cast<uint32_t>(s.bytes.size());
        const uint32_t crc = zip::Crc32(s.bytes.data(), s.bytes.size());
        for (const bool large : {false, true}) {
            for (const bool literalTree : {false, true}) {
                kit::Imploded imploded = kit::ImplodeForTest(s.bytes, {large, literalTree});
                members.push_back({std::string(s.name) + " implode " + (large ? "8K" : "4K") +
                                       (literalTree ? " 3 trees" : " 2 trees"),
                                   6, imploded.flags, std::move(imploded.data), size, crc});
            }
        }
        members.push_back(
            {std::string(s.name) + " shrink", 1, 0, kit::ShrinkForTest(s.bytes).data, size, crc});
    }
    return members;
}

// Decodes `copies` times; false when any copy fails or mismatches.
bool DecodeOurs(const Member& m, int copies) {
    Bytes data = m.data;
    data.insert(data.end(), {'P', 'K', 1, 2});  // what follows a member in an archive
    DiscardSink sink;
    bool ok = true;
    for (int i = 0; i < copies; ++i) {
        const auto result = kit::DecodeWith(
            m.method == 1 ? zip::Unshrink : zip::Explode, data,
            {m.flags, static_cast<int32_t>(m.data.size()), static_cast<int32_t>(m.size)}, sink);
        ok = ok && result.status == zip::ZipOk && result.crc == m.crc;
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const fs::path dir =
        fs::temp_directory_path() / ("dravix-legacy-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);

    // 7zz's fixed cost: start-up and opening an archive of one empty member.
    const fs::path emptyArchive = dir / "empty.zip";
    zip::testing::WriteFile(emptyArchive, zip::testing::BuildArchive({zip::testing::Entry{}}));
    const Timing noop = Time7z(emptyArchive, 9);
    std::printf(
        "7zz start-up (testing one empty member): %.1f ms wall, %.1f ms CPU; "
        "subtracted below\n\n",
        noop.wall * 1e3, noop.cpu * 1e3);

    std::vector<Member> members = FixtureMembers();
    for (Member& m : EncodedMembers())
        members.push_back(std::move(m));

    std::printf("%-40s %7s %8s %6s | %-30s| %s\n", "", "", "", "", "MB/s by wall time",
                "MB/s by CPU time");
    std::printf("%-40s %7s %8s %6s | %6s %6s %7s %7s | %6s %6s %7s %7s\n", "member", "method",
                "size", "copies", "ours", "7zz", "ratio", "median", "ours", "7zz", "ratio",
                "median");
    bool allOk = true;
    for (const Member& m : members) {
        // About 32 MB of output per timed run, at least 4 copies.
        const int copies =
            static_cast<int>(std::max<uint64_t>(4, (32u << 20) / std::max(m.size, 1u)));
        const double total = double(m.size) * copies / 1e6;
        const bool oursOk = DecodeOurs(m, 1);
        allOk = allOk && oursOk;
        const char* method = m.method == 1 ? "shrink" : "implode";
        const char* failed = oursOk ? "" : "  DECODE FAILED";
        if (m.size <= 32768) {
            const Timing ours = TimeOurs(5, [&] { DecodeOurs(m, copies); });
            std::printf("%-40s %7s %8u %6d | %6.1f %6s %7s %7s | %6.1f %6s %7s %7s%s\n",
                        m.name.c_str(), method, m.size, copies, total / ours.wall, "-", "-", "-",
                        total / ours.cpu, "-", "-", "-", failed);
            continue;
        }
        const fs::path archive = dir / "copies.zip";
        zip::testing::WriteFile(archive, ArchiveOfCopies(m, copies));
        Timing ours, theirs;
        std::vector<double> wallRatios, cpuRatios;
        for (int round = 0; round < rounds; ++round) {
            const Timing o = TimeOurs(1, [&] { DecodeOurs(m, copies); });
            const Timing t = Time7z(archive, 1);
            ours.Keep(o);
            theirs.Keep(t);
            wallRatios.push_back(std::max(t.wall - noop.wall, 1e-9) / o.wall);
            cpuRatios.push_back(std::max(t.cpu - noop.cpu, 1e-9) / o.cpu);
        }
        const double theirWall = std::max(theirs.wall - noop.wall, 1e-9);
        const double theirCpu = std::max(theirs.cpu - noop.cpu, 1e-9);
        std::printf(
            "%-40s %7s %8u %6d | %6.1f %6.1f %6.2fx %6.2fx | %6.1f %6.1f %6.2fx %6.2fx%s%s\n",
            m.name.c_str(), method, m.size, copies, total / ours.wall, total / theirWall,
            theirWall / ours.wall, Median(wallRatios), total / ours.cpu, total / theirCpu,
            theirCpu / ours.cpu, Median(cpuRatios), failed, theirs.ok ? "" : "  7ZZ FAILED");
        allOk = allOk && theirs.ok;
    }
    std::printf(
        "\nratio = 7zz time / our time (above 1: we are faster), of the best of %d runs each;\n"
        "median = the median of the %d rounds' ratios (one run of each side per round).\n",
        rounds, rounds);
    fs::remove_all(dir);
    return allOk ? 0 : 1;
}
