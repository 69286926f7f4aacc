// Arbitrary bytes as a ZIP archive: ListArchive reports every member, then
// ExtractMatching writes every member into a scratch folder, once in its
// serial run and once with three jobs; the folder is emptied after each.
// Nothing may crash, leak, read out of bounds or write outside the scratch
// folder, and both runs must count alike and leave the same files. A run
// that stops at a member may have made folders for members after it (the
// parallel run makes them ahead); beside that, the trees are the same,
// each path's mode and each file's time included.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>

#include "fuzz/fuzz_scratch.h"
#include "zip/unzip.h"

namespace fs = std::filesystem;

namespace {

// What a run left under dest: each path, "/" and its mode for a folder,
// else the file's mode, time and bytes.
std::map<std::string, std::string> TreeOf(const std::string& dest) {
    std::map<std::string, std::string> tree;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(dest, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        const std::string path = fs::relative(it->path(), dest).string();
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) != 0) std::abort();
        const std::string mode = std::to_string(st.st_mode & 07777);
        if (S_ISDIR(st.st_mode)) {
            tree[path] = "/" + mode;
        } else {
            std::ifstream in(it->path(), std::ios::binary);
            tree[path] =
                mode + " " + std::to_string(st.st_mtime) + " " +
                std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    return tree;
}

// Whether the parallel run's tree is the serial run's, but for empty
// folders where the run stopped early.
bool SameTrees(const std::map<std::string, std::string>& serial,
               const std::map<std::string, std::string>& parallel, bool stopped) {
    if (!stopped) return serial == parallel;
    for (const auto& [path, bytes] : serial) {
        const auto found = parallel.find(path);
        if (found == parallel.end() || found->second != bytes) return false;
    }
    for (const auto& [path, bytes] : parallel) {
        if (!serial.contains(path) && !bytes.starts_with('/')) return false;
    }
    return true;
}

bool SameCounts(const zip::ExtractResult& a, const zip::ExtractResult& b) {
    return a.Status == b.Status && a.Extracted == b.Extracted && a.Files == b.Files &&
           a.Failed == b.Failed && a.LastFailure == b.LastFailure;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz::Scratch scratch("unzip-fuzz");
    fuzz::WriteWhole(scratch.archive, data, size);

    zip::ListArchive(scratch.archive, "*.*", [](int32_t, const zip::ReportRecord&) {});
    const zip::ExtractResult serial = zip::ExtractMatching(scratch.archive, scratch.dest, "");
    const auto serialTree = TreeOf(scratch.dest);
    std::error_code ignored;
    fs::remove_all(scratch.dest, ignored);
    const zip::ExtractResult parallel =
        zip::ExtractMatching(scratch.archive, scratch.dest, "", std::nullopt, 3);
    if (!SameCounts(serial, parallel) ||
        !SameTrees(serialTree, TreeOf(scratch.dest), serial.Status != zip::ZipOk)) {
        std::abort();
    }

    fs::remove_all(scratch.dest, ignored);
    // Every member lands under dest: nothing else may appear beside it.
    for (const auto& item : fs::directory_iterator(scratch.root)) {
        if (item.path() != scratch.archive) std::abort();
    }
    return 0;
}
