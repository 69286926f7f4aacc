/*
 * Builds each window after the one it refers to, so the member order matters, then connects
 * callbacks that open the next window with exec and capture this.
 */
#include "forms.h"

namespace analyzer {

DravixForms::DravixForms(MainWindowSettings settings)
    : Form1(settings),
      Form_Table(Form1, &Form1),
      Form_Stat(Form_Table, settings.programFolder, &Form_Table),
      Form_Table_2(Form1, &Form1),
      Form_Stat_2(Form_Table_2, &Form_Table_2) {
    Form1.SetTableWindows([this] { Form_Table.exec(); }, [this] { Form_Table_2.exec(); });
    Form_Table.SetStatWindow([this] { Form_Stat.exec(); });
    Form_Table_2.SetStatWindow([this] { Form_Stat_2.exec(); });
}

}  // namespace analyzer
