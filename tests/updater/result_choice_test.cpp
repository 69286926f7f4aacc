// Whole update runs on archives the tests make: which member becomes the
// draw file (the one matching the mask whose newest draw is newest), what
// the run says when it takes the history back or finds nothing new, the
// head file's lines checked, byte order marks skipped, members in folders,
// analyzers that do not answer, and every message said once the folder's
// lock is free.
#include <gtest/gtest.h>

#include <chrono>

#include "http_test_server.h"
#include "operator_site.h"
#include "recording_host.h"
#include "run_test_support.h"
#include "updater/core/conversion.h"
#include "updater/core/folderlock.h"
#include "updater/core/updaterun.h"
#include "updater/core/zipreader.h"
#include "updater/gui/httpclient.h"

namespace updater {
namespace {

namespace fs = std::filesystem;

// An operator result file of the 6-of-52 game, oldest first: draws number
// first to first + count - 1, draw n on day n of the month (n up to 28).
std::string Results(int first, int count, int month = 1) {
    std::string text;
    for (int n = first; n < first + count; ++n) {
        char line[96];
        // The six numbers lie 7 apart and wrap at 52, so they differ within a draw and stay in 1
        // to 52. Draw 3 of January becomes "3 03.01.2001 x y 4 11 18 25 32 39". Days wrap after
        // 28, so a longer run of draws would repeat dates.
        std::snprintf(line, sizeof line, "%d %02d.%02d.2001 x y %d %d %d %d %d %d\r\n", n,
                      (n - 1) % 28 + 1, month, n % 52 + 1, (n + 7) % 52 + 1, (n + 14) % 52 + 1,
                      (n + 21) % 52 + 1, (n + 28) % 52 + 1, (n + 35) % 52 + 1);
        text += line;
    }
    return text;
}

// The window's part in a run, recorded; each text with whether the folder
// was free (another run could lock it) when it was said.
struct RecordingHost : RecordingRunHost {
    fs::path folder;
    // Goes with texts entry by entry, but only while both are cleared together; a test that clears
    // texts alone must not compare the two by index.
    std::vector<bool> folderFree;
    void ShowMessage(const std::string& text) override {
        RecordingRunHost::ShowMessage(text);
        // Takes the lock as another run would, with a wait of 0. If the run still held the folder
        // when it spoke, the status would not be Locked and false is recorded. host.folder must
        // therefore name the folder the run works in.
        FolderLock other;
        folderFree.push_back(other.Lock(folder / kLockFileName, 0) == FolderLock::Status::Locked);
    }
};

struct ResultChoiceTest : RunFixture<RecordingHost> {
    void SetUp() override {
        host.folder = folder.path;
        host.url = server.BaseUrl() + "loto_txt.zip";
        // An empty head file adds no lines to the draw file, but without one the run says that
        // head*.txt was not found, and the tests that expect no text would fail.
        folder.Write("head_1.txt", "");
    }
    void Serve(const std::vector<samples::ZipMember>& members) {
        server.Serve("/main/loto_txt.zip", {200, samples::StoredZipArchive(members)});
    }
    // The index picks the site's draw file name and also goes into the request, so both belong to
    // the same game. The default 1 is the game whose draw file is 6x52.txt.
    RunOutcome Run(int game = 1) {
        RunServices services{http, reader, host};
        const GameSite& g = kGameSites[static_cast<size_t>(game)];
        return RunUpdate({folder.path, g.DrawFileName(), game}, services).outcome;
    }
    // The expected text comes from the program's own ConvertText, so comparing with it shows which
    // member and which head lines were used, not that the format itself is right. The true stands
    // for "Format 2" switched on.
    static std::string Converted(const std::string& results, const std::string& head = "") {
        return ConvertText(results, 1, true, head);
    }
};

TEST_F(ResultChoiceTest, TheMemberWithTheNewestDrawWinsAndTheOthersAreNamed) {
    const std::string stale = Results(3, 1);  // one old draw: 3 of 03.01.2001
    struct Case {
        const char* name;
        std::vector<samples::ZipMember> members;
        std::string mask;
        // An empty list means the run must say nothing: the note is expected only where two or
        // more members match the mask.
        std::vector<std::string> texts;
    };
    const std::string freshLast = Results(1, 5, 2);  // newest 5 of 05.02.2001
    // The first two cases differ only in the order of the members and expect the same note, so the
    // place in the archive must not decide. keno.txt reaches draw 17, a higher number than 5, yet
    // must neither win nor be named, because the mask leaves it out.
    const Case cases[] = {
        {"the stale one last",
         {{"loto9.txt", freshLast}, {"loto9_old.txt", stale}},
         "loto9*.txt",
         {"Note - 2 members match the mask loto9*.txt; loto9.txt, newest draw 5 of 05.02.2001, "
          "is used. Not used: loto9_old.txt (newest draw 3 of 03.01.2001)"}},
        {"the stale one first",
         {{"loto9_old.txt", stale}, {"loto9.txt", freshLast}},
         "loto9*.txt",
         {"Note - 2 members match the mask loto9*.txt; loto9.txt, newest draw 5 of 05.02.2001, "
          "is used. Not used: loto9_old.txt (newest draw 3 of 03.01.2001)"}},
        {"a readme that matches",
         {{"loto9.txt", freshLast}, {"loto9_readme.txt", "Results of the game, oldest first."}},
         "loto9*.txt",
         {"Note - 2 members match the mask loto9*.txt; loto9.txt, newest draw 5 of 05.02.2001, "
          "is used. Not used: loto9_readme.txt (no draws)"}},
        {"a readme outside the mask",
         {{"loto9.txt", freshLast}, {"loto_readme.txt", "x"}},
         "loto9*.txt",
         {}},
        {"keno.txt is not a 6x52 member",
         {{"loto9.txt", freshLast}, {"keno.txt", Results(9, 9)}},
         "loto9*.txt",
         {}},
        {"a member in a folder, named with /",
         {{"sub/loto9.txt", freshLast}},
         "sub/loto9*.txt",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a folder without a draw file. All of them expect the same result, so
        // with the 6x52.txt of the case before still there the run would end as UpToDate instead
        // of Converted. host.folder moves along because the lock is tried there.
        ProgramFolder fresh;
        folder.path = fresh.path;
        host.folder = fresh.path;
        host.texts.clear();
        folder.Write("head_1.txt", "");
        Serve(c.members);
        host.mask = c.mask;
        EXPECT_EQ(Run(), RunOutcome::Converted);
        EXPECT_EQ(host.texts, c.texts);
        EXPECT_EQ(folder.Read("6x52.txt"), Converted(freshLast));
        // Nothing but the draw file came into the folder.
        EXPECT_EQ(folder.Names(), (std::vector<std::string>{"6x52.txt", "head_1.txt"}));
    }
    // The host has served all the cases by now, yet only the member of the last one is expected
    // here, with its folder and the / kept in the name.
    EXPECT_EQ(host.listed, std::vector<std::string>{"sub/loto9.txt"});
}

TEST_F(ResultChoiceTest, AnOlderResultReplacesTheFileWithAWarning) {
    folder.Write("6x52.txt", Converted(Results(1, 5, 5)));  // newest 5 of 05.05.2001
    // With .bak and .bak[1] both taken, the replaced file has to go to .bak[2], and the warning
    // must give that name.
    folder.Write("6x52.txt.bak", "oldest");
    folder.Write("6x52.txt.bak[1]", "older");
    Serve({{"loto9.txt", Results(3, 1)}});  // 3 of 03.01.2001
    EXPECT_EQ(Run(), RunOutcome::Converted);
    EXPECT_EQ(folder.Read("6x52.txt"), Converted(Results(3, 1)));
    EXPECT_EQ(folder.Read("6x52.txt.bak[2]"), Converted(Results(1, 5, 5)));
    EXPECT_EQ(host.texts, std::vector<std::string>{
                              "The new newest draw 3 of 03.01.2001 is older than the replaced "
                              "one, 5 of 05.05.2001 (kept as 6x52.txt.bak[2])"});
    EXPECT_EQ(host.notified, 1);

    // A newer one says nothing of the kind.
    host.texts.clear();
    // The file to compare with is now the one the run above wrote, newest 3 of 03.01.2001. Draw 9
    // of 09.06.2001 is newer, so no warning is due.
    Serve({{"loto9.txt", Results(1, 9, 6)}});
    EXPECT_EQ(Run(), RunOutcome::Converted);
    EXPECT_EQ(host.texts, std::vector<std::string>{});
}

TEST_F(ResultChoiceTest, TheSameArchiveTwiceAddsNoBackup) {
    // Differs from what the archive converts to, so the first run really replaces it and leaves
    // one backup. The snapshot taken after that run includes this backup.
    folder.Write("6x52.txt", "1 01.01.2000 1 2 3 4 5 6");
    Serve({{"loto9.txt", Results(1, 20)}});
    EXPECT_EQ(Run(), RunOutcome::Converted);
    EXPECT_EQ(folder.Read("6x52.txt.bak"), "1 01.01.2000 1 2 3 4 5 6");
    const auto before = folder.Contents();
    const fs::path drawFile = folder.path / "6x52.txt";
    // Set two days back so that a new time stands out. A run that finds nothing new still has to
    // renew the file's time: the stamp must move by more than 47 hours, which leaves an hour of
    // slack.
    fs::last_write_time(drawFile, fs::file_time_type::clock::now() - std::chrono::hours(48));
    const auto stampedBefore = fs::last_write_time(drawFile);
    for (int run = 0; run < 3; ++run) {
        host.texts.clear();
        EXPECT_EQ(Run(), RunOutcome::UpToDate);
        EXPECT_EQ(host.texts, std::vector<std::string>{
                                  "Already up to date: 6x52.txt holds the 20 draws of loto9.txt, "
                                  "newest 20 of 20.01.2001; nothing was changed."});
    }
    EXPECT_EQ(folder.Contents(), before);  // no byte changed, no backup added
    EXPECT_GT(fs::last_write_time(drawFile), stampedBefore + std::chrono::hours(47));
    // One converting run and three that found nothing new: 1 + 3 = 4, so the analyzers are
    // notified after an UpToDate run as well.
    EXPECT_EQ(host.notified, 4);
}

TEST_F(ResultChoiceTest, HeadLinesAreCheckedAndByteOrderMarksSkipped) {
    const std::string bom = "\xEF\xBB\xBF";
    folder.Write("head_1.txt",
                 bom + "0 31.12.2000 1 2 3 4 5 6\r\ngarbage\r\n" +
                     "99 30.12.2000 1 2 3 4 5 99\r\n98 29.12.2000 7 8 9 10 11 12\r\n");
    Serve({{"loto9.txt", bom + Results(1, 3)}});
    EXPECT_EQ(Run(), RunOutcome::Converted);
    EXPECT_EQ(folder.Read("6x52.txt"),
              Converted(Results(1, 3), "0 31.12.2000 1 2 3 4 5 6\r\n98 29.12.2000 7 8 9 10 11 12"));
    EXPECT_EQ(folder.Read("6x52.txt").find(bom), std::string::npos);
    EXPECT_EQ(host.texts, std::vector<std::string>{
                              "Note - 2 lines of head_1.txt are not draws, left out of the draw "
                              "file: 2 3"});

    // Without "Format 2" the head holds six numbers alone.
    host.texts.clear();
    // The run now reads head.txt instead of head_1.txt. The bad lines still in head_1.txt must not
    // be reported again, and the second line of head.txt is refused because it has five numbers.
    // The archive is the same, but the other format gives a different draw file, hence Converted.
    host.format2 = false;
    folder.Write("head.txt", bom + "1 2 3 4 5 6\r\n1 2 3 4 5\r\n");
    EXPECT_EQ(Run(), RunOutcome::Converted);
    EXPECT_EQ(folder.Read("6x52.txt"), ConvertText(Results(1, 3), 1, false, "1 2 3 4 5 6"));
    EXPECT_EQ(host.texts, std::vector<std::string>{
                              "Note - 1 line of head.txt is not a draw, left out of the draw "
                              "file: 2"});
}

TEST_F(ResultChoiceTest, AResultWithAByteOrderMarkIsReadInEveryGame) {
    for (int game = 0; game < kGameCount; ++game) {
        SCOPED_TRACE(game);
        const std::string results = samples::OperatorArchive(game).results;
        server.Serve("/main/" + std::string(kGameSites[static_cast<size_t>(game)].archiveName),
                     {200, samples::StoredZipArchive({{samples::OperatorArchive(game).memberName,
                                                       "\xEF\xBB\xBF" + results}})});
        host.url =
            server.BaseUrl() + std::string(kGameSites[static_cast<size_t>(game)].archiveName);
        host.mask = std::string(kGameSites[static_cast<size_t>(game)].memberMask);
        host.texts.clear();
        EXPECT_EQ(Run(game), RunOutcome::Converted);
        // If the mark stayed on the first line, that line would not read as a draw and a note
        // would appear here, or the first draw would be missing from the file compared below.
        EXPECT_EQ(host.texts, std::vector<std::string>{});
        EXPECT_EQ(folder.Read(kGameSites[static_cast<size_t>(game)].DrawFileName()),
                  ConvertText(results, game, true, ""));
    }
}

TEST_F(ResultChoiceTest, MaskStarWithAnExtraHeadFileLeavesTheUsersOwn) {
    folder.Write("head_1.txt", "0 31.12.2000 1 2 3 4 5 6");
    folder.Write("notes.txt", "mine");
    // Two members bear the names of files the user already has, with other contents, so writing
    // either into the folder would show. The head line expected in the draw file is the user's
    // draw 0, not the archive's -5.
    Serve({{"head_1.txt", "-5 01.01.1990 1 2 3 4 5 6\r\n"},
           {"loto9.txt", Results(1, 4)},
           {"notes.txt", "theirs"}});
    host.mask = "*";
    EXPECT_EQ(Run(), RunOutcome::Converted);
    EXPECT_EQ(folder.Read("head_1.txt"), "0 31.12.2000 1 2 3 4 5 6");
    EXPECT_EQ(folder.Read("notes.txt"), "mine");
    EXPECT_EQ(folder.Read("6x52.txt"), Converted(Results(1, 4), "0 31.12.2000 1 2 3 4 5 6"));
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"6x52.txt", "head_1.txt", "notes.txt"}));
    // Stops the test here if the count is wrong, as texts[0] must not be read from an empty list.
    ASSERT_EQ(host.texts.size(), 1u);
    EXPECT_EQ(host.texts[0],
              "Note - 3 members match the mask *; loto9.txt, newest draw 4 of 04.01.2001, is used. "
              "Not used: head_1.txt (no draws), notes.txt (no draws)");
}

TEST_F(ResultChoiceTest, EveryTextIsSaidOnceTheFolderIsFree) {
    // Three causes, three texts: no head file, an analyzer that does not answer, and a junk line
    // in the member. They arise at different points of the run, and each must wait until the lock
    // is released.
    fs::remove(folder.path / "head_1.txt");
    host.unanswered = 1;
    Serve({{"loto9.txt", Results(1, 4) + "junk\r\n" + Results(5, 1)}});
    RunServices services{http, reader, host};
    services.limits.maxBadLines = 1;
    EXPECT_EQ(RunUpdate({folder.path, "6x52.txt", 1}, services).outcome, RunOutcome::Converted);
    EXPECT_EQ(host.texts, (std::vector<std::string>{
                              "Note - 1 line of loto9.txt is not a draw, left out of the draw "
                              "file: 5",
                              "Error - file " + folder.path.string() + "/head*.txt Not Found!",
                              "Note - 1 analyzer did not answer in 10 s"}));
    EXPECT_EQ(host.folderFree, (std::vector<bool>{true, true, true}));

    // A failing run too.
    host.texts.clear();
    host.folderFree.clear();
    // No member matches the mask, so the run ends early with an error. That way out has to release
    // the folder before speaking too.
    Serve({{"readme.txt", "x"}});
    EXPECT_EQ(Run(), RunOutcome::MemberNotFound);
    EXPECT_EQ(host.texts,
              std::vector<std::string>{"Error - no member matches the mask loto9*.txt; the archive "
                                       "holds: readme.txt"});
    EXPECT_EQ(host.folderFree, std::vector<bool>{true});
}

}  // namespace
}  // namespace updater
