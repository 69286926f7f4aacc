#include "analyzer/core/wronggame.h"

#include <algorithm>
#include <map>
#include <vector>

#include "common/drawline.h"
#include "common/textfile.h"

namespace analyzer {
namespace {

// The lines of the text and how many of them the game's line rule takes.
size_t CorrectLines(std::string_view text, const Game& game, size_t* lines = nullptr) {
    size_t correct = 0;
    size_t count = 0;
    common::ForEachLine(text, [&](std::string_view line) {
        ++count;
        common::DrawLine parts;
        if (common::CheckLine(line, game, parts)) ++correct;
    });
    if (lines) *lines = count;
    return correct;
}

// The tokens of a line, split at codes 0 to 32.
std::vector<std::string_view> Tokens(std::string_view line) {
    std::vector<std::string_view> tokens;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && static_cast<unsigned char>(line[i]) <= 32)
            ++i;
        const size_t start = i;
        while (i < line.size() && static_cast<unsigned char>(line[i]) > 32)
            ++i;
        if (i > start) tokens.push_back(line.substr(start, i - start));
    }
    return tokens;
}

// A token of digits only, as a number (at most three digits); -1 else.
int NumberOf(std::string_view token) {
    if (token.empty() || token.size() > 3 ||
        !std::all_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    return std::stoi(std::string(token));
}

// The k of n of the lines' shape: the most common count of tokens (the
// draw number, the date and k numbers) and the highest number in lines of
// that count; the registry's game of that shape, when it is within its
// bounds. Lines with a "+" token are of a game with a second pool: j the
// numbers after it; of a pool of their own 1..m (m their highest) when one
// of them repeats a main number of its line or m differs from n, else of
// the main pool.
const Game* ShapeGame(std::string_view text) {
    std::map<size_t, size_t> lengths;
    common::ForEachLine(text, [&](std::string_view line) { ++lengths[Tokens(line).size()]; });
    const auto most =
        std::max_element(lengths.begin(), lengths.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
    if (most == lengths.end() || most->first < 3) return nullptr;
    const size_t tokens = most->first;
    int highest = 0;
    int bonusHighest = 0;
    size_t plusAt = 0;  // the place of the "+" token, 0 when none
    bool repeats = false;
    common::ForEachLine(text, [&](std::string_view line) {
        const std::vector<std::string_view> t = Tokens(line);
        if (t.size() != tokens) return;
        const auto plus = std::find(t.begin() + 2, t.end(), "+");
        if (plusAt == 0 && plus != t.end()) plusAt = static_cast<size_t>(plus - t.begin());
        const size_t split = plusAt > 0 ? plusAt : t.size();
        for (size_t i = 2; i < t.size(); ++i) {
            const int value = i == split ? -1 : NumberOf(t[i]);
            if (value < 0) continue;
            if (i < split) {
                highest = std::max(highest, value);
                continue;
            }
            bonusHighest = std::max(bonusHighest, value);
            for (size_t m = 2; m < split; ++m)
                repeats = repeats || NumberOf(t[m]) == value;
        }
    });
    const int drawn = static_cast<int>((plusAt > 0 ? plusAt : tokens) - 2);
    common::GameShape shape{drawn, highest, 0, 0};
    if (plusAt > 0) {
        shape.bonusDrawn = static_cast<int>(tokens - plusAt - 1);
        if (repeats || bonusHighest != highest) shape.bonusHighest = bonusHighest;
    }
    if (!common::ShapeError(shape).empty()) return nullptr;
    return common::GameOfShapeName(common::ShapeName(shape));
}

}  // namespace

std::optional<std::string> LikelyGame(std::string_view text, const Game& game) {
    text = common::SkipUtf8Bom(text);
    size_t lines = 0;
    const size_t correct = CorrectLines(text, game, &lines);
    if (lines == 0 || 2 * (lines - correct) <= lines) return std::nullopt;
    for (const Game& other : common::OperatorGames()) {
        if (&other == &game) continue;
        if (2 * CorrectLines(text, other) > lines) return std::string(other.name);
    }
    const Game* shape = ShapeGame(text);
    if (!shape || shape == &game) return std::nullopt;
    if (2 * CorrectLines(text, *shape) <= lines) return std::nullopt;
    return shape->name;
}

std::string WrongGameMessage(const std::string& name) {
    return "Error - the lines look like draws of " + name + ": --game " + name;
}

}  // namespace analyzer
