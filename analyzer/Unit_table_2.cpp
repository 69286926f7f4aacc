/*
 * Differs from a plain TableWindow by its layout, its column count and the even-flag table it
 * builds on request.
 */
#include "Unit_table_2.h"

#include "main.h"
#include "tables.h"

namespace analyzer {

namespace {
constexpr TableWindowDesign kDesign = {
    "Table 2", {379, 475}, {0, 38, 379, 437}, "Stat 2", kTable2Columns};
}

TForm_Table_2::TForm_Table_2(TForm1& main, QWidget* parent) : TableWindow(main, kDesign, parent) {}

void TForm_Table_2::BuildGrid(TextGrid& grid) {
    BuildEvenTable(Main().Draws(), Main().Grid(), grid);
}

}  // namespace analyzer
