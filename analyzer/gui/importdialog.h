// The "Import" dialog: a history file of another source read by the
// importer (common/importer.h) and shown before anything is written. The
// first rows as read (line, draw number, date, main and bonus numbers), the
// layout found in fields that can be changed (separator, date form,
// columns, order), what was detected and the lines left out with their
// reasons, and the game: one of the registry, or a new game of the user's
// own (a name and a shape). Every change reads the file again. "Import"
// writes the game's draw file in the data folder (the old one kept under
// its backup name, common/replacedrawfile.h), and a new game into the
// games file first.
#pragma once

#include <QDialog>
#include <filesystem>
#include <string>

#include "analyzer/core/game.h"
#include "common/importer.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace analyzer {

class ImportDialog : public QDialog {
    Q_OBJECT
  public:
    // bytes: the file's; game: the one chosen at first.
    ImportDialog(std::filesystem::path file, std::string bytes, std::filesystem::path dataFolder,
                 const GameRegistry& games, const Game& game, QWidget* parent);

    // The name of the game imported, once "Import" has written its file.
    const std::string& ImportedGame() const { return importedGame_; }
    const common::ImportResult& Result() const { return result_; }

    // Reads the file again with the fields as they stand.
    void Preview();
    // "Import": "" when written, else the message shown.
    std::string ImportClick();

    QComboBox* gameCombo() const { return gameCombo_; }
    QLineEdit* newNameEdit() const { return newNameEdit_; }
    QLineEdit* newShapeEdit() const { return newShapeEdit_; }
    QComboBox* separatorCombo() const { return separatorCombo_; }
    QComboBox* dateCombo() const { return dateCombo_; }
    QLineEdit* columnsEdit() const { return columnsEdit_; }
    QComboBox* orderCombo() const { return orderCombo_; }
    QTableWidget* previewTable() const { return previewTable_; }
    QListWidget* leftOutList() const { return leftOutList_; }
    QPlainTextEdit* detectedText() const { return detectedText_; }
    QPushButton* importButton() const { return importButton_; }

  protected:
    // Centred on the main window, inside the screen (smaller where the
    // screen is smaller than the designed 720 x 640).
    void showEvent(QShowEvent* event) override;

  private:
    // The game of the fields: a game of the registry, or the new one's
    // shape; nothing (and why in error) when the new game's fields are wrong.
    const Game* ChosenGame(std::string* error) const;
    void ShowResult(const Game& game);
    void ShowLayout(const Game& game);

    std::filesystem::path file_;
    std::string bytes_;
    std::filesystem::path dataFolder_;
    GameRegistry games_;
    common::ImportResult result_;
    std::string importedGame_;
    bool showing_ = false;

    QLabel* fileLabel_;
    QComboBox* gameCombo_;
    QLineEdit* newNameEdit_;
    QLineEdit* newShapeEdit_;
    QComboBox* separatorCombo_;
    QComboBox* dateCombo_;
    QLineEdit* columnsEdit_;
    QComboBox* orderCombo_;
    QTableWidget* previewTable_;
    QPlainTextEdit* detectedText_;
    QListWidget* leftOutList_;
    QPushButton* importButton_;
    QPushButton* cancelButton_;
};

}  // namespace analyzer
