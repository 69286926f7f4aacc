// The game registry: every game both programs know, in one place.
//
// A game is k different numbers drawn from 1 to n (its main numbers), and
// optionally j bonus numbers of a second pool: either j of 1..m, or j more
// of the same 1..n, different from the main numbers. Its rows are the four
// games of the lottery operator first (with their draw files, the index the
// update notification carries and the updater's selector text), then the
// user's own games from the games file (gamesfile.h). Any game is also
// named by its shape:
//
//     "6x49"       6 of 1..49
//     "6x59+1"     6 of 1..59 and one bonus number more of the same 1..59
//     "5x50+2x12"  5 of 1..50 and 2 of a second pool 1..12
//
//     GameRegistry registry(userGames);
//     const Game* game = registry.Find("5x50+2x12", &error);
//     game->drawn;            // 5
//     game->DrawFileName();   // "5x50+2x12.txt"
//
// Games live as long as the process: a Game& or Game* from here never
// dangles, and the same game is always the same object, so a game can be a
// key.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace common {

// Bounds of every game: 1 <= k <= 20, k < n <= 99, 1 <= j <= 5, j < m <= 99,
// and k + j < n when the bonus numbers come from the main pool. (Games of
// 18 to 20 numbers of many have more draws than 2^64: ExactCountError.)
inline constexpr int kMaxDrawn = 20;
inline constexpr int kMaxHighest = 99;
inline constexpr int kMaxBonusDrawn = 5;
inline constexpr int kMaxBonusHighest = 99;
// A keno-style game is played with tickets of 1 to kMaxSpots numbers
// ("spots"), whatever k it draws.
inline constexpr int kMaxSpots = 10;

// What a game draws: the main pool and the second one.
struct GameShape {
    int drawn = 0;         // k, main numbers per draw
    int highest = 0;       // n, the main numbers run from 1 to n
    int bonusDrawn = 0;    // j, bonus numbers per draw; 0: the game has none
    int bonusHighest = 0;  // m, the bonus numbers run from 1 to m; 0: from 1..n, as the main ones

    friend bool operator==(const GameShape&, const GameShape&) = default;
};

struct Game {
    std::string name;  // "6x52", "5x50+2x12", or the user's own ("Lotto 6aus49")
    int drawn = 0;     // k
    int highest = 0;   // n
    int bonusDrawn = 0;
    int bonusHighest = 0;
    // The update notification's game index and the updater's selector
    // item: 0 to 3 for the operator games, -1 for every other game.
    int index = -1;
    std::string updaterName;  // the updater's selector text; operator games only
    // Keno-style: k numbers drawn of n, tickets of 1 to kMaxSpots spots
    // (20x80; a user's game when marked so).
    bool kenoStyle = false;

    GameShape Shape() const { return {drawn, highest, bonusDrawn, bonusHighest}; }
    // The sizes a ticket of the game may have: k (and for a keno-style game
    // also 1 to kMaxSpots).
    // A game with a second pool takes full tickets only.
    bool TakesTicketSize(int size) const {
        return size == drawn || (kenoStyle && !HasBonus() && size >= 1 && size <= kMaxSpots);
    }
    // The most numbers a ticket of the game has (its bonus numbers aside).
    int MostTicketNumbers() const {
        return kenoStyle && !HasBonus() && kMaxSpots > drawn ? kMaxSpots : drawn;
    }
    bool HasBonus() const { return bonusDrawn > 0; }
    // The bonus numbers are j more of 1..n ("6x59+1").
    bool BonusFromMainPool() const { return bonusDrawn > 0 && bonusHighest == 0; }
    // The highest bonus number: m, or n for a bonus from the main pool.
    int BonusPoolHighest() const { return bonusHighest > 0 ? bonusHighest : highest; }
    bool IsOperatorGame() const { return index >= 0; }
    // The file the game's draws are kept in: the name, then ".txt".
    std::string DrawFileName() const { return name + ".txt"; }
};

// The index of the 6-of-52 game, dravix's own: the game of a document when
// none is named, the one whose files keep their plain names
// ("state_dravix.txt") and whose draw file the updater adds head files to.
inline constexpr int kDravixGameIndex = 1;

// The four games of the operator, by index.
const std::array<Game, 4>& OperatorGames();
inline constexpr int kOperatorGameCount = 4;

// The operator game of an index 0 to 3; nothing for any other.
const Game* OperatorGame(int index);
// The 6-of-52 game (OperatorGame(kDravixGameIndex)).
const Game& DravixGame();
// Whether game is the 6-of-52 game.
bool IsDravixGame(const Game& game);

// The shape a name of the form KxN, KxN+J or KxN+JxM gives. Nothing when the
// text is of another form (then error is left alone) or when a number lies
// out of bounds (then error tells which, as a phrase: "a game draws 1 to 20
// numbers").
std::optional<GameShape> ParseGameShape(std::string_view name, std::string* error = nullptr);
// Whether the exact counts (the exact distributions, the filter counts, the
// generator, the odds of tickets) can count the draws of the game's main
// numbers, C(n, k), in 64 bits: "" when they can, else "Error - the draws
// of 20 of 90 are too many to count exactly (more than 2^64)!". Every other
// view works on every game.
std::string ExactCountError(const Game& game);

// The canonical name of a shape: "6x49", "6x59+1", "5x50+2x12".
std::string ShapeName(const GameShape& shape);
// The bounds phrase of a shape that breaks them, empty when it keeps them.
std::string ShapeError(const GameShape& shape);

// The game of a shape name: the operator game of that name, else the game
// of the shape, named by it. Nothing when the name gives no shape.
const Game* GameOfShapeName(std::string_view name, std::string* error = nullptr);
// The game of k of n named "KxN" (tests and tools; k and n within bounds).
const Game& KOfN(int drawn, int highest);

// The second pool of a game with one, as a game of its own for counting: j
// of 1..m, or j of 1..n for bonus numbers of the main pool ("2x12" for
// 5x50+2x12, "1x59" for 6x59+1). Each of its numbers is a bonus number of a
// fair draw with chance j/m (j/n). The game must have a second pool.
const Game& BonusPool(const Game& game);

// The game whose combinations are the tickets of `size` numbers of a game:
// the game itself for its own k, else (keno spots, game.TakesTicketSize)
// the game of size of n.
const Game& TicketGame(const Game& game, int size);

// A game of the user's own: a name and a shape.
struct UserGame {
    std::string name;
    GameShape shape;
    bool kenoStyle = false;  // tickets of 1 to kMaxSpots spots
    friend bool operator==(const UserGame&, const UserGame&) = default;
};

// Whether two names name the same game: game names are told apart without
// regard to the case of ASCII letters ("euro" is "Euro").
bool SameGameName(std::string_view a, std::string_view b);

// Whether a user may call a game so: 1 to 40 characters, none of them a
// control character, '/', '\\' or '"', not starting or ending with a space
// or starting with '-' or '.', and no shape name (those name their shape).
// Empty when fine; else why not, as a phrase ("a name has 1 to 40
// characters").
std::string UserGameNameError(std::string_view name);

// The games of this run: the operator games, then the user's games.
class GameRegistry {
  public:
    // The operator games alone.
    GameRegistry();
    // The operator games, then these; games that are not valid (a bad name,
    // a shape out of bounds, a name taken already, compared without case)
    // are left out.
    explicit GameRegistry(const std::vector<UserGame>& userGames);

    // Operator games first, in index order, then the user's games in order.
    const std::vector<const Game*>& All() const { return all_; }
    // The user's games alone.
    std::vector<UserGame> UserGames() const;

    // The game of a name: a game of the registry, else the game a shape name
    // gives. Nothing for any other name; then error (when given) says why:
    // "unknown game \"x\": the games are 5x42, ... or a name KxN, KxN+J, KxN+JxM",
    // or the bounds a shape name breaks.
    const Game* Find(std::string_view name, std::string* error = nullptr) const;
    // The game whose draw file has this file name ("6x49.txt" is 6 of 49).
    const Game* FindByDrawFileName(std::string_view fileName) const;

    // The names of the registry's games joined by ", " (usage texts).
    std::string NameList() const;

  private:
    std::vector<const Game*> all_;
};

// The games as the usage texts list them: "5x42, 6x52, 3x10, 20x80".
std::string OperatorGameNames(std::string_view separator = ", ");

// The form of the shape names, for usage texts and messages.
inline constexpr std::string_view kShapeNameForms = "KxN, KxN+J or KxN+JxM";

}  // namespace common
