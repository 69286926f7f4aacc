// dravix's command line: its options, one row each, read before any window
// or application object exists.
//
//     dravix [OPTIONS] [DRAWFILE]                              the windows
//     dravix [OPTIONS] --export GRID [DRAWFILE]                export.h
//     dravix [OPTIONS] --chart CHART --out FILE [DRAWFILE]     chartexport.h
//     dravix [OPTIONS] --check TICKETS [DRAWFILE]              ticketcommands.h
//     dravix [OPTIONS] --filter FILTERFILE [DRAWFILE]          ticketcommands.h
//     dravix [OPTIONS] --generate COUNT [--filter FILTERFILE] [--seed S] [DRAWFILE]
//     dravix [OPTIONS] --import FILE --game G [--out DRAWFILE]     importcommand.h
//     dravix --wheel V --guarantee T/M [--k K] [--game G] [--numbers LIST]
//            [--seconds S] [--seed S]                          wheelcommands.h
//     dravix --verify-wheel TICKETS --guarantee T/M [--numbers LIST]
//     dravix --coverage TICKETS [--game G]
//     dravix --help | --version
//
// A new option is a row of kCommandLineOptions; main reads it with
// CommandLine::Value.
#pragma once

#include <string>
#include <vector>

#include "common/commandline.h"

namespace analyzer {

// name, value, the value in words, help, a command, the command it goes with
inline constexpr common::OptionRule kCommandLineOptions[] = {
    {"--data-dir", "DIR", "a folder", "keep the files in DIR instead of the data folder"},
    {"--game", "G", "a game",
     "a game named as under Games: 6x49, 5x50+2x12, \"Lotto 6aus49\" (else DRAWFILE's name, or "
     "6x52)"},
    {"--as-of", "N", "a draw number", "as of the newest draw numbered N: the back-test"},
    {"--export", "GRID", "a grid", "print what \"Copy All\" of that window copies", true},
    {"--format", "F", "a format", "tsv (TABs, LF) or csv (RFC 4180): the export for scripts", false,
     "--export"},
    {"--chart", "CHART", "a chart", "draw that chart of \"Charts\" into FILE", true},
    {"--out", "FILE", "a file", "the chart's file (.png or .svg), or the draw file --import writes",
     false, "--chart --import"},
    {"--import", "FILE", "a history file",
     "read a CSV, text or JSON history of the game G into its draw file", true},
    {"--separator", "S", "a separator", "the import's separator: ; , | tab or space", false,
     "--import"},
    {"--date-format", "F", "a date form", "the import's dates: DMY, MDY, YMD or none", false,
     "--import"},
    {"--columns", "C", "a list of columns",
     "the import's columns from 1: date=N,number=N,main=A-B,bonus=A-B", false, "--import"},
    {"--print-to", "FILE", "a PDF file",
     "print what --export, --chart, --check or --generate gives into FILE.pdf"},
    {"--check", "TICKETS", "a tickets file",
     "print how many draws shared 0..k numbers with each ticket", true},
    // A command alone, or the set --generate draws from (ParseCommandLine).
    {"--filter", "FILTERFILE", "a filter file",
     "count the combinations and past draws the filter set passes"},
    {"--generate", "COUNT", "a count", "print COUNT different tickets among those that pass", true},
    {"--spots", "S", "a count of spots",
     "keno: the filter set and the generator on tickets of S spots (1 to 10)"},
    {"--seed", "S", "a seed", "the generator's seed: the same S, the same tickets", false,
     "--generate --wheel"},
    {"--wheel", "V", "a count of numbers",
     "print a small wheel over V numbers with the guarantee T if M", true},
    {"--verify-wheel", "TICKETS", "a tickets file",
     "check every set of M numbers against the tickets' guarantee T if M", true},
    {"--coverage", "TICKETS", "a tickets file",
     "count the game's draws by the most numbers a ticket shares", true},
    {"--guarantee", "T/M", "a guarantee such as 3/4",
     "the wheel's guarantee: T numbers on a ticket whenever M are drawn", false,
     "--wheel --verify-wheel"},
    {"--k", "K", "a ticket size", "numbers per ticket of the wheel (the game's by default)", false,
     "--wheel"},
    {"--numbers", "LIST", "a list of numbers",
     "the wheel's numbers, such as 1-8,12,20 (1..V, or the tickets', by default)", false,
     "--wheel --verify-wheel"},
    {"--seconds", "S", "a count of seconds", "the wheel search's budget (10 by default)", false,
     "--wheel"},
    {"--help", "", "", "print this text", true},
    {"--version", "", "", "print the version and the licence", true},
};

// dravix's command line as read.
using CommandLine = common::ParsedArguments;

// Reads args, the arguments after the program's name: at most one DRAWFILE,
// and Qt's own options for the windows. --filter without another command is
// the command.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The --help text; also printed, to standard error, after a wrong command
// line.
std::string UsageText();

// The arguments that RunExport or RunChart take: the value of --export or
// --chart, then the chart's --out, the --as-of draw and the DRAWFILE.
std::vector<std::string> CommandArguments(const CommandLine& line);

}  // namespace analyzer
