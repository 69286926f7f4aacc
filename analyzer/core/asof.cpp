/*
 * Takes a draw number off the command line and turns it into a history cut at that draw. The
 * argument list is read first, so that the remaining arguments can be parsed without the option.
 * LoadAsOf then fills the full history and hands it to ApplyAsOf, which looks up the slot and
 * makes the cut. Errors travel as text in the result structs, and a caller must test them before
 * using the rest.
 */
#include "analyzer/core/asof.h"

#include <iterator>

#include "analyzer/core/loadmessages.h"

namespace analyzer {

AsOfOption TakeAsOfOption(std::vector<std::string>& args) {
    const std::string option = kAsOfOption;
    const std::string needsNumber = "Error - " + option + " needs a draw number!";
    AsOfOption result;
    for (auto it = args.begin(); it != args.end();) {
        if (*it == "--") break;
        std::optional<std::string> value;
        // Marks the last argument to remove: the option itself in the "=" form, the number after
        // it in the two-argument form.
        auto last = it;
        if (*it == option) {
            // An option in its place ("--as-of --export") is no draw number.
            if (std::next(it) == args.end() || std::next(it)->empty() ||
                std::next(it)->starts_with("--")) {
                result.error = needsNumber;
                return result;
            }
            last = std::next(it);
            value = *last;
        } else if (it->starts_with(option + "=")) {
            // "--as-of=12" gives "12". Unlike the separate form, a value starting with "--" is
            // accepted here.
            value = it->substr(option.size() + 1);
            if (value->empty()) {
                result.error = needsNumber;
                return result;
            }
        }
        if (!value) {
            ++it;
            continue;
        }
        if (result.drawNumber) {
            result.error = "Error - " + option + " is given twice!";
            return result;
        }
        result.drawNumber = std::move(*value);
        // The erase returns the argument after the removed ones, so the scan goes on without
        // skipping any: "--as-of 1234 f" continues at "f".
        it = args.erase(it, std::next(last));
    }
    return result;
}

std::optional<int> FindDrawSlot(const History& history, std::string_view drawNumber) {
    // Newest first: the first match is the newest draw carrying the number.
    for (int slot = 0; slot < history.DrawCount(); ++slot) {
        if (history.DrawNumber(slot) == drawNumber) return slot;
    }
    return std::nullopt;
}

std::string NoSuchDrawMessage(std::string_view drawNumber, const std::string& path) {
    return "Error - no draw numbered " + std::string(drawNumber) + " in " + path + "!";
}

AsOfDocument ApplyAsOf(const History& full, const AsOfOption& option, const std::string& path) {
    AsOfDocument result;
    if (!option.drawNumber) return result;
    result.slot = FindDrawSlot(full, *option.drawNumber);
    if (!result.slot) {
        result.error = NoSuchDrawMessage(*option.drawNumber, path);
        return result;
    }
    result.cut = full.AsOf(*result.slot);
    return result;
}

int LoadAsOf(const std::filesystem::path& path, const AsOfOption& option, History& full,
             AsOfDocument& asOf, std::ostream& err) {
    const LoadReport report = full.Load(path, /*sorted=*/true);
    for (const std::string& message : report.messages)
        err << message << '\n';
    // Lines of another game give an empty or meaningless export: the
    // message names the game, and the command fails.
    if (!report.read || report.likelyGame) return 1;
    asOf = ApplyAsOf(full, option, MessagePath(path));
    // On this failure asOf holds no cut and Analysed would return the full history, so callers
    // must heed the status.
    if (!asOf.error.empty()) {
        err << asOf.error << '\n';
        return 2;
    }
    return 0;
}

}  // namespace analyzer
