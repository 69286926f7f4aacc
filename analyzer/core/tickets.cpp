#include "analyzer/core/tickets.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <deque>

#include "analyzer/stats/distributions.h"
#include "common/textfile.h"

namespace analyzer {

std::string Ticket::Text() const {
    std::string text;
    for (const uint8_t x : numbers) {
        if (!text.empty()) text += ' ';
        text += std::to_string(x);
    }
    if (!bonus.empty()) text += " +";
    for (const uint8_t x : bonus)
        text += ' ' + std::to_string(x);
    return text;
}

namespace {

bool IsSeparator(char c) {
    return static_cast<unsigned char>(c) <= 32 || c == ',';
}

}  // namespace

bool ParseTicketLine(std::string_view line, const Game& game, Ticket& out) {
    std::vector<uint8_t> numbers;
    std::vector<uint8_t> bonus;
    bool used[common::kMaxHighest + 1] = {};
    bool inBonus = false;
    size_t i = 0;
    while (i < line.size()) {
        if (IsSeparator(line[i])) {
            ++i;
            continue;
        }
        const size_t start = i;
        while (i < line.size() && !IsSeparator(line[i]))
            ++i;
        const std::string_view token = line.substr(start, i - start);
        if (token == "+") {
            // The bonus numbers follow the k numbers, in a game that has them.
            if (!game.HasBonus() || inBonus || static_cast<int>(numbers.size()) != game.drawn)
                return false;
            inBonus = true;
            // Bonus numbers of a pool of their own may repeat a main number.
            if (!game.BonusFromMainPool()) std::fill(std::begin(used), std::end(used), false);
            continue;
        }
        // A token: digits only, its value in 1..n (leading zeros allowed;
        // the value is bounded as it is read, so any length is safe).
        int value = 0;
        for (const char c : token) {
            if (c < '0' || c > '9') return false;
            value = std::min(value * 10 + (c - '0'), common::kMaxHighest + 1);
        }
        std::vector<uint8_t>& part = inBonus ? bonus : numbers;
        const int highest = inBonus ? game.BonusPoolHighest() : game.highest;
        const int count = inBonus ? game.bonusDrawn : game.MostTicketNumbers();
        if (value < 1 || value > highest || used[value]) return false;
        if (static_cast<int>(part.size()) == count) return false;
        used[value] = true;
        part.push_back(static_cast<uint8_t>(value));
    }
    if (!game.TakesTicketSize(static_cast<int>(numbers.size()))) return false;
    if (static_cast<int>(bonus.size()) != game.bonusDrawn) return false;
    std::sort(numbers.begin(), numbers.end());
    std::sort(bonus.begin(), bonus.end());
    out.numbers = std::move(numbers);
    out.bonus = std::move(bonus);
    return true;
}

bool IsSkippedTicketLine(std::string_view line) {
    const std::string_view trimmed = common::TrimControlAndSpace(line);
    return trimmed.empty() || trimmed.front() == '#';
}

TicketsFile ReadTickets(std::string_view text, const Game& game) {
    TicketsFile file;
    size_t lineNumber = 0;
    size_t badCount = 0;
    // The message lists the last bad lines first, as the draw file's does.
    std::deque<size_t> lastBad;
    common::ForEachLine(common::SkipUtf8Bom(text), [&](std::string_view line) {
        // Counted before the skip test, so blank and '#' lines keep their place in the numbering
        // and a reported number is the line's position in the text.
        ++lineNumber;
        if (IsSkippedTicketLine(line)) return;
        Ticket ticket;
        if (ParseTicketLine(line, game, ticket)) {
            file.tickets.push_back(std::move(ticket));
            return;
        }
        ++badCount;
        lastBad.push_back(lineNumber);
        if (lastBad.size() > common::BoundedList::kListedItems) lastBad.pop_front();
    });
    if (badCount > 0) {
        common::BoundedList list;
        for (auto it = lastBad.rbegin(); it != lastBad.rend(); ++it)
            list.Add(std::to_string(*it));
        list.AddUnlisted(badCount - lastBad.size());
        file.message = IncorrectLinesMessage(list.Text());
    }
    return file;
}

std::string TicketsText(const std::vector<Ticket>& tickets) {
    std::string text;
    for (const Ticket& t : tickets)
        text += t.Text() + '\n';
    return text;
}

NumberSet NumberSet::Of(std::span<const uint8_t> numbers) {
    NumberSet set;
    for (const uint8_t x : numbers) {
        // Number 64 is bit 63 of word 0 and 65 is bit 0 of word 1. Values outside 1..128 are
        // dropped, as they would index past the two words.
        if (x >= 1 && x <= 128) set.words[(x - 1) / 64] |= uint64_t{1} << ((x - 1) % 64);
    }
    return set;
}

TicketCheck CheckTicket(const DrawHistory& history, const Ticket& ticket) {
    // No cancel flag is passed, so the result holds exactly one check and front() has something to
    // return.
    return CheckTickets(history, {ticket}).front();
}

std::vector<TicketCheck> CheckTickets(const DrawHistory& history,
                                      const std::vector<Ticket>& tickets,
                                      const std::atomic<bool>* cancel) {
    // Tickets in blocks of kBlock: per number a row of one byte per ticket
    // (1 when the ticket holds the number), read eight bytes to a word. A
    // draw's shared counts for the whole block are the sum of its numbers'
    // rows, eight tickets to an addition (a count is at most 20: no byte
    // carries into the next); then each ticket's count is tallied.
    constexpr size_t kBlock = 128;
    constexpr size_t kWords = kBlock / 8;
    const int n = history.GameOf().highest;
    size_t k = 0;
    for (const Ticket& t : tickets)
        k = std::max(k, t.numbers.size());
    const size_t counts = k + 1;
    // The pairs of a game with a second pool: (main shared, bonus shared).
    const int bonusDrawn = history.GameOf().bonusDrawn;
    const size_t bonusCounts = static_cast<size_t>(bonusDrawn) + 1;
    std::vector<uint32_t> pairTotals(bonusDrawn > 0 ? kBlock * counts * bonusCounts : 0);
    std::vector<NumberSet> bonusSets(kBlock);
    std::vector<TicketCheck> checks(tickets.size());
    std::vector<uint64_t> rows(static_cast<size_t>(n + 1) * kWords);
    std::vector<uint32_t> totals(kBlock * counts);
    const DrawTable& draws = history.Draws();
    for (size_t first = 0; first < tickets.size(); first += kBlock) {
        const size_t size = std::min(kBlock, tickets.size() - first);
        const size_t words = (size + 7) / 8;
        std::fill(rows.begin(), rows.end(), 0);
        auto* rowBytes = reinterpret_cast<uint8_t*>(rows.data());
        for (size_t t = 0; t < size; ++t) {
            for (const uint8_t x : tickets[first + t].numbers)
                if (x <= n) rowBytes[x * kBlock + t] = 1;
        }
        std::fill(totals.begin(), totals.end(), 0);
        std::fill(pairTotals.begin(), pairTotals.end(), 0);
        for (size_t t = 0; t < size && bonusDrawn > 0; ++t)
            bonusSets[t] = NumberSet::Of(tickets[first + t].bonus);
        for (int slot = 0; slot < draws.DrawCount(); ++slot) {
            if (cancel && (slot & 0xFFF) == 0 && cancel->load(std::memory_order_relaxed)) return {};
            uint64_t shared[kWords] = {};
            for (const uint8_t x : draws[slot]) {
                if (x > n) continue;
                const uint64_t* row = &rows[x * kWords];
                for (size_t w = 0; w < words; ++w)
                    shared[w] += row[w];
            }
            uint8_t bytes[kBlock];
            std::memcpy(bytes, shared, sizeof bytes);
            for (size_t t = 0; t < size; ++t)
                ++totals[t * counts + bytes[t]];
            if (bonusDrawn > 0) {
                const NumberSet drawn = NumberSet::Of(draws.Bonus(slot));
                for (size_t t = 0; t < size; ++t) {
                    const auto b = static_cast<size_t>(bonusSets[t].Shared(drawn));
                    ++pairTotals[(t * counts + bytes[t]) * bonusCounts + b];
                }
            }
        }
        for (size_t t = 0; t < size; ++t) {
            TicketCheck& check = checks[first + t];
            for (size_t j = 0; j < tickets[first + t].numbers.size() + 1; ++j) {
                check.shared.push_back(static_cast<int>(totals[t * counts + j]));
                if (check.shared.back() > 0) check.most = static_cast<int>(j);
            }
            if (bonusDrawn > 0) {
                const size_t pairs = (tickets[first + t].numbers.size() + 1) * bonusCounts;
                for (size_t p = 0; p < pairs; ++p)
                    check.pairs.push_back(
                        static_cast<int>(pairTotals[t * counts * bonusCounts + p]));
            }
        }
    }
    return checks;
}

std::vector<int> DrawsSharing(const DrawHistory& history, const Ticket& ticket, int most,
                              size_t limit) {
    const NumberSet mine = NumberSet::Of(ticket.numbers);
    std::vector<int> slots;
    const DrawTable& draws = history.Draws();
    for (int slot = 0; slot < draws.DrawCount() && slots.size() < limit; ++slot) {
        // Exactly `most` numbers must be shared, not at least that many. The loop ends as soon as
        // limit slots are found, so a limit of 0 looks at no draw.
        if (mine.Shared(NumberSet::Of(draws[slot])) == most) slots.push_back(slot);
    }
    return slots;
}

namespace {

// C(n, k) as a long double; 0 outside 0 <= k <= n. Exact while it is below
// 2^64 (every C(n, k) of a game's main pool is).
long double Ways(int n, int k) {
    return k < 0 || k > n ? 0.0L : static_cast<long double>(stats::Choose(n, k));
}

}  // namespace

std::vector<double> ExpectedShared(const Game& game, int draws, int spots) {
    const int k = game.drawn;
    const int n = game.highest;
    const int s = spots > 0 ? spots : k;
    const long double total = Ways(n, s);
    std::vector<double> expected;
    for (int j = 0; j <= s; ++j)
        expected.push_back(static_cast<double>(draws * Ways(k, j) * Ways(n - k, s - j) / total));
    return expected;
}

std::vector<int> TicketSizes(const std::vector<Ticket>& tickets) {
    std::vector<int> sizes;
    for (const Ticket& t : tickets)
        sizes.push_back(static_cast<int>(t.numbers.size()));
    std::sort(sizes.begin(), sizes.end());
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    return sizes;
}

std::vector<double> ExpectedPairs(const Game& game, int draws) {
    const int k = game.drawn;
    const int n = game.highest;
    const int j = game.bonusDrawn;
    std::vector<double> expected(static_cast<size_t>((k + 1) * (j + 1)), 0.0);
    if (j == 0) return expected;
    if (!game.BonusFromMainPool()) {
        const int m = game.bonusHighest;
        const std::vector<double> main = ExpectedShared(game, draws);
        for (int a = 0; a <= k; ++a)
            for (int b = 0; b <= j; ++b)
                expected[static_cast<size_t>(a * (j + 1) + b)] =
                    static_cast<double>(static_cast<long double>(main[static_cast<size_t>(a)]) *
                                        Ways(j, b) * Ways(m - j, j - b) / Ways(m, j));
        return expected;
    }
    // The draw: k main numbers of n, then j bonus numbers of the n - k left.
    // The ticket: k main numbers T and j bonus numbers U, apart. a of T and
    // c of U among the draw's main numbers, the rest of them from the n - k -
    // j numbers of neither; then b of the j - c numbers of U left among the
    // bonus numbers, the rest from the n - k - (j - c) others left.
    const long double total = Ways(n, k) * Ways(n - k, j);
    for (int a = 0; a <= k; ++a) {
        for (int b = 0; b <= j; ++b) {
            long double ways = 0;
            for (int c = 0; c <= j && a + c <= k; ++c)
                ways += Ways(k, a) * Ways(j, c) * Ways(n - k - j, k - a - c) * Ways(j - c, b) *
                        Ways(n - k - (j - c), j - b);
            expected[static_cast<size_t>(a * (j + 1) + b)] =
                static_cast<double>(draws * ways / total);
        }
    }
    return expected;
}

std::string PairName(int mainShared, int bonusShared) {
    return std::to_string(mainShared) + "+" + std::to_string(bonusShared);
}

std::string FixedTwo(double value) {
    char buffer[64];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    // A value too long for the buffer comes out as "nan" instead of cut-off digits.
    return ec == std::errc() ? std::string(buffer, end) : std::string("nan");
}

std::string CheckText(const DrawHistory& history, const std::vector<Ticket>& tickets) {
    std::string text;
    const std::vector<TicketCheck> checks = CheckTickets(history, tickets);
    const Game& game = history.GameOf();
    if (game.HasBonus()) {
        text += "pairs";
        for (int a = 0; a <= game.drawn; ++a)
            for (int b = 0; b <= game.bonusDrawn; ++b)
                text += '\t' + PairName(a, b);
        text += '\n';
        for (size_t i = 0; i < tickets.size(); ++i) {
            text += tickets[i].Text();
            for (const int count : checks[i].pairs)
                text += '\t' + std::to_string(count);
            text += '\n';
        }
        text += "expected";
        for (const double e : ExpectedPairs(game, history.DrawCount()))
            text += '\t' + FixedTwo(e);
        text += '\n';
        return text;
    }
    for (size_t i = 0; i < tickets.size(); ++i) {
        text += tickets[i].Text();
        for (const int count : checks[i].shared)
            text += '\t' + std::to_string(count);
        text += '\n';
    }
    // One "expected" line for tickets of one size (the game's k when there
    // are none); "expected S" per size, ascending, when sizes differ.
    std::vector<int> sizes = TicketSizes(tickets);
    if (sizes.empty()) sizes.push_back(game.drawn);
    for (const int s : sizes) {
        text += sizes.size() == 1 ? std::string("expected") : "expected " + std::to_string(s);
        for (const double e : ExpectedShared(game, history.DrawCount(), s))
            text += '\t' + FixedTwo(e);
        text += '\n';
    }
    return text;
}

}  // namespace analyzer
