/*
 * Turns the text of a draw file into a table of draws plus one packed string of their number and
 * date texts, and derives grids, run counts and copy text from these. LoadText builds the new
 * contents in local variables and then moves them into the members, dropping the cached grids.
 * MainGrid and Grid fill those caches on first use, and the statistics grids are built from the
 * main grid as well as from the draws. CountRun and WriteMainCopyAll work from the draws and leave
 * the caches alone. Slot 0 is the first correct line of the file.
 */
#include "analyzer/core/history.h"

#include <deque>

#include "analyzer/core/loadmessages.h"
#include "analyzer/core/maingrid.h"
#include "common/textfile.h"

namespace analyzer {

History::History(std::string decimalSeparator) : decimalSeparator_(std::move(decimalSeparator)) {}

// Copies the tail of the packed texts and shifts its offsets to start at 0. With 15 characters a
// draw, starts_ {0, 15, 30, 45} and slot 1 give base 15 and offsets {0, 15, 30}.
History History::AsOf(int slot) const {
    const auto first = static_cast<size_t>(slot);
    History cut(decimalSeparator_);
    cut.draws_.Reserve(static_cast<size_t>(DrawCount() - slot));
    for (int i = slot; i < DrawCount(); ++i)
        cut.draws_.SetDraw(draws_[i].data(), i - slot);
    const uint64_t base = starts_[first];
    cut.texts_.assign(texts_, static_cast<size_t>(base));
    // A new History already holds one 0 here, which would put every offset one place off.
    cut.starts_.clear();
    cut.starts_.reserve(starts_.size() - first);
    // Runs to the end of starts_, one past the last draw, because that last offset closes the last
    // text.
    for (size_t i = first; i < starts_.size(); ++i)
        cut.starts_.push_back(starts_[i] - base);
    cut.read_ = read_;
    cut.sorted_ = sorted_;
    return cut;
}

LoadReport History::Load(const std::filesystem::path& path, bool sorted) {
    std::string message;
    const std::optional<std::string> text = ReadDrawFileText(path, &message);
    if (!text) return {{message}, false};
    return LoadText(*text, sorted);
}

LoadReport History::LoadText(std::string_view text, bool sorted) {
    text = common::SkipUtf8Bom(text);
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
        if (CheckLine(line, parts)) {
            ++correct;
            // The 1 is the space written between number and date in the second pass.
            textBytes += parts.drawNumber.size() + 1 + parts.date.size();
            return;
        }
        ++badCount;
        lastBad.push_back(lineNumber);
        // Bounds the memory for a file full of bad lines; badCount still counts them all.
        if (lastBad.size() > common::BoundedList::kListedItems) lastBad.pop_front();
    });

    DrawTable draws;
    draws.Reserve(correct);
    std::string texts;
    texts.reserve(textBytes);
    std::vector<uint64_t> starts;
    starts.reserve(correct + 1);
    starts.push_back(0);
    common::ForEachLine(text, [&](std::string_view line) {
        DrawLine parts;
        // Must be the same test as in the first pass, or the reserved sizes and the reported lines
        // would not match the draws kept.
        if (!CheckLine(line, parts)) return;
        uint8_t bytes[kNumbersPerDraw] = {};
        ParseNumbers(parts.numbers, bytes);
        draws.SetDraw(bytes, draws.DrawCount());
        texts.append(parts.drawNumber);
        // DrawNumber and Date split at the first space, so a draw number must not contain one.
        texts.push_back(' ');
        texts.append(parts.date);
        // The end of this text is also the start of the next, so starts has one entry more than
        // there are draws.
        starts.push_back(texts.size());
    });

    LoadReport report{{}, true};
    if (badCount > 0) {
        // Descending, as the lines were walked from the last to the first.
        common::BoundedList list;
        for (auto it = lastBad.rbegin(); it != lastBad.rend(); ++it)
            list.Add(std::to_string(*it));
        // The lines that fell out of lastBad: 12 bad lines with 5 kept would leave 7 unlisted.
        list.AddUnlisted(badCount - lastBad.size());
        report.messages.push_back(IncorrectLinesMessage(list.Text()));
    }

    // The members change from here on, so an exception during the parsing above leaves the old
    // document whole.
    draws_ = std::move(draws);
    texts_ = std::move(texts);
    starts_ = std::move(starts);
    read_ = true;
    sorted_ = sorted;
    mainGrid_.reset();
    table_.reset();
    table2_.reset();
    return report;
}

// The view points into texts_ and ends with the next successful load. For "1234 12.03.2005" the
// space is at 4, which gives "1234" here and the text from 5 on in Date.
std::string_view History::DrawNumber(int slot) const {
    const auto i = static_cast<size_t>(slot);
    const std::string_view both(texts_.data() + starts_[i], starts_[i + 1] - starts_[i]);
    return both.substr(0, both.find(' '));
}

std::string_view History::Date(int slot) const {
    const auto i = static_cast<size_t>(slot);
    const std::string_view both(texts_.data() + starts_[i], starts_[i + 1] - starts_[i]);
    return both.substr(both.find(' ') + 1);
}

int History::MainRowCount() const {
    if (!read_) return kMainInitialRows;
    return DrawCount() > 0 ? DrawCount() + 1 : 2;
}

std::shared_ptr<const TextGrid> History::MainGrid() const {
    if (!mainGrid_) mainGrid_ = std::make_shared<const TextGrid>(BuildMainGrid(*this));
    return mainGrid_;
}

std::shared_ptr<const TextGrid> History::Grid(StatisticsGrid which) const {
    // A reference to the member itself, so that the assignment below fills the cache.
    std::shared_ptr<const TextGrid>& grid = which == StatisticsGrid::Table ? table_ : table2_;
    if (!grid) {
        const bool table = which == StatisticsGrid::Table;
        TextGrid built(table ? kTableColumns : kTable2Columns, 2, kTableDefaultColWidth);
        if (table) {
            BuildNumberTable(draws_, *MainGrid(), built);
        } else {
            BuildEvenTable(draws_, *MainGrid(), built);
        }
        grid = std::make_shared<const TextGrid>(std::move(built));
    }
    return grid;
}

// Computes all the statistics of the draw and picks one. col is a column of the grid, not an index
// into values: the first statistic column gives values[0], and a column before it is out of range.
int History::MeasureValue(StatisticsGrid which, int col, int slot) const {
    int values[kStatColumns];
    if (which == StatisticsGrid::Table) {
        NumberTableValues(draws_[slot].data(), values);
        return values[col - kFirstStatColumn];
    }
    EvenTableValues(draws_[slot].data(), values);
    return values[col - kFirstFlagColumn];
}

// Counts from slot 0 up to the first value not strictly beyond the threshold. Above 3, the values
// 5, 4, 3, 6 give 2.
RunCount History::CountRun(StatisticsGrid which, std::string_view threshold, int col,
                           bool above) const {
    // The rows of the statistics grid as it would be built, without building
    // it: row r holds the value of draw r - 1, and the rows past the last
    // draw (a document that kept no draw) are empty, no integer.
    const std::optional<double> t = stats::ReadThreshold(threshold);
    if (!t) return {"N", std::nullopt};
    int n = 0;
    for (; n < DrawCount(); ++n) {
        const double v = MeasureValue(which, col, n);
        // An equal value ends the run, and the negated form makes a NaN threshold end it at once
        // too.
        if (above ? !(v > *t) : !(v < *t)) return {std::to_string(n), std::nullopt};
    }
    // Reached when no draw ended the run. With 3 draws this is 4 - 1 > 3, false; it holds when
    // there are no draws, as the grid then still has an empty data row.
    if (MainRowCount() - 1 > DrawCount()) return {"", std::string()};
    return {std::to_string(n), std::nullopt};
}

RunCount History::CountRunAbove(StatisticsGrid which, std::string_view threshold, int col) const {
    return CountRun(which, threshold, col, true);
}

RunCount History::CountRunBelow(StatisticsGrid which, std::string_view threshold, int col) const {
    return CountRun(which, threshold, col, false);
}

void History::WriteMainCopyAll(std::ostream& out) const {
    TextGrid header = MakeMainGrid();
    SetMainGridLayout(header);
    std::string line;
    AppendCopyLine(line, kMainColumns, [&](int c) { return header.Cell(c, 0); });
    out << line;
    MainRow row;
    for (int slot = 0; slot < DrawCount(); ++slot) {
        row.Format(*this, slot);
        // The string is reused, so the previous row has to go first.
        line.clear();
        AppendCopyLine(line, kMainColumns, [&](int c) { return row.Cell(c); });
        out << line;
    }
}

}  // namespace analyzer
