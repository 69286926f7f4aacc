#include "analyzer/core/ticketcommands.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <random>

#include "analyzer/core/asof.h"
#include "analyzer/core/filtercount.h"
#include "analyzer/core/filters.h"
#include "analyzer/core/generator.h"
#include "analyzer/core/history.h"
#include "analyzer/core/tickets.h"
#include "common/textfile.h"

namespace analyzer {

namespace {

namespace fs = std::filesystem;

constexpr char kCheck[] = "--check";
constexpr char kFilter[] = "--filter";
constexpr char kGenerate[] = "--generate";
constexpr char kSeed[] = "--seed";

constexpr char kUsage[] =
    "usage: dravix --check TICKETS [--game G] [--as-of N] [DRAWFILE]\n"
    "       dravix --filter FILTERFILE [--game G] [--as-of N] [DRAWFILE]\n"
    "       dravix --generate COUNT [--filter FILTERFILE] [--game G] [--seed S] [--as-of N]\n"
    "              [DRAWFILE]\n"
    "       G: 5x42, 6x52, 3x10 or 20x80 (else the game DRAWFILE is named for, else 6x52)\n";

// "--name V" or "--name=V" taken out of args, wherever it stands before a
// "--".
struct ValueOption {
    std::optional<std::string> value;
    std::string error;
};

ValueOption TakeValueOption(std::vector<std::string>& args, const std::string& option,
                            const std::string& what) {
    ValueOption result;
    for (auto it = args.begin(); it != args.end();) {
        if (*it == "--") break;
        std::optional<std::string> value;
        auto last = it;
        if (*it == option) {
            if (std::next(it) == args.end() || std::next(it)->empty() ||
                std::next(it)->starts_with("--")) {
                result.error = "Error - " + option + " needs " + what + "!";
                return result;
            }
            last = std::next(it);
            value = *last;
        } else if (it->starts_with(option + "=")) {
            value = it->substr(option.size() + 1);
            if (value->empty()) {
                result.error = "Error - " + option + " needs " + what + "!";
                return result;
            }
        }
        if (!value) {
            ++it;
            continue;
        }
        if (result.value) {
            result.error = "Error - " + option + " is given twice!";
            return result;
        }
        result.value = std::move(*value);
        it = args.erase(it, std::next(last));
    }
    return result;
}

std::optional<uint64_t> ParseWhole(const std::string& text) {
    uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

std::string General(double value) {
    char buffer[64];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 4);
    return ec == std::errc() ? std::string(buffer, end) : std::string("nan");
}

// The command line of a command, its options taken out.
struct CommandLine {
    std::string error;  // a wrong command line
    AsOfOption asOf;
    const Game* game = nullptr;  // the game named
    std::optional<std::string> commandValue;
    std::optional<std::string> filter;  // --generate's --filter
    std::optional<std::string> seed;
    std::optional<fs::path> drawFile;
};

CommandLine ParseCommandLine(TicketCommand command, std::vector<std::string> args) {
    CommandLine line;
    line.asOf = TakeAsOfOption(args);
    const GameOption gameOption = TakeGameOption(args);
    line.game = gameOption.game;
    const char* name = command == TicketCommand::Check    ? kCheck
                       : command == TicketCommand::Filter ? kFilter
                                                          : kGenerate;
    const char* what = command == TicketCommand::Check    ? "a tickets file"
                       : command == TicketCommand::Filter ? "a filter file"
                                                          : "a count";
    const ValueOption value = TakeValueOption(args, name, what);
    ValueOption filter;
    ValueOption seed;
    if (command == TicketCommand::Generate) {
        filter = TakeValueOption(args, kFilter, "a filter file");
        seed = TakeValueOption(args, kSeed, "a seed");
    }
    const std::string* errors[] = {&line.asOf.error, &gameOption.error, &value.error, &filter.error,
                                   &seed.error};
    for (const std::string* error : errors) {
        if (!error->empty()) {
            line.error = *error;
            return line;
        }
    }
    line.commandValue = value.value;
    line.filter = filter.value;
    line.seed = seed.value;
    if (!line.commandValue) {
        line.error = std::string("Error - ") + name + " needs " + what + "!";
        return line;
    }
    // What is left: at most one draw file ("--" lets one start with "--").
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (const std::string& arg : args) {
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg.starts_with("--")) {
            line.error = "Error - unknown option " + arg + "!";
            return line;
        } else {
            files.push_back(arg);
        }
    }
    if (files.size() > 1) {
        line.error = "Error - more than one draw file: " + files[1] + "!";
        return line;
    }
    if (!files.empty()) line.drawFile = fs::path(files[0]);
    return line;
}

// The text of a file the command line names; the draw file's message and
// nothing when it cannot be read.
std::optional<std::string> ReadNamedFile(const std::string& path, std::ostream& err) {
    std::optional<std::string> bytes = common::ReadFileBytes(path);
    if (!bytes) err << FileNotFoundMessage(path) << '\n';
    return bytes;
}

// The filter set of a filter file; its errors told, and nothing, when a
// line is incorrect.
std::optional<FilterSet> ReadFilterSet(const std::string& text, const Game& game,
                                       std::ostream& err) {
    const FilterFile file = ParseFilterText(text, game);
    for (const std::string& error : file.errors)
        err << error << '\n';
    if (!file.errors.empty()) return std::nullopt;
    return file.set;
}

DrawNumbers Newest(const History& history) {
    return history.DrawCount() > 0 ? history.Draws()[0] : DrawNumbers{};
}

}  // namespace

std::optional<TicketCommand> FindTicketCommand(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        if (arg == "--") break;
        if (arg == kGenerate || arg.starts_with(std::string(kGenerate) + "="))
            return TicketCommand::Generate;
    }
    if (args.empty()) return std::nullopt;
    const auto is = [&](const std::string& option) {
        return args[0] == option || args[0].starts_with(option + "=");
    };
    if (is(kCheck)) return TicketCommand::Check;
    if (is(kFilter)) return TicketCommand::Filter;
    return std::nullopt;
}

std::string PassingLine(const PassCount& count) {
    if (!count.estimated) {
        return "passing combinations: " + std::to_string(count.passing) + " of " +
               std::to_string(count.total);
    }
    return "passing combinations: ~" + std::to_string(count.passing) + " of " +
           std::to_string(count.total) + " (95% interval " +
           std::to_string(static_cast<uint64_t>(count.low)) + ".." +
           std::to_string(static_cast<uint64_t>(count.high + 0.5)) + ", estimated from " +
           std::to_string(count.samples) + " combinations drawn)";
}

std::string BackTestLines(const FilterSet& set, const PassCount& count, const BackTest& test) {
    const double rate = count.total == 0
                            ? 0.0
                            : static_cast<double>(count.passing) / static_cast<double>(count.total);
    std::string text = "past draws passing: " + std::to_string(test.passing) + " of " +
                       std::to_string(test.draws) + " (expected " + FixedTwo(test.draws * rate) +
                       ", p = " + General(BinomialPValue(test.draws, test.passing, rate)) + ")\n";
    for (size_t r = 0; r < set.ranges.size(); ++r) {
        text += FilterLineText(set.ranges[r]) + ": " + std::to_string(test.rejectedAlone[r]) +
                " past draws rejected by this range alone (" + std::to_string(test.fails[r]) +
                " fail it)\n";
    }
    return text;
}

int RunTicketCommand(TicketCommand command, std::vector<std::string> args,
                     const fs::path& programFolder, std::ostream& out, std::ostream& err) {
    const CommandLine line = ParseCommandLine(command, std::move(args));
    std::optional<uint64_t> count;
    std::optional<uint64_t> seed;
    if (line.error.empty() && command == TicketCommand::Generate) {
        count = ParseWhole(*line.commandValue);
        if (!count || *count > kMaxGenerated) {
            err << "Error - the count must be a whole number from 0 to "
                << std::to_string(kMaxGenerated) << "!\n";
            err << kUsage;
            return 2;
        }
        if (line.seed) {
            seed = ParseWhole(*line.seed);
            if (!seed) {
                err << "Error - the seed must be a whole number from 0 to 18446744073709551615!\n";
                err << kUsage;
                return 2;
            }
        }
    }
    if (!line.error.empty()) {
        err << line.error << '\n' << kUsage;
        return 2;
    }
    const Game& game = ChooseGame(line.game, line.drawFile);
    const fs::path drawPath = line.drawFile.value_or(programFolder / DrawFileName(game));

    // The tickets or the filter file first: nothing is loaded for a file
    // that is not there.
    std::optional<std::string> text;
    const std::optional<std::string> textPath =
        command == TicketCommand::Generate ? line.filter : line.commandValue;
    if (textPath) {
        text = ReadNamedFile(*textPath, err);
        if (!text) return 1;
    }
    FilterSet set;
    if (command != TicketCommand::Check && text) {
        const std::optional<FilterSet> read = ReadFilterSet(*text, game, err);
        if (!read) return 2;
        set = *read;
    }

    History full(".", game);
    AsOfDocument asOf;
    const bool needsHistory =
        command != TicketCommand::Generate || line.drawFile || set.UsesNewest();
    if (needsHistory) {
        if (const int status = LoadAsOf(drawPath, line.asOf, full, asOf, err)) return status;
    }
    const History& history = asOf.Analysed(full);

    switch (command) {
        case TicketCommand::Check: {
            const TicketsFile tickets = ReadTickets(*text, game);
            if (!tickets.message.empty()) err << tickets.message << '\n';
            out << CheckText(history, tickets.tickets);
            break;
        }
        case TicketCommand::Filter: {
            const Constraints constraints = MakeConstraints(game, set, Newest(history));
            const PassCount passing = *CountPassing(constraints);
            const BackTest test = *RunBackTest(history, set);
            out << PassingLine(passing) << '\n' << BackTestLines(set, passing, test);
            break;
        }
        case TicketCommand::Generate: {
            const Constraints constraints = MakeConstraints(game, set, Newest(history));
            const Generation g =
                GenerateTickets(constraints, *count, seed.value_or(std::random_device{}()));
            out << TicketsText(g.tickets);
            if (g.tickets.size() < *count) err << FewerPassMessage(g.tickets.size()) << '\n';
            break;
        }
    }
    return out.good() ? 0 : 1;
}

}  // namespace analyzer
