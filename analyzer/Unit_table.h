// The "Table" window: fourteen measures per draw.
#pragma once

#include "tablewindow.h"

namespace analyzer {

class TForm_Table : public TableWindow {
    Q_OBJECT
  public:
    explicit TForm_Table(TForm1& main, QWidget* parent = nullptr);

  protected:
    void BuildGrid(TextGrid& grid) override;
};

}  // namespace analyzer
