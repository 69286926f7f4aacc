// The "State 2" window: run counts of the five even flags of the "Table 2"
// window. Every show starts from the threshold 0.5; nothing is kept.
#pragma once

#include "statewindow.h"

namespace analyzer {

class TForm_Stat_2 : public StateWindow {
    Q_OBJECT
  public:
    explicit TForm_Stat_2(const TableWindow& table, QWidget* parent = nullptr);

  protected:
    std::string StartThreshold(int) const override { return "0.5"; }
};

}  // namespace analyzer
