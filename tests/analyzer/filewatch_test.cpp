// The open draw file watched on disk: an edit in place, a copy over it and a
// rename over it (a new file each time) reload the main window, as the
// update notification does; a file of the folder other than it, or a save
// of the same file unchanged, reloads nothing.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "analyzer/core/history.h"
#include "analyzer/gui/filewatch.h"
#include "analyzer/gui/historynotifier.h"
#include "analyzer/gui/mainwindow.h"
#include "tests/analyzer/program_folder_test.h"
#include "tests/support/modal_boxes.h"

namespace analyzer {
namespace {

namespace fs = std::filesystem;

// n draws of 6 of 52, newest first.
std::string Draws(int n) {
    std::string text;
    for (int i = n; i >= 1; --i)
        text += std::to_string(i) + " 01.01.2001 1 2 3 4 5 " + std::to_string(6 + i % 40) + "\n";
    return text;
}

// Waits for as long as a change takes to be told, and some more.
void Settle() {
    QTest::qWait(4 * DrawFileWatcher::kSettleMs);
}

struct FileWatchTest : ProgramFolderTest {
    fs::path File() const { return folder / "6x52.txt"; }
    // A new file moved over the draw file: what the updater and most
    // editors do.
    void RenameOver(const std::string& text) {
        Write("new.tmp", text);
        fs::rename(folder / "new.tmp", File());
    }
};

TEST_F(FileWatchTest, TheWatcherTellsEachChangeOfTheFileOnce) {
    Write("6x52.txt", Draws(3));
    DrawFileWatcher watcher;
    QSignalSpy changed(&watcher, &DrawFileWatcher::changed);
    watcher.Watch(File(), StampOf(File()));

    // An edit in place, in several writes: one signal after the last.
    {
        std::ofstream out(File(), std::ios::binary | std::ios::app);
        out << "0 01.01.2000 1 2 3 4 5 6\n";
        out.flush();
        out << "0 01.01.2000 1 2 3 4 5 7\n";
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() == 1; }, 5000));
    Settle();
    EXPECT_EQ(changed.count(), 1);

    // Replaced by a rename, then edited again: the new file is watched.
    RenameOver(Draws(2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() == 2; }, 5000));
    Write("6x52.txt", Draws(5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() == 3; }, 5000));

    // Removed, then there again.
    fs::remove(File());
    Settle();
    EXPECT_EQ(changed.count(), 3);  // nothing to read
    Write("6x52.txt", Draws(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() == 4; }, 5000));

    // Another file of the folder, and the file as it was read: nothing.
    watcher.Watch(File(), StampOf(File()));
    Write("state_dravix.txt", "1\r\n");
    Settle();
    EXPECT_EQ(changed.count(), 4);
}

TEST_F(FileWatchTest, TheMainWindowReloadsAfterAnEditAndAfterAReplacement) {
    Write("6x52.txt", Draws(3));
    History history{".", common::DravixGame()};
    HistoryNotifier notifier(history, folder);
    ModalBoxes boxes;
    MainWindow window(Settings(), notifier);
    ASSERT_EQ(history.DrawCount(), 3);

    { std::ofstream(File(), std::ios::binary | std::ios::app) << "9 09.09.2009 7 8 9 10 11 12\n"; }
    ASSERT_TRUE(QTest::qWaitFor([&] { return history.DrawCount() == 4; }, 5000));
    EXPECT_EQ(history.DrawNumber(3), "9");

    RenameOver(Draws(7));
    ASSERT_TRUE(QTest::qWaitFor([&] { return history.DrawCount() == 7; }, 5000));
    // And the file that replaced it is watched in turn.
    fs::copy_file(folder / "6x52.txt", folder / "copy.txt");
    Write("copy.txt", Draws(2));
    fs::copy_file(folder / "copy.txt", File(), fs::copy_options::overwrite_existing);
    ASSERT_TRUE(QTest::qWaitFor([&] { return history.DrawCount() == 2; }, 5000));
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('\n').toStdString();
}

TEST_F(FileWatchTest, OpenReadsAnotherFileAndWatchesItInstead) {
    Write("6x52.txt", Draws(3));
    fs::create_directories(folder / "other");
    std::ofstream(folder / "other" / "5x42.txt", std::ios::binary)
        << "2 02.01.2001 1 2 3 4 42\n1 01.01.2001 5 6 7 8 9\n";
    History history{".", common::DravixGame()};
    HistoryNotifier notifier(history, folder);
    ModalBoxes boxes;
    MainWindow window(Settings(), notifier);
    window.OpenDrawFile(folder / "other" / "5x42.txt");
    EXPECT_EQ(&history.GameOf(), common::GameOfShapeName("5x42"));  // the game from the name
    EXPECT_EQ(history.DrawCount(), 2);
    EXPECT_EQ(window.windowTitle(), "Dravix 5x42");
    EXPECT_EQ(window.DrawFilePath(), folder / "other" / "5x42.txt");

    // The old file no longer reloads the window; the new one does.
    Write("6x52.txt", Draws(9));
    Settle();
    EXPECT_EQ(history.DrawCount(), 2);
    std::ofstream(folder / "other" / "5x42.txt", std::ios::binary | std::ios::app)
        << "0 01.01.2000 10 11 12 13 14\n";
    ASSERT_TRUE(QTest::qWaitFor([&] { return history.DrawCount() == 3; }, 5000));

    // "Reload" (F5) reads it again; Ctrl+O and Ctrl+P are the window's.
    const QList<QAction*> actions = window.actions();
    QStringList shortcuts;
    for (const QAction* action : actions)
        shortcuts << action->text() + "=" + action->shortcut().toString();
    EXPECT_TRUE(shortcuts.contains("Open...=Ctrl+O")) << shortcuts.join(' ').toStdString();
    EXPECT_TRUE(shortcuts.contains("Reload=F5")) << shortcuts.join(' ').toStdString();
    EXPECT_TRUE(shortcuts.contains("Print...=Ctrl+P")) << shortcuts.join(' ').toStdString();
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('\n').toStdString();
}

}  // namespace
}  // namespace analyzer
