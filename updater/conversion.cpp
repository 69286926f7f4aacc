/*
 * Rewrites a result file in place as a draw file. ConvertDrawFile reads the source, adds the head
 * lines for kDravixGame, has ConvertDrawText filter the source lines from last to first, saves the
 * joined text and then notifies the analyzers. Each run needs a fresh source: a second run on its
 * own output would drop tokens by position again and reverse the order back.
 */
#include "conversion.h"

#include "games.h"
#include "textfile.h"

namespace updater {
namespace {

// Whether the game keeps token n (counted from 1).
bool Keeps(int gameIndex, bool format2, int n) {
    // An index without a case keeps no token, so FilterLine returns an empty line for it and
    // reports no error.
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

}  // namespace

std::string FilterLine(std::string_view line, int gameIndex, bool format2) {
    // The added space closes the last token; without it the loop would end before appending that
    // token.
    const std::string s = std::string(common::TrimControlAndSpace(line)) + ' ';
    std::string result;
    size_t tokenStart = 0;  // token n > 1 starts at the space that closed token n - 1
    int n = 1;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != ' ') continue;
        // The copied range starts at the space before the token, so kept tokens stay separated
        // without extra code. For game 2, "8 d x y 4 6 9" becomes "8 d 4 6 9".
        if (Keeps(gameIndex, format2, n)) result.append(s, tokenStart, i - tokenStart);
        tokenStart = i;
        ++n;
    }
    // Without format2, tokens 1 and 2 are dropped and the result starts with the space in front of
    // token 5, which this trim removes.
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
    // Head lines go in unfiltered and unreversed, so they must already have the output's form and
    // order.
    output.insert(output.end(), headLines.begin(), headLines.end());
    return JoinDrawLines(output);
}

std::string FolderText(const std::filesystem::path& folder) {
    std::string text = folder.string();
    if (text.empty() || text.back() != '/') text += '/';
    return text;
}

bool ConvertDrawFile(const DrawFileTarget& target, bool format2, ConvertHost& host) {
    const std::filesystem::path path = target.folder / target.drawFileName;
    const auto source = common::ReadTextLines(path);
    if (!source) {
        host.ShowMessage("Error - file " + path.string() + " not found!");
        return false;
    }
    std::vector<std::string> head;
    if (target.gameIndex == kDravixGame) {
        if (auto lines = common::ReadTextLines(target.folder / HeadFileName(format2))) {
            head = std::move(*lines);
        } else {
            host.ShowMessage("Error - file " + FolderText(target.folder) + "head*.txt" +
                             " Not Found!");
        }
    }
    // The path is both input and output, so the save comes only after the whole source has been
    // read and converted.
    if (!common::SaveFileAtomically(path,
                                    ConvertDrawText(*source, target.gameIndex, format2, head))) {
        host.ShowMessage("Error - file " + path.string() + " cannot be written!");
        return false;
    }
    // Sent only after a successful save, so that analyzers reload the new contents.
    host.NotifyAnalyzers();
    return true;
}

}  // namespace updater
