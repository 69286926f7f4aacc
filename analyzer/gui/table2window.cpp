/*
 * Fixes the design and the StatisticsGrid::Table2 choice for one window and leaves its whole
 * behaviour to TableWindowBase.
 */
#include "analyzer/gui/table2window.h"

namespace analyzer {

namespace {
constexpr TableWindowDesign kDesign = {"TForm_Table_2",   "Table 2", {379, 475},
                                       {0, 38, 379, 437}, "Stat 2",  StatisticsGrid::Table2};
}

Table2Window::Table2Window(const HistoryNotifier& history, QWidget* parent)
    : TableWindowBase(history, kDesign, parent) {}

}  // namespace analyzer
