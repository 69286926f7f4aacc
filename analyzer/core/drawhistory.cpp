/*
 * Checks a draw file's text line by line and keeps the correct lines as a draw table plus one
 * string of number and date texts, indexed by starts_. Load gets the text and hands it to
 * LoadText, which builds everything in locals and replaces the members at the end. starts_ holds
 * one entry more than there are draws, and DrawNumber and Date rely on that to find where a slot's
 * text ends. CopyFrom makes the same state from the older part of another history.
 */
#include "analyzer/core/drawhistory.h"

#include <deque>

#include "analyzer/core/wronggame.h"
#include "common/textfile.h"

namespace analyzer {

DrawHistory::DrawHistory(std::string decimalSeparator, const Game& game)
    : decimalSeparator_(std::move(decimalSeparator)), game_(&game), draws_(game) {}

// slot lies in 0..other.DrawCount(), and other must be a different object, since draws_ is emptied
// before other's draws are read. The decimal separator stays this object's own.
void DrawHistory::CopyFrom(const DrawHistory& other, int slot) {
    const auto first = static_cast<size_t>(slot);
    game_ = other.game_;
    draws_ = DrawTable(*other.game_);
    draws_.Reserve(static_cast<size_t>(other.DrawCount() - slot));
    for (int i = slot; i < other.DrawCount(); ++i)
        draws_.SetDraw(other.draws_[i].data(), i - slot, other.draws_.Bonus(i).data());
    // Offsets are rebased to the shortened text: with starts 0, 15, 30 and slot 1, base is 15 and
    // the copy gets 0, 15.
    const uint64_t base = other.starts_[first];
    texts_.assign(other.texts_, static_cast<size_t>(base));
    starts_.clear();
    starts_.reserve(other.starts_.size() - first);
    for (size_t i = first; i < other.starts_.size(); ++i)
        starts_.push_back(other.starts_[i] - base);
    read_ = other.read_;
    sorted_ = other.sorted_;
}

LoadReport DrawHistory::Load(const std::filesystem::path& path, bool sorted) {
    std::string message;
    const std::optional<std::string> text = ReadDrawFileText(path, &message);
    if (!text) return {{message}, false, std::nullopt};
    return LoadText(*text, sorted);
}

LoadReport DrawHistory::LoadText(std::string_view text, bool sorted) {
    text = common::SkipUtf8Bom(text);
    const Game& game = *game_;
    // Two passes over the text and nothing kept per line: the first counts
    // the correct lines (so the draws are allocated once, at their size) and
    // keeps the last bad line numbers, which the message lists first; the
    // second takes the draws.
    size_t lineNumber = 0;
    size_t correct = 0;
    size_t textBytes = 0;
    size_t badCount = 0;
    std::deque<size_t> lastBad;
    common::ForEachLine(text, [&](std::string_view line) {
        ++lineNumber;
        DrawLine parts;
        if (CheckLine(line, game, parts)) {
            ++correct;
            textBytes += parts.drawNumber.size() + 1 + parts.date.size();
            return;
        }
        ++badCount;
        // The deque keeps just the last kListedItems bad line numbers, so a file full of bad lines
        // takes no more memory; badCount still counts them all.
        lastBad.push_back(lineNumber);
        if (lastBad.size() > common::BoundedList::kListedItems) lastBad.pop_front();
    });

    DrawTable draws(game);
    draws.Reserve(correct);
    std::string texts;
    texts.reserve(textBytes);
    std::vector<uint64_t> starts;
    starts.reserve(correct + 1);
    starts.push_back(0);
    common::ForEachLine(text, [&](std::string_view line) {
        DrawLine parts;
        if (!CheckLine(line, game, parts)) return;
        uint8_t bytes[common::kMaxDrawn] = {};
        uint8_t bonus[common::kMaxBonusDrawn] = {};
        ParseNumbers(parts.numbers, bytes, game.drawn);
        ParseNumbers(parts.bonus, bonus, game.bonusDrawn);
        draws.SetDraw(bytes, draws.DrawCount(), bonus);
        texts.append(parts.drawNumber);
        texts.push_back(' ');
        texts.append(parts.date);
        starts.push_back(texts.size());
    });

    LoadReport report{{}, true, std::nullopt};
    if (badCount > 0) {
        // Descending, as the lines were walked from the last to the first.
        common::BoundedList list;
        for (auto it = lastBad.rbegin(); it != lastBad.rend(); ++it)
            list.Add(std::to_string(*it));
        list.AddUnlisted(badCount - lastBad.size());
        report.messages.push_back(IncorrectLinesMessage(list.Text()));
        // Exactly half is not enough: 5 bad lines of 10 give 10 > 10, which is false, while 6 give
        // 12 > 10.
        if (2 * badCount > lineNumber) {
            report.likelyGame = LikelyGame(text, game);
            if (report.likelyGame) report.messages.push_back(WrongGameMessage(*report.likelyGame));
        }
    }

    draws_ = std::move(draws);
    texts_ = std::move(texts);
    starts_ = std::move(starts);
    // Set even when no line was correct, which is how MainRowCount tells a file without draws (2
    // rows) from none read (kMainInitialRows).
    read_ = true;
    sorted_ = sorted;
    return report;
}

// The view points into texts_, so it lasts until the next load or copy. The draw number is all
// digits, so the first space is the separator.
std::string_view DrawHistory::DrawNumber(int slot) const {
    const auto i = static_cast<size_t>(slot);
    const std::string_view both(texts_.data() + starts_[i], starts_[i + 1] - starts_[i]);
    return both.substr(0, both.find(' '));
}

std::string_view DrawHistory::Date(int slot) const {
    const auto i = static_cast<size_t>(slot);
    const std::string_view both(texts_.data() + starts_[i], starts_[i + 1] - starts_[i]);
    return both.substr(both.find(' ') + 1);
}

int DrawHistory::MainRowCount() const {
    if (!read_) return kMainInitialRows;
    return DrawCount() > 0 ? DrawCount() + 1 : 2;
}

}  // namespace analyzer
