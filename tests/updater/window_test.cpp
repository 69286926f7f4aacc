// The updater's window on the offscreen platform, with whole runs against a
// real HTTP server on 127.0.0.1 and the real ZIP reader: the game table,
// success for every game, backups, the head file, failed downloads, missing
// members, the faults that must leave the draw file alone, the controls
// during a run, and Escape held down.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSslSocket>
#include <QTest>
#include <QTimer>

#include "samples/operator_site.h"
#include "tests/support/modal_boxes.h"
#include "tests/updater/http_test_server.h"
#include "tests/updater/window_test_support.h"
#include "updater/core/conversion.h"
#include "updater/core/folderlock.h"
#include "updater/core/games.h"
#include "updater/core/messages.h"
#include "updater/core/zipreader.h"
#include "updater/gui/radiogroup.h"
#include "updater/gui/settingsfile.h"
#include "updater/gui/skin.h"
#include "updater/gui/updaterwindow.h"

namespace updater {
namespace {

namespace fs = std::filesystem;

// The same bytes serve as the old draw file of all four games, whether or not they fit the game.
// Tests compare them byte for byte, either untouched in the draw file or moved to the backup.
// There is no line break at the end.
const char kOldDrawFile[] = "1 01.01.2000 1 2 3 4 5 6";

// The window is declared last and so is destroyed first, while the folder, server and reader it
// was built with still exist. Keep that order when adding members.
struct WindowTest : ::testing::Test {
    ProgramFolder folder;
    HttpTestServer server;
    ZipArchiveReader reader;
    std::unique_ptr<UpdaterWindow> form;

    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // server that cannot answer.
        ASSERT_TRUE(server.IsListening());
        form = std::make_unique<UpdaterWindow>(SetupFor(folder, server.BaseUrl()), reader);
        form->show();
    }
    // Clicks the real radio button, so the window's own reaction to a selection runs, including
    // the refill of URL and mask. The check that the button's place equals the item index ends
    // just this helper on failure, not the calling test.
    void SelectGame(int game) {
        const auto buttons =
            Control<RadioGroup>(*form, "RadioGroup1")->findChildren<QRadioButton*>();
        QTest::mouseClick(buttons.at(game), Qt::LeftButton);
        ASSERT_EQ(Control<RadioGroup>(*form, "RadioGroup1")->ItemIndex(), game);
    }
    // The path starts with /main/ because the server's base URL ends there: BaseUrl() plus
    // loto_txt.zip asks for /main/loto_txt.zip.
    void ServeArchive(const std::string& archiveName, const std::string& bytes) {
        server.Serve("/main/" + archiveName, {200, bytes});
    }
    // Presses "Update" and answers every message box; the boxes' texts.
    std::vector<std::string> Update() {
        // The box handler must exist before the click. The whole run, message boxes included,
        // takes place inside mouseClick, which returns when the run is over; callers can therefore
        // check outcome and folder right after Update().
        ModalBoxes boxes;
        QTest::mouseClick(Control<QPushButton>(*form, "xpButton_Update"), Qt::LeftButton);
        EXPECT_FALSE(boxes.timedOut);
        std::vector<std::string> texts;
        for (const QString& t : boxes.texts)
            texts.push_back(t.toStdString());
        return texts;
    }
    // The names as the list box shows them, top to bottom, so a comparison also checks their
    // order.
    QStringList Listed() const {
        QStringList names;
        for (int i = 0; i < Control<QListWidget>(*form, "ListBox1")->count(); ++i)
            names << Control<QListWidget>(*form, "ListBox1")->item(i)->text();
        return names;
    }
    std::string DrawFilePath(const std::string& name) const {
        return (folder.path / name).string();
    }
};

TEST_F(WindowTest, ControlsAtTheirPlacesAndGameZeroAtStart) {
    // The rectangles are x, y, width and height. geometry() is relative to the parent widget, so
    // the place where the window opened on the screen does not matter.
    struct Place {
        QWidget* control;
        QRect designed;
    };
    const Place places[] = {
        {Control<QListWidget>(*form, "ListBox1"), {8, 32, 121, 161}},
        {Control<QLineEdit>(*form, "Edit1_url"), {184, 8, 297, 21}},
        {Control<QLineEdit>(*form, "Edit2_mask"), {240, 48, 241, 21}},
        {Control<RadioGroup>(*form, "RadioGroup1"), {144, 88, 337, 73}},
        {Control<QPushButton>(*form, "xpButton_Update"), {152, 168, 75, 25}},
        {Control<QCheckBox>(*form, "xpCheckBox_dravix"), {288, 174, 73, 17}},
        {Control<QPushButton>(*form, "xpButton_Close"), {400, 167, 75, 25}},
    };
    for (const Place& p : places) {
        // A failure names the widget's class. The two push buttons share a class, so the rectangle
        // in the message has to tell them apart.
        SCOPED_TRACE(p.control->metaObject()->className());
        EXPECT_EQ(p.control->geometry(), p.designed);
    }
    EXPECT_EQ(Control<QLabel>(*form, "Label1")->pos(), QPoint(16, 8));
    EXPECT_EQ(Control<QLabel>(*form, "Label2")->pos(), QPoint(144, 12));
    EXPECT_EQ(Control<QLabel>(*form, "Label3")->pos(), QPoint(144, 52));
    EXPECT_EQ(Control<QLabel>(*form, "Label1")->text(), "Archive:");
    EXPECT_EQ(Control<QLabel>(*form, "Label3")->text(), "File in Archive:");
    EXPECT_EQ(Control<RadioGroup>(*form, "RadioGroup1")->title(), "Lotto");
    EXPECT_EQ(Control<QPushButton>(*form, "xpButton_Update")->text(), "Update");
    EXPECT_EQ(Control<QPushButton>(*form, "xpButton_Close")->text(), "Close");
    EXPECT_EQ(form->windowTitle(), "Updater");
    // The status line below the designed controls: one line more.
    EXPECT_EQ(form->size(), QSize(490, kCaptionHeight + 200 + 20));
    // The label leaves 8 pixels on both sides: 8 + 474 + 8 = 490, the window's width. Starting at
    // 200 with a height of 14, it ends at 214, within the 20 pixels added for it.
    EXPECT_EQ(Control<QLabel>(*form, "Label_status")->geometry(), QRect(8, 200, 474, 14));
    EXPECT_EQ(Control<QLabel>(*form, "Label_status")->text(), "Last update of 5x42: never");
    EXPECT_FALSE(Control<QProgressBar>(*form, "ProgressBar_run")->isVisible());
    EXPECT_EQ(form->objectName(), "TForm_updater");

    EXPECT_EQ(Control<RadioGroup>(*form, "RadioGroup1")->ItemIndex(), 0);
    EXPECT_EQ(form->ArchiveName(), "orvia_txt.zip");
    EXPECT_EQ(form->DrawFileName(), "5x42.txt");
    EXPECT_EQ(Control<QLineEdit>(*form, "Edit1_url")->text().toStdString(),
              server.BaseUrl() + "orvia_txt.zip");
    EXPECT_EQ(Control<QLineEdit>(*form, "Edit2_mask")->text(), "loto*.txt");
    // The check box is hidden for game 0 and still checked. Its state lives on while hidden, so
    // showing it for another game brings up the setting and not a fresh default.
    EXPECT_FALSE(Control<QCheckBox>(*form, "xpCheckBox_dravix")->isVisible());
    EXPECT_TRUE(Control<QCheckBox>(*form, "xpCheckBox_dravix")->isChecked());
    EXPECT_EQ(Control<QCheckBox>(*form, "xpCheckBox_dravix")->layoutDirection(),
              Qt::RightToLeft);  // box on the right
}

TEST_F(WindowTest, SettingsGiveUrlMaskAndFormat2AndRememberTheChoiceAndTheLastUpdate) {
    UpdaterSetup setup = SetupFor(folder, server.BaseUrl());
    // Just game 1 gets a URL and mask from the settings. Game 2, selected later, must still get
    // the table's archive name on the base URL, which shows that an entry for one game does not
    // leak into another.
    setup.settings.games[1] = {server.BaseUrl() + "elsewhere/loto.zip", "loto*.txt"};
    setup.settings.format2 = false;
    // The four values are the time, the number of draws, the newest draw's number and its date;
    // the status line expected for game 2 below is put together from them.
    setup.settings.lastUpdates[2] = LastUpdate{"2026-01-02 03:04", 12, "77", "01.01.2026"};
    // The new window is built before the assignment destroys the one from SetUp, so for a moment
    // both exist.
    form = std::make_unique<UpdaterWindow>(std::move(setup), reader);
    form->show();
    SelectGame(1);
    EXPECT_EQ(Control<QLineEdit>(*form, "Edit1_url")->text().toStdString(),
              server.BaseUrl() + "elsewhere/loto.zip");
    EXPECT_EQ(Control<QLineEdit>(*form, "Edit2_mask")->text(), "loto*.txt");
    EXPECT_FALSE(Control<QCheckBox>(*form, "xpCheckBox_dravix")->isChecked());
    SelectGame(2);
    EXPECT_EQ(Control<QLineEdit>(*form, "Edit1_url")->text().toStdString(),
              server.BaseUrl() + "loto3_txt.zip");
    EXPECT_EQ(Control<QLabel>(*form, "Label_status")->text(),
              "Last update of 3x10: 2026-01-02 03:04, 12 draws, newest 77 of 01.01.2026");

    // The choice of "Format 2" and a successful run are remembered.
    SelectGame(1);
    // The settings began with format2 off, so finding it on in the saved file proves that the
    // change was written.
    Control<QCheckBox>(*form, "xpCheckBox_dravix")->setChecked(true);
    server.Serve("/main/elsewhere/loto.zip", {200, samples::OperatorArchive(1).bytes});
    // The head file holds one draw, which the run adds to those of the archive. It accounts for
    // the + 1 in the expected count.
    folder.Write("head_1.txt", "0 01.01.1999 1 2 3 4 5 6");
    EXPECT_EQ(Update(), std::vector<std::string>{});
    // Read back from the file on disk, not from the window's memory, so the test covers what the
    // next start would see.
    const Settings saved = LoadSettings(folder.SettingsPath());
    EXPECT_TRUE(saved.format2);
    ASSERT_TRUE(saved.lastUpdates[1].has_value());
    const std::vector<std::string> results = samples::OperatorResults(1);
    // The sample has 250 results and the head file adds one, so 251 draws are remembered.
    EXPECT_EQ(saved.lastUpdates[1]->draws, static_cast<int64_t>(results.size()) + 1);
    // The results run from oldest to newest, so the newest is the last line, and its number is the
    // text before the first space.
    EXPECT_EQ(saved.lastUpdates[1]->newestNumber,
              results.back().substr(0, results.back().find(' ')));
    EXPECT_EQ(Control<QLabel>(*form, "Label_status")->text().toStdString(),
              LastUpdateLine(1, saved.lastUpdates[1]));
}

// Choosing a game replaces archive name, draw file name, URL and mask together. Game 0 comes last
// because it is already selected at the start: a click on it would change nothing until another
// game has been chosen.
TEST_F(WindowTest, SelectingAGameAppliesTheGameTable) {
    struct Case {
        int game;
        const char* archive;
        const char* drawFile;
        const char* mask;
        bool format2Shown;
    };
    const Case cases[] = {
        {1, "loto_txt.zip", "6x52.txt", "loto9*.txt", true},
        {2, "loto3_txt.zip", "3x10.txt", "loto*.txt", false},
        {3, "keno_txt.zip", "20x80.txt", "keno*.txt", false},
        {0, "orvia_txt.zip", "5x42.txt", "loto*.txt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.game);
        // What the user typed is given up when another game is selected. Tests that type a URL
        // must do so after SelectGame.
        Control<QLineEdit>(*form, "Edit1_url")->setText("typed by the user");
        Control<QLineEdit>(*form, "Edit2_mask")->setText("typed.txt");
        SelectGame(c.game);
        EXPECT_EQ(form->ArchiveName(), c.archive);
        EXPECT_EQ(form->DrawFileName(), c.drawFile);
        EXPECT_EQ(Control<QLineEdit>(*form, "Edit2_mask")->text(), c.mask);
        EXPECT_EQ(Control<QLineEdit>(*form, "Edit1_url")->text().toStdString(),
                  server.BaseUrl() + c.archive);
        EXPECT_EQ(Control<QCheckBox>(*form, "xpCheckBox_dravix")->isVisible(), c.format2Shown);
    }
    const auto buttons = Control<RadioGroup>(*form, "RadioGroup1")->findChildren<QRadioButton*>();
    EXPECT_EQ(buttons.at(3)->text(), QString::fromUtf8("Кено 20x80"));
}

// One window updates the four games in turn, in one folder. Files of earlier games stay, so the
// list of names at the end also shows that no run disturbed another game's files.
TEST_F(WindowTest, EveryGameGetsItsDrawFileAndTheOldOneIsKept) {
    folder.Write("head_1.txt", "0 31.12.2023 1 2 3 4 5 6\r\n");
    for (int game = 0; game < 4; ++game) {
        SCOPED_TRACE(game);
        const samples::SampleArchive sample = samples::OperatorArchive(game);
        const std::string drawFile(kGameSites[static_cast<size_t>(game)].DrawFileName());
        ServeArchive(sample.archiveName, sample.bytes);
        // An old draw file of different content makes the run replace something, so a backup must
        // appear. With no old file there would be none.
        folder.Write(drawFile, kOldDrawFile);
        SelectGame(game);

        EXPECT_EQ(Update(), std::vector<std::string>{});
        EXPECT_EQ(form->LastRunOutcome(), RunOutcome::Converted);
        // The list shows the archive's members whether they match the mask or not: the readme is
        // listed and not converted.
        EXPECT_EQ(Listed(), (QStringList{"readme.txt", QString::fromStdString(sample.memberName)}));
        const auto results = samples::OperatorResults(game);
        // The head file lies in the folder during the four runs, but its draw is expected for game
        // 1 alone. The expected line has no CRLF, since the converter takes lines without their
        // ends.
        const std::vector<std::string> head =
            game == 1 ? std::vector<std::string>{"0 31.12.2023 1 2 3 4 5 6"}
                      : std::vector<std::string>{};
        // The expected text comes from the converter itself, so this checks that the window hands
        // it the right results, format and head. The line format is checked on its own after the
        // loop. The true stands for Format 2, checked by default.
        EXPECT_EQ(folder.Read(drawFile), ConvertDrawText(results, game, true, head));
        EXPECT_EQ(folder.Read(drawFile + ".bak"), kOldDrawFile);
        EXPECT_FALSE(folder.Has(sample.memberName));  // it became the draw file
        EXPECT_FALSE(folder.Has("temp.zip"));
        ASSERT_FALSE(server.requests.empty());
        EXPECT_EQ(server.requests.back().path, "/main/" + sample.archiveName);
        // The referer is scheme, host and port of the server, without the path /main/ and without
        // a slash at the end.
        EXPECT_EQ(server.requests.back().referer,
                  "http://127.0.0.1:" + std::to_string(server.Port()));
        // An outcome exists once the analyzers have been notified, whatever it was. After a failed
        // run there is none, as the test of failed runs checks.
        EXPECT_TRUE(form->LastNotifyOutcome().has_value());
    }
    // The newest draw first, in the analyzer's line format.
    const std::string last = samples::OperatorResults(1).back();
    // Lines end with CRLF, so the cut at the carriage return leaves the bare first line.
    const std::string firstLine =
        folder.Read("6x52.txt").substr(0, folder.Read("6x52.txt").find('\r'));
    EXPECT_EQ(firstLine, FilterLine(last, 1, true));
    // Seven spaces separate eight fields: the number, the date and six numbers.
    EXPECT_EQ(std::count(firstLine.begin(), firstLine.end(), ' '), 7);
    // Nine names: four draw files, four backups and the head file. A forgotten member, temp.zip or
    // staging folder would show up here.
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"20x80.txt", "20x80.txt.bak", "3x10.txt",
                                                        "3x10.txt.bak", "5x42.txt", "5x42.txt.bak",
                                                        "6x52.txt", "6x52.txt.bak", "head_1.txt"}));
}

TEST_F(WindowTest, BackupsAreNumberedAndAFirstRunMakesNone) {
    const samples::SampleArchive sample = samples::OperatorArchive(1);
    ServeArchive(sample.archiveName, sample.bytes);
    // An empty head file is enough to avoid the missing-file message, and it adds no draw to the
    // result.
    folder.Write("head_1.txt", "");
    SelectGame(1);

    EXPECT_EQ(Update(), std::vector<std::string>{});  // no draw file yet: no backup
    EXPECT_FALSE(folder.Has("6x52.txt.bak"));
    // Kept for the second run: the same archive must give the same bytes, whatever the draw file
    // held before.
    const std::string firstResult = folder.Read("6x52.txt");

    // With .bak and .bak[1] taken, the next backup must take .bak[2]. The contents differ so that
    // an overwritten or shifted backup would be noticed.
    folder.Write("6x52.txt.bak", "oldest");
    folder.Write("6x52.txt.bak[1]", "older");
    // The old content is put back because a draw file that already equals the result would end the
    // run as UpToDate, without a backup.
    folder.Write("6x52.txt", kOldDrawFile);
    EXPECT_EQ(Update(), std::vector<std::string>{});
    EXPECT_EQ(folder.Read("6x52.txt.bak[2]"), kOldDrawFile);
    EXPECT_EQ(folder.Read("6x52.txt"), firstResult);
    EXPECT_EQ(folder.Read("6x52.txt.bak"), "oldest");
    EXPECT_EQ(folder.Read("6x52.txt.bak[1]"), "older");
    // One run makes one backup; a second one would have taken the next number.
    EXPECT_FALSE(folder.Has("6x52.txt.bak[3]"));

    // The same archive again: nothing to back up, and the window says so.
    const auto before = folder.Contents();
    EXPECT_EQ(Update(), std::vector<std::string>{
                            "Already up to date: 6x52.txt holds the 250 draws of loto9.txt, "
                            "newest 250 of 23.05.2026; nothing was changed."});
    EXPECT_EQ(form->LastRunOutcome(), RunOutcome::UpToDate);
    // Contents are compared too, not just names, so a rewrite with other bytes would fail as well
    // as a new backup.
    EXPECT_EQ(folder.Contents(), before);
}

// A missing head file is a message and not a failure: the draw file is still written, without a
// head, and the analyzers are still notified.
TEST_F(WindowTest, MissingHeadFileIsReportedAndTheRunFinishes) {
    const samples::SampleArchive sample = samples::OperatorArchive(1);
    ServeArchive(sample.archiveName, sample.bytes);
    SelectGame(1);
    Control<QCheckBox>(*form, "xpCheckBox_dravix")->setChecked(false);
    // The box waits for its click with the folder free (another run, a cron
    // job, may lock it meanwhile) and the window as between runs.
    std::vector<FolderLock::Status> lockWhileShown;
    // These take what the timer sees while the box is open. They are checked after Update() has
    // returned, when the box is long gone.
    QString buttonWhileShown;
    bool selectorEnabledWhileShown = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The first condition waits for the box. The second makes the look happen once: after it
        // the vector holds a status, and later ticks return at once.
        if (QApplication::activeModalWidget() == nullptr || !lockWhileShown.empty()) return;
        // A wait of 0 ms tries the lock without blocking the event loop. The local object gives
        // the lock back when the lambda ends, so the rest of the run meets a free folder.
        FolderLock other;
        lockWhileShown.push_back(other.Lock(folder.path / kLockFileName, 0));
        buttonWhileShown = Control<QPushButton>(*form, "xpButton_Update")->text();
        selectorEnabledWhileShown = Control<RadioGroup>(*form, "RadioGroup1")->isEnabled() &&
                                    Control<QPushButton>(*form, "xpButton_Close")->isEnabled();
    });
    // The period is short because the handler in Update() closes the box by itself; a tick must
    // fall into the time it is open.
    poll.start(2);
    EXPECT_EQ(Update(), std::vector<std::string>{"Error - file " + folder.path.string() +
                                                 "/head*.txt Not Found!"});
    EXPECT_EQ(lockWhileShown, std::vector<FolderLock::Status>{FolderLock::Status::Locked});
    EXPECT_EQ(buttonWhileShown, "Update");
    EXPECT_TRUE(selectorEnabledWhileShown);
    EXPECT_EQ(form->LastRunOutcome(), RunOutcome::Converted);
    // The expected text is built with Format 2 off and an empty head, the two things that set this
    // run apart from the usual one.
    EXPECT_EQ(folder.Read("6x52.txt"), ConvertDrawText(samples::OperatorResults(1), 1, false, {}));
    EXPECT_TRUE(form->LastNotifyOutcome().has_value());
}

// Runs that fail, each with its own message, before anything of the
// user's is touched: the folder is byte-identical afterwards (no draw file
// changed, no backup, no member, no temp.zip, no staging folder).
struct FailedRun {
    const char* name;
    // Runs after the window is built and the game selected, and before the folder is recorded.
    // Files it writes therefore count as the state the failed run must preserve.
    std::function<void(WindowTest&)> arrange;
    std::string message;  // "<folder>" stands for the program folder, "<url>" for the URL
    RunOutcome outcome;
};

// The members are stored, not compressed, so their data stands in the archive as it is. The first
// data byte is at 30 bytes of local header plus 9 of the name loto9.txt, offset 39. Changing its 1
// to a 7 after the archive is built leaves the recorded CRC wrong. Further members come behind, so
// the offset holds with them too.
std::string DamagedCrcArchive(std::vector<samples::ZipMember> after = {}) {
    std::vector<samples::ZipMember> members{{"loto9.txt", "1 2.2 a b 1 2 3 4 5 6"}};
    members.insert(members.end(), after.begin(), after.end());
    std::string bytes = samples::StoredZipArchive(members);
    bytes[30 + 9] = '7';  // the first data byte, after header and name
    return bytes;
}

TEST_F(WindowTest, FailedRunsSayWhatHappenedAndLeaveTheFolderAsItWas) {
    const std::string loto = samples::OperatorArchive(1).results;
    // Makes an arrange step that serves an archive of the given members. The inner lambda captures
    // them by value because it runs later, in the loop, when the argument of this call is gone.
    const auto serve = [](std::vector<samples::ZipMember> members) {
        return [members](WindowTest& t) {
            t.ServeArchive("loto_txt.zip", samples::StoredZipArchive(members));
        };
    };
    const std::string sample = samples::OperatorArchive(1).bytes;
    const FailedRun cases[] = {
        {"404", [](WindowTest&) {},
         "Error\nThe server answered 404 Failed: <url>\nThe operator may have moved the archive; "
         "check the URL.",
         RunOutcome::DownloadFailed},
        {"500",
         [](WindowTest& t) {
             t.server.Serve("/main/loto_txt.zip", {500, "busy"});
         },
         "Error\nThe server answered 500 Failed: <url>\nThe server has a problem; try again later.",
         RunOutcome::DownloadFailed},
        {"connection refused",
         [](WindowTest& t) {
             // Listening on port 0 lets the system pick a free port. Closing it again leaves a
             // port number nobody answers on, so the connection is refused at once instead of
             // timing out.
             QTcpServer closed;
             closed.listen(QHostAddress::LocalHost, 0);
             const int port = closed.serverPort();
             closed.close();
             Control<QLineEdit>(*t.form, "Edit1_url")
                 ->setText(QString("http://127.0.0.1:%1/main/loto_txt.zip").arg(port));
         },
         "Error\nThe connection to 127.0.0.1 was refused: <url>\nCheck the URL, or try again "
         "later.",
         RunOutcome::DownloadFailed},
        {"host not found",
         [](WindowTest& t) {
             // The top-level domain .invalid is reserved and never resolves, so the result does
             // not depend on the network the test runs in.
             Control<QLineEdit>(*t.form, "Edit1_url")
                 ->setText("http://no-such-host.invalid/main/x.zip");
         },
         "Error\nThe host no-such-host.invalid was not found: <url>\nCheck the URL and the network "
         "connection.",
         RunOutcome::DownloadFailed},
        {"not a URL to fetch",
         [](WindowTest& t) {
             // The URL names a local file, and the run must turn it down by its scheme instead of
             // reading it.
             Control<QLineEdit>(*t.form, "Edit1_url")->setText("file:///etc/hostname");
         },
         "Error\n<url> is not an http or https URL. Check the URL.", RunOutcome::DownloadFailed},
        {"a reply over the cap",
         [](WindowTest& t) { t.ServeArchive("loto_txt.zip", std::string(2 * kMiB + 1, 'x')); },
         "Error\nThe reply is larger than 2 MiB and was refused: <url>\nCheck the URL, or allow "
         "larger downloads in the settings.",
         RunOutcome::DownloadFailed},
        {"a reply over the cap that does not announce its length",
         [](WindowTest& t) {
             // The last value keeps the server from announcing the length. The cap of 2 MiB must
             // then be kept by counting the bytes that arrive; the body is one byte longer.
             t.server.Serve("/main/loto_txt.zip",
                            {200, std::string(2 * kMiB + 1, 'x'), "", 0, false});
         },
         "Error\nThe reply is larger than 2 MiB and was refused: <url>\nCheck the URL, or allow "
         "larger downloads in the settings.",
         RunOutcome::DownloadFailed},
        {"an HTML page",
         [](WindowTest& t) {
             // A page sent with status 200 gets as far as the archive check. It is told apart from
             // other non-archives because a moved archive is the likely cause the user can act on.
             t.ServeArchive("loto_txt.zip",
                            "<!DOCTYPE html>\n<html><body>The page has moved</body></html>");
         },
         "Error - the reply from <url> is a web page, not a ZIP archive.\nThe operator may have "
         "moved the archive; check the URL.",
         RunOutcome::NotAnArchive},
        {"neither a page nor an archive",
         [](WindowTest& t) { t.ServeArchive("loto_txt.zip", "12345"); },
         "Error - the reply from <url> is not a ZIP archive (5 bytes).\nCheck the URL.",
         RunOutcome::NotAnArchive},
        {"a truncated archive",
         [sample](WindowTest& t) {
             // The front half still begins like an archive, but the central directory stands at
             // the end of a ZIP file and is cut off. The outcome is therefore ArchiveDamaged and
             // not NotAnArchive.
             t.ServeArchive("loto_txt.zip", sample.substr(0, sample.size() / 2));
         },
         "Error - the archive from <url> is damaged or incomplete.\nThe download was damaged: try "
         "again.",
         RunOutcome::ArchiveDamaged},
        {"a member failing its CRC, an older copy in the folder",
         [](WindowTest& t) {
             t.ServeArchive("loto_txt.zip", DamagedCrcArchive());
             // The older copy has the very name of the damaged member. It must neither be
             // converted in its place nor be overwritten or removed.
             t.folder.Write("loto9.txt", "an older copy");
         },
         "Error - file loto9.txt in the archive is damaged (its CRC check failed).\nThe download "
         "was damaged: try again.",
         RunOutcome::ExtractFailed},
        {"a member failing its CRC beside a readme that matches",
         [](WindowTest& t) {
             // loto9_readme.txt also matches the mask loto9*.txt and is intact. The run must
             // report the damaged member instead of moving on to the next match.
             t.ServeArchive("loto_txt.zip", DamagedCrcArchive({{"loto9_readme.txt", "read me"}}));
         },
         "Error - file loto9.txt in the archive is damaged (its CRC check failed).\nThe download "
         "was damaged: try again.",
         RunOutcome::ExtractFailed},
        {"a result member over the draw file cap",
         [](WindowTest& t) {
             // One byte over the result cap of 1 MiB but under the extraction cap of 1.5 MiB, so
             // the member is extracted and then refused before conversion.
             t.ServeArchive("loto_txt.zip", samples::StoredZipArchive(
                                                {{"loto9.txt", std::string(kMiB + 1, '\n')}}));
         },
         "Error - file loto9.txt is 1.0 MiB, larger than the 1 MiB a draw file may have; it was "
         "not converted.\nCheck the URL and the mask, or allow larger draw files in the settings.",
         RunOutcome::MemberTooLarge},
        {"a member over the extraction cap",
         [](WindowTest& t) {
             // 8/5 of a MiB is 1.6 MiB, over the extraction cap of 1.5 MiB and under the download
             // cap of 2 MiB. The refusal comes during extraction, so the outcome differs from the
             // case above.
             t.ServeArchive("loto_txt.zip", samples::StoredZipArchive(
                                                {{"loto9.txt", std::string(kMiB * 8 / 5, '1')}}));
         },
         "Error - file loto9.txt in the archive is larger than 1.5 MiB once extracted and was "
         "refused.\nCheck the URL, or allow larger members in the settings.",
         RunOutcome::ExtractFailed},
        {"a result member without a draw", serve({{"loto9.txt", "\r\n\r\n<p>none</p>\r\n"}}),
         "Error - file loto9.txt holds no draws: it cannot be a draw file. The draw file was not "
         "changed.",
         RunOutcome::NoDraws},
        {"lines that are not draws among the draws",
         serve({{"loto9.txt",
                 "1 01.01.2001 a b 1 2 3 4 5 6\r\n9 x\r\n"
                 "2 02.01.2001 a b 7 8 9 10 11 53\r\n3 03.01.2001 a b 1 2 3 4 5 6\r\n"}}),
         "Error - 2 lines of loto9.txt are not draws: 2 3\nThe draw file was not changed.",
         RunOutcome::NotDraws},
        {"a NUL byte among the draws",
         serve(
             {{"loto9.txt", loto + std::string("7 07.07.2007 a b 1 2\0 3 4 5 6\r\n", 31) + loto}}),
         "Error - 1 line of loto9.txt is not a draw: 251\nThe draw file was not changed.",
         RunOutcome::NotDraws},
        {"a thousand lines of a number and a word",
         serve({{"loto9.txt",
                 [] {
                     // None of the thousand lines is a draw, so the run says that the file holds
                     // no draws. Line numbers are listed when real draws stand among the bad
                     // lines.
                     std::string junk;
                     for (int i = 0; i < 1000; ++i)
                         junk += "9 x\r\n";
                     return junk;
                 }()}}),
         "Error - file loto9.txt holds no draws: it cannot be a draw file. The draw file was not "
         "changed.",
         RunOutcome::NoDraws},
        {"no member matches the mask", serve({{"readme.txt", "x"}, {"keno.txt", "k"}}),
         "Error - no member matches the mask loto9*.txt; the archive holds: readme.txt, keno.txt",
         RunOutcome::MemberNotFound},
        {"an empty archive", serve({}),
         "Error - no member matches the mask loto9*.txt; the archive is empty",
         RunOutcome::MemberNotFound},
        {"member in a folder", serve({{"sub/loto9.txt", loto}}),
         "Error - no member matches the mask loto9*.txt; the archive holds: sub/loto9.txt",
         RunOutcome::MemberNotFound},
        {"member climbing out", serve({{"../loto9.txt", loto}}),
         "Error - no member matches the mask loto9*.txt; the archive holds: ../loto9.txt",
         RunOutcome::MemberNotFound},
        {"a folder standing where temp.zip goes",
         [sample](WindowTest& t) {
             // The file inside makes the folder non-empty, so it cannot simply be removed or
             // replaced by the download.
             fs::create_directory(t.folder.path / "temp.zip");
             t.folder.Write("temp.zip/keep", "");
             t.ServeArchive("loto_txt.zip", sample);
         },
         "Error - file <folder>/temp.zip cannot be written!", RunOutcome::ArchiveNotSaved},
        {"every backup name taken",
         [sample](WindowTest& t) {
             t.ServeArchive("loto_txt.zip", sample);
             t.folder.Write("6x52.txt.bak", "");
             // Together with the plain .bak this takes 10,000 names. The numbering ends at 9999,
             // so the run must give up before the draw file is replaced.
             for (int n = 1; n <= 9999; ++n)
                 t.folder.Write("6x52.txt.bak[" + std::to_string(n) + "]", "");
         },
         "Error - no free backup name for <folder>/6x52.txt!", RunOutcome::NoBackupName},
    };
    for (const FailedRun& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder per case, so leftovers of one cannot hide or cause a failure in the next.
        // The fixture's folder is pointed at it because helpers and arrange steps go through the
        // fixture.
        ProgramFolder fresh;
        folder.path = fresh.path;
        UpdaterSetup setup = SetupFor(fresh, server.BaseUrl());
        // The caps are small to keep the test data small, and they rise from result (1 MiB) over
        // extraction (1.5 MiB) to download (2 MiB). That leaves room for a size that passes one
        // check and fails the next.
        setup.settings.limits.maxDownloadBytes = 2 * kMiB;
        setup.settings.limits.maxResultBytes = kMiB;
        setup.settings.limits.maxExtractBytes = kMiB * 3 / 2;
        form = std::make_unique<UpdaterWindow>(std::move(setup), reader);
        form->show();
        // Replaces the answer the previous case left on the server. It is also the whole setup of
        // the 404 case, whose arrange step is empty.
        server.Serve("/main/loto_txt.zip", {404, ""});
        // Selected before the arrange step, since a selection refills the URL field and would wipe
        // out the address a case types in.
        SelectGame(1);
        folder.Write("6x52.txt", kOldDrawFile);
        folder.Write("head_1.txt", "0 01.01.1999 1 2 3 4 5 6");
        c.arrange(*this);
        // Recorded after the arrange step, so the comparison below covers the old draw file, the
        // head file and whatever the case added.
        const auto before = folder.Contents();

        std::string message = c.message;
        // The placeholders are filled in here because folder and port differ from run to run, and
        // the URL is read from the field since a case may have changed it. One occurrence of each
        // is replaced, so a message must not use a placeholder twice.
        for (const auto& [key, value] :
             {std::pair<std::string, std::string>{"<folder>", folder.path.string()},
              {"<url>", Control<QLineEdit>(*form, "Edit1_url")->text().toStdString()}}) {
            if (const size_t at = message.find(key); at != std::string::npos)
                message.replace(at, key.size(), value);
        }
        EXPECT_EQ(Update(), std::vector<std::string>{message});
        EXPECT_EQ(form->LastRunOutcome(), c.outcome);
        EXPECT_EQ(folder.Contents(), before);
        // Analyzers are told of a new draw file, so a run that left it alone must not have
        // notified them.
        EXPECT_FALSE(form->LastNotifyOutcome().has_value());
        EXPECT_EQ(Control<QLabel>(*form, "Label_status")->text(),
                  "The update failed; the draw file was not changed.");
        // The window goes before the case's folder does, which is destroyed at the end of the
        // iteration.
        form.reset();
    }
}

// Presses "Update", and "Cancel" as soon as the run has made progress in the
// stage whose status line starts with stageText; the message boxes' texts.
std::vector<std::string> CancelAt(WindowTest& t, const QString& stageText) {
    auto* status = Control<QLabel>(*t.form, "Label_status");
    auto* button = Control<QPushButton>(*t.form, "xpButton_Update");
    // The timer fires inside the event loop of the run that Update() starts below. The test's own
    // code stands still meanwhile, so the click has to come from here.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // Once the stage has begun and made some progress.
        const QString text = status->text();
        // Text such as "Downloading: 0 " means the stage has begun without progress and is passed
        // over. The button's text is checked as well, because a click while it reads "Update"
        // would not cancel.
        if (text.startsWith(stageText) && !text.startsWith(stageText + "0 ") &&
            button->text() == "Cancel") {
            // Stopped before the click, so a later tick cannot press the button a second time.
            watch.stop();
            QTest::mouseClick(button, Qt::LeftButton);
        }
    });
    watch.start(1);
    return t.Update();
}

// The archive itself is good, so nothing but the cancel can end this run without a new draw file.
// No message box may appear: the user asked for the stop, and the status line tells it.
TEST_F(WindowTest, CancelStopsATricklingDownloadAndChangesNothing) {
    folder.Write("6x52.txt", kOldDrawFile);
    folder.Write("head_1.txt", "");
    SelectGame(1);
    // One byte every 50 ms: well under the transfer timeout, for ever.
    server.Serve("/main/loto_txt.zip", {200, samples::OperatorArchive(1).bytes, "", 50});
    const auto before = folder.Contents();
    EXPECT_EQ(CancelAt(*this, "Downloading: "), std::vector<std::string>{});
    EXPECT_EQ(form->LastRunOutcome(), RunOutcome::Stopped);
    EXPECT_EQ(folder.Contents(), before);
    EXPECT_EQ(Control<QLabel>(*form, "Label_status")->text(),
              "Stopped by the user: nothing was changed.");
    EXPECT_EQ(Control<QPushButton>(*form, "xpButton_Update")->text(), "Update");
    EXPECT_FALSE(Control<QProgressBar>(*form, "ProgressBar_run")->isVisible());
}

TEST_F(WindowTest, DownloadShowsItsProgressInTheStatusLine) {
    folder.Write("head_1.txt", "");
    SelectGame(1);
    const std::string archive = samples::OperatorArchive(1).bytes;
    // The server sends 512 bytes every 20 ms and announces the length. The pauses give the timer
    // time to see texts in between, and the length lets the status line name a total.
    server.Serve("/main/loto_txt.zip", {200, archive, "", 20, true, 512});
    QStringList seen;
    auto* status = Control<QLabel>(*form, "Label_status");
    auto* bar = Control<QProgressBar>(*form, "ProgressBar_run");
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // A text is noted while the progress bar is visible and when it differs from the last one,
        // which keeps the status lines before and after the run out of the list.
        if (bar->isVisible() && (seen.isEmpty() || seen.back() != status->text()))
            seen << status->text();
    });
    watch.start(1);
    EXPECT_EQ(Update(), std::vector<std::string>{});
    watch.stop();
    EXPECT_EQ(form->LastRunOutcome(), RunOutcome::Converted);
    const QString total = QString::fromStdString(SizeText(static_cast<int64_t>(archive.size())));
    // Looks for a text in between: it ends with the archive's full size but does not show that
    // size as already received. A status line that jumped straight to the end would fail.
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](const QString& text) {
        return text.startsWith("Downloading: ") && text.endsWith(" of " + total) &&
               text != "Downloading: " + total + " of " + total;
    })) << seen.join("|").toStdString();
    // Success puts the line about the last update back in place of the progress text.
    EXPECT_TRUE(status->text().startsWith("Last update of 6x52: ")) << status->text().toStdString();
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(WindowTest, EscapeStopsALongExtractionAndChangesNothing) {
    // Eight megabytes stored: the extraction pumps events many times.
    std::string results = samples::OperatorArchive(1).results;
    // Doubling repeats the same draws until 8,000,000 bytes are reached. The second run below
    // converts this file, so draws that are repeated unchanged do not fail a run.
    while (results.size() < 8'000'000)
        results += results;
    ServeArchive("loto_txt.zip", samples::StoredZipArchive({{"loto9.txt", results}}));
    folder.Write("6x52.txt", kOldDrawFile);
    folder.Write("head_1.txt", "");
    SelectGame(1);
    const auto before = folder.Contents();

    auto* status = Control<QLabel>(*form, "Label_status");
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // Waits until something has been extracted, so Escape meets a member half written and the
        // clean-up has work to do.
        if (status->text().startsWith("Extracting: ") &&
            !status->text().startsWith("Extracting: 0 ")) {
            watch.stop();
            // The key goes to the window itself and not to the button, so it is the window's
            // handling of Escape that is tested.
            QTest::keyClick(form.get(), Qt::Key_Escape);
        }
    });
    watch.start(1);
    EXPECT_EQ(Update(), std::vector<std::string>{});
    EXPECT_EQ(form->LastRunOutcome(), RunOutcome::Stopped);
    EXPECT_EQ(folder.Contents(), before);

    // The next run is not stopped by the last one's Escape.
    EXPECT_EQ(Update(), std::vector<std::string>{});
    EXPECT_EQ(form->LastRunOutcome(), RunOutcome::Converted);
    // The second run finds the old draw file and backs it up, which shows once more that the
    // stopped run had not replaced it.
    EXPECT_EQ(folder.Read("6x52.txt.bak"), kOldDrawFile);
}

// Escape has two meanings during a run: it stops the run, or it closes an open box. The key that
// closes the box must not reach the run as a stop, so the outcome has to be Converted.
TEST_F(WindowTest, EscapeThatClosesAMessageBoxOfTheRunDoesNotStopIt) {
    ServeArchive("loto_txt.zip", samples::OperatorArchive(1).bytes);
    SelectGame(1);
    Control<QCheckBox>(*form, "xpCheckBox_dravix")->setChecked(false);  // head.txt is missing
    QString closed;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The stored text doubles as the mark that the box has been seen, so later ticks do not
        // send Escape again.
        if (!box || !closed.isEmpty()) return;
        closed = box->text();
        // The box may be gone by the time the delayed key is sent. The guarded pointer is then
        // null and the key is dropped.
        QPointer<QMessageBox> target(box);
        QTimer::singleShot(0, [target] {
            if (target) QTest::keyClick(target.data(), Qt::Key_Escape);
        });
    });
    poll.start(5);
    // Clicked directly and not through Update(), whose handler would answer the box before Escape
    // could.
    QTest::mouseClick(Control<QPushButton>(*form, "xpButton_Update"), Qt::LeftButton);
    EXPECT_TRUE(closed.endsWith("head*.txt Not Found!")) << closed.toStdString();
    EXPECT_EQ(form->LastRunOutcome(), RunOutcome::Converted);
}

TEST_F(WindowTest, ControlsDuringARunAndAfterItHoweverItEnds) {
    // A snapshot of the controls in the middle of a run. The order of the members matters, since
    // the handler below fills them by position.
    struct Seen {
        QString updateText;
        bool update, close, games, url, mask, progressShown;
    };
    std::vector<Seen> seen;
    // The arrival of the request is a moment at which the run is surely under way, so no timer is
    // needed to catch it.
    server.onRequest = [&](const HttpTestServer::Request&) {
        seen.push_back({Control<QPushButton>(*form, "xpButton_Update")->text(),
                        Control<QPushButton>(*form, "xpButton_Update")->isEnabled(),
                        Control<QPushButton>(*form, "xpButton_Close")->isEnabled(),
                        Control<RadioGroup>(*form, "RadioGroup1")->isEnabled(),
                        Control<QLineEdit>(*form, "Edit1_url")->isEnabled(),
                        Control<QLineEdit>(*form, "Edit2_mask")->isEnabled(),
                        Control<QProgressBar>(*form, "ProgressBar_run")->isVisible()});
    };
    folder.Write("head_1.txt", "");
    SelectGame(1);
    // A success, a failed download and an archive without a matching member leave the run at
    // different points. The controls must come back after each of them.
    const std::function<void()> endings[] = {
        [&] { ServeArchive("loto_txt.zip", samples::OperatorArchive(1).bytes); },  // success
        [&] {
            server.Serve("/main/loto_txt.zip", {404, ""});
        },                                                                     // "Error"
        [&] { ServeArchive("loto_txt.zip", samples::StoredZipArchive({})); },  // no member
    };
    for (const auto& arrange : endings) {
        arrange();
        Update();
        EXPECT_EQ(Control<QPushButton>(*form, "xpButton_Update")->text(), "Update");
        EXPECT_TRUE(Control<QPushButton>(*form, "xpButton_Update")->isEnabled());
        EXPECT_TRUE(Control<QPushButton>(*form, "xpButton_Close")->isEnabled());
        EXPECT_TRUE(Control<RadioGroup>(*form, "RadioGroup1")->isEnabled());
        EXPECT_FALSE(form->IsRunning());
    }
    // Three runs with one request each. A failed download that was tried again would raise the
    // count.
    ASSERT_EQ(seen.size(), 3u);
    for (const Seen& s : seen) {
        EXPECT_EQ(s.updateText, "Cancel");
        EXPECT_TRUE(s.update);  // as "Cancel"
        // Close and the game selector are locked during a run, while URL and mask stay open for
        // typing.
        EXPECT_FALSE(s.close);
        EXPECT_FALSE(s.games);
        EXPECT_TRUE(s.url);
        EXPECT_TRUE(s.mask);
        EXPECT_TRUE(s.progressShown);
    }
    form->close();
    EXPECT_FALSE(form->isVisible());  // closes at once when no run works
}

TEST_F(WindowTest, EnterPressesTheFocusedButton) {
    // The 404 makes a run short and gives it a message box, which proves that the key press really
    // started one.
    server.Serve("/main/orvia_txt.zip", {404, ""});
    // The window active with the button focused, as a user has it again once
    // a run's message box is closed.
    const auto focus = [&](const char* name) {
        // Needed before each key press: the message box of the last run took the activation away,
        // and setFocus() gives keyboard focus only in the active window.
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        auto* button = Control<QPushButton>(*form, name);
        button->setFocus();
        return button;
    };
    // Return on the main keyboard comes without a modifier, Enter on the keypad with the keypad
    // modifier. Both must press the button.
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_Return, Qt::KeyboardModifiers()},
          std::pair{Qt::Key_Enter, Qt::KeyboardModifiers(Qt::KeypadModifier)}}) {
        SCOPED_TRACE(key);
        // Created anew per key, so the count of one box belongs to this run alone.
        ModalBoxes boxes;
        QTest::keyClick(focus("xpButton_Update"), key, modifiers);
        // The run went: the server's 404 is told.
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_TRUE(boxes.texts[0].contains("404")) << boxes.texts[0].toStdString();
        EXPECT_EQ(form->LastRunOutcome(), RunOutcome::DownloadFailed);
    }
    // A modifier other than the keypad's presses nothing.
    QTest::keyClick(focus("xpButton_Close"), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(form->isVisible());
    // The Enter key that must close the window comes last, after Ctrl+Return has shown that the
    // same button ignores other modifiers.
    QTest::keyClick(focus("xpButton_Close"), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(WindowTest, OpensInsideTheAvailableAreaAndFitsASmallScreen) {
    // The frame around the window is known for certain only after it has been put on the screen,
    // so the geometry is read after that.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    const QRect area = form->screen()->availableGeometry();
    EXPECT_TRUE(area.contains(form->frameGeometry()));
    // A screen of 1024 x 768 less a reserve of 100 and 200 pixels leaves 924 x 568 for the window
    // with its frame.
    EXPECT_LE(form->frameGeometry().width(), 1024 - 100);
    EXPECT_LE(form->frameGeometry().height(), 768 - 200);
}

// Answers the question box with the given button; the question's text.
QString AnswerQuestion(QMessageBox::StandardButton answer, QRect* boxPlace = nullptr) {
    QString text;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // An empty text means that the question has not been seen yet. Once it is filled, further
        // ticks do nothing, so a second question is left unanswered.
        if (!box || !text.isEmpty()) return;
        text = box->text();
        // Taken while the box is still open, before the click that closes it.
        if (boxPlace) *boxPlace = box->frameGeometry();
        QPointer<QMessageBox> target(box);
        // The click is put off until this timer call has returned, so the box is not closed from
        // within the handler that found it.
        QTimer::singleShot(0, [target, answer] {
            if (target) target->button(answer)->click();
        });
    });
    poll.start(5);
    // Runs the event loop until the box shows up, for at most 5 seconds. Without a box the
    // expectation fails and an empty text is returned.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !text.isEmpty(); }, 5000));
    // Gives the delayed click time to be delivered and the box time to close before the caller
    // goes on.
    QTest::qWait(20);
    return text;
}

TEST_F(WindowTest, ClosingDuringARunAsksAndStopsTheRun) {
    folder.Write("6x52.txt", kOldDrawFile);
    folder.Write("head_1.txt", "");
    SelectGame(1);
    // At one byte per 50 ms the download outlasts both questions, so the run is still going when
    // the second one is answered.
    server.Serve("/main/loto_txt.zip", {200, samples::OperatorArchive(1).bytes, "", 50});
    const auto before = folder.Contents();
    QString firstAnswer, secondAnswer;
    server.onRequest = [&](const HttpTestServer::Request&) {
        // The questions are asked shortly after the request, from within the run's event loop.
        // close() is queued in both places below because it waits for the answer, while
        // AnswerQuestion has to be running to give it.
        QTimer::singleShot(100, [&] {
            // "No": the run goes on.
            QTimer::singleShot(0, [&] { form->close(); });
            firstAnswer = AnswerQuestion(QMessageBox::No);
            EXPECT_TRUE(form->IsRunning());
            EXPECT_TRUE(form->isVisible());
            // "Yes": the run stops, and the window closes.
            QTimer::singleShot(0, [&] { form->close(); });
            secondAnswer = AnswerQuestion(QMessageBox::Yes);
        });
    };
    // Not through Update(): its handler answers boxes by itself and would compete with
    // AnswerQuestion for the question.
    QTest::mouseClick(Control<QPushButton>(*form, "xpButton_Update"), Qt::LeftButton);
    // The window closes after the run has ended, possibly a little later than the click returns,
    // so the test waits for it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }, 5000));
    EXPECT_EQ(firstAnswer, "Stop the update and close?");
    EXPECT_EQ(secondAnswer, "Stop the update and close?");
    EXPECT_EQ(form->LastRunOutcome(), RunOutcome::Stopped);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(folder.Contents(), before);
}

TEST_F(WindowTest, MessageBoxesAreCentredOnTheWindow) {
    // Moved away from where it opened, so a box centred on the screen would not pass for one
    // centred on the window.
    form->move(40, 60);
    QTest::qWait(20);
    server.Serve("/main/orvia_txt.zip", {404, ""});
    QRect place;
    // The click does not return until the box is answered, so it is queued and runs while
    // AnswerQuestion waits.
    QTimer::singleShot(0, [&] {
        QTest::mouseClick(Control<QPushButton>(*form, "xpButton_Update"), Qt::LeftButton);
    });
    AnswerQuestion(QMessageBox::Ok, &place);
    // The rectangle stays invalid if no box was seen, and the distance below would then mean
    // nothing.
    ASSERT_TRUE(place.isValid());
    // The distance is the sum of both offsets, so 2 pixels across and 2 down still pass. That
    // leaves room for halves lost in rounding.
    EXPECT_LE((place.center() - form->frameGeometry().center()).manhattanLength(), 4)
        << place.x() << "," << place.y() << " " << place.width() << "x" << place.height();
}

// Another updater (a cron run) holds the folder: "Update" waits for it
// the settings' time, with "Cancel" working and the status line saying so,
// then either goes on or says the folder is busy and changes nothing.
TEST_F(WindowTest, AnotherRunOfTheFolderHoldsTheClickBriefly) {
    folder.Write("6x52.txt", kOldDrawFile);
    folder.Write("head_1.txt", "");
    ServeArchive("loto_txt.zip", samples::OperatorArchive(1).bytes);
    // Builds a new window with the given waiting time, since the limits are handed over at
    // construction. The folder and the lock on it stay as they are.
    const auto windowWaiting = [&](int lockWaitMs) {
        UpdaterSetup setup = SetupFor(folder, server.BaseUrl());
        setup.settings.limits.lockWaitMs = lockWaitMs;
        form = std::make_unique<UpdaterWindow>(std::move(setup), reader);
        form->show();
        SelectGame(1);
    };
    // Held by pointer so that the last part can end the other run by destroying the lock.
    auto cron = std::make_unique<FolderLock>();
    ASSERT_EQ(cron->Lock(folder.path / kLockFileName, 0), FolderLock::Status::Locked);
    // Recorded with the lock already held, so whatever taking it left in the folder counts as the
    // state before.
    const auto before = folder.Contents();

    // The other run goes on: the click gives up with the message.
    windowWaiting(300);
    QStringList seen;
    auto* status = Control<QLabel>(*form, "Label_status");
    QTimer watch;
    // Notes each new status text during the wait. The waiting text is gone by the time Update()
    // returns and could not be checked afterwards.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (seen.isEmpty() || seen.back() != status->text()) seen << status->text();
    });
    watch.start(1);
    EXPECT_EQ(Update(), std::vector<std::string>{BusyMessage(folder.path)});
    watch.stop();
    EXPECT_TRUE(seen.contains("Waiting for another update of this folder to end"))
        << seen.join("|").toStdString();
    EXPECT_EQ(form->LastRunOutcome(), RunOutcome::Busy);
    EXPECT_EQ(status->text(), "Another update of this folder is running");
    EXPECT_EQ(folder.Contents(), before);
    // The lock comes before the download, so a busy folder costs the operator's server no request.
    EXPECT_TRUE(server.requests.empty());
    EXPECT_EQ(Control<QPushButton>(*form, "xpButton_Update")->text(), "Update");
    EXPECT_TRUE(Control<QPushButton>(*form, "xpButton_Close")->isEnabled());

    // "Cancel" while it waits.
    windowWaiting(60'000);
    // A minute of waiting is far more than the test needs, so the run ends by the cancel and not
    // by giving up. The outcome is then Stopped, not Busy, and without a message.
    EXPECT_EQ(CancelAt(*this, "Waiting for another"), std::vector<std::string>{});
    EXPECT_EQ(form->LastRunOutcome(), RunOutcome::Stopped);
    EXPECT_EQ(folder.Contents(), before);

    // The other run ends while the click waits: the update goes through.
    windowWaiting(60'000);
    // The lock is released 200 ms into the wait, from the event loop that the waiting click keeps
    // running. A wait that blocked the loop would never see it released.
    QTimer::singleShot(200, [&] { cron.reset(); });
    EXPECT_EQ(Update(), std::vector<std::string>{});
    EXPECT_EQ(form->LastRunOutcome(), RunOutcome::Converted);
    EXPECT_EQ(folder.Read("6x52.txt.bak"), kOldDrawFile);
}

TEST_F(WindowTest, UnreadableSettingsAndAFailedSaveAreToldOnce) {
    UpdaterSetup setup = SetupFor(folder, server.BaseUrl());
    // The warning is handed in with the setup, so the window's part here is just to show it. The x
    // in it is plain text, not the path used below.
    setup.settingsWarning =
        "Warning - settings file x is a FIFO, not a regular file: the "
        "defaults are used.";
    // The settings file is a FIFO: every save fails.
    QDir().mkpath(folder.config.path() + "/dravix");
    // mkfifo creates no parent folders, hence the mkpath before it. The path is read from the
    // setup now, because the setup is moved into the window below.
    ASSERT_EQ(mkfifo(QFile::encodeName(setup.settingsPath).constData(), 0600), 0);
    // Listening before the window exists, so the warning is caught however early it is shown. It
    // stays in place to the end and collects the message about the failed save too.
    ModalBoxes boxes;
    form = std::make_unique<UpdaterWindow>(std::move(setup), reader);
    form->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !boxes.texts.isEmpty(); }, 5000));
    SelectGame(1);
    auto* format2 = Control<QCheckBox>(*form, "xpCheckBox_dravix");
    // The box starts checked, so all three calls change its state and give a reason to save. One
    // message is expected for them together.
    format2->setChecked(false);
    format2->setChecked(true);
    format2->setChecked(false);
    // Leaves time for a repeated message to appear, which the exact comparison below would then
    // catch.
    QTest::qWait(50);
    const std::string saveFailed = "Error - the settings cannot be saved to " +
                                   folder.SettingsPath().toStdString() +
                                   ": it is a FIFO, not a regular file.";
    EXPECT_EQ(boxes.texts, (QStringList{"Warning - settings file x is a FIFO, not a regular file: "
                                        "the defaults are used.",
                                        QString::fromStdString(saveFailed)}));
}

// Window runs in these tests use plain http, so a missing TLS backend would go unnoticed without
// this check.
TEST(HttpsTest, TlsIsAvailableForHttpsUrls) {
    EXPECT_TRUE(QSslSocket::supportsSsl()) << "TLS backend missing: https URLs would fail";
}

TEST_F(WindowTest, AGameOfTheUsersOwnWithASourceIsUpdatedFromIt) {
    // Two games of the user's own, of which the first gets a source below. The source is tied to
    // its game by the name Euro 5+2.
    folder.Write("games_dravix.txt", "5x50+2x12 Euro 5+2\n6x49 No Source\n");
    server.Serve("/main/euro.csv", {200,
                                    "Date;N1;N2;N3;N4;N5;Star 1;Star 2\r\n"
                                    "2025-01-31;5;17;23;34;41;3;12\r\n"
                                    "2025-01-28;50;1;2;3;4;11;1\r\n"});
    UpdaterSetup setup = SetupFor(folder, server.BaseUrl());
    setup.settings.sources.push_back({"Euro 5+2", server.BaseUrl() + "euro.csv", "*.csv"});
    form = std::make_unique<UpdaterWindow>(std::move(setup), reader);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // Only the game with a source joins the selector; the window grew for it.
    ASSERT_EQ(form->SourceGames().size(), 1u);
    // Four operator games and the one with a source make five buttons; 6x49 has no source and is
    // left out.
    EXPECT_EQ(Control<RadioGroup>(*form, "RadioGroup1")->findChildren<QRadioButton*>().size(), 5);
    const QPushButton* update = Control<QPushButton>(*form, "xpButton_Update");
    // The fifth item needs room, so the controls below the selector move down. The Update button
    // must still end above the status line.
    EXPECT_LE(update->geometry().bottom(),
              Control<QLabel>(*form, "Label_status")->geometry().top());
    // A click on the item's text (its short text ends before the middle of the cell).
    QRadioButton* own =
        Control<RadioGroup>(*form, "RadioGroup1")->findChildren<QRadioButton*>().at(4);
    QTest::mouseClick(own, Qt::LeftButton, {}, QPoint(8, own->height() / 2));
    ASSERT_EQ(Control<RadioGroup>(*form, "RadioGroup1")->ItemIndex(), 4);
    EXPECT_EQ(Control<QLineEdit>(*form, "Edit1_url")->text().toStdString(),
              server.BaseUrl() + "euro.csv");
    EXPECT_EQ(Control<QLineEdit>(*form, "Edit2_mask")->text(), "*.csv");
    EXPECT_FALSE(Control<QCheckBox>(*form, "xpCheckBox_dravix")->isVisible());
    EXPECT_EQ(Update(), std::vector<std::string>{});
    EXPECT_EQ(form->LastRunOutcome(), RunOutcome::Converted);
    // The CSV has no column for draw numbers, so they are counted from the oldest draw: 28.01.2025
    // becomes 1 and 31.01.2025 becomes 2, with the newest first in the file. The draw file is
    // named after the game.
    EXPECT_EQ(folder.Read("Euro 5+2.txt"),
              "2 31.01.2025 5 17 23 34 41 + 3 12\r\n1 28.01.2025 50 1 2 3 4 + 11 1\r\n");
    EXPECT_EQ(Listed(), QStringList{"euro.csv"});
}

}  // namespace
}  // namespace updater
