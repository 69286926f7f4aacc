/*
 * Passes TableWindowBase a 779 by 475 design and StatisticsGrid::Table; the base class does
 * everything else the window does.
 */
#include "analyzer/gui/tablewindow.h"

namespace analyzer {

namespace {
constexpr TableWindowDesign kDesign = {"TForm_Table",     "Table", {779, 475},
                                       {0, 38, 779, 437}, "Stat",  StatisticsGrid::Table};
}

TableWindow::TableWindow(const HistoryNotifier& history, QWidget* parent)
    : TableWindowBase(history, kDesign, parent) {}

}  // namespace analyzer
