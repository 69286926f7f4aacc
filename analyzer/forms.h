// The analyzer's five windows, created in their order: the main window
// (whose start-up step loads the draw file), "Table", "State", "Table 2" and
// "State 2", wired so that each button shows the next window modally.
#pragma once

#include "Unit_stat.h"
#include "Unit_stat_2.h"
#include "Unit_table.h"
#include "Unit_table_2.h"
#include "main.h"

namespace analyzer {

struct DravixForms {
    explicit DravixForms(MainWindowSettings settings);

    TForm1 Form1;
    TForm_Table Form_Table;
    TForm_Stat Form_Stat;
    TForm_Table_2 Form_Table_2;
    TForm_Stat_2 Form_Stat_2;
};

}  // namespace analyzer
