// dravix-zipx: the dravix ZIP reader on the command line.
//
//   dravix-zipx list ARCHIVE [MASK]         one line per matching member, TAB-separated:
//                                    name, size, compressed size, method, ratio
//   dravix-zipx extract [-j N] [--max-size BYTES] ARCHIVE DEST [MASK]
//                                    extracts the matching members into DEST and
//                                    prints the count, or "<status> <name>";
//                                    -j: N members at once (default: the number
//                                    of processors), with the results of one at
//                                    a time; with --max-size, the run stops
//                                    before it writes more than BYTES
//                                    (ZipOutputLimit)
//
//   dravix-zipx --help | --version
//
// No mask means every member. An argument that starts with "-" is an option
// (a path that does, is written ./-name). Exit status: 0 on success, 1 when
// the reader reports a failure, 2 for a wrong command line.
#include <sched.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>

#include "common/commandline.h"
#include "unzip.h"

namespace {

constexpr char kUsage[] =
    "usage: dravix-zipx list ARCHIVE [MASK]\n"
    "       dravix-zipx extract [-j N] [--max-size BYTES] ARCHIVE DEST [MASK]\n"
    "       dravix-zipx --help | --version\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

// --help and --version wherever they stand, and options no command knows:
// the exit status when the command line is one of those, else nothing.
std::optional<int> HelpVersionOrUnknownOption(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::fputs(common::VersionText("dravix-zipx").c_str(), stdout);
            return 0;
        }
    }
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.size() > 1 && arg[0] == '-' && arg != "-j" && arg != "--max-size") {
            std::fprintf(stderr, "dravix-zipx: unknown option %s\n", argv[i]);
            return Usage();
        }
    }
    return std::nullopt;
}

int List(const char* archive, const char* mask) {
    const zip::ListResult result =
        zip::ListArchive(archive, mask, [](int32_t, const zip::ReportRecord& record) {
            if (record.Status != zip::ReportListed) return;
            std::printf("%s\t%lld\t%lld\t%u\t%d\n", record.Name.c_str(),
                        static_cast<long long>(record.Size),
                        static_cast<long long>(record.CompressedSize),
                        static_cast<unsigned>(record.Method), static_cast<int>(record.Ratio));
        });
    if (result.Status != zip::ZipOk) {
        std::fprintf(stderr, "%s %d\n", zip::StatusName(result.Status),
                     static_cast<int>(result.Status));
        return 1;
    }
    return 0;
}

// A byte count: decimal digits only, within 64 bits.
std::optional<uint64_t> ParseBytes(std::string_view text) {
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// A number of jobs: 1 to kMaxJobs.
constexpr uint64_t kMaxJobs = 256;
std::optional<unsigned> ParseJobs(std::string_view text) {
    const std::optional<uint64_t> jobs = ParseBytes(text);
    if (!jobs || *jobs == 0 || *jobs > kMaxJobs) return std::nullopt;
    return static_cast<unsigned>(*jobs);
}

// The processors this process may run on.
unsigned Processors() {
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return static_cast<unsigned>(count);
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

int Extract(const char* archive, const char* dest, const char* mask,
            std::optional<uint64_t> maxSize, unsigned jobs) {
    const zip::ExtractResult result = zip::ExtractMatching(archive, dest, mask, maxSize, jobs);
    if (result.Status != zip::ZipOk) {
        std::printf("%d %s\n", static_cast<int>(result.Status), zip::StatusName(result.Status));
        return 1;
    }
    std::printf("%d\n", static_cast<int>(result.Extracted));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // One large buffer: a listing of many members leaves in a few writes.
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    if (const std::optional<int> status = HelpVersionOrUnknownOption(argc, argv)) return *status;
    const std::string_view command = argc > 1 ? argv[1] : "";
    if (command == "list" && (argc == 3 || argc == 4)) {
        return List(argv[2], argc == 4 ? argv[3] : "");
    }
    if (command == "extract") {
        int first = 2;  // of ARCHIVE DEST [MASK], after the options
        std::optional<uint64_t> maxSize;
        std::optional<unsigned> jobs;
        while (argc > first + 1) {
            const std::string_view option = argv[first];
            if (option == "--max-size" && !maxSize) {
                maxSize = ParseBytes(argv[first + 1]);
                if (!maxSize) return Usage();
            } else if (option == "-j" && !jobs) {
                jobs = ParseJobs(argv[first + 1]);
                if (!jobs) return Usage();
            } else {
                break;
            }
            first += 2;
        }
        const int left = argc - first;
        if (left == 2 || left == 3) {
            return Extract(argv[first], argv[first + 1], left == 3 ? argv[first + 2] : "", maxSize,
                           jobs.value_or(Processors()));
        }
    }
    return Usage();
}
