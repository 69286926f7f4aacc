/*
 * Builds the document, the notifier and the windows as members of one object, then joins the
 * windows by callbacks that open them. The callbacks capture this, so the object must stay at its
 * address while any window can call them.
 */
#include "analyzer/gui/dravixwindows.h"

#include <QLocale>
#include <QMessageBox>

namespace analyzer {

// Members are built in the order of the header's declarations, and a window that takes another
// one's address is declared after it, so it is also destroyed before it. The game pointer in
// settings must not be null: it is dereferenced here.
DravixWindows::DravixWindows(MainWindowSettings settings)
    : history(QLocale::system().decimalPoint().toStdString(), *settings.game),
      notifier(history, settings.programFolder),
      mainWindow(settings, notifier),
      tableWindow(notifier, &mainWindow),
      stateWindow(notifier, &tableWindow),
      table2Window(notifier, &mainWindow),
      state2Window(notifier, &table2Window),
      numbersWindow(notifier, &mainWindow),
      runBoardWindow(notifier, &mainWindow),
      chartsWindow(notifier, &mainWindow),
      ticketsWindow(notifier, &mainWindow) {
    mainWindow.SetTableWindows([this] { tableWindow.exec(); }, [this] { table2Window.exec(); });
    tableWindow.SetStatWindow([this] { stateWindow.exec(); });
    mainWindow.SetNumbersWindow([this] { numbersWindow.exec(); });
    table2Window.SetStatWindow([this] { state2Window.exec(); });
    mainWindow.SetChartsWindow([this] {
        chartsWindow.show();
        chartsWindow.raise();
        chartsWindow.activateWindow();
    });
    mainWindow.SetRunsWindow([this] {
        runBoardWindow.show();
        runBoardWindow.raise();
        runBoardWindow.activateWindow();
    });
    // The Tickets window counts exactly: a game of more draws than 2^64 has
    // none (every other window works on it).
    QObject::connect(&notifier, &HistoryNotifier::gameChanged, &ticketsWindow, [this] {
        // Covers a change of game while the window is already open; the opener below tests only at
        // the moment of the click.
        if (!common::ExactCountError(history.GameOf()).empty()) ticketsWindow.hide();
    });
    mainWindow.SetTicketsWindow([this] {
        // A non-empty text is the reason for refusing, and is shown as it stands.
        if (const std::string tooMany = common::ExactCountError(history.GameOf());
            !tooMany.empty()) {
            QMessageBox::warning(&mainWindow, mainWindow.windowTitle(),
                                 QString::fromStdString(tooMany));
            return;
        }
        ticketsWindow.show();
        ticketsWindow.raise();
        ticketsWindow.activateWindow();
    });
}

}  // namespace analyzer
