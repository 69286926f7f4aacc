// A fixture for tests of the main window's game selector: the program's
// windows on a fresh program folder, the selector, the main grid, and a
// game chosen as the user chooses it.
#pragma once

#include <QComboBox>
#include <memory>

#include "analyzer/gui/dravixwindows.h"
#include "analyzer/gui/stringgrid.h"
#include "program_folder_test.h"

namespace analyzer {

struct GameSelectorTest : ProgramFolderTest {
    std::unique_ptr<DravixWindows> windows;

    void TearDown() override { windows.reset(); }
    void Start(MainWindowSettings s) { windows = std::make_unique<DravixWindows>(std::move(s)); }
    QComboBox* Selector() const {
        return Control<QComboBox>(&windows->mainWindow, "ComboBox_game");
    }
    const TextGrid& MainGrid() const {
        return Control<StringGrid>(&windows->mainWindow, "StringGrid1")->Grid();
    }
    void Choose(int index) {
        Selector()->setCurrentIndex(index);
        emit Selector()->activated(index);
    }
};

}  // namespace analyzer
