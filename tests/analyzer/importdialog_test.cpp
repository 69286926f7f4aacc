// The "Import" dialog and "Import..." of the main window, on the offscreen
// platform: the first rows as read, the fields that change the reading, the
// lines left out, a new game of the user's own, the draw file written and
// opened.
//
// With DRAVIX_IMPORT_SHOT=FILE.png set, the first test also saves a picture
// of the dialog as shown (docs/import-dialog.png is made so, under Xvfb).
#include "analyzer/gui/importdialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <cstdlib>

#include "analyzer/core/history.h"
#include "analyzer/gui/historynotifier.h"
#include "common/gamesfile.h"
#include "common/textfile.h"
#include "tests/analyzer/program_folder_test.h"
#include "tests/support/modal_boxes.h"

namespace analyzer {
namespace {

namespace fs = std::filesystem;

std::string Fixture(const std::string& name) {
    return common::ReadFileBytes(fs::path(DRAVIX_IMPORT_FILES) / name).value_or("");
}

std::vector<std::string> Row(const QTableWidget* table, int row) {
    std::vector<std::string> cells;
    for (int c = 0; c < table->columnCount(); ++c)
        cells.push_back(table->item(row, c) ? table->item(row, c)->text().toStdString() : "");
    return cells;
}

struct ImportDialogTest : ProgramFolderTest {};

TEST_F(ImportDialogTest, ANewGameOfTheUsersOwnIsAddedAndItsDrawFileWritten) {
    const GameRegistry games;
    ImportDialog dialog(folder / "euro.csv", Fixture("named_dates_two_pools.csv"), folder, games,
                        *common::GameOfShapeName("5x50+2x12"), nullptr);
    // A shape the registry has no game of: a new game, its shape filled in.
    EXPECT_EQ(dialog.gameCombo()->currentIndex(), dialog.gameCombo()->count() - 1);
    EXPECT_EQ(dialog.newShapeEdit()->text(), "5x50+2x12");
    const QTableWidget* table = dialog.previewTable();
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(Row(table, 0),
              (std::vector<std::string>{"2", "3", "31.01.2025", "5 17 23 34 41", "3 12"}));
    EXPECT_EQ(Row(table, 2),
              (std::vector<std::string>{"5", "1", "21.01.2025", "6 7 8 9 10", "5 6"}));
    ASSERT_EQ(dialog.leftOutList()->count(), 1);
    EXPECT_EQ(dialog.leftOutList()->item(0)->text(),
              "line 4: the bonus number 0 is not one of 1..12");
    EXPECT_TRUE(dialog.detectedText()->toPlainText().contains("bonus numbers in columns 7-8"));
    EXPECT_EQ(dialog.columnsEdit()->placeholderText(), "date=1,number=0,main=2-6,bonus=7-8");
    if (const char* shot = std::getenv("DRAVIX_IMPORT_SHOT")) {
        dialog.show();
        QTest::qWait(300);
        EXPECT_TRUE(dialog.grab().save(QString::fromLocal8Bit(shot)));
    }

    // A name a user may not give is told, and nothing is written.
    dialog.newNameEdit()->setText("6x49");
    EXPECT_NE(dialog.ImportClick(), "");
    EXPECT_FALSE(fs::exists(folder / common::kGamesFileName));
    dialog.newNameEdit()->setText("Euro 5+2");
    ASSERT_EQ(dialog.ImportClick(), "");
    EXPECT_EQ(dialog.ImportedGame(), "Euro 5+2");
    EXPECT_EQ(common::ReadFileBytes(folder / common::kGamesFileName).value_or(""),
              common::GamesFileText({{"Euro 5+2", {5, 50, 2, 12}}}));
    EXPECT_EQ(common::ReadFileBytes(folder / "Euro 5+2.txt").value_or(""),
              "3 31.01.2025 5 17 23 34 41 + 3 12\r\n2 28.01.2025 50 1 2 3 4 + 11 1\r\n"
              "1 21.01.2025 6 7 8 9 10 + 5 6\r\n");
}

TEST_F(ImportDialogTest, TheFieldsChangeTheReading) {
    const GameRegistry games;
    ImportDialog dialog(folder / "two.csv", Fixture("two_draws_a_line.csv"), folder, games,
                        common::KOfN(6, 45), nullptr);
    EXPECT_TRUE(
        dialog.detectedText()->toPlainText().contains("Note - two runs of 6 number columns"));
    EXPECT_EQ(Row(dialog.previewTable(), 0)[3], "1 2 3 4 5 6");
    dialog.columnsEdit()->setText("main=10-15");
    dialog.Preview();
    EXPECT_EQ(Row(dialog.previewTable(), 0)[3], "40 41 42 43 44 45");
    dialog.dateCombo()->setCurrentIndex(dialog.dateCombo()->findText("none"));
    EXPECT_EQ(Row(dialog.previewTable(), 0)[2], "0");
    dialog.orderCombo()->setCurrentIndex(3);  // the file's turned round
    EXPECT_EQ(Row(dialog.previewTable(), 0)[1], "1");
    // Columns that are no columns: told, and "Import" is off.
    dialog.columnsEdit()->setText("main=x");
    dialog.Preview();
    EXPECT_FALSE(dialog.importButton()->isEnabled());
    EXPECT_TRUE(dialog.detectedText()->toPlainText().startsWith("Error - --columns"));
}

TEST_F(ImportDialogTest, ImportFromTheMainWindowWritesTheGamesFileAndOpensIt) {
    Write("3x10.txt", "1 01.01.2000 1 2 3\r\n");
    Write("h.csv", "Date;N1;N2;N3\n08.01.2025;4;5;6\n01.01.2025;1;2;3\n");
    History history{".", common::DravixGame()};
    HistoryNotifier notifier{history};
    MainWindowSettings settings = Settings();
    settings.game = common::OperatorGame(2);  // 3x10
    MainWindow form(std::move(settings), notifier);
    bool clicked = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<ImportDialog*>(QApplication::activeModalWidget());
        if (!dialog || clicked) return;
        clicked = true;
        QTimer::singleShot(0, dialog, [dialog] { dialog->importButton()->click(); });
    });
    poll.start();
    ModalBoxes boxes;
    form.ImportFile(folder / "h.csv");
    EXPECT_TRUE(clicked);
    EXPECT_EQ(boxes.texts, QStringList());
    EXPECT_EQ(common::ReadFileBytes(folder / "3x10.txt").value_or(""),
              "2 08.01.2025 4 5 6\r\n1 01.01.2025 1 2 3\r\n");
    EXPECT_EQ(common::ReadFileBytes(folder / "3x10.txt.bak").value_or(""),
              "1 01.01.2000 1 2 3\r\n");
    ASSERT_EQ(history.DrawCount(), 2);
    EXPECT_EQ(history.DrawNumber(0), "2");
}

}  // namespace
}  // namespace analyzer
