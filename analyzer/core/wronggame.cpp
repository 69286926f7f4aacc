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

// The k of n of the lines' shape: the most common count of tokens (the
// draw number, the date and k numbers) and the highest number in lines of
// that count.
std::optional<Game> ShapeGame(std::string_view text, const Game& like) {
    std::map<size_t, size_t> lengths;
    common::ForEachLine(text, [&](std::string_view line) { ++lengths[Tokens(line).size()]; });
    const auto most =
        std::max_element(lengths.begin(), lengths.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
    if (most == lengths.end() || most->first < 3) return std::nullopt;
    const size_t tokens = most->first;
    int highest = 0;
    common::ForEachLine(text, [&](std::string_view line) {
        const std::vector<std::string_view> t = Tokens(line);
        if (t.size() != tokens) return;
        for (size_t i = 2; i < t.size(); ++i) {
            if (t[i].empty() || t[i].size() > 3 ||
                !std::all_of(t[i].begin(), t[i].end(), [](char c) { return c >= '0' && c <= '9'; }))
                continue;
            highest = std::max(highest, std::stoi(std::string(t[i])));
        }
    });
    const int drawn = static_cast<int>(tokens - 2);
    if (drawn > common::kMaxDrawn || highest < drawn || highest > 255) return std::nullopt;
    Game shape = like;
    shape.drawn = drawn;
    shape.highest = highest;
    return shape;
}

}  // namespace

std::optional<std::string> LikelyGame(std::string_view text, const Game& game) {
    text = common::SkipUtf8Bom(text);
    size_t lines = 0;
    const size_t correct = CorrectLines(text, game, &lines);
    if (lines == 0 || 2 * (lines - correct) <= lines) return std::nullopt;
    for (const Game& other : kGames) {
        if (&other == &game) continue;
        if (2 * CorrectLines(text, other) > lines) return std::string(other.name);
    }
    const std::optional<Game> shape = ShapeGame(text, game);
    if (!shape || (shape->drawn == game.drawn && shape->highest == game.highest))
        return std::nullopt;
    if (2 * CorrectLines(text, *shape) <= lines) return std::nullopt;
    return std::to_string(shape->drawn) + "x" + std::to_string(shape->highest);
}

std::string WrongGameMessage(const std::string& name) {
    return "Error - the lines look like draws of " + name + ": --game " + name;
}

}  // namespace analyzer
