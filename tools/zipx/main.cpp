// zipx: the dravix ZIP reader on the command line.
//
//   zipx list ARCHIVE [MASK]         one line per matching member, TAB-separated:
//                                    name, size, compressed size, method, ratio
//   zipx extract [--max-size BYTES] ARCHIVE DEST [MASK]
//                                    extracts the matching members into DEST and
//                                    prints the count, or "<status> <name>";
//                                    with --max-size, the run stops before it
//                                    writes more than BYTES (ZipOutputLimit)
//
// No mask means every member. Exit status: 0 on success, 1 when the reader
// reports a failure, 2 for a wrong command line.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>
#include <system_error>

#include "unzip.h"

namespace {

int Usage() {
    std::fputs(
        "usage: zipx list ARCHIVE [MASK]\n"
        "       zipx extract [--max-size BYTES] ARCHIVE DEST [MASK]\n",
        stderr);
    return 2;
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

int Extract(const char* archive, const char* dest, const char* mask,
            std::optional<uint64_t> maxSize) {
    const zip::ExtractResult result = zip::ExtractMatching(archive, dest, mask, maxSize);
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
    const std::string_view command = argc > 1 ? argv[1] : "";
    if (command == "list" && (argc == 3 || argc == 4)) {
        return List(argv[2], argc == 4 ? argv[3] : "");
    }
    if (command == "extract") {
        int first = 2;  // of ARCHIVE DEST [MASK]
        std::optional<uint64_t> maxSize;
        if (argc > 3 && std::string_view(argv[2]) == "--max-size") {
            maxSize = ParseBytes(argv[3]);
            if (!maxSize) return Usage();
            first = 4;
        }
        const int left = argc - first;
        if (left == 2 || left == 3)
            return Extract(argv[first], argv[first + 1], left == 3 ? argv[first + 2] : "", maxSize);
    }
    return Usage();
}
