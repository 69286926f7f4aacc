// Arbitrary bytes as a draw file of one of eight games, the operator's four
// and four of other shapes (the first byte chooses the game, bits 0, 1 and
// 3, and whether the numbers show sorted, bit 2): the load must keep
// exactly the lines the line rule accepts, every draw kept must be k
// different numbers of 1..n (and its bonus numbers j different of their
// pool, none a main number when they come from the main pool), the message
// must stay short however many lines are bad (a second one only names the
// game the lines are draws of), and the grids and the history
// as of a draw must build. Nothing may crash, leak or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "analyzer/core/history.h"
#include "analyzer/core/wronggame.h"
#include "common/drawline.h"
#include "common/textfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const common::Game* const games[] = {
        &common::OperatorGames()[0],          &common::OperatorGames()[1],
        &common::OperatorGames()[2],          &common::OperatorGames()[3],
        common::GameOfShapeName("5x90"),      common::GameOfShapeName("7x35"),
        common::GameOfShapeName("5x50+2x12"), common::GameOfShapeName("6x59+1"),
    };
    const common::Game& game = *games[(data[0] & 3) | ((data[0] >> 3 & 1) << 2)];
    const bool sorted = (data[0] & 4) != 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    analyzer::History history(".", game);
    const analyzer::LoadReport report = history.LoadText(text, sorted);
    // One message of the bad lines, and a second one only to name the game
    // the lines are draws of.
    if (!report.read || report.messages.size() > (report.likelyGame ? 2u : 1u)) std::abort();
    if (!report.messages.empty() && report.messages[0].size() > 2000) std::abort();
    if (report.likelyGame &&
        (report.messages.size() != 2 ||
         report.messages[1] != analyzer::WrongGameMessage(*report.likelyGame) ||
         *report.likelyGame == game.name))
        std::abort();

    // The same lines, checked one by one, apart from the load.
    int correct = 0;
    common::ForEachLine(common::SkipUtf8Bom(text), [&](std::string_view line) {
        common::DrawLine parts;
        if (common::CheckLine(line, game, parts)) ++correct;
    });
    if (correct != history.DrawCount()) std::abort();

    for (int slot = 0; slot < history.DrawCount(); ++slot) {
        const analyzer::DrawNumbers draw = history.Draws()[slot];
        if (static_cast<int>(draw.size()) != game.drawn) std::abort();
        bool seen[256] = {};
        for (const uint8_t x : draw) {
            if (x < 1 || x > game.highest || seen[x]) std::abort();
            seen[x] = true;
        }
        const analyzer::DrawNumbers bonus = history.Draws().Bonus(slot);
        if (static_cast<int>(bonus.size()) != game.bonusDrawn) std::abort();
        bool seenBonus[256] = {};
        for (const uint8_t x : bonus) {
            if (x < 1 || x > game.BonusPoolHighest() || seenBonus[x]) std::abort();
            if (game.BonusFromMainPool() && seen[x]) std::abort();
            seenBonus[x] = true;
        }
    }
    if (history.MainGrid()->RowCount() != history.MainRowCount()) std::abort();
    history.Grid(analyzer::StatisticsGrid::Table);
    history.Grid(analyzer::StatisticsGrid::Table2);
    if (history.DrawCount() > 0) {
        const analyzer::History cut = history.AsOf(history.DrawCount() / 2);
        if (cut.DrawCount() != history.DrawCount() - history.DrawCount() / 2) std::abort();
        cut.MainGrid();
    }
    return 0;
}
