// The "Table 2" window: five even flags per draw.
#pragma once

#include "tablewindow.h"

namespace analyzer {

class TForm_Table_2 : public TableWindow {
    Q_OBJECT
  public:
    explicit TForm_Table_2(TForm1& main, QWidget* parent = nullptr);

  protected:
    void BuildGrid(TextGrid& grid) override;
};

}  // namespace analyzer
