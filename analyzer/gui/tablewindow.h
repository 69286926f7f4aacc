// The "Table" window ("TForm_Table" in the form design): fourteen measures
// per draw.
#pragma once

#include "analyzer/gui/tablewindowbase.h"

namespace analyzer {

class TableWindow : public TableWindowBase {
    Q_OBJECT
  public:
    explicit TableWindow(const HistoryNotifier& history, QWidget* parent = nullptr);
};

}  // namespace analyzer
