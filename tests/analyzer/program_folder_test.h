// A fixture for the window tests: a fresh program folder for each test, its
// files, and the main window's settings on it (no listening for updates, so
// that tests in one process never hear each other).
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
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
        s.game = &common::DravixGame();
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

    // No cell text of the grid is cut: each fits its column, between the
    // margins the view draws it with.
    static void ExpectCellsFit(const StringGrid* grid) {
        const QHeaderView* header = grid->horizontalHeader();
        const QFontMetrics metrics(grid->font());
        for (int c = 0; c < grid->Grid().ColCount(); ++c) {
            for (int r = 1; r < grid->Grid().RowCount(); ++r) {
                const std::string_view text = grid->Grid().Cell(c, r);
                SCOPED_TRACE(std::string(text));
                const int needed = metrics.horizontalAdvance(
                    QString::fromUtf8(text.data(), qsizetype(text.size())));
                EXPECT_GE(header->sectionSize(c), needed + grid->CellMargins()) << c << "," << r;
            }
        }
    }

    // Esc with the window's popup menu open (opened over the widget at) closes
    // the menu and nothing else; Esc on the window afterwards still switches
    // it to maximised and back.
    static void ExpectEscClosesThePopupMenuOnly(QWidget* window, QWidget* at) {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        ASSERT_FALSE(window->isMaximized());
        bool menuShown = false;
        bool menuClosed = false;
        QTimer::singleShot(0, [&] {
            if (!QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }))
                return;
            const QPointer<QWidget> menu = QApplication::activePopupWidget();
            menuShown = true;
            QTest::keyClick(menu, Qt::Key_Escape);
            menuClosed = !menu || !menu->isVisible();
            if (menu && menu->isVisible()) menu->close();  // fail, but never hang
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                at->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(at, &event);
        EXPECT_TRUE(menuShown);
        EXPECT_TRUE(menuClosed);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_FALSE(window->isMaximized());
        EXPECT_TRUE(window->isVisible());
        QTest::keyClick(at, Qt::Key_Escape);
        EXPECT_TRUE(window->isMaximized());
        QTest::keyClick(at, Qt::Key_Escape);
        EXPECT_FALSE(window->isMaximized());
    }

    // Enter, Return and the keypad's Enter press each push button of the
    // window that has the focus, as Space does; a modal window that a
    // button opens is closed again.
    static void ExpectEnterPressesTheFocusedButton(QWidget* window) {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                QTimer::singleShot(0, modal, [modal] { modal->close(); });
            }
        });
        closer.start(10);
        const QList<QPushButton*> buttons = window->findChildren<QPushButton*>();
        int pressed = 0;
        for (QPushButton* button : buttons) {
            if (!button->isVisible() || !button->isEnabled() || button->window() != window)
                continue;
            SCOPED_TRACE(button->objectName().toStdString());
            const QPointer<QPushButton> alive(button);
            QSignalSpy clicks(button, &QPushButton::clicked);
            for (const auto& [key, modifiers] :
                 {std::pair{Qt::Key_Return, Qt::KeyboardModifiers()},
                  std::pair{Qt::Key_Enter, Qt::KeyboardModifiers(Qt::KeypadModifier)}}) {
                if (!alive || !window->isVisible()) break;
                window->activateWindow();
                button->setFocus();
                ASSERT_TRUE(QTest::qWaitFor([&] { return button->hasFocus(); }));
                QTest::keyClick(button, key, modifiers);
            }
            EXPECT_EQ(clicks.count(), 2);
            ++pressed;
        }
        EXPECT_GT(pressed, 0);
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
