// Arbitrary bytes as a ZIP archive: ListArchive reports every member, then
// ExtractMatching writes every member into a scratch folder, which is
// emptied again after each input. Nothing may crash, leak, read out of
// bounds or write outside the scratch folder.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "unzip.h"

namespace {

namespace fs = std::filesystem;

// A private folder for the whole run: the archive file and the extraction
// destination, removed at exit.
struct Scratch {
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "unzip-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        root = pattern;
        archive = (root / "input.zip").string();
        dest = (root / "out").string();
    }
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    fs::path root;
    std::string archive;
    std::string dest;
};

void WriteWhole(const std::string& path, const uint8_t* data, size_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) std::abort();
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n <= 0) std::abort();
        data += n;
        size -= static_cast<size_t>(n);
    }
    ::close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Scratch scratch;
    WriteWhole(scratch.archive, data, size);

    zip::ListArchive(scratch.archive, "*.*", [](int32_t, const zip::ReportRecord&) {});
    zip::ExtractMatching(scratch.archive, scratch.dest, "");

    std::error_code ignored;
    fs::remove_all(scratch.dest, ignored);
    // Every member lands under dest: nothing else may appear beside it.
    for (const auto& item : fs::directory_iterator(scratch.root)) {
        if (item.path() != scratch.archive) std::abort();
    }
    return 0;
}
