// dravix-windowshots DATADIR OUTDIR: every window of the analyzer on the
// draw files of DATADIR, each shown alone beside the main window and grabbed
// from the screen with its frame into OUTDIR/dravix-NAME.png. Run it on a
// display with a window manager:
//
//     xvfb-run -a -s "-screen 0 1280x1024x24" sh -c 'openbox & sleep 1;
//         build/bin/dravix-windowshots samples docs'
//
// QT_SCALE_FACTOR=2 and DRAVIX_PALETTE=dark (the Fusion style in a dark
// palette, as dravix takes it) show the windows so.
#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <iostream>

#include "analyzer/gui/dravixwindows.h"
#include "analyzer/gui/formutil.h"

namespace {

void Wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The window, framed by the window manager, from the screen.
bool Grab(QWidget* window, const std::filesystem::path& file) {
    Wait(500);
    const QRect frame = window->frameGeometry();
    const QPixmap shot =
        window->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    const bool saved = shot.save(QString::fromStdString(file.string()), "PNG");
    std::cout << file.string() << ": " << frame.x() << "," << frame.y() << " " << frame.width()
              << "x" << frame.height() << (saved ? "" : " NOT SAVED") << '\n';
    return saved;
}

// Chooses item text of the combo box as the user would.
void Choose(QWidget* window, const char* combo, const char* text) {
    auto* box = window->findChild<QComboBox*>(QString::fromLatin1(combo));
    if (!box) return;
    const int index = box->findText(QString::fromLatin1(text));
    box->setCurrentIndex(index);
    emit box->activated(index);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: dravix-windowshots DATADIR OUTDIR\n";
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dravix"));
    if (qEnvironmentVariable("DRAVIX_PALETTE") == QStringLiteral("dark")) {
        QApplication::setStyle(QStringLiteral("Fusion"));
        QApplication::setPalette(analyzer::DarkPalette());
    }
    const std::filesystem::path out = argv[2];
    analyzer::MainWindowSettings settings;
    settings.programFolder = std::filesystem::absolute(argv[1]);
    settings.listenForUpdates = false;
    settings.game = &common::DravixGame();
    analyzer::DravixWindows w(settings);
    bool ok = true;
    const auto shot = [&](QWidget* window, const char* name) {
        window->show();
        ok = QTest::qWaitForWindowExposed(window) && ok;
        ok = Grab(window, out / (std::string("dravix-") + name + ".png")) && ok;
    };
    const auto alone = [&](QWidget* window, const char* name) {
        shot(window, name);
        window->hide();
    };
    shot(&w.mainWindow, "main");
    alone(&w.tableWindow, "table");
    w.tableWindow.show();
    alone(&w.stateWindow, "state");
    w.tableWindow.hide();
    alone(&w.table2Window, "table2");
    w.table2Window.show();
    alone(&w.state2Window, "state2");
    w.table2Window.hide();
    alone(&w.numbersWindow, "numbers");
    w.chartsWindow.show();
    Choose(&w.chartsWindow, "ComboBox_kind", "Number frequency");
    shot(&w.chartsWindow, "charts-frequency");
    Choose(&w.chartsWindow, "ComboBox_kind", "Measure over time");
    Choose(&w.chartsWindow, "ComboBox_measure", "Sum");
    shot(&w.chartsWindow, "charts-measure");
    Choose(&w.chartsWindow, "ComboBox_kind", "Observed against expected");
    Choose(&w.chartsWindow, "ComboBox_measure", "Sum");
    shot(&w.chartsWindow, "charts-distribution");
    Choose(&w.chartsWindow, "ComboBox_measure", "Min");
    alone(&w.chartsWindow, "charts-min");
    alone(&w.runBoardWindow, "runs");
    // A ticket and a line that is none, a filter range that is none: the
    // error texts in the palette's error colour.
    if (auto* tickets = w.ticketsWindow.findChild<QTableWidget*>("StringGrid_tickets")) {
        tickets->setRowCount(3);
        const char* const lines[] = {"3 14 15 26 35 48", "1 2 3"};
        for (int row = 0; row < 2; ++row)
            tickets->setItem(row, 0, new QTableWidgetItem(QString::fromLatin1(lines[row])));
    }
    // Two ranges, and with DRAVIX_SHOT_BAD_FILTER set a third that is none.
    if (auto* filters = w.ticketsWindow.findChild<QTableWidget*>("StringGrid_filters")) {
        const auto range = [filters](const char* measure, const char* low, const char* high) {
            for (int row = 0; row < filters->rowCount(); ++row) {
                if (!filters->item(row, 0) || filters->item(row, 0)->text() != measure) continue;
                if (filters->item(row, 1)) filters->item(row, 1)->setText(QString::fromLatin1(low));
                if (filters->item(row, 2))
                    filters->item(row, 2)->setText(QString::fromLatin1(high));
            }
        };
        range("Sum", "120", "200");
        range("Odd", "2", "4");
        if (qEnvironmentVariableIsSet("DRAVIX_SHOT_BAD_FILTER")) range("Max-Min", "abc", "");
    }
    auto* tabs = w.ticketsWindow.findChild<QTabWidget*>();
    for (int i = 0; tabs && i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        const std::string name = "tickets-" + tabs->tabText(i).toLower().toStdString();
        shot(&w.ticketsWindow, name.c_str());
    }
    w.ticketsWindow.hide();
    // The keno game: the main window and its sums against the exact law.
    Choose(&w.mainWindow, "ComboBox_game", "20x80");
    Wait(300);
    shot(&w.mainWindow, "keno");
    w.chartsWindow.show();
    Choose(&w.chartsWindow, "ComboBox_kind", "Observed against expected");
    Choose(&w.chartsWindow, "ComboBox_measure", "Sum");
    alone(&w.chartsWindow, "keno-sum");
    return ok ? 0 : 1;
}
