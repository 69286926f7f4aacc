// dravix's command line: which command runs, what RunExport and RunChart
// get of it, and the help that lists every option of the table.
#include "analyzer/core/commandline.h"
#include "analyzer/core/game.h"
#include "common/gamesfile.h"

#include <gtest/gtest.h>

namespace analyzer {
namespace {

using Args = std::vector<std::string>;

TEST(CommandLine, CommandsAndTheArgumentsTheyGet) {
    // The command and the arguments handed to it are compared apart: the first must be recognised
    // wherever it stands, the second must come in a fixed order.
    struct Case {
        const char* what;
        Args args;
        std::string command;
        Args commandArguments;  // for RunExport or RunChart
    };
    // The command's own value comes first, then its options, each with its value as a separate
    // word, and the draw file last. So "--as-of=2 --export runs --data-dir /d" becomes runs,
    // --as-of, 2: the "=" is split and --data-dir is left out. A "--" is dropped too, but what
    // follows it is a file even with leading dashes.
    const Case cases[] = {
        {"the windows", {"--as-of", "7", "f.txt"}, "", {"--as-of", "7", "f.txt"}},
        {"an export", {"--export", "table", "f.txt"}, "--export", {"table", "f.txt"}},
        {"as of a draw, before or after",
         {"--as-of=2", "--export", "runs", "--data-dir", "/d"},
         "--export",
         {"runs", "--as-of", "2"}},
        {"a chart, the file before --out",
         {"--chart", "distribution:Odd", "f.txt", "--out", "x.png", "--as-of", "3"},
         "--chart",
         {"distribution:Odd", "--out", "x.png", "--as-of", "3", "f.txt"}},
        {"a chart's name with spaces",
         {"--chart=measure:Sum of 1..18", "--out=x.svg"},
         "--chart",
         {"measure:Sum of 1..18", "--out", "x.svg"}},
        {"a file named like an option, after --",
         {"--export", "main", "--", "--odd.txt"},
         "--export",
         {"main", "--odd.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CommandLine line = ParseCommandLine(c.args);
        EXPECT_EQ(line.error, "");
        EXPECT_EQ(line.command, c.command);
        EXPECT_EQ(CommandArguments(line), c.commandArguments);
    }
    // The folder is not part of the command's arguments; it is asked for by the option's name.
    EXPECT_EQ(ParseCommandLine({"--data-dir", "/d"}).Value("--data-dir"), "/d");
}

TEST(CommandLine, TheWindowsTakeQtsOwnOptions) {
    const CommandLine line = ParseCommandLine({"-style", "fusion", "f.txt", "-reverse"});
    EXPECT_EQ(line.error, "");
    // -style takes the next word as its value and -reverse takes none, so f.txt between them stays
    // the draw file. The options keep their order.
    EXPECT_EQ(line.qtOptions, (Args{"-style", "fusion", "-reverse"}));
    EXPECT_EQ(line.arguments, Args{"f.txt"});
}

TEST(CommandLine, WrongOnesAreToldBeforeAnyWindow) {
    struct Case {
        Args args;
        // The whole message, compared word for word; an empty one means that the line is accepted.
        std::string error;
    };
    // A value that is missing is noticed even when another option follows: in "--as-of --export
    // table" the word --export is not taken as the draw number. The accepted lines mark the limits
    // of the rules: --print-to can stand in for --out with a chart, and goes with --check but not
    // with --filter.
    const Case cases[] = {
        {{"--exprot", "main"}, "Error - unknown option --exprot!"},
        {{"--export"}, "Error - --export needs a grid!"},
        {{"--as-of", "--export", "table"}, "Error - --as-of needs a draw number!"},
        {{"--data-dir"}, "Error - --data-dir needs a folder!"},
        {{"--data-dir", "a", "--data-dir", "b"}, "Error - --data-dir is given twice!"},
        {{"--export", "main", "--chart", "frequency"},
         "Error - --export and --chart do not go together!"},
        {{"--export", "main", "--out", "x.png"},
         "Error - --out goes with --chart or --import only!"},
        {{"a.txt", "b.txt"}, "Error - unexpected argument b.txt!"},
        // A chart is drawn into a file: without one, say which is missing.
        {{"--chart", "frequency"}, "Error - --out FILE is missing: the file --chart draws into!"},
        {{"--chart", "frequency", "--print-to", "c.pdf"}, ""},
        {{"--print-to", "x.pdf"},
         "Error - --print-to goes with --export, --chart, --check or --generate!"},
        {{"--filter", "f.txt", "--print-to", "x.pdf"},
         "Error - --print-to goes with --export, --chart, --check or --generate!"},
        {{"--check", "t.txt", "--print-to", "x.pdf"}, ""},
        {{"--export", "main", "--format", "tsv"}, ""},
        {{"--chart", "frequency", "--out", "c.png", "--format", "csv"},
         "Error - --format goes with --export only!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        EXPECT_EQ(ParseCommandLine(c.args).error, c.error);
    }
}

TEST(CommandLine, HelpListsEveryOption) {
    const std::string usage = UsageText();
    // rfind from position 0 can match only at the very start, so this asks whether the text begins
    // with the usage line.
    EXPECT_EQ(usage.rfind("usage: dravix [OPTIONS] [DRAWFILE]\n", 0), 0u) << usage;
    // Runs over the table itself, so an option added there is checked without a change here.
    for (const common::OptionRule& rule : kCommandLineOptions) {
        SCOPED_TRACE(rule.name);
        EXPECT_NE(usage.find("  " + std::string(rule.name)), std::string::npos);
        // The line break makes sure that the help text ends its line and is not cut or continued.
        EXPECT_NE(usage.find(std::string(rule.help) + "\n"), std::string::npos);
    }
}

// The help names the games as --game takes them: the registry's own names,
// the shape forms within their bounds, and the games file. Each example the
// help gives is a game --game takes.
TEST(CommandLine, HelpNamesTheGamesAsTheRegistryTakesThem) {
    const std::string usage = UsageText();
    // Rebuilt from the registry in its own order. The comma after the last name leads on to "any
    // KxN", so a game added to the registry but not to the help breaks the match.
    std::string games = "Games: ";
    for (const Game& game : common::OperatorGames())
        games.append(game.name).append(", ");
    EXPECT_NE(usage.find(games + "any KxN (K of 1..N), KxN+J (and J more of 1..N)\nor KxN+JxM"),
              std::string::npos)
        << usage;
    EXPECT_NE(usage.find("1 <= K <= 20, K < N <= 99, 1 <= J <= 5, J < M <= 99"), std::string::npos);
    EXPECT_NE(usage.find(common::kGamesFileName), std::string::npos);
    // One named game is passed in, as a games file would supply it, so that the help's example of
    // such a name can be looked up.
    const GameRegistry registry({{"Lotto 6aus49", {6, 49, 0, 0}}});
    // Each example must be both a game the registry finds and a word in the help. 5x50+2x12 keeps
    // the bounds above: K = 5 is at most 20 and below 50, J = 2 is at most 5 and below 12.
    for (const char* name : {"6x49", "5x50+2x12", "Lotto 6aus49"}) {
        EXPECT_NE(registry.Find(name), nullptr) << name;
        EXPECT_NE(usage.find(name), std::string::npos) << name;
    }
}

}  // namespace
}  // namespace analyzer
