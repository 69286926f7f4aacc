// The tickets on the command line, without a window:
//
//     dravix --check TICKETS [--game G] [--as-of N] [DRAWFILE]
//     dravix --filter FILTERFILE [--game G] [--spots S] [--as-of N] [DRAWFILE]
//     dravix --generate COUNT [--filter FILTERFILE] [--game G] [--spots S] [--seed S]
//            [--as-of N] [DRAWFILE]
//
// --spots S (a keno-style game only): the filter set ranges over tickets of
// S spots (1 to 10; its names those of S of n) and the generator gives such
// tickets; the back-test, which judges the draws as tickets, is then left
// out (NoBackTestLine).
//
// DRAWFILE, G and N as for --export (export.h, asof.h). Standard output gets
// exactly:
//   --check: per ticket of TICKETS (tickets.h), in the file's order, its
//     numbers ascending separated by single spaces, a TAB and the s + 1
//     counts of the draws sharing 0..s numbers with it separated by TABs (s
//     its size: k, or the spots of a keno ticket); then "expected", a TAB
//     and the s + 1 counts fair draws give, with two decimals, separated by
//     TABs; when the tickets' sizes differ, one such line "expected S" per
//     size S, ascending.
//   --filter: "passing combinations: X of C" (X and C whole numbers; "~X of
//     C (95% interval A..B, estimated from S combinations drawn)" when
//     estimated), "past draws passing: Y of D (expected E, p = P)", then per
//     range of FILTERFILE (filters.h) in order "NAME = LOW..HIGH: R past
//     draws rejected by this range alone (F fail it)".
//   --generate: COUNT different tickets drawn uniformly among the passing
//     combinations (all combinations without --filter), one per line,
//     numbers ascending separated by single spaces: a tickets file. The same
//     S gives the same tickets; without --seed, each run differs.
// Every line ends with "\n". Messages go to standard error, one per line:
// the draw file's, the tickets file's incorrect lines, every incorrect
// filter line, and "Only X combinations pass ..." when fewer than COUNT pass.
//
// Exit status: 0 done; 1 the draw file, TICKETS or FILTERFILE cannot be
// read; 2 a wrong command line, an incorrect filter line (nothing is counted
// with a filter set that is not the one written) or an N that no draw
// carries. --generate reads the draw file only when it is named or when the
// filter set has "Shared with newest" (against the newest draw, or draw N).
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "analyzer/core/commandline.h"
#include "analyzer/core/game.h"

namespace analyzer {

enum class TicketCommand { Check, Filter, Generate };

// The command named by the command line's command option ("--check").
std::optional<TicketCommand> TicketCommandOf(std::string_view command);

// Runs the command of line (commandline.h), read without an error. Returns
// the exit status.
int RunTicketCommand(const CommandLine& line, const std::filesystem::path& programFolder,
                     std::ostream& out, std::ostream& err);

// The lines of --filter after the count's: the back-test's and one per range.
struct BackTest;
struct FilterSet;
struct PassCount;
std::string PassingLine(const PassCount& count);
// In place of the back-test for tickets of s spots of a keno game: "past
// draws passing: none judged (a draw of 20 numbers is no ticket of 5 spots)".
std::string NoBackTestLine(const Game& game, int spots);
std::string BackTestLines(const FilterSet& set, const PassCount& count, const BackTest& test);

}  // namespace analyzer
