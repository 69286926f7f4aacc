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

#include "common/games.h"
#include "common/textfile.h"
#include "updater/core/decisions.h"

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
    int64_t draws = 0;         // draw lines of the source (see ConvertText) + the head lines
                               // written (ConvertText: those not blank; ConvertResult: the draws)
    int64_t sourceDraws = 0;   // draw lines of the source alone
    std::string newestNumber;  // tokens 1 and 2 of the newest source line
    std::string newestDate;    // that gave a draw line
    // ConvertResult only: the numbers (from 1) of the head file's lines
    // that are not draws and were left out, as CheckResult lists them.
    common::BoundedList headBadLines;
};

// ConvertDrawText on whole texts (the source file's and the head file's
// bytes), in memory proportional to their sizes. A draw line is a
// converted line whose first token is all digits: a source without one
// cannot be a draw file.
std::string ConvertText(std::string_view sourceText, int gameIndex, bool format2,
                        std::string_view headText, ConvertSummary* summary = nullptr);

// The message of a source that gives no draw line.
std::string NoDrawsMessage(const std::string& fileName);

// --- Results checked as draws -------------------------------------------------
//
// What the update run writes: only lines that the analyzer reads as draws.
// A result file is read whole, line by line as common::ForEachLine splits
// it, except that a NUL byte ends no text: a line holding one is not a
// draw, and the lines after it are read as any others. A UTF-8 byte order
// mark at the start of a result or a head file is no part of its first line.

// The text without the UTF-8 byte order mark at its start, if it has one.
std::string_view WithoutByteOrderMark(std::string_view text);

// Whether the source line converts to a draw of the game: FilterLine's
// result passes common::CheckLine for the game (draw number, date and the
// game's numbers, each from 1 to n and none twice) or, for the 6-of-52 game
// without "Format 2", common::CheckNumbersLine (the six numbers alone); and
// the source line holds no NUL byte.
bool IsDrawOf(std::string_view sourceLine, int gameIndex, bool format2);

// What the check of a result file found.
struct ResultCheck {
    int64_t draws = 0;  // lines that are draws (IsDrawOf)
    // The numbers (from 1) of the lines that are not: every line that is
    // not a draw, but for blank lines before the first and after the last
    // line that is not blank.
    common::BoundedList badLines;
};

ResultCheck CheckResult(std::string_view sourceText, int gameIndex, bool format2);

// Whether a line of the 6-of-52 game's head file is a draw in the form the
// "Format 2" box selects: common::CheckLine with it, CheckNumbersLine
// without; no NUL byte.
bool IsHeadDraw(std::string_view headLine, bool format2);

// The draw file of a result: the draws of the source (IsDrawOf) filtered
// and newest first, each followed by CR LF, then the head lines that are
// draws (IsHeadDraw) as they stand, with every CR and LF at the end of the
// text removed. Lines that are not draws are left out; the summary counts
// the draws written and lists the head lines left out.
std::string ConvertResult(std::string_view sourceText, int gameIndex, bool format2,
                          std::string_view headText, ConvertSummary* summary = nullptr);

// The newest draw of a draw file of the game: the number and date of its
// first line that is a draw (common::CheckLine); nothing when no line is
// (a 6-of-52 file without "Format 2" gives neither number nor date).
std::optional<DrawStamp> NewestOfDrawFile(std::string_view drawFileText, int gameIndex);
std::optional<DrawStamp> NewestOfDrawFile(std::string_view drawFileText, const common::Game& game);

// A result with more lines that are not draws than allowed (0: none):
//   "Error - 12 lines of loto9.txt are not draws: 3 7 12 ...
//    The draw file was not changed."
std::string NotDrawsMessage(const std::string& fileName, const ResultCheck& check, int64_t allowed);

// A result whose lines that are not draws are allowed and left out, and
// the same of a head file:
//   "Note - 2 lines of head_1.txt are not draws, left out of the draw file: 3 7"
std::string LeftOutNote(const std::string& fileName, const ResultCheck& check);
std::string LeftOutNote(const std::string& fileName, const common::BoundedList& lines);

// The head file of the 6-of-52 game is missing or unreadable:
// "Error - file <folder>head*.txt Not Found!", and the same as a note for
// runs without a window.
std::string HeadNotFoundMessage(const std::filesystem::path& folder);
std::string HeadNotFoundNote(const std::filesystem::path& folder);

// The folder as a text with its trailing separator.
std::string FolderText(const std::filesystem::path& folder);

// What the conversion needs of its window: message boxes and the update
// notification.
class ConvertHost {
  public:
    virtual ~ConvertHost() = default;
    virtual void ShowMessage(const std::string& text) = 0;
    // Something the user may want to know that is no failure; a message
    // unless the host says otherwise.
    virtual void ShowNote(const std::string& text) { ShowMessage(text); }
    // The head file of the 6-of-52 game is missing: HeadNotFoundMessage
    // unless the host says otherwise.
    virtual void HeadFileNotFound(const std::filesystem::path& folder) {
        ShowMessage(HeadNotFoundMessage(folder));
    }
    // Tells every running analyzer that the draw file of the game was
    // rewritten; returns once each has reloaded.
    virtual void NotifyAnalyzers() = 0;
};

struct DrawFileTarget {
    std::filesystem::path folder;
    std::string drawFileName;
    int gameIndex = 0;
    // A game of the user's own with a source of its own: the download (a
    // CSV, text or JSON file, or a ZIP archive of one) is read by the
    // importer (common/importer.h) as draws of this game; gameIndex is then
    // -1 and no head file is added.
    const common::Game* importGame = nullptr;
};

// The head file's bytes (for game 1; nothing for the other games), or
// host.HeadFileNotFound and an empty text when it cannot be read.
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
