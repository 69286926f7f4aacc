// The draw file conversion: the operator's result file (one draw per line,
// oldest first, more fields than a draw file has) rewritten in place as a
// draw file (newest first, only the kept fields), with the head file of
// older draws appended for the 6-of-52 game.
//
// A source line is a sequence of tokens separated by single spaces: token 1
// the draw number, 2 the date, 3 and 4 two fields that are always dropped,
// the draw's numbers from token 5 on.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace updater {

// The line with only the tokens kept for the game (and, for the 6-of-52
// game, the state of the "Format 2" box):
//
//   game 0  tokens 1, 2, 5 to 9      game 2  tokens 1, 2, 5 to 7
//   game 1  tokens 1, 2, 5 to 10     game 3  every token but 3 and 4
//           (5 to 10 without "Format 2")
//
// The line is first cut of characters 0 to 32 at both ends. Every space
// closes one token, so two spaces in a row close an empty token, which
// counts like any other; TABs are no separators. Kept tokens keep the space
// in front of them. For game 1 the result is cut of characters 0 to 32 at
// both ends once more. Any other game index gives an empty line.
std::string FilterLine(std::string_view line, int gameIndex, bool format2);

// The head file of the 6-of-52 game: older draws, already in the form that
// the "Format 2" box selects, newest first.
std::string HeadFileName(bool format2);

// The lines as a text, each followed by CR LF, then with every CR and LF at
// the end of the text removed: trailing empty lines disappear, and the text
// has no line end after its last character.
std::string JoinDrawLines(const std::vector<std::string>& lines);

// The whole draw file: the source lines filtered and in reverse order
// (newest first), followed by the head lines as they stand.
std::string ConvertDrawText(const std::vector<std::string>& sourceLines, int gameIndex,
                            bool format2, const std::vector<std::string>& headLines);

// The lines of a text from the last to the first, as views into it (the
// lines of common::SplitLines, in reverse order): no line is copied, so
// memory stays that of the text whatever the number of lines.
void ForEachLineReversed(std::string_view text, const std::function<void(std::string_view)>& f);

// What a conversion wrote.
struct ConvertSummary {
    int64_t draws = 0;         // draw lines of the source (see ConvertText) + non-empty head lines
    int64_t sourceDraws = 0;   // draw lines of the source alone
    std::string newestNumber;  // tokens 1 and 2 of the newest source line
    std::string newestDate;    // that gave a draw line
};

// ConvertDrawText on whole texts (the source file's and the head file's
// bytes), in memory proportional to their sizes. A draw line is a
// converted line whose first token is all digits: a source without one
// cannot be a draw file.
std::string ConvertText(std::string_view sourceText, int gameIndex, bool format2,
                        std::string_view headText, ConvertSummary* summary = nullptr);

// The message of a source that gives no draw line.
std::string NoDrawsMessage(const std::string& fileName);

// The folder as a text with its trailing separator.
std::string FolderText(const std::filesystem::path& folder);

// What the conversion needs of its window: message boxes and the update
// notification.
class ConvertHost {
  public:
    virtual ~ConvertHost() = default;
    virtual void ShowMessage(const std::string& text) = 0;
    // Tells every running analyzer that the draw file of the game was
    // rewritten; returns once each has reloaded.
    virtual void NotifyAnalyzers() = 0;
};

struct DrawFileTarget {
    std::filesystem::path folder;
    std::string drawFileName;
    int gameIndex = 0;
};

// The head file's bytes (for game 1; nothing for the other games), or the
// message "Error - file <folder>head*.txt Not Found!" through host and an
// empty text when it cannot be read.
std::string ReadHeadText(const std::filesystem::path& folder, int gameIndex, bool format2,
                         ConvertHost& host);

// Rewrites folder/drawFileName as a draw file and then notifies the
// analyzers. A source without a draw line is refused (NoDrawsMessage): the
// file stays, no notification is sent (false). For game 1 the head file is appended; a missing one
// is reported
// ("Error - file <folder>head*.txt Not Found!") and the conversion goes on
// without it. The file is replaced atomically: it is at every moment either
// the source whole or the draw file whole. A missing source, or a draw file
// that cannot be written, is reported, leaves the file as it was and sends
// no notification (false).
bool ConvertDrawFile(const DrawFileTarget& target, bool format2, ConvertHost& host);

}  // namespace updater
