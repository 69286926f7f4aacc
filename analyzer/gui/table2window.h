// The "Table 2" window ("TForm_Table_2" in the form design): five even
// flags per draw.
#pragma once

#include "analyzer/gui/tablewindowbase.h"

namespace analyzer {

class Table2Window : public TableWindowBase {
    Q_OBJECT
  public:
    explicit Table2Window(const HistoryNotifier& history, QWidget* parent = nullptr);
};

}  // namespace analyzer
