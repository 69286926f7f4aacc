// The wheels on the command line, without a window:
//
//     dravix --wheel V --guarantee T/M [--k K] [--game G] [--numbers LIST]
//            [--seconds S] [--seed S]
//     dravix --verify-wheel TICKETS --guarantee T/M [--numbers LIST]
//     dravix --coverage TICKETS [--game G]
//
// Standard output gets exactly:
//   --wheel: the wheel's tickets (wheels.h), one per line, numbers ascending
//     separated by single spaces: a tickets file. Standard error then says
//     "B tickets; T if M on V numbers; verified; lower bound L". The numbers
//     are 1..V, or LIST (V of them); K is the game's (6 of 52 without
//     --game); S seconds, 10 without --seconds; the same S and seed give the
//     same wheel, and without --seed each run differs.
//   --verify-wheel: "holds", or "fails: X of C sets of M numbers meet no
//     ticket in T numbers; for example: a b c" (the M numbers of the first
//     such set). The wheel's numbers are LIST, or those its tickets use.
//   --coverage: for j = k down to 0 a line "j", a TAB and the number of the
//     game's C(n, k) draws whose best ticket shares exactly j numbers. The
//     tickets are a tickets file of the game (tickets.h): its incorrect
//     lines are told on standard error and skipped. For a game with a second
//     pool the tickets hold their bonus numbers, and the lines are "i+b", a
//     TAB and the number of the game's draws (main and bonus together) whose
//     best ticket (the most main numbers shared, then the most bonus
//     numbers) shares exactly i main and b bonus numbers, i = k down to 0
//     and within each b = j down to 0.
// Every line ends with "\n".
//
// Exit status: 0 done (and the wheel holds); 1 --verify-wheel's wheel
// fails, or TICKETS cannot be read; 2 a wrong command line (T > M, a LIST
// that is not V numbers, ...), a tickets file that is no wheel, or a game
// with too many draws to count one by one.
#pragma once

#include <optional>
#include <ostream>
#include <string_view>

#include "analyzer/core/commandline.h"

namespace analyzer {

enum class WheelCommand { Wheel, Verify, Coverage };

// The command named by the command line's command option ("--wheel").
std::optional<WheelCommand> WheelCommandOf(std::string_view command);

// Runs the command of line (commandline.h), read without an error. Returns
// the exit status.
int RunWheelCommand(const CommandLine& line, std::ostream& out, std::ostream& err);

// The guarantee "T/M" (whole numbers); nothing for any other text.
struct WheelGuarantee {
    int t = 0;
    int m = 0;
};
std::optional<WheelGuarantee> ParseGuarantee(std::string_view text);

}  // namespace analyzer
