#include "common/games.h"

#include <algorithm>
#include <deque>
#include <mutex>

namespace common {
namespace {

// A game of a name and a shape.
Game MakeGame(std::string_view name, const GameShape& shape) {
    Game game;
    game.name = std::string(name);
    game.drawn = shape.drawn;
    game.highest = shape.highest;
    game.bonusDrawn = shape.bonusDrawn;
    game.bonusHighest = shape.bonusHighest;
    return game;
}

// An operator game: its index, its name (which is its shape name) and the
// updater's selector text (the rows of OperatorGames()).
Game Operator(int index, std::string_view name, std::string_view updaterName) {
    Game game = MakeGame(name, *ParseGameShape(name));
    game.index = index;
    game.updaterName = std::string(updaterName);
    return game;
}

// The games made at run time: one object per distinct game for the whole
// process, so that references stay valid and equal games are one object.
class GameStore {
  public:
    const Game& Intern(const Game& game) {
        const std::lock_guard<std::mutex> hold(lock_);
        for (const Game& g : games_) {
            if (g.name == game.name && g.Shape() == game.Shape() && g.index == game.index &&
                g.kenoStyle == game.kenoStyle)
                return g;
        }
        return games_.emplace_back(game);
    }

  private:
    std::mutex lock_;
    std::deque<Game> games_;
};

GameStore& Store() {
    static GameStore store;
    return store;
}

// A decimal number with no leading zero (0 alone is 0) taken from the front of text; a
// value above 1000 counts as 1000 (out of every bound).
std::optional<int> TakeNumber(std::string_view& text) {
    if (text.empty() || text[0] < '0' || text[0] > '9') return std::nullopt;
    if (text[0] == '0' && text.size() > 1 && text[1] >= '0' && text[1] <= '9') return std::nullopt;
    int value = 0;
    while (!text.empty() && text[0] >= '0' && text[0] <= '9') {
        value = std::min(value * 10 + (text[0] - '0'), 1000);
        text.remove_prefix(1);
    }
    return value;
}

}  // namespace

const std::array<Game, 4>& OperatorGames() {
    // CMake reads the names of these rows (cmake/DravixGames.cmake): keep
    // each row on one line, in this form.
    static const std::array<Game, 4> games = [] {
        std::array<Game, 4> rows{{
            Operator(0, "5x42", "Orvia 5x42"),
            Operator(1, "6x52", "Dravix 6x52"),
            Operator(2, "3x10", "Tessel 3x10"),
            Operator(3, "20x80", "Кено 20x80"),
        }};
        // The operator's keno: 20 of 80 drawn, tickets of 1 to 10 spots.
        rows[3].kenoStyle = true;
        return rows;
    }();
    return games;
}

const Game* OperatorGame(int index) {
    if (index < 0 || index >= kOperatorGameCount) return nullptr;
    return &OperatorGames()[static_cast<size_t>(index)];
}

const Game& DravixGame() {
    return OperatorGames()[kDravixGameIndex];
}

bool IsDravixGame(const Game& game) {
    return &game == &DravixGame();
}

namespace {

// Whether C(n, k), the number of draws of k of n, is below 2^64: the exact
// counts of the statistics are 64-bit integers (18 of 98, 19 of 92 and 20
// of 87 are the smallest games beyond them).
bool DrawsFitCounts(int k, int n) {
    // C(n - k + i, i) for i = 1..k, in long double (a 64-bit mantissa: the
    // few roundings on the way are far below the margin between the
    // largest C(n, k) of a game that fits and 2^64).
    long double ways = 1;
    for (int i = 1; i <= k; ++i)
        ways = ways * static_cast<long double>(n - k + i) / static_cast<long double>(i);
    return ways < 18446744073709551616.0L;
}

}  // namespace

std::string ExactCountError(const Game& game) {
    if (DrawsFitCounts(game.drawn, game.highest)) return "";
    std::string error = "Error - the draws of ";
    error.append(std::to_string(game.drawn)).append(" of ").append(std::to_string(game.highest));
    error.append(" are too many to count exactly (more than 2^64)!");
    return error;
}

std::string ShapeError(const GameShape& s) {
    if (s.drawn < 1 || s.drawn > kMaxDrawn) return "a game draws 1 to 20 numbers";
    if (s.highest <= s.drawn || s.highest > kMaxHighest)
        return "the numbers of a game run from 1 to N, with K < N <= 99";
    if (s.bonusDrawn == 0) return s.bonusHighest == 0 ? "" : "a second pool draws 1 to 5 numbers";
    if (s.bonusDrawn < 1 || s.bonusDrawn > kMaxBonusDrawn)
        return "a second pool draws 1 to 5 numbers";
    if (s.bonusHighest == 0) {
        if (s.drawn + s.bonusDrawn >= s.highest)
            return "bonus numbers from the same pool need K + J < N";
        return "";
    }
    if (s.bonusHighest <= s.bonusDrawn || s.bonusHighest > kMaxBonusHighest)
        return "the numbers of a second pool run from 1 to M, with J < M <= 99";
    return "";
}

std::optional<GameShape> ParseGameShape(std::string_view name, std::string* error) {
    std::string_view rest = name;
    GameShape shape;
    const std::optional<int> k = TakeNumber(rest);
    if (!k || rest.empty() || rest[0] != 'x') return std::nullopt;
    rest.remove_prefix(1);
    const std::optional<int> n = TakeNumber(rest);
    if (!n) return std::nullopt;
    shape.drawn = *k;
    shape.highest = *n;
    if (!rest.empty()) {
        if (rest[0] != '+') return std::nullopt;
        rest.remove_prefix(1);
        const std::optional<int> j = TakeNumber(rest);
        if (!j) return std::nullopt;
        // "+0" is a second pool of no numbers: out of bounds, not "no pool".
        shape.bonusDrawn = *j == 0 ? -1 : *j;
        if (!rest.empty()) {
            if (rest[0] != 'x') return std::nullopt;
            rest.remove_prefix(1);
            const std::optional<int> m = TakeNumber(rest);
            if (!m || !rest.empty()) return std::nullopt;
            shape.bonusHighest = *m;
        }
    }
    const std::string bounds = ShapeError(shape);
    if (!bounds.empty()) {
        if (error) *error = bounds;
        return std::nullopt;
    }
    return shape;
}

std::string ShapeName(const GameShape& shape) {
    // Built by append: GCC 12 at -O3 sees overlaps in "x" + to_string.
    std::string name = std::to_string(shape.drawn);
    name.append("x").append(std::to_string(shape.highest));
    if (shape.bonusDrawn > 0) name.append("+").append(std::to_string(shape.bonusDrawn));
    if (shape.bonusHighest > 0) name.append("x").append(std::to_string(shape.bonusHighest));
    return name;
}

const Game* GameOfShapeName(std::string_view name, std::string* error) {
    const std::optional<GameShape> shape = ParseGameShape(name, error);
    if (!shape) return nullptr;
    // A name that parses is the canonical name of its shape (no leading
    // zeros, no spaces), so an operator game is found by it.
    for (const Game& game : OperatorGames())
        if (game.name == name) return &game;
    return &Store().Intern(MakeGame(ShapeName(*shape), *shape));
}

const Game& KOfN(int drawn, int highest) {
    return *GameOfShapeName(ShapeName({drawn, highest, 0, 0}));
}

const Game& TicketGame(const Game& game, int size) {
    return size == game.drawn ? game : KOfN(size, game.highest);
}

const Game& BonusPool(const Game& game) {
    return KOfN(game.bonusDrawn, game.BonusPoolHighest());
}

bool SameGameName(std::string_view a, std::string_view b) {
    const auto lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

std::string UserGameNameError(std::string_view name) {
    if (name.empty() || name.size() > 40) return "a name has 1 to 40 characters";
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || u == 127 || c == '/' || c == '\\' || c == '"')
            return "a name holds no control character, '/', '\\' or '\"'";
    }
    if (name.front() == ' ' || name.back() == ' ')
        return "a name does not start or end with a space";
    if (name.front() == '-' || name.front() == '.') return "a name does not start with '-' or '.'";
    std::string bounds;
    if (ParseGameShape(name, &bounds) || !bounds.empty())
        return "a name of the form " + std::string(kShapeNameForms) + " names its own game";
    return "";
}

GameRegistry::GameRegistry() {
    for (const Game& game : OperatorGames())
        all_.push_back(&game);
}

GameRegistry::GameRegistry(const std::vector<UserGame>& userGames) : GameRegistry() {
    for (const UserGame& user : userGames) {
        if (!UserGameNameError(user.name).empty() || !ShapeError(user.shape).empty()) continue;
        const bool taken = std::any_of(all_.begin(), all_.end(), [&](const Game* g) {
            return SameGameName(g->name, user.name);
        });
        if (taken) continue;
        Game game = MakeGame(user.name, user.shape);
        game.kenoStyle = user.kenoStyle;
        all_.push_back(&Store().Intern(game));
    }
}

std::vector<UserGame> GameRegistry::UserGames() const {
    std::vector<UserGame> games;
    for (const Game* game : all_)
        if (!game->IsOperatorGame()) games.push_back({game->name, game->Shape(), game->kenoStyle});
    return games;
}

const Game* GameRegistry::Find(std::string_view name, std::string* error) const {
    for (const Game* game : all_)
        if (game->name == name) return game;
    std::string bounds;
    if (const Game* game = GameOfShapeName(name, &bounds)) return game;
    if (error) {
        *error = bounds.empty() ? "unknown game \"" + std::string(name) + "\": the games are " +
                                      NameList() + " or a name " + std::string(kShapeNameForms)
                                : "game \"" + std::string(name) + "\": " + bounds;
    }
    return nullptr;
}

const Game* GameRegistry::FindByDrawFileName(std::string_view fileName) const {
    constexpr std::string_view kExtension = ".txt";
    if (!fileName.ends_with(kExtension)) return nullptr;
    const std::string_view stem = fileName.substr(0, fileName.size() - kExtension.size());
    for (const Game* game : all_)
        if (game->name == stem) return game;
    return GameOfShapeName(stem);
}

std::string GameRegistry::NameList() const {
    std::string list;
    for (const Game* game : all_)
        list += (list.empty() ? "" : ", ") + game->name;
    return list;
}

std::string OperatorGameNames(std::string_view separator) {
    std::string list;
    for (const Game& game : OperatorGames())
        list += (list.empty() ? "" : std::string(separator)) + game.name;
    return list;
}

}  // namespace common
