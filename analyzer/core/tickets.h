// Tickets: files of tickets, and the check of tickets against a history.
//
// A tickets file holds one ticket per line: the game's k different numbers
// in 1..n (a keno-style game's 1 to 10 "spots", or k), in any order,
// separated by spaces, TABs or commas:
//     5 17 23 34 41 50
//     # my numbers          (a line starting with '#' is skipped,
//                            and so is a blank line)
//     50,41,34 23,17 5
// A line of another shape is an incorrect line: listed in one message as
// the draw file's are ("Error - incorrect lines: 7 3 ") and skipped.
//
// The check counts, for each ticket, the draws of a history that share
// exactly 0, 1, ..., s numbers with it (s its size, k but for keno spots),
// beside what fair draws give: draws x C(k, j) C(n - k, s - j) / C(n, s)
// for j shared numbers.
//
// A ticket of a game with a second pool is written as its draw lines are:
// the k numbers, a "+" and the j bonus numbers ("5 17 23 34 41 + 3 12").
// Its check counts the draws by the pair (main numbers shared, bonus
// numbers shared), beside the exact odds of each pair (ExpectedPairs).
//
//     const TicketsFile file = ReadTickets(text, game);
//     for (const Ticket& t : file.tickets) CheckTicket(history, t).shared[j] ...
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analyzer/core/bitcount.h"
#include "analyzer/core/drawhistory.h"
#include "analyzer/core/game.h"

namespace analyzer {

// A ticket: the game's k numbers (a keno-style game's s spots), ascending, and for a game with a
// second pool its j bonus numbers, ascending.
struct Ticket {
    Ticket() = default;
    Ticket(std::vector<uint8_t> main,
           std::vector<uint8_t> bonusNumbers = {})  // Ticket{numbers}, Ticket{numbers, bonus}
        : numbers(std::move(main)), bonus(std::move(bonusNumbers)) {}

    std::vector<uint8_t> numbers;
    std::vector<uint8_t> bonus;

    // The numbers ascending, separated by single spaces: "5 17 23 34 41 50";
    // then " + " and the bonus numbers, when there are any.
    std::string Text() const;
    bool operator==(const Ticket&) const = default;
};

// Whether the line is a ticket of the game, and then the ticket. Separators
// are codes 0 to 32 and commas; leading zeros are allowed (05 is 5).
bool ParseTicketLine(std::string_view line, const Game& game, Ticket& out);

// Whether the line is one a tickets file skips: blank (codes 0 to 32 only),
// or starting with '#' after such codes.
bool IsSkippedTicketLine(std::string_view line);

struct TicketsFile {
    std::vector<Ticket> tickets;  // the correct lines' tickets, in file order
    // "Error - incorrect lines: ..." when lines were skipped (the draw file's
    // message, line numbers descending and capped alike), else empty.
    std::string message;
};

// The tickets of a tickets file's text (a UTF-8 byte order mark skipped).
TicketsFile ReadTickets(std::string_view text, const Game& game);

// A tickets file's text: one ticket per line, each line ended by "\n".
std::string TicketsText(const std::vector<Ticket>& tickets);

// The numbers of a set (a ticket or a draw) as a 128-bit set: bit x - 1 of
// word (x - 1) / 64 for the number x (1..128).
struct NumberSet {
    uint64_t words[2] = {0, 0};

    static NumberSet Of(std::span<const uint8_t> numbers);
    int Shared(const NumberSet& other) const {
        return BitCount(words[0] & other.words[0]) + BitCount(words[1] & other.words[1]);
    }
};

// A ticket checked against the draws of a history.
struct TicketCheck {
    // shared[j]: the draws sharing exactly j numbers with the ticket, j = 0..s
    // (s the ticket's size).
    std::vector<int> shared;
    // The most numbers any draw shared with it (0 without draws).
    int most = 0;
    // For a game with a second pool: pairs[a * (j + 1) + b], the draws
    // sharing exactly a main numbers and b bonus numbers with the ticket;
    // empty for the other games.
    std::vector<int> pairs;
};

TicketCheck CheckTicket(const DrawHistory& history, const Ticket& ticket);
// The same for every ticket, in order; nothing when cancel is set meanwhile.
std::vector<TicketCheck> CheckTickets(const DrawHistory& history,
                                      const std::vector<Ticket>& tickets,
                                      const std::atomic<bool>* cancel = nullptr);

// The slots of the draws that share `most` numbers with the ticket, newest
// first; at most limit of them.
std::vector<int> DrawsSharing(const DrawHistory& history, const Ticket& ticket, int most,
                              size_t limit);

// What fair draws give a ticket of s numbers (0: the game's k): draws x
// C(k, j) C(n - k, s - j) / C(n, s), for j = 0..s.
std::vector<double> ExpectedShared(const Game& game, int draws, int spots = 0);

// The sizes of the tickets (their main numbers), ascending, each once.
std::vector<int> TicketSizes(const std::vector<Ticket>& tickets);

// For a game with a second pool: draws x the chance that a fair draw shares
// exactly a main and b bonus numbers with a ticket, at a * (j + 1) + b. With
// a second pool of its own: P(a) x C(j, b) C(m - j, j - b) / C(m, j); with
// bonus numbers of the main pool (drawn after the main ones, from the n - k
// left), counted over the c bonus numbers of the ticket that are among the
// draw's main numbers.
std::vector<double> ExpectedPairs(const Game& game, int draws);

// The header of a pair: "a+b".
std::string PairName(int mainShared, int bonusShared);

// A number with two decimals and a point, whatever the locale ("12.35").
std::string FixedTwo(double value);

// The "--check" lines: per ticket its numbers, a TAB and the s + 1 counts
// separated by TABs (s its size: k, or a keno ticket's spots); then
// "expected", a TAB and the s + 1 expected counts with two decimals (a
// point, whatever the locale), separated by TABs, when every ticket has s
// numbers, or one line "expected S" per size S, ascending, when the sizes
// differ. Each line ends with "\n". For a game with a second pool the counts are the
// (k + 1)(j + 1) pairs in the order 0+0, 0+1, .., 0+j, 1+0, .., k+j, after a
// first line "pairs" that names them the same way.
std::string CheckText(const DrawHistory& history, const std::vector<Ticket>& tickets);

}  // namespace analyzer
