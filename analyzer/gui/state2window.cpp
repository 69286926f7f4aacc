/*
 * Supplies the one-row design of a state window whose behaviour comes from StateWindowBase.
 */
#include "analyzer/gui/state2window.h"

namespace analyzer {

ColumnPlace Stat2ColumnPlace(int col) {
    // Columns stand 80 pixels apart: the first flag column at 10, the next at 90.
    return {10 + 80 * (col - kFirstFlagColumn), 0};
}

namespace {
constexpr StateWindowDesign kDesign = {
    "TForm_Stat_2",         "State 2",        {497, 110},      {408, 48, 75, 25},
    StatisticsGrid::Table2, kFirstFlagColumn, kLastFlagColumn, &Stat2ColumnPlace};
}

State2Window::State2Window(const HistoryNotifier& history, QWidget* parent)
    : StateWindowBase(history, kDesign, parent) {}

}  // namespace analyzer
