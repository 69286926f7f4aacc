/*
 * Carries out the check, filter and generate commands from a parsed command line. RunTicketCommand
 * settles the game and options first, then reads the tickets or filter file, then loads the draws
 * if they are needed, and last runs the command; later steps rely on the checks made by earlier
 * ones. Results go to out, and messages to err. The status is 0 on success, 1 when a named file
 * cannot be read or out has failed, and 2 for input it refuses, while a nonzero status from
 * LoadAsOf is passed on as it is.
 */
#include "analyzer/core/ticketcommands.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <random>

#include "analyzer/core/asof.h"
#include "analyzer/core/commandline.h"
#include "analyzer/core/filtercount.h"
#include "analyzer/core/filters.h"
#include "analyzer/core/generator.h"
#include "analyzer/core/history.h"
#include "analyzer/core/tickets.h"
#include "common/textfile.h"

namespace analyzer {

namespace {

namespace fs = std::filesystem;

std::optional<uint64_t> ParseWhole(const std::string& text) {
    uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be digits that fit 64 bits: "", "12x", " 5", "-1" and
    // "18446744073709551616" all give nothing. Comparing end with the end of the text is what
    // catches trailing characters.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

std::string General(double value) {
    char buffer[64];
    // Four significant digits, with an exponent for very small values, so a tiny p stays readable:
    // 0.00001234 becomes "1.234e-05", where fixed decimals would show zeros.
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 4);
    return ec == std::errc() ? std::string(buffer, end) : std::string("nan");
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
    // All errors are written before the set is refused, so a user can mend the file in one go. One
    // incorrect line is enough to refuse it.
    const FilterFile file = ParseFilterText(text, game);
    for (const std::string& error : file.errors)
        err << error << '\n';
    if (!file.errors.empty()) return std::nullopt;
    return file.set;
}

DrawNumbers Newest(const History& history) {
    // Empty also when RunTicketCommand loaded no draws, which it allows just for a filter set that
    // does not use the newest draw.
    return history.DrawCount() > 0 ? history.Draws()[0] : DrawNumbers{};
}

}  // namespace

std::optional<TicketCommand> TicketCommandOf(std::string_view command) {
    if (command == "--check") return TicketCommand::Check;
    if (command == "--filter") return TicketCommand::Filter;
    if (command == "--generate") return TicketCommand::Generate;
    return std::nullopt;
}

std::string PassingLine(const PassCount& count) {
    if (!count.estimated) {
        return "passing combinations: " + PassingText(count) + " of " + TotalText(count);
    }
    // With the digits the interval supports: the rest would be noise.
    const EstimateTexts texts = EstimateTextsOf(count);
    return "passing combinations: ~" + texts.passing + " of " + texts.total + " (95% interval " +
           texts.low + ".." + texts.high + ", estimated from " + std::to_string(count.samples) +
           " combinations drawn)";
}

std::string NoBackTestLine(const Game& game, int spots) {
    return "past draws passing: none judged (a draw of " + std::to_string(game.drawn) +
           " numbers is no ticket of " + std::to_string(spots) + " spots)";
}

std::string BackTestLines(const FilterSet& set, const PassCount& count, const BackTest& test) {
    // The share of combinations that pass serves as the chance that a draw passes. With 1000 of
    // 4000 passing the rate is 0.25, so 200 draws are expected to pass 50 times. An empty total
    // gives 0 instead of a division by zero.
    const double rate = count.total == 0
                            ? 0.0
                            : static_cast<double>(count.passing) / static_cast<double>(count.total);
    std::string text = "past draws passing: " + std::to_string(test.passing) + " of " +
                       std::to_string(test.draws) + " (expected " + FixedTwo(test.draws * rate) +
                       ", p = " + General(BinomialPValue(test.draws, test.passing, rate)) + ")\n";
    // rejectedAlone and fails are indexed like set.ranges, so test must come from a back-test of
    // this same set.
    for (size_t r = 0; r < set.ranges.size(); ++r) {
        text += FilterLineText(set.ranges[r]) + ": " + std::to_string(test.rejectedAlone[r]) +
                " past draws rejected by this range alone (" + std::to_string(test.fails[r]) +
                " fail it)\n";
    }
    return text;
}

int RunTicketCommand(const CommandLine& line, const fs::path& programFolder, std::ostream& out,
                     std::ostream& err) {
    const std::optional<TicketCommand> command = TicketCommandOf(line.command);
    const std::optional<std::string> commandValue = line.Value(line.command);
    // For mistakes in the command line itself: the usage text follows the message. Refusals that
    // concern the game or a file's content return 2 without it.
    const auto wrong = [&](const std::string& message) {
        err << message << '\n' << UsageText();
        return 2;
    };
    if (!command || !commandValue) return wrong("Error - no tickets command!");
    const GameRegistry registry = LoadGameRegistry(programFolder, err);
    GameOption gameOption;
    if (const std::optional<std::string> name = line.Value("--game")) {
        // TakeGameOption works on a list of arguments, so the value already parsed is put back
        // into that form.
        std::vector<std::string> option{"--game", *name};
        gameOption = TakeGameOption(option, registry);
        if (!gameOption.error.empty()) return wrong(gameOption.error);
    }
    std::optional<uint64_t> count;
    std::optional<uint64_t> seed;
    if (command == TicketCommand::Generate) {
        // For this command the value is a count; for the other two it is a file path. Zero is
        // accepted.
        count = ParseWhole(*commandValue);
        if (!count || *count > kMaxGenerated) {
            return wrong("Error - the count must be a whole number from 0 to " +
                         std::to_string(kMaxGenerated) + "!");
        }
        if (const std::optional<std::string> seedText = line.Value("--seed")) {
            seed = ParseWhole(*seedText);
            if (!seed)
                return wrong(
                    "Error - the seed must be a whole number from 0 to 18446744073709551615!");
        }
    }
    const std::optional<fs::path> drawFile =
        line.arguments.empty() ? std::nullopt : std::optional<fs::path>(line.arguments[0]);
    const AsOfOption asOfOption{line.Value(kAsOfOption), {}};
    // This has to pass before ChooseGame picks the game that the rest of the function refers to.
    if (const std::string why = DrawFileGameError(gameOption.game, drawFile, registry);
        !why.empty()) {
        err << why << '\n';
        return 2;
    }
    const Game& game = ChooseGame(gameOption.game, drawFile, registry);
    // Every tickets command counts exactly.
    if (const std::string tooMany = common::ExactCountError(game); !tooMany.empty()) {
        err << tooMany << '\n';
        return 2;
    }
    const fs::path drawPath = drawFile.value_or(programFolder / DrawFileName(game));
    // Keno spots: the filter set and the tickets are of s numbers.
    int spots = game.drawn;
    if (const std::optional<std::string> spotsText = line.Value("--spots")) {
        const std::optional<uint64_t> s = ParseWhole(*spotsText);
        if (!game.kenoStyle) {
            return wrong("Error - " + game.name + " takes tickets of " +
                         std::to_string(game.drawn) +
                         " numbers only: --spots is for a keno-style game!");
        }
        // The value is capped before it is narrowed to int: 4294967304 would otherwise wrap to 8
        // and pass as a valid size. Larger numbers are all tested as 100, which works as long as
        // 100 itself is refused.
        if (!s || !game.TakesTicketSize(static_cast<int>(std::min<uint64_t>(*s, 100)))) {
            return wrong("Error - the spots must be a whole number from 1 to " +
                         std::to_string(common::kMaxSpots) + " (or " + std::to_string(game.drawn) +
                         ")!");
        }
        spots = static_cast<int>(*s);
    }
    const Game& ticketGame = common::TicketGame(game, spots);

    // The tickets or the filter file first: nothing is loaded for a file
    // that is not there.
    std::optional<std::string> text;
    // Check and filter name their file in the command's own value, and generate takes an optional
    // one from --filter. The path is therefore always set for the first two.
    const std::optional<std::string> textPath =
        command == TicketCommand::Generate ? line.Value("--filter") : commandValue;
    if (textPath) {
        text = ReadNamedFile(*textPath, err);
        if (!text) return 1;
    }
    FilterSet set;
    // Check is left out because its text holds tickets, not filter lines. Without a filter file,
    // generate goes on with a default-constructed set.
    if (command != TicketCommand::Check && text) {
        const std::optional<FilterSet> read = ReadFilterSet(*text, ticketGame, err);
        if (!read) return 2;
        set = *read;
    }

    History full(".", game);
    AsOfDocument asOf;
    // Generating needs draws only when a draw file is named or the filter refers to the newest
    // draw, so otherwise it works with no draw file present. UsesNewest is asked here, which is
    // why the filter file is parsed before the history is loaded.
    const bool needsHistory = command != TicketCommand::Generate || drawFile || set.UsesNewest();
    if (needsHistory) {
        if (const int status = LoadAsOf(drawPath, asOfOption, full, asOf, err)) return status;
    }
    const History& history = asOf.Analysed(full);

    switch (*command) {
        case TicketCommand::Check: {
            // The text is present here: check always has a path, and a file that could not be read
            // has already ended the function. A message about the tickets does not stop the ones
            // that were read from being checked.
            const TicketsFile tickets = ReadTickets(*text, game);
            if (!tickets.message.empty()) err << tickets.message << '\n';
            out << CheckText(history, tickets.tickets);
            break;
        }
        case TicketCommand::Filter: {
            const Constraints constraints = MakeConstraints(ticketGame, set, Newest(history));
            const PassCount passing = *CountPassing(constraints);
            out << PassingLine(passing) << '\n';
            // The test is by address: past draws are judged only when TicketGame handed back the
            // very object passed to it.
            if (&ticketGame != &game) {
                // A draw of k numbers is no ticket of s spots: nothing to judge.
                out << NoBackTestLine(game, spots) << '\n';
                break;
            }
            const BackTest test = *RunBackTest(history, set);
            out << BackTestLines(set, passing, test);
            break;
        }
        case TicketCommand::Generate: {
            const Constraints constraints = MakeConstraints(ticketGame, set, Newest(history));
            // A given seed replaces the random one, but random_device is called either way, since
            // the argument of value_or is evaluated first.
            const Generation g =
                GenerateTickets(constraints, *count, seed.value_or(std::random_device{}()));
            out << TicketsText(g.tickets);
            // Fewer tickets than asked for brings a message on err but does not change the exit
            // status.
            if (g.tickets.size() < *count) err << FewerPassMessage(g.tickets.size()) << '\n';
            break;
        }
    }
    // Output that could not be written, for example to a full disk, is reported as 1 if the stream
    // has noticed the failure by now.
    return out.good() ? 0 : 1;
}

}  // namespace analyzer
