// Whole update runs of a game of the user's own with a source of its own:
// the download is a history file (CSV, JSON) or a ZIP archive of one, read
// by the importer; the run's trust rules hold as for the operator games.
#include <gtest/gtest.h>

#include "common/games.h"
#include "http_test_server.h"
#include "operator_site.h"
#include "recording_host.h"
#include "run_test_support.h"
#include "updater/core/decisions.h"
#include "updater/core/updaterun.h"
#include "updater/core/zipreader.h"
#include "updater/gui/httpclient.h"

namespace updater {
namespace {

// The mask is preset to match a CSV name, so a test that downloads a plain history sets the URL
// and nothing else.
struct SourceHost : RecordingRunHost {
    SourceHost() { mask = "*.csv"; }
};

const char kHistory[] =
    "Draw;Date;N1;N2;N3;N4;N5;Star 1;Star 2\r\n"
    "12;2025-01-31;5;17;23;34;41;3;12\r\n"
    "11;2025-01-28;50;1;2;3;4;11;1\r\n"
    "10;2025-01-24;10;20;30;40;45;0;7\r\n";
// What kHistory becomes: draws 12 and 11, newest first, with dates turned from 2025-01-31 to
// 31.01.2025 and the bonus numbers after a plus sign. Draw 10 is missing because of its star 0.
const char kDrawFile[] =
    "12 31.01.2025 5 17 23 34 41 + 3 12\r\n11 28.01.2025 50 1 2 3 4 + 11 1\r\n";

struct SourceRunTest : RunFixture<SourceHost> {
    const common::Game& game = *common::GameOfShapeName("5x50+2x12");

    // The texts are cleared before a run, so they belong to the latest one. The host's notified
    // count is not cleared and adds up over runs unless the test resets it.
    RunOutcome Run() {
        RunServices services{http, reader, host};
        DrawFileTarget target{folder.path, game.DrawFileName(), -1};
        target.importGame = &game;
        host.texts.clear();
        return RunUpdate(target, services).outcome;
    }
};

TEST_F(SourceRunTest, AHistoryFileOfAnyAddressBecomesTheDrawFile) {
    server.Serve("/main/data/euro.csv", {200, kHistory});
    host.url = server.BaseUrl() + "data/euro.csv";
    EXPECT_EQ(Run(), RunOutcome::Converted);
    EXPECT_EQ(folder.Read(game.DrawFileName()), kDrawFile);
    // There is no archive whose members could be listed, so the list shows the file name taken
    // from the URL.
    EXPECT_EQ(host.listed, std::vector<std::string>{"euro.csv"});
    EXPECT_EQ(host.texts,
              std::vector<std::string>{"Note - 1 line of euro.csv is no draw, left out:\n"
                                       "line 4: the bonus number 0 is not one of 1..12"});
    EXPECT_EQ(host.notified, 1);
    // The same history again: up to date, and no backup of it.
    EXPECT_EQ(Run(), RunOutcome::UpToDate);
    EXPECT_FALSE(std::filesystem::exists(folder.path / (game.DrawFileName() + ".bak")));
}

TEST_F(SourceRunTest, AnalyzersThatDoNotAnswerAreToldAsForTheOperatorGames) {
    server.Serve("/main/euro.csv", {200, kHistory});
    host.url = server.BaseUrl() + "euro.csv";
    const struct {
        int unanswered;
        const char* note;
    } cases[] = {{1, "Note - 1 analyzer did not answer in 10 s"},
                 {2, "Note - 2 analyzers did not answer in 10 s"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unanswered);
        // The draw file is set back to a single old draw for both cases. Without this the second
        // case would find the first one's result and end as UpToDate, without a notification.
        folder.Write(game.DrawFileName(), "1 01.01.2025 1 2 3 4 5 + 1 2\r\n");
        host.unanswered = c.unanswered;
        host.notified = 0;
        EXPECT_EQ(Run(), RunOutcome::Converted);
        EXPECT_EQ(host.notified, 1);
        // This must be an ASSERT, since back() on an empty vector is undefined. The note is looked
        // for at the end because the left-out line of kHistory is told too.
        ASSERT_FALSE(host.texts.empty());
        EXPECT_EQ(host.texts.back(), c.note);
    }
}

TEST_F(SourceRunTest, AZipArchiveOfAHistoryIsReadByTheProjectsReader) {
    // Draw 13 of 03.02.2025 is newer than the history's newest, draw 12 of 31.01.2025. The
    // replacement therefore goes back in time, which the run must tell.
    folder.Write(game.DrawFileName(), "13 03.02.2025 1 2 3 4 5 + 1 2\r\n");
    server.Serve("/main/euro.zip",
                 {200, samples::StoredZipArchive(
                           {{"readme.txt", "not this"}, {"history/euro.csv", kHistory}})});
    host.url = server.BaseUrl() + "euro.zip";
    host.mask = "*.csv";
    EXPECT_EQ(Run(), RunOutcome::Converted);
    EXPECT_EQ(folder.Read(game.DrawFileName()), kDrawFile);
    // The old one is kept, and the run says that the history went back.
    EXPECT_EQ(folder.Read(game.DrawFileName() + ".bak"), "13 03.02.2025 1 2 3 4 5 + 1 2\r\n");
    ASSERT_FALSE(host.texts.empty());
    EXPECT_NE(host.texts.back().find("is older than the replaced one"), std::string::npos)
        << host.texts.back();
}

// An HTML page is no error of its own kind here: it is read as a history, yields no draw and ends
// as NoDraws, before a backup or a notification.
TEST_F(SourceRunTest, ADownloadOfNoDrawsOfTheGameChangesNothing) {
    folder.Write(game.DrawFileName(), kDrawFile);
    server.Serve("/main/page.html", {200, "<html><body>Results</body></html>"});
    host.url = server.BaseUrl() + "page.html";
    EXPECT_EQ(Run(), RunOutcome::NoDraws);
    EXPECT_EQ(folder.Read(game.DrawFileName()), kDrawFile);
    EXPECT_FALSE(std::filesystem::exists(folder.path / (game.DrawFileName() + ".bak")));
    EXPECT_EQ(host.notified, 0);
}

// Query and fragment are cut off, so b.json?x=1#y gives b.json. An empty segment, a missing path,
// ".." and a name with a leading dot fall back to source.txt.
TEST(SourceFileNameTest, TheUrlsLastSegmentWhenItIsASafeName) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://host/data/euro.csv", "euro.csv"},
        {"https://host/a/b.json?x=1#y", "b.json"},
        {"http://host/", "source.txt"},
        {"http://host", "source.txt"},
        {"http://host/..", "source.txt"},
        {"http://host/.hidden", "source.txt"},
    };
    for (const auto& [url, name] : cases)
        EXPECT_EQ(SourceFileName(url), name) << url;
    // An archive is told by its content, the signature of a ZIP local file header, and not by the
    // name in the URL.
    EXPECT_TRUE(LooksLikeZip(std::string("PK\x03\x04", 4)));
    EXPECT_FALSE(LooksLikeZip("Draw;Date\r\n"));
}

}  // namespace
}  // namespace updater
