// Arbitrary bytes as a history file of another source, through the
// importer, for one of a few games (first byte) and with or without a
// separator and a date form set (second byte). Every draw written must be a
// correct draw line of the game, and every row is a draw or left out.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/drawline.h"
#include "common/importer.h"
#include "common/textfile.h"

namespace {

const char* const kGames[] = {"5x90", "6x49", "5x50+2x12", "6x59+1", "3x10", "20x80", "1x2"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const common::Game& game =
        *common::GameOfShapeName(kGames[data[0] % (sizeof kGames / sizeof kGames[0])]);
    common::ImportOptions options;
    static const char* const kSeparators[] = {"", ";", ",", "tab", "space", "|"};
    static const char* const kDates[] = {"", "DMY", "MDY", "YMD", "none"};
    common::ParseImportOptions(kSeparators[data[1] % 6], kDates[(data[1] / 6) % 5],
                               data[1] >= 240 ? "main=2" : "", options);
    const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);
    static const std::vector<const common::Game*> hints{&common::KOfN(5, 90), &common::KOfN(6, 49)};
    const common::ImportResult result = common::ImportHistory(bytes, game, options, hints);
    if (!result.error.empty() && !result.draws.empty()) std::abort();
    if (result.leftOut.size() > result.leftOutCount) std::abort();
    if (result.fileOrder.size() != result.draws.size()) std::abort();
    size_t lines = 0;
    common::ForEachLine(common::DrawFileText(result, game), [&](std::string_view line) {
        common::DrawLine parts;
        if (!common::CheckLine(line, game, parts)) std::abort();
        ++lines;
    });
    if (lines != result.draws.size()) std::abort();
    return 0;
}
