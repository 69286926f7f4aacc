#include "common/drawline.h"

#include <algorithm>
#include <bitset>

namespace common {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsSeparator(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

template <typename Allowed>
bool AllOf(std::string_view s, Allowed allowed) {
    return !s.empty() && std::all_of(s.begin(), s.end(), allowed);
}

// The value of a number token of digits (leading zeros allowed), or -1 when
// it holds anything else or exceeds highest.
int NumberValue(std::string_view token, int highest) {
    int value = 0;
    for (char c : token) {
        if (!IsDigit(c)) return -1;
        value = value * 10 + (c - '0');
        if (value > highest) return -1;
    }
    return token.empty() ? -1 : value;
}

// Splits the line into its tokens, the maximal runs of codes above 32: what
// the normalisation (trim, control characters to spaces, runs of spaces
// collapsed) leaves between single spaces. False when there are more than
// max.
bool Tokens(std::string_view line, std::string_view* tokens, int max, int& count) {
    count = 0;
    for (size_t i = 0; i < line.size();) {
        if (IsSeparator(line[i])) {
            ++i;
            continue;
        }
        const size_t start = i;
        while (i < line.size() && !IsSeparator(line[i]))
            ++i;
        if (count == max) return false;
        tokens[count++] = line.substr(start, i - start);
    }
    return true;
}

// count tokens, each a number from 1 to highest that seen does not hold
// yet; each is added to seen.
bool AreDistinctNumbers(const std::string_view* tokens, int count, int highest,
                        std::bitset<256>& seen) {
    for (int i = 0; i < count; ++i) {
        const int value = NumberValue(tokens[i], highest);
        if (value < 1 || seen[static_cast<size_t>(value)]) return false;
        seen[static_cast<size_t>(value)] = true;
    }
    return true;
}

// The game's numbers: k tokens, each from 1 to n, none twice.
bool AreGameNumbers(const std::string_view* tokens, const Game& game) {
    std::bitset<256> seen;
    return AreDistinctNumbers(tokens, game.drawn, game.highest, seen);
}

// The game's numbers and its bonus numbers, with the "+" between them.
bool AreGameAndBonusNumbers(const std::string_view* tokens, const Game& game) {
    std::bitset<256> seen;
    if (!AreDistinctNumbers(tokens, game.drawn, game.highest, seen)) return false;
    if (tokens[game.drawn] != "+") return false;
    // A bonus of its own pool may repeat a main number; one of the main
    // pool may not.
    if (!game.BonusFromMainPool()) seen.reset();
    return AreDistinctNumbers(tokens + game.drawn + 1, game.bonusDrawn, game.BonusPoolHighest(),
                              seen);
}

// The text from the first token to the last, separators included.
std::string_view Span(const std::string_view* first, const std::string_view* last) {
    const char* begin = first->data();
    const char* end = last->data() + last->size();
    return {begin, static_cast<size_t>(end - begin)};
}

}  // namespace

bool CheckLine(std::string_view line, const Game& game, DrawLine& out) {
    // Exactly 2 + k tokens (and "+" and j more for a second pool): with one
    // fewer there is no date, with more the date would hold a space.
    std::string_view tokens[2 + kMaxDrawn + 1 + kMaxBonusDrawn];
    const int expected = 2 + game.drawn + (game.HasBonus() ? 1 + game.bonusDrawn : 0);
    int count = 0;
    if (!Tokens(line, tokens, expected, count) || count != expected) return false;
    out.drawNumber = tokens[0];
    out.date = tokens[1];
    out.numbers = Span(&tokens[2], &tokens[1 + game.drawn]);
    out.bonus =
        game.HasBonus() ? Span(&tokens[3 + game.drawn], &tokens[expected - 1]) : std::string_view{};
    return AllOf(out.drawNumber, IsDigit) &&
           AllOf(out.date, [](char c) { return IsDigit(c) || c == '.'; }) &&
           (game.HasBonus() ? AreGameAndBonusNumbers(tokens + 2, game)
                            : AreGameNumbers(tokens + 2, game));
}

bool CheckNumbersLine(std::string_view line, const Game& game) {
    std::string_view tokens[kMaxDrawn];
    int count = 0;
    return Tokens(line, tokens, game.drawn, count) && count == game.drawn &&
           AreGameNumbers(tokens, game);
}

void ParseNumbers(std::string_view numbers, uint8_t* bytes, int count) {
    int j = 0;
    uint32_t value = 0;
    bool inToken = false;
    for (size_t i = 0; i <= numbers.size() && j < count; ++i) {
        const char c = i < numbers.size() ? numbers[i] : ' ';
        if (IsDigit(c)) {
            value = value * 10 + static_cast<uint32_t>(c - '0');
            inToken = true;
        } else if (inToken) {
            bytes[j++] = static_cast<uint8_t>(value);
            value = 0;
            inToken = false;
        }
    }
}

}  // namespace common
