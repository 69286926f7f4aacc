#include "updater/core/conversion.h"

#include <algorithm>

#include "common/drawline.h"
#include "common/textfile.h"
#include "updater/core/games.h"

namespace updater {
namespace {

// Whether the game keeps token n (counted from 1).
bool Keeps(int gameIndex, bool format2, int n) {
    switch (gameIndex) {
        case 0:
            return n <= 2 || (n >= 5 && n <= 9);
        case kDravixGame:
            return (format2 && n <= 2) || (n >= 5 && n <= 10);
        case 2:
            return n <= 2 || (n >= 5 && n <= 7);
        case 3:
            return n != 3 && n != 4;
        default:
            return false;
    }
}

bool IsDigits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A converted line that holds a draw: its first token is a number.
bool IsDrawLine(std::string_view converted) {
    const std::string_view line = common::TrimControlAndSpace(converted);
    return IsDigits(line.substr(0, line.find(' ')));
}

// Token n (from 1) of a source line, as FilterLine counts tokens.
std::string_view SourceToken(std::string_view line, int n) {
    line = common::TrimControlAndSpace(line);
    for (int i = 1; i < n; ++i) {
        const size_t space = line.find(' ');
        if (space == std::string_view::npos) return {};
        line.remove_prefix(space + 1);
    }
    return line.substr(0, line.find(' '));
}

// Where a text ends: at its first NUL byte.
std::string_view UpToNul(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

}  // namespace

std::string FilterLine(std::string_view line, int gameIndex, bool format2) {
    const std::string s = std::string(common::TrimControlAndSpace(line)) + ' ';
    std::string result;
    size_t tokenStart = 0;  // token n > 1 starts at the space that closed token n - 1
    int n = 1;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != ' ') continue;
        if (Keeps(gameIndex, format2, n)) result.append(s, tokenStart, i - tokenStart);
        tokenStart = i;
        ++n;
    }
    if (gameIndex == kDravixGame) return std::string(common::TrimControlAndSpace(result));
    return result;
}

std::string HeadFileName(bool format2) {
    return format2 ? "head_1.txt" : "head.txt";
}

std::string JoinDrawLines(const std::vector<std::string>& lines) {
    std::string text = common::JoinLines(lines);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    return text;
}

std::string ConvertDrawText(const std::vector<std::string>& sourceLines, int gameIndex,
                            bool format2, const std::vector<std::string>& headLines) {
    std::vector<std::string> output;
    output.reserve(sourceLines.size() + headLines.size());
    for (auto line = sourceLines.rbegin(); line != sourceLines.rend(); ++line)
        output.push_back(FilterLine(*line, gameIndex, format2));
    output.insert(output.end(), headLines.begin(), headLines.end());
    return JoinDrawLines(output);
}

namespace {

// The lines of the whole text from the last to the first (a NUL byte is a
// character like any other here).
template <typename Line>
void LinesReversed(std::string_view text, Line&& f) {
    if (text.empty()) return;
    // The final line end adds no line.
    size_t end = text.size();
    if (text[end - 1] == '\n') {
        --end;
        if (end > 0 && text[end - 1] == '\r') --end;
    } else if (text[end - 1] == '\r') {
        --end;
    }
    for (;;) {
        const size_t brk = end == 0 ? std::string_view::npos : text.find_last_of("\r\n", end - 1);
        if (brk == std::string_view::npos) {
            f(text.substr(0, end));
            return;
        }
        f(text.substr(brk + 1, end - brk - 1));
        end = brk;
        if (text[brk] == '\n' && brk > 0 && text[brk - 1] == '\r') end = brk - 1;
    }
}

// The lines of the whole text from the first to the last, as
// common::ForEachLine splits them but for a NUL byte, which ends nothing.
template <typename Line>
void Lines(std::string_view text, Line&& f) {
    const size_t n = text.size();
    size_t start = 0;
    while (start < n) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = n;
        f(text.substr(start, end - start));
        if (end < n && text[end] == '\r' && end + 1 < n && text[end + 1] == '\n') ++end;
        start = end + 1;
    }
}

// Appends the head lines as they stand, each followed by CR LF, and counts
// the ones that are not empty.
void AppendHeadLines(std::string& text, std::string_view headText, int64_t& draws) {
    headText = UpToNul(headText);
    for (size_t start = 0; start < headText.size();) {
        size_t brk = headText.find_first_of("\r\n", start);
        if (brk == std::string_view::npos) brk = headText.size();
        const std::string_view line = headText.substr(start, brk - start);
        if (!common::TrimControlAndSpace(line).empty()) ++draws;
        text += line;
        text += "\r\n";
        start = brk + 1;
        if (brk < headText.size() && headText[brk] == '\r' && start < headText.size() &&
            headText[start] == '\n')
            ++start;
    }
}

void DropFinalLineEnds(std::string& text) {
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
}

// The converted draw lines' text finished: the head lines after them as they
// stand, in their order, and no line end at the end; the summary told.
std::string FinishConversion(std::string text, std::string_view headText, ConvertSummary counted,
                             ConvertSummary* summary) {
    counted.draws = counted.sourceDraws;
    AppendHeadLines(text, headText, counted.draws);
    DropFinalLineEnds(text);
    if (summary) *summary = std::move(counted);
    return text;
}

}  // namespace

void ForEachLineReversed(std::string_view text, const std::function<void(std::string_view)>& f) {
    LinesReversed(UpToNul(text), f);
}

std::string ConvertText(std::string_view sourceText, int gameIndex, bool format2,
                        std::string_view headText, ConvertSummary* summary) {
    ConvertSummary counted;
    std::string text;
    text.reserve(sourceText.size() + headText.size());
    ForEachLineReversed(sourceText, [&](std::string_view line) {
        const std::string converted = FilterLine(line, gameIndex, format2);
        if (IsDrawLine(converted)) {
            if (counted.sourceDraws++ == 0) {
                counted.newestNumber = SourceToken(line, 1);
                counted.newestDate = SourceToken(line, 2);
            }
        }
        text += converted;
        text += "\r\n";
    });
    return FinishConversion(std::move(text), headText, std::move(counted), summary);
}

bool IsDrawOf(std::string_view sourceLine, int gameIndex, bool format2) {
    const common::Game* game = common::OperatorGame(gameIndex);
    if (game == nullptr || sourceLine.find('\0') != std::string_view::npos) return false;
    const std::string converted = FilterLine(sourceLine, gameIndex, format2);
    if (gameIndex == kDravixGame && !format2) return common::CheckNumbersLine(converted, *game);
    common::DrawLine parts;
    return common::CheckLine(converted, *game, parts);
}

namespace {

// Whether a line is blank: nothing but codes 0 to 32, and no NUL byte.
bool IsBlank(std::string_view line) {
    return common::TrimControlAndSpace(line).empty() && line.find('\0') == std::string_view::npos;
}

// Adds the numbers first, first + 1, ... of count lines to the list.
void AddLineNumbers(common::BoundedList& list, int64_t first, int64_t count) {
    for (int64_t i = 0; i < count; ++i) {
        if (list.Count() >= common::BoundedList::kListedItems) {
            list.AddUnlisted(static_cast<size_t>(count - i));
            return;
        }
        list.Add(std::to_string(first + i));
    }
}

// "12 lines of loto9.txt are not draws", "1 line of loto9.txt is not a draw".
std::string CountedLines(const std::string& fileName, size_t count) {
    return std::to_string(count) + (count == 1 ? " line of " : " lines of ") + fileName +
           (count == 1 ? " is not a draw" : " are not draws");
}

std::string ListText(const common::BoundedList& list) {
    std::string text = list.Text();
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

}  // namespace

namespace {

// The lines of a text checked by isDraw, as CheckResult counts them.
template <typename IsDraw>
ResultCheck CheckLines(std::string_view text, IsDraw&& isDraw) {
    ResultCheck check;
    int64_t number = 0;
    bool seenText = false;  // a line that is not blank came before
    int64_t blankRun = 0;   // blank lines since the last line that is not
    Lines(text, [&](std::string_view line) {
        ++number;
        if (IsBlank(line)) {
            ++blankRun;
            return;
        }
        // Blank lines between lines that are not blank are lines among the
        // draws; the ones before the first are not.
        if (seenText) AddLineNumbers(check.badLines, number - blankRun, blankRun);
        blankRun = 0;
        seenText = true;
        if (isDraw(line))
            ++check.draws;
        else
            check.badLines.Add(std::to_string(number));
    });
    return check;
}

}  // namespace

std::string_view WithoutByteOrderMark(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    return text;
}

ResultCheck CheckResult(std::string_view sourceText, int gameIndex, bool format2) {
    return CheckLines(WithoutByteOrderMark(sourceText),
                      [&](std::string_view line) { return IsDrawOf(line, gameIndex, format2); });
}

bool IsHeadDraw(std::string_view headLine, bool format2) {
    const common::Game& game = *common::OperatorGame(kDravixGame);
    if (headLine.find('\0') != std::string_view::npos) return false;
    if (!format2) return common::CheckNumbersLine(headLine, game);
    common::DrawLine parts;
    return common::CheckLine(headLine, game, parts);
}

std::string ConvertResult(std::string_view sourceText, int gameIndex, bool format2,
                          std::string_view headText, ConvertSummary* summary) {
    sourceText = WithoutByteOrderMark(sourceText);
    headText = WithoutByteOrderMark(headText);
    ConvertSummary counted;
    std::string text;
    text.reserve(sourceText.size() + headText.size());
    LinesReversed(sourceText, [&](std::string_view line) {
        if (!IsDrawOf(line, gameIndex, format2)) return;
        const std::string converted = FilterLine(line, gameIndex, format2);
        if (counted.sourceDraws++ == 0) {
            // The newest draw's number and date as the analyzer reads them
            // from the line written; the six numbers alone carry neither, so
            // the source's fields stand in for them.
            common::DrawLine parts;
            if (common::CheckLine(converted, *common::OperatorGame(gameIndex), parts)) {
                counted.newestNumber = parts.drawNumber;
                counted.newestDate = parts.date;
            } else {
                counted.newestNumber = SourceToken(line, 1);
                counted.newestDate = SourceToken(line, 2);
            }
        }
        text += converted;
        text += "\r\n";
    });
    // The head file is the user's own: its lines that are draws follow as
    // they stand, the others are left out and listed.
    counted.draws = counted.sourceDraws;
    const ResultCheck head = CheckLines(headText, [&](std::string_view line) {
        if (!IsHeadDraw(line, format2)) return false;
        text += line;
        text += "\r\n";
        return true;
    });
    counted.draws += head.draws;
    counted.headBadLines = head.badLines;
    DropFinalLineEnds(text);
    if (summary) *summary = std::move(counted);
    return text;
}

std::optional<DrawStamp> NewestOfDrawFile(std::string_view drawFileText, int gameIndex) {
    const common::Game* game = common::OperatorGame(gameIndex);
    if (game == nullptr) return std::nullopt;
    return NewestOfDrawFile(drawFileText, *game);
}

std::optional<DrawStamp> NewestOfDrawFile(std::string_view drawFileText,
                                          const common::Game& game_) {
    const common::Game* game = &game_;
    std::optional<DrawStamp> newest;
    Lines(WithoutByteOrderMark(drawFileText), [&](std::string_view line) {
        common::DrawLine parts;
        if (!newest && line.find('\0') == std::string_view::npos &&
            common::CheckLine(line, *game, parts))
            newest = DrawStamp{std::string(parts.drawNumber), std::string(parts.date)};
    });
    return newest;
}

std::string NotDrawsMessage(const std::string& fileName, const ResultCheck& check,
                            int64_t allowed) {
    std::string text = "Error - " + CountedLines(fileName, check.badLines.Count()) + ": " +
                       ListText(check.badLines);
    if (allowed > 0)
        text += "\nAt most " + std::to_string(allowed) +
                " such lines may be left out (badLinesMax in the settings).";
    return text + "\nThe draw file was not changed.";
}

std::string LeftOutNote(const std::string& fileName, const ResultCheck& check) {
    return LeftOutNote(fileName, check.badLines);
}

std::string LeftOutNote(const std::string& fileName, const common::BoundedList& lines) {
    return "Note - " + CountedLines(fileName, lines.Count()) +
           ", left out of the draw file: " + ListText(lines);
}

std::string HeadNotFoundMessage(const std::filesystem::path& folder) {
    return "Error - file " + FolderText(folder) + "head*.txt" + " Not Found!";
}

std::string HeadNotFoundNote(const std::filesystem::path& folder) {
    return "Note - file " + FolderText(folder) +
           "head*.txt not found: the draw file holds no older draws.";
}

std::string NoDrawsMessage(const std::string& fileName) {
    return "Error - file " + fileName +
           " holds no draws: it cannot be a draw file. The draw file was not changed.";
}

std::string ReadHeadText(const std::filesystem::path& folder, int gameIndex, bool format2,
                         ConvertHost& host) {
    if (gameIndex != kDravixGame) return {};
    if (auto bytes = common::ReadFileBytes(folder / HeadFileName(format2)))
        return std::move(*bytes);
    host.HeadFileNotFound(folder);
    return {};
}

std::string FolderText(const std::filesystem::path& folder) {
    std::string text = folder.string();
    if (text.empty() || text.back() != '/') text += '/';
    return text;
}

bool ConvertDrawFile(const DrawFileTarget& target, bool format2, ConvertHost& host) {
    const std::filesystem::path path = target.folder / target.drawFileName;
    const auto source = common::ReadFileBytes(path);
    if (!source) {
        host.ShowMessage("Error - file " + path.string() + " not found!");
        return false;
    }
    const std::string head = ReadHeadText(target.folder, target.gameIndex, format2, host);
    ConvertSummary summary;
    const std::string text = ConvertText(*source, target.gameIndex, format2, head, &summary);
    if (summary.sourceDraws == 0) {
        host.ShowMessage(NoDrawsMessage(path.string()));
        return false;
    }
    if (!common::SaveFileAtomically(path, text)) {
        host.ShowMessage("Error - file " + path.string() + " cannot be written!");
        return false;
    }
    host.NotifyAnalyzers();
    return true;
}

}  // namespace updater
