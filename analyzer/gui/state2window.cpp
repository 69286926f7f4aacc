/*
 * Supplies only the window's design; showing, calculating and hiding all run unchanged in
 * StateWindowBase.
 */
#include "analyzer/gui/state2window.h"

namespace analyzer {

namespace {
constexpr StateWindowDesign kDesign = {
    "TForm_Stat_2", "State 2", {497, 110}, {408, 48, 75, 25}, StatisticsGrid::Table2};
}

State2Window::State2Window(const HistoryNotifier& history, QWidget* parent)
    : StateWindowBase(history, kDesign, parent) {}

}  // namespace analyzer
