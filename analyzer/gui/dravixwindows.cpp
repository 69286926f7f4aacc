#include "analyzer/gui/dravixwindows.h"

#include <QLocale>

#include "analyzer/core/chartdata.h"
#include "analyzer/core/numbersgrid.h"

namespace analyzer {

DravixWindows::DravixWindows(MainWindowSettings settings)
    : history(QLocale::system().decimalPoint().toStdString()),
      notifier(history),
      mainWindow(settings, notifier),
      tableWindow(notifier, &mainWindow),
      stateWindow(notifier, settings.programFolder, &tableWindow),
      table2Window(notifier, &mainWindow),
      state2Window(notifier, &table2Window),
      numbersWindow(notifier, settings.programFolder / kNumbersSettingsFileName, &mainWindow),
      runBoardWindow(
          notifier,
          [this] {
              return BoardThresholds(stateWindow.StateFileName(), stateWindow.SavedThreshold());
          },
          &mainWindow),
      chartsWindow(
          notifier,
          [this] {
              return BoardThresholds(stateWindow.StateFileName(), stateWindow.SavedThreshold());
          },
          settings.programFolder / kChartsSettingsFileName, &mainWindow) {
    mainWindow.SetTableWindows([this] { tableWindow.exec(); }, [this] { table2Window.exec(); });
    tableWindow.SetStatWindow([this] {
        stateWindow.exec();
        runBoardWindow.Refresh();
        chartsWindow.Refresh();
    });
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
}

}  // namespace analyzer
