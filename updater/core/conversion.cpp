#include "updater/core/conversion.h"

#include <algorithm>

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

void ForEachLineReversed(std::string_view text, const std::function<void(std::string_view)>& f) {
    text = UpToNul(text);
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
    counted.draws = counted.sourceDraws;
    // The head lines as they stand, in their order.
    headText = UpToNul(headText);
    for (size_t start = 0; start < headText.size();) {
        size_t brk = headText.find_first_of("\r\n", start);
        if (brk == std::string_view::npos) brk = headText.size();
        const std::string_view line = headText.substr(start, brk - start);
        if (!common::TrimControlAndSpace(line).empty()) ++counted.draws;
        text += line;
        text += "\r\n";
        start = brk + 1;
        if (brk < headText.size() && headText[brk] == '\r' && start < headText.size() &&
            headText[start] == '\n')
            ++start;
    }
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    if (summary) *summary = std::move(counted);
    return text;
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
    host.ShowMessage("Error - file " + FolderText(folder) + "head*.txt" + " Not Found!");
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
