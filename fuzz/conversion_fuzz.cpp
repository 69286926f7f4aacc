// Arbitrary bytes as the operator's result file of one of the four games
// (the first byte chooses the game and "Format 2"), through the updater's
// check and conversion, and the draw file it writes through the analyzer's
// load: every line the updater writes must be a draw the analyzer reads,
// as many as the check counted, newest first. Nothing may crash, leak or
// read out of bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "analyzer/core/drawhistory.h"
#include "common/drawline.h"
#include "common/textfile.h"
#include "updater/core/conversion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int gameIndex = data[0] % common::kOperatorGameCount;
    const bool format2 = (data[0] & 4) != 0;
    const common::Game& game = *common::OperatorGame(gameIndex);
    const std::string_view source(reinterpret_cast<const char*>(data + 1), size - 1);

    const updater::ResultCheck check = updater::CheckResult(source, gameIndex, format2);
    updater::ConvertSummary summary;
    const std::string text = updater::ConvertResult(source, gameIndex, format2, {}, &summary);
    if (summary.sourceDraws != check.draws || summary.draws != check.draws) std::abort();

    // Every line written is a draw of the game, as the analyzer reads one.
    int64_t lines = 0;
    const bool numbersOnly = gameIndex == 1 && !format2;
    common::ForEachLine(text, [&](std::string_view line) {
        ++lines;
        common::DrawLine parts;
        if (numbersOnly ? !common::CheckNumbersLine(line, game)
                        : !common::CheckLine(line, game, parts))
            std::abort();
    });
    if (lines != check.draws) std::abort();
    if (text.find('\0') != std::string::npos) std::abort();
    if (!numbersOnly) {
        analyzer::DrawHistory history(".", game);
        const analyzer::LoadReport report = history.LoadText(text, true);
        if (!report.messages.empty() || history.DrawCount() != check.draws) std::abort();
        if (check.draws > 0 && history.DrawNumber(0) != summary.newestNumber) std::abort();
    }
    return 0;
}
