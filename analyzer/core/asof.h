// The history as of a draw: the back-test. "As of" a draw, every statistic is
// computed from that draw and the older ones only, as if it were the newest:
// on the document that the draw file cut at that draw would give
// (History::AsOf). The command line names the draw by its number text, the
// first field of its line, exactly as the main grid shows it:
//
//     dravix --export table --as-of 1234 [DRAWFILE]
//
//     AsOfOption option = TakeAsOfOption(args);      // before reading the rest
//     if (!option.error.empty()) return usage(option.error);
//     ... load `full` ...
//     const AsOfDocument asOf = ApplyAsOf(full, option, path);
//     if (!asOf.error.empty()) return report(asOf.error), 2;
//     Show(asOf.Analysed(full));
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "analyzer/core/history.h"

namespace analyzer {

inline constexpr char kAsOfOption[] = "--as-of";

// What "--as-of N" (or "--as-of=N") on a command line asks for.
struct AsOfOption {
    std::optional<std::string> drawNumber;  // N, when the option was given
    std::string error;                      // a wrong command line: N missing or empty, or twice
};

// Takes the option out of args, wherever it stands before a "--". A next
// argument that starts with "--" is another option, not N.
AsOfOption TakeAsOfOption(std::vector<std::string>& args);

// The slot of the draw numbered drawNumber (the text compared as it stands):
// the newest of the draws that carry it; nothing when no draw does.
std::optional<int> FindDrawSlot(const History& history, std::string_view drawNumber);

// "Error - no draw numbered N in PATH!"
std::string NoSuchDrawMessage(std::string_view drawNumber, const std::string& path);

// The document an option asks for, over a loaded document.
struct AsOfDocument {
    std::optional<int> slot;     // the as-of draw's slot in the full document
    std::optional<History> cut;  // the document as of it
    std::string error;           // no draw carries the number (NoSuchDrawMessage)

    // The cut document while a draw is set, else the full one.
    const History& Analysed(const History& full) const { return cut ? *cut : full; }
};

// Without a draw number: the full document (nothing cut). With one: the
// document as of that draw, or the error when no draw carries it. path
// names the file in the message.
AsOfDocument ApplyAsOf(const History& full, const AsOfOption& option, const std::string& path);

// The batch commands' start: loads the draw file at path into full as the
// main window does at start-up with "Sorted" checked, writes the load's
// messages to err, one per line, and applies the option into asOf (its
// error to err). Returns the exit status when it went wrong, 1 when the file
// was not read or its lines are another game's (LoadReport::likelyGame), 2
// when no draw carries the number, else 0.
int LoadAsOf(const std::filesystem::path& path, const AsOfOption& option, History& full,
             AsOfDocument& asOf, std::ostream& err);

}  // namespace analyzer
