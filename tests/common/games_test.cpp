// The game registry: the operator games, shape names and their bounds, the
// user's games and the games file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/games.h"
#include "common/gamesfile.h"
#include "common/textfile.h"

namespace common {
namespace {

TEST(GamesTest, TheOperatorGamesAsBefore) {
    struct Row {
        const char* name;
        int drawn, highest;
        const char* updaterName;
    };
    // The order matters: the position of a row is the index of the game, and the registry lists
    // the games in the same order.
    const Row rows[] = {{"5x42", 5, 42, "Orvia 5x42"},
                        {"6x52", 6, 52, "Dravix 6x52"},
                        {"3x10", 3, 10, "Tessel 3x10"},
                        {"20x80", 20, 80, "Кено 20x80"}};
    // Without user games the registry holds the operator games alone.
    const GameRegistry registry;
    ASSERT_EQ(registry.All().size(), 4u);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(rows[i].name);
        const Game& game = *OperatorGame(i);
        EXPECT_EQ(game.index, i);
        EXPECT_EQ(game.name, rows[i].name);
        EXPECT_EQ(game.drawn, rows[i].drawn);
        EXPECT_EQ(game.highest, rows[i].highest);
        EXPECT_FALSE(game.HasBonus());
        EXPECT_EQ(game.updaterName, rows[i].updaterName);
        EXPECT_EQ(game.DrawFileName(), std::string(rows[i].name) + ".txt");
        // Pointers are compared, not contents: the list, the search by name and the search by file
        // name must all lead to the one object OperatorGame returns.
        EXPECT_EQ(registry.All()[static_cast<size_t>(i)], &game);
        EXPECT_EQ(registry.Find(rows[i].name), &game);
        EXPECT_EQ(registry.FindByDrawFileName(game.DrawFileName()), &game);
    }
    // An index past either end gives null, not a neighbouring game.
    EXPECT_EQ(OperatorGame(4), nullptr);
    EXPECT_EQ(OperatorGame(-1), nullptr);
    EXPECT_EQ(&DravixGame(), OperatorGame(1));
    EXPECT_EQ(OperatorGameNames(), "5x42, 6x52, 3x10, 20x80");
}

TEST(GamesTest, ShapeNames) {
    struct Case {
        const char* name;
        // Numbers drawn, highest number, bonus numbers drawn, highest bonus number. A last value
        // of 0 beside a drawn bonus means that it comes from the main pool, as in 6x59+1.
        GameShape shape;
    };
    // Includes shapes at the limits: 1x2 is the smallest, and 20x80+5x99 has the most numbers in
    // both draws and the highest second pool.
    const Case good[] = {
        {"6x49", {6, 49, 0, 0}}, {"6x59+1", {6, 59, 1, 0}},       {"5x50+2x12", {5, 50, 2, 12}},
        {"1x2", {1, 2, 0, 0}},   {"17x99", {17, 99, 0, 0}},       {"5x69+1x26", {5, 69, 1, 26}},
        {"6x52", {6, 52, 0, 0}}, {"20x80+5x99", {20, 80, 5, 99}},
    };
    for (const Case& c : good) {
        SCOPED_TRACE(c.name);
        std::string error;
        const std::optional<GameShape> shape = ParseGameShape(c.name, &error);
        ASSERT_TRUE(shape);
        EXPECT_EQ(*shape, c.shape);
        // Writing the parsed shape gives back the very same text, so a shape has one spelling and
        // its name can serve as a key.
        EXPECT_EQ(ShapeName(*shape), c.name);
        EXPECT_EQ(error, "");
        const Game* game = GameOfShapeName(c.name);
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(game->name, c.name);
        EXPECT_EQ(game->Shape(), c.shape);
        EXPECT_EQ(GameOfShapeName(c.name), game) << "the same game is the same object";
    }
    // The shape name of an operator game leads to that game itself, not to a second one of equal
    // shape.
    EXPECT_EQ(GameOfShapeName("6x52"), &DravixGame());
    EXPECT_EQ(&KOfN(6, 52), &DravixGame());
    EXPECT_EQ(KOfN(7, 35).name, "7x35");
}

TEST(GamesTest, NamesOutOfBoundsAreClearErrors) {
    struct Case {
        const char* name;
        const char* error;  // empty: not a shape name at all
    };
    // Two kinds of refusal: names of the right form with a number out of bounds, and text that is
    // no shape name. 6x100000000000 does not fit in 32 bits and must still be reported as out of
    // range, not wrap round to a small number. In 5x7+2 the sum 5 + 2 = 7 is not below 7. 06x49 is
    // refused as a second spelling of 6x49.
    const Case cases[] = {
        {"0x10", "a game draws 1 to 20 numbers"},
        {"21x80", "a game draws 1 to 20 numbers"},
        {"6x6", "the numbers of a game run from 1 to N, with K < N <= 99"},
        {"6x100", "the numbers of a game run from 1 to N, with K < N <= 99"},
        {"6x100000000000", "the numbers of a game run from 1 to N, with K < N <= 99"},
        {"6x49+6", "a second pool draws 1 to 5 numbers"},
        {"6x49+0", "a second pool draws 1 to 5 numbers"},
        {"6x49+2x2", "the numbers of a second pool run from 1 to M, with J < M <= 99"},
        {"6x49+1x100", "the numbers of a second pool run from 1 to M, with J < M <= 99"},
        {"5x7+2", "bonus numbers from the same pool need K + J < N"},
        {"6X49", ""},
        {"06x49", ""},
        {"6x49+", ""},
        {"6x49+2x", ""},
        {"x49", ""},
        {"6x", ""},
        {"6x49 ", ""},
        {"6x49+2x12x3", ""},
        {"", ""},
        {"-6x49", ""},
    };
    const GameRegistry registry;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(ParseGameShape(c.name, &error));
        EXPECT_EQ(error, c.error);
        // The registry sets its own message in the same string, so the parser's bare text has to
        // be checked before this call.
        EXPECT_EQ(registry.Find(c.name, &error), nullptr);
        if (*c.error) {
            // Find puts the quoted name in front of the parser's reason; for text that is no shape
            // name it lists the known games and the accepted forms instead.
            EXPECT_EQ(error, "game \"" + std::string(c.name) + "\": " + c.error);
        } else {
            EXPECT_EQ(error, "unknown game \"" + std::string(c.name) +
                                 "\": the games are 5x42, 6x52, 3x10, 20x80 or a name KxN, "
                                 "KxN+J or KxN+JxM");
        }
    }
}

TEST(GamesTest, EveryGameWithinTheBoundsIsCountedIn64BitsButTwentyThree) {
    // C(n, k) >= 2^64 for 18 of 98 and 99, 19 of 92 to 99 and 20 of 87 to
    // 99 alone (counted apart, in exact integers): 23 shapes. They are games
    // as every other; the exact counts alone refuse them.
    int refused = 0;
    for (int k = 1; k <= 20; ++k) {
        // N starts at K + 1, the smallest allowed, which gives 1770 shapes for K from 1 to 20.
        for (int n = k + 1; n <= 99; ++n) {
            const bool beyond =
                (k == 18 && n >= 98) || (k == 19 && n >= 92) || (k == 20 && n >= 87);
            ASSERT_TRUE(ParseGameShape(ShapeName({k, n, 0, 0})).has_value()) << k << "x" << n;
            // The message must be empty exactly for the shapes whose draws can be counted in 64
            // bits.
            EXPECT_EQ(ExactCountError(KOfN(k, n)).empty(), !beyond) << k << "x" << n;
            refused += beyond;
        }
    }
    // Checks the condition above against the known total: 2 shapes of 18 numbers, 8 of 19 and 13
    // of 20.
    EXPECT_EQ(refused, 23);
}

TEST(GamesTest, UserGamesInTheRegistry) {
    // Only the first two of these six entries are kept. The others are left out without stopping
    // the registry from being built, each for the reason beside it.
    const GameRegistry registry({{"Lotto 6aus49", {6, 49, 0, 0}},
                                 {"Euro", {5, 50, 2, 12}},
                                 {"euro", {6, 45, 0, 0}},        // taken, whatever the case
                                 {"6x45", {6, 45, 0, 0}},        // a shape name
                                 {"Bad/name", {6, 45, 0, 0}},    // a path
                                 {"Too big", {6, 100, 0, 0}}});  // out of bounds
    ASSERT_EQ(registry.All().size(), 6u);
    const Game* lotto = registry.Find("Lotto 6aus49");
    ASSERT_NE(lotto, nullptr);
    // User games follow the four operator games in the order given, so the first has position 4.
    EXPECT_EQ(lotto, registry.All()[4]);
    EXPECT_EQ(lotto->Shape(), (GameShape{6, 49, 0, 0}));
    EXPECT_FALSE(lotto->IsOperatorGame());
    // Only operator games have an index; -1 marks the rest.
    EXPECT_EQ(lotto->index, -1);
    EXPECT_EQ(lotto->DrawFileName(), "Lotto 6aus49.txt");
    EXPECT_EQ(registry.FindByDrawFileName("Lotto 6aus49.txt"), lotto);
    // The file name decides, not the shape: 6x49.txt belongs to the game named by its shape,
    // although Lotto 6aus49 draws the same numbers.
    EXPECT_EQ(registry.FindByDrawFileName("6x49.txt"), GameOfShapeName("6x49"));
    // The .txt must end the name; finding it somewhere inside is not enough.
    EXPECT_EQ(registry.FindByDrawFileName("6x49.txt.bak"), nullptr);
    EXPECT_EQ(registry.FindByDrawFileName("mine.txt"), nullptr);
    EXPECT_EQ(registry.Find("Euro")->Shape(), (GameShape{5, 50, 2, 12}));
    EXPECT_EQ(registry.NameList(), "5x42, 6x52, 3x10, 20x80, Lotto 6aus49, Euro");
    // Gives back just the entries that were accepted, in their order, without the operator games.
    EXPECT_EQ(registry.UserGames(),
              (std::vector<UserGame>{{"Lotto 6aus49", {6, 49, 0, 0}}, {"Euro", {5, 50, 2, 12}}}));
}

TEST(GamesTest, UserGameNames) {
    // "6x49 mine" is fine because only a name that is a shape as a whole is reserved.
    for (const char* good : {"Lotto 6aus49", "Euro", "a", "Ö-Lotto", "6x49 mine"})
        EXPECT_EQ(UserGameNameError(good), "") << good;
    // 6x100 is refused as a name although no such game is allowed: having the form of a shape is
    // enough. The last one is 41 characters long.
    for (const char* bad : {"", " lead", "trail ", "a/b", "a\\b", "a\"b", "a\tb", "-x", ".hidden",
                            "6x49", "6x100", "12345678901234567890123456789012345678901"})
        EXPECT_NE(UserGameNameError(bad), "") << bad;
}

TEST(GamesTest, GamesFileRoundTripAndBadLines) {
    // One line of each kind, with mixed line ends, a byte order mark in front and no line end at
    // the last line. The spaces around "Euro 5+2" do not become part of the name.
    const GamesFileContents read = ParseGamesFile(
        "\xEF\xBB\xBF# my games\r\n6x49 Lotto 6aus49\r\n\r\n5x50+2x12   Euro 5+2  \n"
        "6x100 Too big\n7x35\nnoshape Name\n6x45 lotto 6AUS49\n6x59+1 Bonus ball");
    EXPECT_EQ(read.games, (std::vector<UserGame>{{"Lotto 6aus49", {6, 49, 0, 0}},
                                                 {"Euro 5+2", {5, 50, 2, 12}},
                                                 {"Bonus ball", {6, 59, 1, 0}}}));
    EXPECT_EQ(read.badLines, (std::vector<int>{5, 6, 7, 8}));
    const std::string text = GamesFileText(read.games);
    // Writing puts every line in one form, with one space and "\r\n"; the comment and the bad
    // lines are not carried over.
    EXPECT_EQ(text, "6x49 Lotto 6aus49\r\n5x50+2x12 Euro 5+2\r\n6x59+1 Bonus ball\r\n");
    EXPECT_EQ(ParseGamesFile(text).games, read.games);

    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("games_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path path = dir / kGamesFileName;
    std::string error;
    // The folder exists but the file does not, as before the first game is added.
    EXPECT_TRUE(ReadGamesFile(path, &error).empty());
    EXPECT_EQ(error, "") << "no games file is no error";
    ASSERT_TRUE(WriteGamesFile(path, read.games, &error)) << error;
    EXPECT_EQ(ReadGamesFile(path, &error), read.games);
    EXPECT_EQ(error, "");
    // Written as raw text, since WriteGamesFile starts from a list of games and could not produce
    // the bad lines.
    ASSERT_TRUE(SaveFileAtomically(path, "6x49 A\nbad\n6x45 B\nworse\n"));
    EXPECT_EQ(ReadGamesFile(path, &error).size(), 2u);
    EXPECT_EQ(error, "Error - incorrect lines in " + path.string() + ": 2 4 ");
    std::filesystem::remove_all(dir);
}

TEST(GamesTest, TheGamesDialogsChanges) {
    std::vector<UserGame> games;
    EXPECT_EQ(AddUserGame(games, "Lotto", "6x49"), "");
    EXPECT_EQ(AddUserGame(games, "Euro", "5x50+2x12"), "");
    // Kept from before the refused changes, to compare with afterwards.
    const std::vector<UserGame> two = games;
    struct Case {
        const char* what;
        std::string result;
        std::string expected;
    };
    // The calls run while the table is built, from top to bottom and all on the same list. The
    // loop below only compares their results, so a call that wrongly succeeded would also affect
    // the rows after it.
    const Case cases[] = {
        {"add: a name taken", AddUserGame(games, "LOTTO", "6x45"),
         "Error - a game named \"LOTTO\" exists already!"},
        {"add: an operator game's name", AddUserGame(games, "6x52", "6x45"),
         "Error - game name \"6x52\": a name of the form KxN, KxN+J or KxN+JxM names its own "
         "game!"},
        {"add: a bad shape", AddUserGame(games, "Big", "6x100"),
         "Error - game \"6x100\": the numbers of a game run from 1 to N, with K < N <= 99!"},
        {"add: no shape", AddUserGame(games, "Big", "six of 49"),
         "Error - game \"six of 49\": a game is named KxN, KxN+J or KxN+JxM!"},
        {"add: a bad name", AddUserGame(games, "a/b", "6x45"),
         "Error - game name \"a/b\": a name holds no control character, '/', '\\' or '\"'!"},
        {"rename to a name taken", RenameUserGame(games, "Lotto", "euro"),
         "Error - a game named \"euro\" exists already!"},
        {"rename an operator game", RenameUserGame(games, "6x52", "Mine"),
         "Error - the game 6x52 cannot be renamed!"},
        {"rename a missing game", RenameUserGame(games, "Nope", "Mine"),
         "Error - there is no game named \"Nope\"!"},
        {"remove an operator game", RemoveUserGame(games, "20x80"),
         "Error - the game 20x80 cannot be removed!"},
        {"remove a missing game", RemoveUserGame(games, "Nope"),
         "Error - there is no game named \"Nope\"!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.result, c.expected);
    }
    EXPECT_EQ(games, two) << "a refused change changes nothing";
    // The name check ignores case, so the game has to be left out of the comparison when it is
    // renamed; otherwise "lotto" would count as taken by "Lotto".
    EXPECT_EQ(RenameUserGame(games, "Lotto", "lotto"), "") << "a new case of its own name";
    EXPECT_EQ(RemoveUserGame(games, "Euro"), "");
    // The rename kept the shape, and only the other game was removed.
    EXPECT_EQ(games, (std::vector<UserGame>{{"lotto", {6, 49, 0, 0}}}));
}

// Games of 18 to 20 numbers of many have more draws than 2^64: they are
// games all the same, and only the exact counts refuse them, from the
// smallest such game on.
TEST(GameShapeTest, GamesOfMoreDrawsThan2To64AreGamesThatCannotBeCountedExactly) {
    // The limit concerns the main draw alone. 18x97+5x99 is countable although its main and bonus
    // draws multiplied go far beyond 2^64, while 18x98+1x5 is refused for its 18 of 98.
    const struct {
        const char* name;
        bool countable;
    } cases[] = {
        {"20x86", true},      {"20x87", false},     {"20x99", false},
        {"18x98+1x5", false}, {"18x97+5x99", true}, {"20x80", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const Game* game = GameOfShapeName(c.name, &error);
        // A game too large to count is still found by its name; only ExactCountError refuses it.
        ASSERT_NE(game, nullptr) << error;
        EXPECT_EQ(game->name, c.name);
        // Stays empty for a countable game, which is what ExactCountError returns then.
        std::string tooMany;
        if (!c.countable) {
            tooMany = "Error - the draws of ";
            // The message names the main draw only, so 18x98+1x5 is reported as "18 of 98".
            tooMany.append(std::to_string(game->drawn)).append(" of ");
            tooMany.append(std::to_string(game->highest));
            tooMany.append(" are too many to count exactly (more than 2^64)!");
        }
        EXPECT_EQ(ExactCountError(*game), tooMany);
    }
}

}  // namespace
TEST(GamesTest, KenoStyleGamesAreMarkedInTheRegistryAndTheGamesFile) {
    EXPECT_TRUE(OperatorGame(3)->kenoStyle);
    for (int index : {0, 1, 2})
        EXPECT_FALSE(OperatorGame(index)->kenoStyle) << index;
    // A ticket may hold fewer numbers than are drawn, but not just any count: 20x80 takes 1, 10
    // and 20 and refuses 11. A game without the mark, such as 6x52, refuses a ticket of 5.
    EXPECT_TRUE(OperatorGame(3)->TakesTicketSize(1));
    EXPECT_TRUE(OperatorGame(3)->TakesTicketSize(10));
    EXPECT_FALSE(OperatorGame(3)->TakesTicketSize(11));
    EXPECT_TRUE(OperatorGame(3)->TakesTicketSize(20));
    EXPECT_FALSE(DravixGame().TakesTicketSize(5));

    const GamesFileContents file =
        ParseGamesFile("10x70/keno Keno Plus\n6x49 Lotto\n7x35/kenO x\n");
    ASSERT_EQ(file.games.size(), 2u);
    EXPECT_EQ(file.badLines, std::vector<int>{3});
    EXPECT_TRUE(file.games[0].kenoStyle);
    EXPECT_EQ(file.games[0].name, "Keno Plus");
    EXPECT_EQ(file.games[0].shape, (GameShape{10, 70, 0, 0}));
    EXPECT_FALSE(file.games[1].kenoStyle);
    // Text that is written, read and written again must not change, so the mark survives saving.
    EXPECT_EQ(GamesFileText(file.games),
              GamesFileText(ParseGamesFile(GamesFileText(file.games)).games));
    EXPECT_NE(GamesFileText(file.games).find("10x70/keno Keno Plus"), std::string::npos);

    // The registry has to carry the mark from the file's entry over to the game it builds, or the
    // ticket sizes would be refused.
    const GameRegistry registry(file.games);
    const Game* plus = registry.Find("Keno Plus");
    ASSERT_NE(plus, nullptr);
    EXPECT_TRUE(plus->kenoStyle);
    EXPECT_TRUE(plus->TakesTicketSize(4));
    EXPECT_FALSE(registry.Find("Lotto")->kenoStyle);
    EXPECT_EQ(registry.UserGames(), file.games);
    // A keno-style game with a second pool is none: refused, a bad line.
    EXPECT_EQ(ParseGamesFile("6x49+1/keno Odd one\n").badLines, std::vector<int>{1});
    std::vector<UserGame> games;
    // The last argument asks for the keno mark; the shape itself is given without "/keno".
    EXPECT_EQ(AddUserGame(games, "Keno 70", "10x70", true), "");
    EXPECT_NE(AddUserGame(games, "Keno bonus", "10x70+1", true).find("no second pool"),
              std::string::npos);
    // The refused game with a second pool was not added, so the list holds the first one alone.
    ASSERT_EQ(games.size(), 1u);
    EXPECT_TRUE(games[0].kenoStyle);
    EXPECT_EQ(GamesFileText(games), "10x70/keno Keno 70\r\n");
}

}  // namespace common
