/*
 * Keeps the user's own games both as lines of text and as a vector that the add, rename and remove
 * functions edit in place. Reading goes from the file's bytes through ParseGamesFile, which drops
 * unfit lines and keeps the rest; writing turns the vector back into text and replaces the file.
 * Loading, adding and renaming share NameProblem, so a name is judged by one rule wherever it
 * comes from. The editing functions touch the vector alone: a change lasts once the caller passes
 * the vector to WriteGamesFile.
 */
#include "common/gamesfile.h"

#include <algorithm>
#include <system_error>

#include "common/textfile.h"

namespace common {
namespace {

// Whether the name is taken: by an operator game or by one of games (but
// the one at except).
bool Taken(const std::vector<UserGame>& games, std::string_view name, size_t except) {
    // SameGameName ignores ASCII case, so "euro" is taken once "Euro" is there. Passing
    // games.size() as except matches no index, so the whole list is compared.
    for (const Game& game : OperatorGames())
        if (SameGameName(game.name, name)) return true;
    for (size_t i = 0; i < games.size(); ++i)
        if (i != except && SameGameName(games[i].name, name)) return true;
    return false;
}

// Checks the form of the name first, then whether it is taken, and returns the first complaint as
// a finished message, or "" when the name may be used. A rename passes the game's own index as
// except, so "euro" can become "Euro".
std::string NameProblem(const std::vector<UserGame>& games, std::string_view name, size_t except) {
    const std::string why = UserGameNameError(name);
    if (!why.empty()) return "Error - game name \"" + std::string(name) + "\": " + why + "!";
    if (Taken(games, name, except))
        return "Error - a game named \"" + std::string(name) + "\" exists already!";
    return "";
}

}  // namespace

GamesFileContents ParseGamesFile(std::string_view text) {
    GamesFileContents contents;
    int lineNumber = 0;
    ForEachLine(SkipUtf8Bom(text), [&](std::string_view raw) {
        // Counted before the early return, so empty lines and '#' lines keep the reported numbers
        // in step with a text editor's.
        ++lineNumber;
        const std::string_view line = TrimControlAndSpace(raw);
        if (line.empty() || line.front() == '#') return;
        const size_t space = line.find(' ');
        std::string_view shapeText = line.substr(0, space);
        const bool keno = shapeText.ends_with(kKenoMark);
        // The string_view leaves out the array's closing NUL, so 5 characters go and "10x70/keno"
        // becomes "10x70"; sizeof would give 6.
        if (keno) shapeText.remove_suffix(std::string_view(kKenoMark).size());
        const std::string_view name = space == std::string_view::npos
                                          ? std::string_view{}
                                          : TrimControlAndSpace(line.substr(space + 1));
        const std::optional<GameShape> shape = ParseGameShape(shapeText);
        // The name is checked against the games kept so far: of two lines with one name the first
        // stays and the second is reported. A line without a space has an empty name and fails
        // here too.
        if (!shape || (keno && shape->bonusDrawn > 0) ||
            !NameProblem(contents.games, name, contents.games.size()).empty()) {
            contents.badLines.push_back(lineNumber);
            return;
        }
        contents.games.push_back({std::string(name), *shape, keno});
    });
    return contents;
}

std::string GamesFileText(const std::vector<UserGame>& games) {
    std::vector<std::string> lines;
    for (const UserGame& game : games)
        lines.push_back(ShapeName(game.shape) + (game.kenoStyle ? kKenoMark : "") + " " +
                        game.name);
    return JoinLines(lines);
}

std::vector<UserGame> ReadGamesFile(const std::filesystem::path& path, std::string* error) {
    ReadError why;
    const std::optional<std::string> text = ReadFileBytes(path, &why);
    if (!text) {
        // A missing file counts as no games and leaves error alone.
        if (why.kind != ReadError::Kind::Missing && error)
            *error = "Error - file " + path.string() + " cannot be read!";
        return {};
    }
    GamesFileContents contents = ParseGamesFile(*text);
    // Bad lines do not hold back the good ones: the games are returned along with the message.
    // Writing them back drops the bad lines and the '#' lines, since GamesFileText knows the games
    // alone.
    if (!contents.badLines.empty() && error) {
        std::string list;
        for (const int line : contents.badLines)
            list += std::to_string(line) + " ";
        *error = "Error - incorrect lines in " + path.string() + ": " + list;
    }
    return std::move(contents.games);
}

bool WriteGamesFile(const std::filesystem::path& path, const std::vector<UserGame>& games,
                    std::string* error) {
    std::string why;
    if (SaveFileAtomically(path, GamesFileText(games), &why)) return true;
    if (error) *error = "Error - file " + path.string() + " cannot be written: " + why + "!";
    return false;
}

std::string AddUserGame(std::vector<UserGame>& games, std::string_view name,
                        std::string_view shapeName, bool kenoStyle) {
    std::string bounds;
    const std::optional<GameShape> shape = ParseGameShape(shapeName, &bounds);
    if (!shape) {
        // bounds is still empty when the text has another form than a shape name, and holds the
        // phrase when a number is out of range.
        return "Error - game \"" + std::string(shapeName) + "\": " +
               (bounds.empty() ? "a game is named " + std::string(kShapeNameForms) : bounds) + "!";
    }
    if (kenoStyle && shape->bonusDrawn > 0) {
        return "Error - game \"" + std::string(shapeName) +
               "\": a keno-style game has no second pool!";
    }
    std::string problem = NameProblem(games, name, games.size());
    if (!problem.empty()) return problem;
    games.push_back({std::string(name), *shape, kenoStyle});
    return "";
}

std::string RenameUserGame(std::vector<UserGame>& games, std::string_view from,
                           std::string_view to) {
    for (const Game& game : OperatorGames())
        if (game.name == from) return "Error - the game " + game.name + " cannot be renamed!";
    // The old name has to match exactly, case included, unlike the new one.
    const auto it =
        std::find_if(games.begin(), games.end(), [&](const UserGame& g) { return g.name == from; });
    if (it == games.end()) return "Error - there is no game named \"" + std::string(from) + "\"!";
    std::string problem = NameProblem(games, to, static_cast<size_t>(it - games.begin()));
    if (!problem.empty()) return problem;
    it->name = std::string(to);
    return "";
}

std::string RemoveUserGame(std::vector<UserGame>& games, std::string_view name) {
    for (const Game& game : OperatorGames())
        if (game.name == name) return "Error - the game " + game.name + " cannot be removed!";
    const auto it =
        std::find_if(games.begin(), games.end(), [&](const UserGame& g) { return g.name == name; });
    if (it == games.end()) return "Error - there is no game named \"" + std::string(name) + "\"!";
    games.erase(it);
    return "";
}

}  // namespace common
