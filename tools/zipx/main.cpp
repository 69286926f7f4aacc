// zipx: the dravix ZIP reader on the command line.
//
//   zipx list ARCHIVE [MASK]         one line per matching member, TAB-separated:
//                                    name, size, compressed size, method, ratio
//   zipx extract ARCHIVE DEST [MASK] extracts the matching members into DEST and
//                                    prints the count, or "<status> <name>"
//
// No mask means every member. Exit status: 0 on success, 1 when the reader
// reports a failure, 2 for a wrong command line.
#include <cstdio>
#include <string_view>

#include "unzip.h"

namespace {

int Usage() {
    std::fputs(
        "usage: zipx list ARCHIVE [MASK]\n"
        "       zipx extract ARCHIVE DEST [MASK]\n",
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

int Extract(const char* archive, const char* dest, const char* mask) {
    const zip::ExtractResult result = zip::ExtractMatching(archive, dest, mask);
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
    if (command == "extract" && (argc == 4 || argc == 5)) {
        return Extract(argv[2], argv[3], argc == 5 ? argv[4] : "");
    }
    return Usage();
}
