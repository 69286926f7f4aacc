/*
 * Turns the program's arguments into a ParsedArguments with the shared parser and the rows of
 * kCommandLineOptions, then checks the combinations that depend on which command was given. The
 * first error found is the one kept, so the later checks look at line.error before they write it.
 * The usage text takes its option list from the same rows, and CommandArguments turns a parsed
 * line back into the short argument list that a command parses for itself.
 */
#include "analyzer/core/commandline.h"

#include "common/gamesfile.h"

namespace analyzer {

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine line =
        common::ParseArguments(args, kCommandLineOptions, {.maxArguments = 1, .qtOptions = true});
    // This has to run before the --spots check below, which looks at the final command. With
    // --filter f --spots 5 no command is set yet, so --filter becomes the command and --spots is
    // accepted; with --generate 10 --filter f the command stays --generate.
    if (line.Has("--filter")) {
        if (line.command.empty()) {
            line.command = "--filter";
        } else if (line.command != "--generate" && line.error.empty()) {
            line.error = "Error - " + line.command + " and --filter do not go together!";
        }
    }
    if (line.error.empty() && line.Has("--spots") && line.command != "--filter" &&
        line.command != "--generate") {
        line.error = "Error - --spots goes with --filter or --generate!";
    }
    if (line.error.empty() && line.Has("--print-to") && line.command != "--export" &&
        line.command != "--chart" && line.command != "--check" && line.command != "--generate") {
        line.error = "Error - --print-to goes with --export, --chart, --check or --generate!";
    }
    // A PDF from --print-to is output enough, so --out is required only when neither is given.
    if (line.error.empty() && line.command == "--chart" && !line.Has("--out") &&
        !line.Has("--print-to")) {
        line.error = "Error - --out FILE is missing: the file --chart draws into!";
    }
    return line;
}

std::string UsageText() {
    return "usage: dravix [OPTIONS] [DRAWFILE]\n"
           "       dravix [OPTIONS] --export GRID [DRAWFILE]\n"
           "       dravix [OPTIONS] --chart CHART --out FILE [DRAWFILE]\n"
           "       dravix [OPTIONS] --check TICKETS [DRAWFILE]\n"
           "       dravix [OPTIONS] --filter FILTERFILE [DRAWFILE]\n"
           "       dravix [OPTIONS] --generate COUNT [--filter FILTERFILE] [--seed S] [DRAWFILE]\n"
           "       dravix [OPTIONS] --import FILE --game G [--out DRAWFILE]\n"
           "       dravix --wheel V --guarantee T/M [--k K] [--game G] [--numbers LIST]\n"
           "              [--seconds S] [--seed S]\n"
           "       dravix --verify-wheel TICKETS --guarantee T/M [--numbers LIST]\n"
           "       dravix --coverage TICKETS [--game G]\n"
           "Without a command, the windows. DRAWFILE is read instead of the game's\n"
           "draw file (6x52.txt, 5x42.txt, ...) in the data folder. GRID is main, table,\n"
           "table2, numbers, pairs, triples or runs; CHART is frequency, measure:NAME or "
           "distribution:NAME,\n"
           "NAME a column header.\n"
           "Games: " +
           common::OperatorGameNames() +
           ", any KxN (K of 1..N), KxN+J (and J more of 1..N)\n"
           "or KxN+JxM (and J of 1..M) with 1 <= K <= 20, K < N <= 99, 1 <= J <= 5, J < M <= 99,\n"
           "and the games of the games file " +
           common::kGamesFileName +
           " by their names.\n"
           "Options:\n" +
           common::OptionsHelp(kCommandLineOptions);
}

std::vector<std::string> CommandArguments(const CommandLine& line) {
    std::vector<std::string> args;
    if (const auto value = line.Value(line.command)) args.push_back(*value);
    // These options come out in this fixed order, whatever order they were typed in: --as-of 100
    // --export main my.txt gives main, --as-of, 100, my.txt. Options outside this list do not
    // reach the command this way.
    for (const char* option : {"--out", "--as-of", "--game", "--format"}) {
        if (const auto value = line.Value(option)) {
            args.push_back(option);
            args.push_back(*value);
        }
    }
    args.insert(args.end(), line.arguments.begin(), line.arguments.end());
    return args;
}

}  // namespace analyzer
