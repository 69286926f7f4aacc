// The "State 2" window ("TForm_Stat_2" in the form design): run counts of
// the five even flags of the "Table 2" grid. Every show starts from the
// threshold 0.5; nothing is kept.
#pragma once

#include "analyzer/gui/statewindowbase.h"

namespace analyzer {

class State2Window : public StateWindowBase {
    Q_OBJECT
  public:
    explicit State2Window(const HistoryNotifier& history, QWidget* parent = nullptr);
};

}  // namespace analyzer
