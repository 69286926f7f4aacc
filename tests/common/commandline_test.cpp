// Command lines read by a table of options: values, the mistakes and their
// messages, Qt's own options, the help's option list and the version text.
#include "common/commandline.h"

#include <gtest/gtest.h>

#include "common/version.h"

namespace common {
namespace {

// Checks the option parser one command line at a time: how it sorts the words into options,
// command, plain arguments and Qt options, and which error text it gives. Most tests share this
// table. A rule holds the option's name, its value's name for the help, the words for a missing
// value, the help text, whether it is a command, and the commands it goes with, parted by spaces.
// An empty value name makes a switch. The help list is checked with a table of its own.
constexpr OptionRule kRules[] = {
    {"--as-of", "N", "a draw number", "as of draw N"},
    {"--data-dir", "DIR", "a folder", "the folder"},
    {"--export", "GRID", "a grid", "print a grid", true},
    {"--chart", "CHART", "a chart", "draw a chart", true},
    {"--out", "FILE", "a file", "the chart's file", false, "--chart"},
    {"--quiet", "", "", "say less"},
    {"--step", "S", "a step", "a step of --export or --chart", false, "--export --chart"},
    {"--help", "", "", "print this text", true},
};

using Options = std::vector<std::pair<std::string, std::string>>;
using Args = std::vector<std::string>;

TEST(ParseArguments, OptionsArgumentsAndQtOptions) {
    struct Case {
        const char* what;
        Args args;
        Options options;
        std::string command;
        Args arguments;
        Args qtOptions;
    };
    // The command is listed among the options too, in the order given. --out may stand before
    // --chart, so whether an option has its command can be judged only once the whole line is
    // read. A value is cut off at the first =, so --data-dir=/a=b gives /a=b.
    const Case cases[] = {
        {"nothing", {}, {}, "", {}, {}},
        {"a value after a space or after =",
         {"--as-of", "12", "--data-dir=/d"},
         {{"--as-of", "12"}, {"--data-dir", "/d"}},
         "",
         {},
         {}},
        {"a value with = in it", {"--data-dir=/a=b"}, {{"--data-dir", "/a=b"}}, "", {}, {}},
        {"a switch", {"--quiet", "file"}, {{"--quiet", ""}}, "", {"file"}, {}},
        {"the command and its options anywhere",
         {"f.txt", "--out", "x.png", "--chart", "frequency", "--as-of=3"},
         {{"--out", "x.png"}, {"--chart", "frequency"}, {"--as-of", "3"}},
         "--chart",
         {"f.txt"},
         {}},
        {"after --, options are plain arguments",
         {"--quiet", "--", "--as-of", "-x"},
         {{"--quiet", ""}},
         "",
         {"--as-of", "-x"},
         {}},
        {"a lone dash is an argument", {"-"}, {}, "", {"-"}, {}},
        {"Qt's options with their values, in order",
         {"-style", "fusion", "f.txt", "-reverse", "-platform=offscreen", "-qwindowtitle", "-x-"},
         {},
         "",
         {"f.txt"},
         {"-style", "fusion", "-reverse", "-platform=offscreen", "-qwindowtitle", "-x-"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ParsedArguments line = ParseArguments(c.args, kRules, {.qtOptions = true});
        EXPECT_EQ(line.error, "");
        EXPECT_EQ(line.options, c.options);
        EXPECT_EQ(line.command, c.command);
        EXPECT_EQ(line.arguments, c.arguments);
        // Names and values stay in one flat list. -x- counts as the value of -qwindowtitle in
        // spite of its leading dash.
        EXPECT_EQ(line.qtOptions, c.qtOptions);
    }
}

TEST(ParseArguments, MistakesAreToldInTheProgramsWords) {
    struct Case {
        const char* what;
        Args args;
        std::string error;
    };
    // An option that follows is not swallowed as a value: --as-of --export main is told as a
    // missing draw number. An empty value counts as missing in both spellings.
    const Case cases[] = {
        {"an unknown option", {"--exprot", "main"}, "Error - unknown option --exprot!"},
        {"an unknown option with a value", {"--colour=red"}, "Error - unknown option --colour!"},
        {"an unknown short option", {"-x"}, "Error - unknown option -x!"},
        {"a value missing at the end", {"--as-of"}, "Error - --as-of needs a draw number!"},
        {"an option where the value should be",
         {"--as-of", "--export", "main"},
         "Error - --as-of needs a draw number!"},
        {"an empty value after a space", {"--data-dir", ""}, "Error - --data-dir needs a folder!"},
        {"an empty value after =", {"--data-dir="}, "Error - --data-dir needs a folder!"},
        {"a value for a switch", {"--quiet=yes"}, "Error - --quiet takes no value!"},
        {"an option twice", {"--as-of", "1", "--as-of=2"}, "Error - --as-of is given twice!"},
        {"two commands",
         {"--export", "main", "--chart", "frequency"},
         "Error - --export and --chart do not go together!"},
        {"an option without its command",
         {"--export", "main", "--out", "x.png"},
         "Error - --out goes with --chart only!"},
        {"an option of two commands without either",
         {"--step", "1"},
         "Error - --step goes with --export or --chart only!"},
        {"an argument too many", {"a.txt", "b.txt"}, "Error - unexpected argument b.txt!"},
        {"the first mistake counts", {"--bogus", "--as-of"}, "Error - unknown option --bogus!"},
        {"Qt's options where no window is", {"-style", "fusion"}, "Error - unknown option -style!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One plain argument is allowed, so b.txt is the first too many; with qtOptions left out,
        // -style is as unknown as --exprot.
        EXPECT_EQ(ParseArguments(c.args, kRules, {.maxArguments = 1}).error, c.error);
    }
    // A Qt option's value is missing.
    EXPECT_EQ(ParseArguments({"-style"}, kRules, {.qtOptions = true}).error,
              "Error - -style needs a value!");
}

TEST(ParseArguments, HelpCountsWhereverItStandsAndWhateverIsWrong) {
    // In the last case --help stands where --as-of wants its value, and it must still be found as
    // an option. Only Has is checked, so the error text is left open here.
    for (const Args& args : {Args{"--help"}, Args{"--bogus", "--help"},
                             Args{"--export", "main", "--help"}, Args{"--as-of", "--help"}}) {
        SCOPED_TRACE(args.front());
        EXPECT_TRUE(ParseArguments(args, kRules, {}).Has("--help"));
    }
    // Not after "--": there it is a file's name.
    EXPECT_FALSE(ParseArguments({"--", "--help"}, kRules, {}).Has("--help"));
}

TEST(ParseArguments, ValueOfAnOption) {
    const ParsedArguments line = ParseArguments({"--as-of=7", "--quiet"}, kRules, {});
    EXPECT_EQ(line.Value("--as-of"), "7");
    // A switch that was given has an empty value, while an option that was not given has none at
    // all, so callers can tell the two apart.
    EXPECT_EQ(line.Value("--quiet"), "");
    EXPECT_EQ(line.Value("--data-dir"), std::nullopt);
    EXPECT_TRUE(line.Has("--quiet"));
    EXPECT_FALSE(line.Has("--data-dir"));
}

TEST(ParseArguments, AnOptionOfTwoCommandsGoesWithEither) {
    // The counterpart of the failing --step case above: one of the two commands in its rule is
    // enough.
    for (const char* command : {"--export", "--chart"}) {
        SCOPED_TRACE(command);
        const ParsedArguments line =
            ParseArguments({command, "x", "--step", "2"}, kRules, {.maxArguments = 1});
        EXPECT_EQ(line.error, "");
        EXPECT_EQ(line.Value("--step"), "2");
    }
}

TEST(OptionsHelp, OneAlignedLinePerOption) {
    const OptionRule rules[] = {{"--as-of", "N", "a draw number", "as of draw N"},
                                {"--data-dir", "DIR", "a folder", "the folder"},
                                {"--help", "", "", "print this text", true}};
    // The longest left part, --data-dir DIR, has 14 characters. With two spaces before and two
    // after it, the texts start after 18 characters, so --as-of N, 9 long, is followed by 7
    // spaces.
    EXPECT_EQ(OptionsHelp(rules),
              "  --as-of N       as of draw N\n"
              "  --data-dir DIR  the folder\n"
              "  --help          print this text\n");
}

TEST(VersionText, NameVersionAndLicence) {
    const std::string text = VersionText("dravix-zipx");
    // The first line must be exactly the name, a space and kVersion; comparing with the constant
    // keeps the test valid when the version changes.
    EXPECT_EQ(text.substr(0, text.find('\n')), std::string("dravix-zipx ") + kVersion);
    EXPECT_NE(text.find("GPL-3.0-or-later"), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("\n"));
}

}  // namespace
}  // namespace common
