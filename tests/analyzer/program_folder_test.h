// A fixture for the window tests: a fresh program folder for each test, its
// files, and the main window's settings on it (no listening for updates, so
// that tests in one process never hear each other).
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "analyzer/gui/mainwindow.h"
#include "analyzer/gui/stringgrid.h"

namespace analyzer {

struct ProgramFolderTest : ::testing::Test {
    QTemporaryDir dir;
    std::filesystem::path folder;

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path().toStdString();
    }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(folder / name, std::ios::binary) << text;
    }
    MainWindowSettings Settings() const {
        MainWindowSettings s;
        s.programFolder = folder;
        s.listenForUpdates = false;
        return s;
    }
    // A control of a window, by its name in the form design.
    template <typename T>
    static T* Control(const QObject* window, const char* name) {
        T* control = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }

    // Every header text of the grid fits its column in the font shown, and
    // no column is narrower than designed.
    static void ExpectHeadersFit(const StringGrid* grid) {
        const QHeaderView* header = grid->horizontalHeader();
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        const QFontMetrics metrics(header->font());
        for (int c = 0; c < grid->Grid().ColCount(); ++c) {
            const std::string_view text = grid->Grid().Cell(c, 0);
            SCOPED_TRACE(std::string(text));
            const int needed =
                metrics.horizontalAdvance(QString::fromUtf8(text.data(), qsizetype(text.size())));
            EXPECT_GE(header->sectionSize(c), needed + 2 * margin);
            EXPECT_GE(header->sectionSize(c), grid->Grid().ColWidth(c));
        }
    }

    // Tab walks the controls in this order and back to the first; Shift+Tab
    // walks back; the grid's current cell stays where it was.
    static void ExpectTabOrder(QWidget* window, const std::vector<QWidget*>& order) {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        auto* grid = qobject_cast<StringGrid*>(order.front());
        ASSERT_NE(grid, nullptr);
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, 0));
        QTest::keyClick(grid, Qt::Key_Right);  // the arrows move the cell
        EXPECT_EQ(grid->currentIndex().column(), 1);
        for (size_t i = 1; i <= order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), order[i % order.size()]) << i;
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), order.back());
        EXPECT_EQ(grid->currentIndex().column(), 1);
        EXPECT_EQ(grid->currentIndex().row(), 0);
    }
};

}  // namespace analyzer
