// Arbitrary bytes as a ZIP archive: ListArchive reports every member, then
// ExtractMatching writes every member into a scratch folder, which is
// emptied again after each input. Nothing may crash, leak, read out of
// bounds or write outside the scratch folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz_scratch.h"
#include "unzip.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz::Scratch scratch("unzip-fuzz");
    fuzz::WriteWhole(scratch.archive, data, size);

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
