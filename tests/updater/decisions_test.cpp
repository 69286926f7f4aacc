// The update run's decisions as plain functions: Referer, chosen member,
// plain member names, backup names, the run's leftovers, the names a member
// may not take, the time stamp's resolution.
#include <gtest/gtest.h>

#include <set>

#include "updater/core/decisions.h"
#include "updater/core/games.h"

namespace updater {
namespace {

TEST(RefererTest, SchemeAndHostWithoutTrailingSlash) {
    struct Case {
        const char* name;
        const char* url;
        const char* referer;
    };
    const Case cases[] = {
        {"default URL", "http://www.lottery-operator.example/main/loto_txt.zip",
         "http://www.lottery-operator.example"},
        {"port", "http://127.0.0.1:8080/main/keno_txt.zip", "http://127.0.0.1:8080"},
        {"https counts from its host", "https://mirror.example/main/x.zip",
         "https://mirror.example"},
        {"HTTPS in capitals", "HTTPS://mirror.example/main/", "HTTPS://mirror.example"},
        {"host only", "http://host.example", "http://host.example"},
        {"trailing slash only", "http://h/", "http://h"},
        {"shorter than 8 characters is sent whole", "http:/x", "http:/x"},
        {"exactly 8 characters, slash at the 8th", "http://a", "http://a"},
        {"8 characters with the slash at the 8th", "abcdefg/", "abcdefg"},
        {"no scheme", "host.example/main/x.zip", "host.example"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RefererFor(c.url), c.referer);
    }
}

// The base address ends in a slash, so an archive name is appended to it directly, and the Referer
// made from the result loses both path and slash.
TEST(RefererTest, DefaultBaseUrlIsHttpWithPathMain) {
    EXPECT_EQ(DefaultBaseUrl(), "http://" + std::string(kOperatorHost) + "/main/");
    EXPECT_EQ(RefererFor(DefaultBaseUrl() + "loto_txt.zip"),
              "http://" + std::string(kOperatorHost));
}

// The order is first by date, and by number if the dates are equal or one of them cannot be read.
// A date must have the form DD.MM.YYYY and name a real day.
TEST(CompareDrawsTest, ByDateWhereBothReadAsDatesElseByNumber) {
    struct Case {
        const char* name;
        DrawStamp a, b;
        int order;  // the sign of CompareDraws(a, b)
    };
    // The two rows for 29 February show the switch: in 2004 the day exists and wins by date, in
    // 2005 it does not, so the numbers 1 and 2 decide and the result turns round. Numbers are
    // compared by value: 8 comes before 10, 007 equals 7, and a number of twenty digits, more than
    // a signed 64-bit integer holds, still compares correctly.
    const Case cases[] = {
        {"later date, smaller number", {"3", "02.01.2001"}, {"200", "01.01.2001"}, 1},
        {"earlier year", {"300", "31.12.2000"}, {"3", "01.01.2001"}, -1},
        {"month before day", {"1", "01.02.2001"}, {"1", "31.01.2001"}, 1},
        {"same date: by number", {"8", "05.05.2005"}, {"10", "05.05.2005"}, -1},
        {"same draw", {"5", "05.05.2005"}, {"5", "05.05.2005"}, 0},
        {"numbers of any length", {"12345678901234567890", ""}, {"9", ""}, 1},
        {"leading zeros ignored", {"007", ""}, {"7", ""}, 0},
        {"one date unreadable: by number", {"9", "2005-05-05"}, {"10", "01.01.2001"}, -1},
        {"no real day: by number", {"9", "30.02.2005"}, {"10", "01.01.2001"}, -1},
        {"29 February of a leap year", {"1", "29.02.2004"}, {"2", "28.02.2004"}, 1},
        {"29 February of another year", {"1", "29.02.2005"}, {"2", "28.02.2005"}, -1},
        {"short date: by number", {"2", "1.1.2001"}, {"1", "02.01.2001"}, 1},
        {"no number is oldest", {"", ""}, {"0", ""}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int order = CompareDraws(c.a, c.b);
        // The difference of the two tests reduces any result to -1, 0 or 1, so CompareDraws may
        // return any positive or negative number.
        EXPECT_EQ((order > 0) - (order < 0), c.order);
        // Swapping the arguments must turn the sign round; otherwise the choice of the newest draw
        // would depend on the order in which candidates come.
        EXPECT_EQ((CompareDraws(c.b, c.a) > 0) - (CompareDraws(c.b, c.a) < 0), -c.order);
    }
}

// The result is an index into the candidates. A candidate without draws loses to one with draws
// wherever it stands; if none has any, the last is still chosen, as index 2 of three, and only an
// empty list gives no index.
TEST(ChooseResultMemberTest, NewestDrawWinsAndAMemberWithoutDrawsNever) {
    // The two stamps differ in date and number in the same direction, so rows that use both do not
    // depend on which of the two decides.
    const DrawStamp fresh{"200", "05.05.2005"}, stale{"3", "01.01.2001"};
    struct Case {
        const char* name;
        std::vector<MemberCandidate> candidates;
        std::optional<size_t> chosen;
    };
    const Case cases[] = {
        {"stale one last", {{"loto9.txt", fresh}, {"loto9_old.txt", stale}}, 0},
        {"stale one first", {{"loto9_old.txt", stale}, {"loto9.txt", fresh}}, 1},
        {"readme last", {{"loto9.txt", fresh}, {"loto9_readme.txt", std::nullopt}}, 0},
        {"readme first", {{"loto9_readme.txt", std::nullopt}, {"loto9.txt", stale}}, 1},
        {"equal draws: the last", {{"a.txt", fresh}, {"b.txt", fresh}}, 1},
        {"by number where no dates",
         {{"a.txt", DrawStamp{"12", ""}}, {"b.txt", DrawStamp{"9", ""}}},
         0},
        {"only one", {{"loto9.txt", stale}}, 0},
        {"none with draws: the last",
         {{"a.txt", std::nullopt}, {"b.txt", std::nullopt}, {"c.txt", std::nullopt}},
         2},
        {"no candidate", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChooseResultMember(c.candidates), c.chosen);
    }
}

// The name is judged part by part, with slash and backslash both as separators. An empty part, "."
// or ".." rules it out, which covers a leading, trailing or doubled slash. "..loto.txt" is
// accepted because the dots are only the start of a longer part.
TEST(SafeMemberNameTest, OnlyANameInsideTheFolder) {
    struct Case {
        // A std::string, not a character pointer, so that the last row can carry a NUL; its length
        // of 5 counts that byte.
        std::string name;
        bool safe;
    };
    const Case cases[] = {
        {"loto9.txt", true},
        {"keno_2005.txt", true},
        {"..loto.txt", true},
        {"dir/loto.txt", true},
        {"a/b/loto.txt", true},
        {"dir\\loto.txt", true},
        {"", false},
        {".", false},
        {"..", false},
        {"dir/", false},
        {"dir//loto.txt", false},
        {"./loto.txt", false},
        {"../loto.txt", false},
        {"dir/../../loto.txt", false},
        {"..\\loto.txt", false},
        {"/etc/loto.txt", false},
        {"\\loto.txt", false},
        {std::string("lo\0to", 5), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsSafeMemberName(c.name), c.safe);
    }
}

// BackupName asks the callback whether a name is taken and returns the first that is not: ".bak",
// then ".bak[1]", ".bak[2]" and so on. Numbers are not continued from the highest one, so a gap
// left by a deleted backup is used again.
TEST(BackupNameTest, FirstFreeNameInOrder) {
    struct Case {
        const char* name;
        // This set stands in for the folder, so no files are needed.
        std::set<std::string> taken;
        std::optional<std::string> backup;
    };
    const Case cases[] = {
        {"none taken", {}, "6x52.txt.bak"},
        {".bak taken", {"6x52.txt.bak"}, "6x52.txt.bak[1]"},
        {".bak and [1] taken", {"6x52.txt.bak", "6x52.txt.bak[1]"}, "6x52.txt.bak[2]"},
        {"a gap is filled", {"6x52.txt.bak", "6x52.txt.bak[2]"}, "6x52.txt.bak[1]"},
        {"[1] alone does not count without .bak", {"6x52.txt.bak[1]"}, "6x52.txt.bak"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            BackupName("6x52.txt", [&](const std::string& n) { return c.taken.count(n) > 0; }),
            c.backup);
    }
}

// The search is bounded: ".bak" and the numbers 1 to 9999 make 10,000 names. If all of them are
// taken the result is empty, and a caller has to handle that instead of replacing an existing
// backup.
TEST(BackupNameTest, LastNumberAndNoneLeft) {
    int asked = 0;
    std::string last;
    const auto allButLast = [&](const std::string& n) {
        ++asked;
        last = n;
        return n != "20x80.txt.bak[9999]";
    };
    EXPECT_EQ(BackupName("20x80.txt", allButLast), "20x80.txt.bak[9999]");
    EXPECT_EQ(asked, 10000);

    // The counter starts again so that the second search is counted by itself.
    asked = 0;
    EXPECT_EQ(BackupName("20x80.txt",
                         [&](const std::string& n) {
                             ++asked;
                             last = n;
                             return true;
                         }),
              std::nullopt);
    EXPECT_EQ(asked, 10000);
    EXPECT_EQ(last, "20x80.txt.bak[9999]");  // never beyond the 9999th
}

// A name counts only if its form and its kind both fit: staging folders must be folders, downloads
// must be files. The random part is exactly six letters or digits, as mkdtemp fills in, and case
// matters, so "Temp.zip" is left alone. Too loose a match would take in files of the user's.
TEST(LeftoverNameTest, OnlyTheRunsOwnStagingFoldersAndDownloads) {
    struct Case {
        const char* name;
        bool isFolder;
        bool leftover;
    };
    const Case cases[] = {
        {".updater-a1B2c3", true, true},
        {".updater-a1B2c3", false, false},  // a staging folder is a folder
        {".updater-a1B2c", true, false},    // five characters
        {".updater-a1B2c3d", true, false},  // seven
        {".updater-a1B2-3", true, false},   // not mkdtemp's alphabet
        {".updater.lock", false, false},    // the lock is taken, never removed as a leftover
        {"updater-a1B2c3", true, false},
        {"temp.zip", false, true},
        {"temp.zip", true, false},  // a folder of the user's
        {".temp.zip.tmp-Ab12Cd", false, true},
        {".temp.zip.tmp-Ab12C", false, false},
        {"Temp.zip", false, false},
        {"temp.zip.bak", false, false},
        {".6x52.txt.tmp-Ab12Cd", false, false},
        {"6x52.txt", false, false},
    };
    for (const Case& c : cases) {
        // Some names appear twice, once as a file and once as a folder, so the trace has to tell
        // the two apart.
        SCOPED_TRACE(std::string(c.name) + (c.isFolder ? " (folder)" : ""));
        EXPECT_EQ(IsLeftoverName(c.name, c.isFolder), c.leftover);
    }
}

// The pattern is built from the settings file's name given as the second argument: a dot, that
// name, ".tmp-" and six letters or digits. The lock file and temporary files of another settings
// file do not match.
TEST(SaveLeftoverNameTest, OnlyTemporaryFilesOfTheSettingsFile) {
    const std::pair<const char*, bool> cases[] = {
        {".updater.conf.tmp-a1B2c3", true},
        {".updater.conf.tmp-ZZZZZZ", true},
        {"updater.conf", false},
        {".updater.conf.lock", false},
        {".updater.conf.tmp-a1B2c", false},
        {".updater.conf.tmp-a1B2c3d", false},
        {".updater.conf.tmp-a1B2-3", false},
        {".other.conf.tmp-a1B2c3", false},
        {"updater.conf.tmp-a1B2c3", false},
    };
    for (const auto& [name, leftover] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(IsSaveLeftoverName(name, "updater.conf"), leftover);
    }
}

// DOS time stamps, as ZIP archives hold them, count in steps of two seconds. Rounding goes to the
// earlier even second: 3.5 seconds after the base becomes 2, and one second before it becomes two
// before.
TEST(TimeStampTest, SecondsRoundedDownToEven) {
    using namespace std::chrono;
    // The base has to be even for the expected offsets to hold; from an odd one, an offset of 0
    // would already be moved back by a second.
    const system_clock::time_point base{seconds(1'700'000'000)};  // even
    struct Case {
        system_clock::duration offset;
        seconds expected;
    };
    const Case cases[] = {
        {seconds(0), seconds(0)},   {milliseconds(1999), seconds(0)},
        {seconds(2), seconds(2)},   {seconds(3) + milliseconds(500), seconds(2)},
        {seconds(-1), seconds(-2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(duration_cast<milliseconds>(c.offset).count());
        EXPECT_EQ(AtDosResolution(base + c.offset), base + c.expected);
    }
}

TEST(GameTableTest, TheFourGames) {
    // This is an assertion that ends the test, because the lines below index the table up to 3.
    ASSERT_EQ(kGameSites.size(), 4u);
    EXPECT_EQ(kGameSites[0].ItemText(), "Orvia 5x42");
    EXPECT_EQ(kGameSites[1].ItemText(), "Dravix 6x52");
    EXPECT_EQ(kGameSites[2].ItemText(), "Tessel 3x10");
    EXPECT_EQ(kGameSites[3].ItemText(), "\xD0\x9A\xD0\xB5\xD0\xBD\xD0\xBE 20x80");  // Кено, UTF-8
    EXPECT_EQ(kGameSites[1].archiveName, "loto_txt.zip");
    EXPECT_EQ(kGameSites[1].memberMask, "loto9*.txt");
    EXPECT_EQ(kGameSites[3].DrawFileName(), "20x80.txt");
    for (size_t i = 0; i < kGameSites.size(); ++i) {
        // The flag may be set for one game only, in line with FilterLine, which heeds Format 2 for
        // index 1 alone.
        EXPECT_EQ(kGameSites[i].hasFormat2, i == kDravixGame) << i;
        // Each entry's index must equal its position, so that a game number can be used directly
        // as a subscript; reordering the table without renumbering it fails here.
        EXPECT_EQ(kGameSites[i].index, static_cast<int>(i));
    }
}

// The text must match in full, either as a single digit from 0 to 3 or as the draw file's name
// without its extension. "01" and "6x52.txt" come close to valid forms and are refused.
TEST(GameFromTextTest, IndexOrDrawFileStem) {
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"0", 0},
        {"1", 1},
        {"2", 2},
        {"3", 3},
        {"5x42", 0},
        {"6x52", 1},
        {"3x10", 2},
        {"20x80", 3},
        {"4", std::nullopt},
        {"-1", std::nullopt},
        {"6x52.txt", std::nullopt},
        {"", std::nullopt},
        {"01", std::nullopt},
    };
    for (const auto& [text, game] : cases)
        EXPECT_EQ(GameFromText(text), game) << text;
}

}  // namespace
}  // namespace updater
