// The updater's window on the offscreen platform, with whole runs against a
// real HTTP server on 127.0.0.1 and the real ZIP reader: the game table,
// success for every game, backups, the head file, failed downloads, missing
// members, the faults that must leave the draw file alone, the controls
// during a run, and Escape held down.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSslSocket>
#include <QTest>

#include "Unit_updater_main.h"
#include "conversion.h"
#include "games.h"
#include "http_test_server.h"
#include "modal_boxes.h"
#include "operator_site.h"
#include "radiogroup.h"
#include "run_test_support.h"
#include "skin.h"
#include "zipreader.h"

namespace updater {
namespace {

namespace fs = std::filesystem;

const char kOldDrawFile[] = "1 01.01.2000 1 2 3 4 5 6";

struct WindowTest : ::testing::Test {
    ProgramFolder folder;
    HttpTestServer server;
    ZipArchiveReader reader;
    std::unique_ptr<TForm_updater> form;

    void SetUp() override {
        ASSERT_TRUE(server.IsListening());
        form =
            std::make_unique<TForm_updater>(UpdaterSettings{folder.path, server.BaseUrl()}, reader);
        form->show();
    }
    void SelectGame(int game) {
        const auto buttons = form->RadioGroup1->findChildren<QRadioButton*>();
        QTest::mouseClick(buttons.at(game), Qt::LeftButton);
        ASSERT_EQ(form->RadioGroup1->ItemIndex(), game);
    }
    void ServeArchive(const std::string& archiveName, const std::string& bytes) {
        server.Serve("/main/" + archiveName, {200, bytes});
    }
    // Presses "Update" and answers every message box; the boxes' texts.
    std::vector<std::string> Update() {
        ModalBoxes boxes;
        QTest::mouseClick(form->xpButton_Update, Qt::LeftButton);
        EXPECT_FALSE(boxes.timedOut);
        std::vector<std::string> texts;
        for (const QString& t : boxes.texts)
            texts.push_back(t.toStdString());
        return texts;
    }
    QStringList Listed() const {
        QStringList names;
        for (int i = 0; i < form->ListBox1->count(); ++i)
            names << form->ListBox1->item(i)->text();
        return names;
    }
    std::string DrawFilePath(const std::string& name) const {
        return (folder.path / name).string();
    }
};

TEST_F(WindowTest, ControlsAtTheirPlacesAndGameZeroAtStart) {
    struct Place {
        QWidget* control;
        QRect designed;
    };
    const Place places[] = {
        {form->ListBox1, {8, 32, 121, 161}},         {form->Edit1_url, {184, 8, 297, 21}},
        {form->Edit2_mask, {240, 48, 241, 21}},      {form->RadioGroup1, {144, 88, 337, 73}},
        {form->xpButton_Update, {152, 168, 75, 25}}, {form->xpCheckBox_dravix, {288, 174, 73, 17}},
        {form->xpButton_Close, {400, 167, 75, 25}},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.control->metaObject()->className());
        EXPECT_EQ(p.control->geometry(), p.designed);
    }
    EXPECT_EQ(form->Label1->pos(), QPoint(16, 8));
    EXPECT_EQ(form->Label2->pos(), QPoint(144, 12));
    EXPECT_EQ(form->Label3->pos(), QPoint(144, 52));
    EXPECT_EQ(form->Label1->text(), "Archive:");
    EXPECT_EQ(form->Label3->text(), "File in Archive:");
    EXPECT_EQ(form->RadioGroup1->title(), "Lotto");
    EXPECT_EQ(form->xpButton_Update->text(), "Update");
    EXPECT_EQ(form->xpButton_Close->text(), "Close");
    EXPECT_EQ(form->windowTitle(), "Updater");
    EXPECT_EQ(form->size(), QSize(490, kCaptionHeight + 200));

    EXPECT_EQ(form->RadioGroup1->ItemIndex(), 0);
    EXPECT_EQ(form->ArchiveName, "orvia_txt.zip");
    EXPECT_EQ(form->DrawFileName, "5x42.txt");
    EXPECT_EQ(form->Edit1_url->text().toStdString(), server.BaseUrl() + "orvia_txt.zip");
    EXPECT_EQ(form->Edit2_mask->text(), "loto*.txt");
    EXPECT_FALSE(form->xpCheckBox_dravix->isVisible());
    EXPECT_TRUE(form->xpCheckBox_dravix->isChecked());
    EXPECT_EQ(form->xpCheckBox_dravix->layoutDirection(), Qt::RightToLeft);  // box on the right
}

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
        form->Edit1_url->setText("typed by the user");
        form->Edit2_mask->setText("typed.txt");
        SelectGame(c.game);
        EXPECT_EQ(form->ArchiveName, c.archive);
        EXPECT_EQ(form->DrawFileName, c.drawFile);
        EXPECT_EQ(form->Edit2_mask->text(), c.mask);
        EXPECT_EQ(form->Edit1_url->text().toStdString(), server.BaseUrl() + c.archive);
        EXPECT_EQ(form->xpCheckBox_dravix->isVisible(), c.format2Shown);
    }
    const auto buttons = form->RadioGroup1->findChildren<QRadioButton*>();
    EXPECT_EQ(buttons.at(3)->text(), QString::fromUtf8("Кено 20x80"));
}

TEST_F(WindowTest, EveryGameGetsItsDrawFileAndTheOldOneIsKept) {
    folder.Write("head_1.txt", "0 31.12.2023 1 2 3 4 5 6\r\n");
    for (int game = 0; game < 4; ++game) {
        SCOPED_TRACE(game);
        const samples::SampleArchive sample = samples::OperatorArchive(game);
        const std::string drawFile(kGames[static_cast<size_t>(game)].drawFileName);
        ServeArchive(sample.archiveName, sample.bytes);
        folder.Write(drawFile, kOldDrawFile);
        SelectGame(game);

        EXPECT_EQ(Update(), std::vector<std::string>{});
        EXPECT_EQ(form->LastRunOutcome(), RunOutcome::Converted);
        EXPECT_EQ(Listed(), (QStringList{"readme.txt", QString::fromStdString(sample.memberName)}));
        const auto results = samples::OperatorResults(game);
        const std::vector<std::string> head =
            game == 1 ? std::vector<std::string>{"0 31.12.2023 1 2 3 4 5 6"}
                      : std::vector<std::string>{};
        EXPECT_EQ(folder.Read(drawFile), ConvertDrawText(results, game, true, head));
        EXPECT_EQ(folder.Read(drawFile + ".bak"), kOldDrawFile);
        EXPECT_FALSE(folder.Has(sample.memberName));  // it became the draw file
        EXPECT_FALSE(folder.Has("temp.zip"));
        ASSERT_FALSE(server.requests.empty());
        EXPECT_EQ(server.requests.back().path, "/main/" + sample.archiveName);
        EXPECT_EQ(server.requests.back().referer,
                  "http://127.0.0.1:" + std::to_string(server.Port()));
        EXPECT_TRUE(form->LastNotifyOutcome().has_value());
    }
    // The newest draw first, in the analyzer's line format.
    const std::string last = samples::OperatorResults(1).back();
    const std::string firstLine =
        folder.Read("6x52.txt").substr(0, folder.Read("6x52.txt").find('\r'));
    EXPECT_EQ(firstLine, FilterLine(last, 1, true));
    EXPECT_EQ(std::count(firstLine.begin(), firstLine.end(), ' '), 7);
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"20x80.txt", "20x80.txt.bak", "3x10.txt",
                                                        "3x10.txt.bak", "5x42.txt", "5x42.txt.bak",
                                                        "6x52.txt", "6x52.txt.bak", "head_1.txt"}));
}

TEST_F(WindowTest, BackupsAreNumberedAndAFirstRunMakesNone) {
    const samples::SampleArchive sample = samples::OperatorArchive(1);
    ServeArchive(sample.archiveName, sample.bytes);
    folder.Write("head_1.txt", "");
    SelectGame(1);

    EXPECT_EQ(Update(), std::vector<std::string>{});  // no draw file yet: no backup
    EXPECT_FALSE(folder.Has("6x52.txt.bak"));
    const std::string firstResult = folder.Read("6x52.txt");

    folder.Write("6x52.txt.bak", "oldest");
    folder.Write("6x52.txt.bak[1]", "older");
    EXPECT_EQ(Update(), std::vector<std::string>{});
    EXPECT_EQ(folder.Read("6x52.txt.bak[2]"), firstResult);
    EXPECT_EQ(folder.Read("6x52.txt.bak"), "oldest");
    EXPECT_EQ(folder.Read("6x52.txt.bak[1]"), "older");
    EXPECT_FALSE(folder.Has("6x52.txt.bak[3]"));
}

TEST_F(WindowTest, MissingHeadFileIsReportedAndTheRunFinishes) {
    const samples::SampleArchive sample = samples::OperatorArchive(1);
    ServeArchive(sample.archiveName, sample.bytes);
    SelectGame(1);
    form->xpCheckBox_dravix->setChecked(false);
    EXPECT_EQ(Update(), std::vector<std::string>{"Error - file " + folder.path.string() +
                                                 "/head*.txt Not Found!"});
    EXPECT_EQ(form->LastRunOutcome(), RunOutcome::Converted);
    EXPECT_EQ(folder.Read("6x52.txt"), ConvertDrawText(samples::OperatorResults(1), 1, false, {}));
    EXPECT_TRUE(form->LastNotifyOutcome().has_value());
}

// Runs that must stop before anything of the user's is touched: the draw
// file stays as it was, no backup is made, no temp.zip is left.
struct StoppedRun {
    const char* name;
    std::function<void(WindowTest&)> arrange;
    std::string message;  // "<folder>" stands for the program folder
    RunOutcome outcome;
};

TEST_F(WindowTest, StoppedRunsLeaveTheDrawFileAlone) {
    const std::string loto = samples::OperatorArchive(1).results;
    const auto serve = [](std::vector<samples::ZipMember> members) {
        return [members](WindowTest& t) {
            t.ServeArchive("loto_txt.zip", samples::StoredZipArchive(members));
        };
    };
    const StoppedRun cases[] = {
        {"404", [](WindowTest&) {}, "Error", RunOutcome::DownloadFailed},
        {"500",
         [](WindowTest& t) {
             t.server.Serve("/main/loto_txt.zip", {500, "busy"});
         },
         "Error", RunOutcome::DownloadFailed},
        {"connection refused",
         [](WindowTest& t) {
             QTcpServer closed;
             closed.listen(QHostAddress::LocalHost, 0);
             const int port = closed.serverPort();
             closed.close();
             t.form->Edit1_url->setText(QString("http://127.0.0.1:%1/main/loto_txt.zip").arg(port));
         },
         "Error", RunOutcome::DownloadFailed},
        {"not a URL to fetch",
         [](WindowTest& t) { t.form->Edit1_url->setText("file:///etc/hostname"); }, "Error",
         RunOutcome::DownloadFailed},
        {"no member with loto or keno", serve({{"readme.txt", "x"}}),
         "Error - file  not found in archive!", RunOutcome::MemberNotFound},
        {"not an archive",
         [](WindowTest& t) { t.ServeArchive("loto_txt.zip", "<html>moved</html>"); },
         "Error - file  not found in archive!", RunOutcome::MemberNotFound},
        {"chosen member outside the mask", serve({{"loto9.txt", loto}, {"keno.txt", "k"}}),
         "Error - file keno.txt not found in archive!", RunOutcome::MemberNotFound},
        {"member in a folder", serve({{"sub/loto9.txt", loto}}),
         "Error - file sub\\loto9.txt not found in archive!", RunOutcome::MemberNotFound},
        {"member climbing out", serve({{"../loto9.txt", loto}}),
         "Error - file ..\\loto9.txt not found in archive!", RunOutcome::MemberNotFound},
        {"member failing its CRC, an older copy in the folder",
         [](WindowTest& t) {
             std::string bytes =
                 samples::StoredZipArchive({{"loto9.txt", "1 2.2 a b 1 2 3 4 5 6"}});
             bytes[30 + 9] = '7';  // the first data byte, after header and name
             t.ServeArchive("loto_txt.zip", bytes);
             t.folder.Write("loto9.txt", "an older copy");
         },
         "Error - file loto9.txt not found in archive!", RunOutcome::MemberNotFound},
        {"a folder standing where temp.zip goes",
         [](WindowTest& t) {
             fs::create_directory(t.folder.path / "temp.zip");
             t.folder.Write("temp.zip/keep", "");
             t.ServeArchive("loto_txt.zip", samples::OperatorArchive(1).bytes);
         },
         "Error - file <folder>/temp.zip cannot be written!", RunOutcome::ArchiveNotSaved},
        {"every backup name taken",
         [](WindowTest& t) {
             t.ServeArchive("loto_txt.zip", samples::OperatorArchive(1).bytes);
             t.folder.Write("6x52.txt.bak", "");
             for (int n = 1; n <= 9999; ++n)
                 t.folder.Write("6x52.txt.bak[" + std::to_string(n) + "]", "");
         },
         "Error - no free backup name for <folder>/6x52.txt!", RunOutcome::NoBackupName},
    };
    for (const StoppedRun& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFolder fresh;
        folder.path = fresh.path;
        form =
            std::make_unique<TForm_updater>(UpdaterSettings{folder.path, server.BaseUrl()}, reader);
        server.Serve("/main/loto_txt.zip", {404, ""});
        SelectGame(1);
        folder.Write("6x52.txt", kOldDrawFile);
        c.arrange(*this);
        const bool blockedTemp = folder.Has("temp.zip");
        const auto before = folder.Names();

        std::string message = c.message;
        if (const size_t at = message.find("<folder>"); at != std::string::npos)
            message.replace(at, 8, folder.path.string());
        EXPECT_EQ(Update(), std::vector<std::string>{message});
        EXPECT_EQ(form->LastRunOutcome(), c.outcome);
        EXPECT_EQ(folder.Read("6x52.txt"), kOldDrawFile);
        EXPECT_FALSE(folder.Has("6x52.txt.bak") && c.outcome != RunOutcome::NoBackupName);
        EXPECT_EQ(folder.Has("temp.zip"), blockedTemp);
        EXPECT_FALSE(form->LastNotifyOutcome().has_value());
        for (const std::string& name : before)
            EXPECT_TRUE(folder.Has(name) || name == "loto9.txt") << name;
        form.reset();
    }
}

TEST_F(WindowTest, ControlsAreDisabledDuringARunAndEnabledAfterItHoweverItEnds) {
    struct Seen {
        bool update, close, games, captionClose, url, mask, visibleAfterClose;
    };
    std::vector<Seen> seen;
    server.onRequest = [&](const HttpTestServer::Request&) {
        form->close();  // refused while the run works
        seen.push_back({form->xpButton_Update->isEnabled(), form->xpButton_Close->isEnabled(),
                        form->RadioGroup1->isEnabled(), form->xpWindow1->CloseButton()->isEnabled(),
                        form->Edit1_url->isEnabled(), form->Edit2_mask->isEnabled(),
                        form->isVisible()});
    };
    folder.Write("head_1.txt", "");
    SelectGame(1);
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
        EXPECT_TRUE(form->xpButton_Update->isEnabled());
        EXPECT_TRUE(form->xpButton_Close->isEnabled());
        EXPECT_TRUE(form->RadioGroup1->isEnabled());
        EXPECT_TRUE(form->xpWindow1->CloseButton()->isEnabled());
        EXPECT_FALSE(form->IsRunning());
    }
    ASSERT_EQ(seen.size(), 3u);
    for (const Seen& s : seen) {
        EXPECT_FALSE(s.update);
        EXPECT_FALSE(s.close);
        EXPECT_FALSE(s.games);
        EXPECT_FALSE(s.captionClose);
        EXPECT_TRUE(s.url);
        EXPECT_TRUE(s.mask);
        EXPECT_TRUE(s.visibleAfterClose);
    }
    form->close();
    EXPECT_FALSE(form->isVisible());  // closes once no run works
}

TEST(HttpsTest, TlsIsAvailableForHttpsUrls) {
    EXPECT_TRUE(QSslSocket::supportsSsl()) << "TLS backend missing: https URLs would fail";
}

TEST_F(WindowTest, EscapeHeldDownStopsALongExtraction) {
    // Eight megabytes stored: the extraction polls the key many times.
    std::string results = samples::OperatorArchive(1).results;
    while (results.size() < 8'000'000)
        results += results;
    ServeArchive("loto_txt.zip", samples::StoredZipArchive({{"loto9.txt", results}}));
    folder.Write("6x52.txt", kOldDrawFile);
    folder.Write("head_1.txt", "");
    SelectGame(1);

    server.onRequest = [&](const HttpTestServer::Request&) {
        QTest::keyPress(form.get(), Qt::Key_Escape);  // held down from now on
    };
    EXPECT_EQ(Update(), std::vector<std::string>{"Error - file loto9.txt not found in archive!"});
    EXPECT_EQ(folder.Read("6x52.txt"), kOldDrawFile);
    EXPECT_FALSE(folder.Has("loto9.txt"));
    EXPECT_FALSE(folder.Has("temp.zip"));

    server.onRequest = [&](const HttpTestServer::Request&) {
        QTest::keyRelease(form.get(), Qt::Key_Escape);
    };
    EXPECT_EQ(Update(), std::vector<std::string>{});
    EXPECT_EQ(form->LastRunOutcome(), RunOutcome::Converted);
    EXPECT_EQ(folder.Read("6x52.txt.bak"), kOldDrawFile);
}

}  // namespace
}  // namespace updater
