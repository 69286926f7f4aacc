// Time and peak memory of loading a draw file as `dravix --export main`
// does (read, check every line, fill the draw table and the main grid, the
// measures, the Copy All text), against merely reading the same file's
// bytes, on three files: a history of valid draws, a file of empty lines
// and a file of bad lines.
//
//     load_bench [MEGABYTES]     default 200 for the history, half of it
//                                for the two files of bad input
//
// Each load runs in a child process of its own, so that the peak memory
// (the child's maximum resident set) belongs to that load alone. The lines
// show the time and peak of the load, the same for the read, and the peak
// against the file's size.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <streambuf>
#include <string>

#include "analyzer/core/export.h"
#include "common/textfile.h"

namespace {

namespace fs = std::filesystem;

// Writes lines until the file holds at least bytes bytes.
template <typename Line>
fs::path WriteFile(const std::string& name, uint64_t bytes, Line&& line) {
    const fs::path path = fs::temp_directory_path() / ("dravix-load-bench-" + name + ".txt");
    std::ofstream out(path, std::ios::binary);
    std::string buffer;
    uint64_t written = 0;
    for (uint64_t i = 0; written < bytes; ++i) {
        buffer.clear();
        line(i, buffer);
        out << buffer;
        written += buffer.size();
    }
    return path;
}

// Output that goes nowhere, as a terminal or a pipe would take it: the load
// is measured, not a copy of its output.
class NullBuffer : public std::streambuf {
  protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

struct Measure {
    double seconds = 0;
    double peakMegabytes = 0;
    bool ok = false;
};

// Runs f in a child process; its wall time and maximum resident set.
template <typename F>
Measure InChild(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(f() ? 0 : 1);
    int status = 0;
    rusage usage{};
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid) return {};
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return {took.count(), static_cast<double>(usage.ru_maxrss) / 1024.0,
            WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

void Compare(const char* what, const fs::path& path) {
    const double megabytes = static_cast<double>(fs::file_size(path)) / (1024.0 * 1024.0);
    const Measure read = InChild([&] { return common::ReadFileBytes(path).has_value(); });
    const Measure load = InChild([&] {
        NullBuffer nowhere;
        std::ostream out(&nowhere);
        std::ostream err(&nowhere);
        return analyzer::RunExport({"main", path.string()}, path.parent_path(), ".", out, err) == 0;
    });
    std::printf(
        "%-14s %7.0f MB   load %7.2f s %8.0f MB   read %6.2f s %6.0f MB   "
        "load/read %5.1fx time   peak %5.2fx file%s\n",
        what, megabytes, load.seconds, load.peakMegabytes, read.seconds, read.peakMegabytes,
        load.seconds / read.seconds, load.peakMegabytes / megabytes,
        load.ok && read.ok ? "" : "   (FAILED)");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const uint64_t megabytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 200;
    const uint64_t history = megabytes << 20;
    const fs::path draws = WriteFile("history", history, [](uint64_t i, std::string& line) {
        uint64_t x = i * 0x9E3779B97F4A7C15u + 1;
        line = std::to_string(9999999 - i % 9999999) + " 12.03.2005";
        for (int j = 0; j < 6; ++j) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            line += ' ' + std::to_string(x % 52 + 1);
        }
        line += "\r\n";
    });
    Compare("history", draws);
    fs::remove(draws);
    const fs::path empty =
        WriteFile("empty", history / 2, [](uint64_t, std::string& line) { line = "\n"; });
    Compare("empty lines", empty);
    fs::remove(empty);
    const fs::path bad =
        WriteFile("bad", history / 2, [](uint64_t, std::string& line) { line = "bad line\n"; });
    Compare("bad lines", bad);
    fs::remove(bad);
    return 0;
}
