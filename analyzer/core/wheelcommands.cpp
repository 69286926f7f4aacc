/*
 * Runs the three wheel commands: building a wheel, checking one read from a file, and counting how
 * the tickets of a file fare over every draw of a game. RunWheelCommand turns away misplaced
 * options and arguments, settles the game and hands over to one Run function per command, which
 * parses its own values before the costly work. Wheels are handled as 64-bit blocks, and
 * WheelNumbers translates between blocks and the numbers printed. Results go to out and messages
 * to err; the status is 0 when done, 1 for an unreadable file, a failed check or failed output,
 * and 2 for input that cannot be used.
 */
#include "analyzer/core/wheelcommands.h"

#include <charconv>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "analyzer/core/game.h"
#include "analyzer/core/loadmessages.h"
#include "analyzer/core/tickets.h"
#include "analyzer/core/wheels.h"
#include "common/textfile.h"

namespace analyzer {

namespace {

// The most m-sets --verify-wheel checks one by one.
constexpr uint64_t kMaxVerifiedSets = 2'000'000'000;
constexpr double kDefaultSeconds = 10;
// The message in RunWheel spells this limit out as 86400, so the two have to change together.
constexpr double kMostSeconds = 86400;

// Accepts the text only when the whole of it is one number: "12" gives 12, while "", "12x", " 12"
// and "+12" give nothing, as does a value that does not fit Number.
template <typename Number>
std::optional<Number> ParseNumber(std::string_view text) {
    Number value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

std::string NumbersText(const std::vector<int>& numbers) {
    std::string text;
    for (const int x : numbers)
        text.append(text.empty() ? "" : " ").append(std::to_string(x));
    return text;
}

// The options each command takes besides itself.
bool Belongs(WheelCommand command, std::string_view option) {
    // The command's own option is not listed, because RunWheelCommand lets it through before
    // asking here. A new option must be added here or it is refused before any Run function sees
    // it.
    switch (command) {
        case WheelCommand::Wheel:
            return option == "--guarantee" || option == "--k" || option == "--game" ||
                   option == "--numbers" || option == "--seconds" || option == "--seed" ||
                   option == "--data-dir";
        case WheelCommand::Verify:
            return option == "--guarantee" || option == "--numbers" || option == "--data-dir";
        case WheelCommand::Coverage:
            return option == "--game" || option == "--data-dir";
    }
    return false;
}

// Reports a failed read itself, so callers only have to return status 1.
std::optional<std::string> ReadNamedFile(const std::string& path, std::ostream& err) {
    std::optional<std::string> bytes = common::ReadFileBytes(path);
    if (!bytes) err << FileNotFoundMessage(path) << '\n';
    return bytes;
}

int RunWheel(const CommandLine& line, const Game& game, std::ostream& out, std::ostream& err,
             const std::function<int(const std::string&)>& wrong) {
    // Dereferenced without a test because RunWheelCommand has already refused a command option
    // that has no value.
    const std::optional<int> v = ParseNumber<int>(*line.Value("--wheel"));
    if (!v || *v < 1 || *v > kMaxWheelNumbers) {
        return wrong("Error - V must be a whole number from 1 to " +
                     std::to_string(kMaxWheelNumbers) + "!");
    }
    const std::optional<std::string> guaranteeText = line.Value("--guarantee");
    if (!guaranteeText) return wrong("Error - --wheel needs --guarantee T/M!");
    const std::optional<WheelGuarantee> guarantee = ParseGuarantee(*guaranteeText);
    if (!guarantee) return wrong("Error - the guarantee must be T/M, such as 3/4!");
    // K starts as the game's own count of drawn numbers; --k replaces it below.
    WheelProblem problem{*v, game.drawn, guarantee->t, guarantee->m};
    if (const std::optional<std::string> k = line.Value("--k")) {
        const std::optional<int> value = ParseNumber<int>(*k);
        if (!value || *value < 1 || *value > kMaxWheelNumbers)
            return wrong("Error - K must be a whole number from 1 to " +
                         std::to_string(kMaxWheelNumbers) + "!");
        problem.k = *value;
    }
    WheelNumbers numbers = WheelNumbers::Range(*v);
    if (const std::optional<std::string> list = line.Value("--numbers")) {
        std::string error;
        std::optional<WheelNumbers> read = ParseWheelNumbers(*list, error);
        if (!read) return wrong(error);
        // The search works on V numbers and its blocks are turned into the listed ones at the end,
        // so the list must have exactly V entries.
        if (static_cast<int>(read->numbers.size()) != *v) {
            return wrong("Error - --numbers lists " + std::to_string(read->numbers.size()) +
                         " numbers, not " + std::to_string(*v) + "!");
        }
        numbers = std::move(*read);
    }
    // Only the last number is compared, which relies on the list being in ascending order; back()
    // exists because V is at least 1. A list ending in 50 is refused for a game of 49 numbers.
    if (numbers.numbers.back() > game.highest) {
        return wrong("Error - " + std::to_string(numbers.numbers.back()) +
                     " is not a number of the " + std::string(game.name) + " game!");
    }
    // ParseGuarantee merely bounds T and M to 0..99, so how V, K, T and M fit together is judged
    // here, once all four are final and before the search starts.
    if (const std::string error = WheelProblemError(problem); !error.empty()) return wrong(error);
    WheelSettings settings;
    settings.seconds = kDefaultSeconds;
    if (const std::optional<std::string> seconds = line.Value("--seconds")) {
        const std::optional<double> value = ParseNumber<double>(*seconds);
        // Written as !(value > 0) so that "nan", which from_chars reads as a number, is refused
        // too; "inf" fails the upper limit.
        if (!value || !(*value > 0) || *value > kMostSeconds)
            return wrong("Error - the seconds must be a number above 0 and at most 86400!");
        settings.seconds = *value;
    }
    if (const std::optional<std::string> seed = line.Value("--seed")) {
        const std::optional<uint64_t> value = ParseNumber<uint64_t>(*seed);
        if (!value)
            return wrong("Error - the seed must be a whole number from 0 to 18446744073709551615!");
        settings.seed = *value;
    } else {
        // Two 32-bit values fill the high and the low half of the seed; the cast comes first
        // because a 32-bit value cannot be shifted by 32. The seed is not printed, so only a run
        // given --seed can be repeated.
        settings.seed = (uint64_t{std::random_device{}()} << 32) ^ std::random_device{}();
    }

    const WheelResult wheel = GenerateWheel(problem, settings);
    // Printed only once checked over every set, by a count that shares
    // nothing with the search's.
    if (!VerifyWheel(problem.v, problem.t, problem.m, wheel.blocks).Holds()) {
        err << "Error - the wheel found fails its check; nothing printed!\n";
        return 1;
    }
    for (const uint64_t block : wheel.blocks)
        out << NumbersText(numbers.NumbersOf(block)) << '\n';
    // The summary goes to err so that out holds nothing but tickets, one per line.
    err << WheelSummary(problem, wheel.blocks.size(), SchoenheimBound(problem)) << '\n';
    return out.good() ? 0 : 1;
}

int RunVerify(const CommandLine& line, std::ostream& out, std::ostream& err,
              const std::function<int(const std::string&)>& wrong) {
    const std::optional<std::string> guaranteeText = line.Value("--guarantee");
    if (!guaranteeText) return wrong("Error - --verify-wheel needs --guarantee T/M!");
    const std::optional<WheelGuarantee> guarantee = ParseGuarantee(*guaranteeText);
    // ParseGuarantee lets 0 and T > M through, so they are caught here: "4/3" gets the first
    // message, "3-4" the second.
    if (!guarantee || guarantee->t < 1 || guarantee->t > guarantee->m) {
        return wrong(guarantee ? "Error - the guarantee T if M needs 1 <= T <= M!"
                               : "Error - the guarantee must be T/M, such as 3/4!");
    }
    std::optional<WheelNumbers> listed;
    if (const std::optional<std::string> list = line.Value("--numbers")) {
        std::string error;
        listed = ParseWheelNumbers(*list, error);
        if (!listed) return wrong(error);
    }
    const std::string path = *line.Value("--verify-wheel");
    const std::optional<std::string> text = ReadNamedFile(path, err);
    if (!text) return 1;
    // An error in the tickets ends the command, unlike in RunCoverage, which skips incorrect
    // lines: leaving a ticket out could change the verdict.
    const WheelTickets tickets = ReadWheelTickets(*text);
    if (!tickets.error.empty()) {
        err << tickets.error << '\n';
        return 2;
    }
    // Without --numbers the wheel is judged over the numbers its tickets use. Listing one more
    // number than they use brings in the sets holding that number, so the same tickets may then
    // fail.
    const WheelNumbers numbers = listed ? *listed : NumbersUsed(tickets.tickets);
    if (numbers.numbers.size() > kMaxWheelNumbers) {
        err << "Error - a wheel has at most " << kMaxWheelNumbers << " numbers!\n";
        return 2;
    }
    std::vector<uint64_t> blocks;
    for (const std::vector<int>& ticket : tickets.tickets) {
        const std::optional<uint64_t> block = numbers.BlockOf(ticket);
        if (!block) {
            err << "Error - the ticket " << NumbersText(ticket)
                << " has numbers that --numbers does not list!\n";
            return 2;
        }
        blocks.push_back(*block);
    }
    const int v = static_cast<int>(numbers.numbers.size());
    // M can be compared only now, since V may come from the file. A wheel without numbers also
    // ends here, as M is at least 1.
    if (guarantee->m > v) {
        return wrong("Error - M is more than the wheel's " + std::to_string(v) + " numbers!");
    }
    // The work grows with C(V, M), so it is bounded before it starts: for V = 49, M = 8 gives
    // 450978066 sets and is checked, M = 9 gives 2054455634 and is refused.
    if (Binomial(v, guarantee->m) > kMaxVerifiedSets) {
        return wrong("Error - " + std::to_string(Binomial(v, guarantee->m)) + " sets of " +
                     std::to_string(guarantee->m) + " numbers are too many to check one by one!");
    }
    const WheelCheck check = VerifyWheel(v, guarantee->t, guarantee->m, blocks);
    if (check.Holds()) {
        out << "holds\n";
        return out.good() ? 0 : 1;
    }
    // A failing wheel is an answer, so it goes to out, yet it shares status 1 with an unreadable
    // file; a script has to look at the output to tell them apart.
    out << "fails: " << check.uncovered << " of " << check.sets << " sets of " << guarantee->m
        << " numbers meet no ticket in " << guarantee->t
        << " numbers; for example: " << NumbersText(numbers.NumbersOf(check.example)) << '\n';
    return 1;
}

int RunCoverage(const CommandLine& line, const Game& game, std::ostream& out, std::ostream& err) {
    if (const std::string tooMany = common::ExactCountError(game); !tooMany.empty()) {
        err << tooMany << '\n';
        return 2;
    }
    // No value means that the count does not fit 64 bits, which the message below words as "more
    // than 18446744073709551615".
    const std::optional<uint64_t> draws =
        game.HasBonus()
            ? BonusGameDraws(game.highest, game.drawn, game.bonusDrawn, game.bonusHighest)
            : std::optional<uint64_t>(Binomial(game.highest, game.drawn));
    // The limits of 64 belong to setOf below, which gives each number one bit of a 64-bit word.
    // The test of draws comes first so that *draws is read only when there is a value.
    if (!draws || game.highest > 64 || game.bonusHighest > 64 || *draws > kMaxCoverageDraws) {
        err << "Error - the " << game.name << " game has "
            << (draws ? std::to_string(*draws) : std::string("more than 18446744073709551615"))
            << " draws, too many to count one by one!\n";
        return 2;
    }
    const std::string path = *line.Value("--coverage");
    const std::optional<std::string> text = ReadNamedFile(path, err);
    if (!text) return 1;
    const TicketsFile file = ReadTickets(*text, game);
    // Incorrect lines are only reported; the other tickets are still counted and the status can
    // still be 0.
    if (!file.message.empty()) err << file.message << '\n';
    // Number x becomes bit x - 1, so {1, 3} gives 5. ReadTickets admits no 0 and nothing above the
    // pool's highest, which keeps the shift within 0..63.
    const auto setOf = [](const std::vector<uint8_t>& numbers) {
        uint64_t set = 0;
        for (const uint8_t x : numbers)
            set |= uint64_t{1} << (x - 1);
        return set;
    };
    std::vector<uint64_t> tickets;
    std::vector<uint64_t> bonusTickets;
    // The two lists run in parallel: entry i of each belongs to the same ticket. Without bonus
    // numbers the second holds zeros and is not used.
    for (const Ticket& ticket : file.tickets) {
        tickets.push_back(setOf(ticket.numbers));
        bonusTickets.push_back(setOf(ticket.bonus));
    }
    if (game.HasBonus()) {
        const std::vector<uint64_t> pairs = *CountBonusCoverage(
            game.highest, game.drawn, game.bonusDrawn, game.bonusHighest, tickets, bonusTickets);
        // The pairs lie in one flat list, i * width + b. With 5 main and 2 bonus numbers drawn the
        // width is 3, so 5+2 is at 17 and 5+1 at 16; printing runs from the best pair down to 0+0.
        const size_t width = static_cast<size_t>(game.bonusDrawn) + 1;
        for (int i = game.drawn; i >= 0; --i)
            for (int b = game.bonusDrawn; b >= 0; --b)
                out << PairName(i, b) << '\t'
                    << pairs[static_cast<size_t>(i) * width + static_cast<size_t>(b)] << '\n';
        return out.good() ? 0 : 1;
    }
    const std::vector<uint64_t> counts = *CountCoverage(game.highest, game.drawn, tickets);
    for (int j = game.drawn; j >= 0; --j)
        out << j << '\t' << counts[static_cast<size_t>(j)] << '\n';
    return out.good() ? 0 : 1;
}

}  // namespace

std::optional<WheelCommand> WheelCommandOf(std::string_view command) {
    if (command == "--wheel") return WheelCommand::Wheel;
    if (command == "--verify-wheel") return WheelCommand::Verify;
    if (command == "--coverage") return WheelCommand::Coverage;
    return std::nullopt;
}

std::optional<WheelGuarantee> ParseGuarantee(std::string_view text) {
    const size_t slash = text.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::optional<int> t = ParseNumber<int>(text.substr(0, slash));
    const std::optional<int> m = ParseNumber<int>(text.substr(slash + 1));
    // Whether T fits M is left to the callers. "3/4/5" has already failed, because "4/5" is not
    // read as one number.
    if (!t || !m || *t < 0 || *m < 0 || *t > 99 || *m > 99) return std::nullopt;
    return WheelGuarantee{*t, *m};
}

int RunWheelCommand(const CommandLine& line, std::ostream& out, std::ostream& err) {
    // Adds the usage text and gives status 2; errors that the Run functions write to err
    // themselves come without the usage text.
    const auto wrong = [&](const std::string& message) {
        err << message << '\n' << UsageText();
        return 2;
    };
    const std::optional<WheelCommand> command = WheelCommandOf(line.command);
    // The Run functions dereference the command's value untested, so this check has to stay ahead
    // of them.
    if (!command || !line.Value(line.command)) return wrong("Error - no wheel command!");
    for (const auto& [name, value] : line.options) {
        if (name != line.command && !Belongs(*command, name))
            return wrong("Error - " + name + " does not go with " + line.command + "!");
    }
    if (!line.arguments.empty()) return wrong("Error - " + line.command + " takes no DRAWFILE!");
    // No file of the data folder: the operator games and the shape names.
    const GameRegistry registry;
    GameOption gameOption;
    if (const std::optional<std::string> name = line.Value("--game")) {
        // TakeGameOption works on a list of command-line words, so the option is put back into
        // that form.
        std::vector<std::string> option{"--game", *name};
        gameOption = TakeGameOption(option, registry);
        if (!gameOption.error.empty()) return wrong(gameOption.error);
    }
    // The game is held by reference, so registry and gameOption stay in scope until the command
    // has run.
    const Game& game = ChooseGame(gameOption.game, std::nullopt, registry);
    switch (*command) {
        case WheelCommand::Wheel:
            return RunWheel(line, game, out, err, wrong);
        case WheelCommand::Verify:
            return RunVerify(line, out, err, wrong);
        case WheelCommand::Coverage:
            return RunCoverage(line, game, out, err);
    }
    return 2;
}

}  // namespace analyzer
