/*
 * Hands TableWindow a fixed layout and column count, and fills the grid from the main window's
 * draws and grid.
 */
#include "Unit_table.h"

#include "main.h"
#include "tables.h"

namespace analyzer {

namespace {
constexpr TableWindowDesign kDesign = {
    "Table", {779, 475}, {0, 38, 779, 437}, "Stat", kTableColumns};
}

TForm_Table::TForm_Table(TForm1& main, QWidget* parent) : TableWindow(main, kDesign, parent) {}

void TForm_Table::BuildGrid(TextGrid& grid) {
    BuildNumberTable(Main().Draws(), Main().Grid(), grid);
}

}  // namespace analyzer
