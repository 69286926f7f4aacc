// The "Table" window ("TForm_Table" in the form design): its measures per
// draw (fourteen for 6 of 52).
#pragma once

#include "analyzer/gui/tablewindowbase.h"

namespace analyzer {

class TableWindow : public TableWindowBase {
    Q_OBJECT
  public:
    explicit TableWindow(const HistoryNotifier& history, QWidget* parent = nullptr);
};

}  // namespace analyzer
