/*
 * Hands StateWindow a fixed layout, the flag column range and the column placement; the base class
 * does the remaining work.
 */
#include "Unit_stat_2.h"

#include "tables.h"

namespace analyzer {

namespace {
constexpr StateWindowDesign kDesign = {"State 2",        {497, 110},      {408, 48, 75, 25},
                                       kFirstFlagColumn, kLastFlagColumn, &Stat2ColumnPlace};
}

TForm_Stat_2::TForm_Stat_2(const TableWindow& table, QWidget* parent)
    : StateWindow(table, kDesign, parent) {}

}  // namespace analyzer
