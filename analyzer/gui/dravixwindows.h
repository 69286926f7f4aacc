// The analyzer's document and its windows, created in their order: the
// main window (whose start-up step loads the draw file), "Table", "State",
// "Table 2", "State 2" and "Numbers", wired so that each button shows its
// window modally, and the "Run board", "Charts" and "Tickets", shown beside
// the main window. The windows share the document and nothing else: the notifier
// hands every window the document analysed (as of the back-test's draw, or
// the latest), its game and its State thresholds, and tells them when any
// of these change.
#pragma once

#include "analyzer/core/history.h"
#include "analyzer/gui/chartswindow.h"
#include "analyzer/gui/historynotifier.h"
#include "analyzer/gui/mainwindow.h"
#include "analyzer/gui/numberswindow.h"
#include "analyzer/gui/runboardwindow.h"
#include "analyzer/gui/state2window.h"
#include "analyzer/gui/statewindow.h"
#include "analyzer/gui/table2window.h"
#include "analyzer/gui/tablewindow.h"
#include "analyzer/gui/ticketswindow.h"

namespace analyzer {

struct DravixWindows {
    explicit DravixWindows(MainWindowSettings settings);

    History history;
    HistoryNotifier notifier;
    MainWindow mainWindow;
    TableWindow tableWindow;
    StateWindow stateWindow;
    Table2Window table2Window;
    State2Window state2Window;
    NumbersWindow numbersWindow;
    RunBoardWindow runBoardWindow;
    ChartsWindow chartsWindow;
    TicketsWindow ticketsWindow;
};

}  // namespace analyzer
