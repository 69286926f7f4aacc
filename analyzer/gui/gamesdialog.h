// The "Games" dialog: the games the selector lists, the operator's four and
// the user's own, with "Add...", "Rename..." and "Remove" for the user's
// games (the operator games cannot be renamed or removed). Every change is
// written to the games file in the data folder at once; a change that
// cannot be written is undone and told. A rename also renames the game's
// files (its draw file NAME.txt, its state file and its "Numbers" and
// "Charts" settings), and is refused when a file of the new name is there;
// a game removed leaves its files where they are.
#pragma once

#include <QDialog>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "analyzer/core/game.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace analyzer {

// The two boxes of "Add...": the game's name and its shape (common/games.h).
class AddGameDialog : public QDialog {
    Q_OBJECT
  public:
    explicit AddGameDialog(QWidget* parent);
    std::string Name() const;
    std::string Shape() const;
    bool KenoStyle() const;
    QLineEdit* nameEdit() const { return nameEdit_; }
    QLineEdit* shapeEdit() const { return shapeEdit_; }

  private:
    QLineEdit* nameEdit_;
    QLineEdit* shapeEdit_;
    QCheckBox* kenoCheck_;
};

class GamesDialog : public QDialog {
    Q_OBJECT
  public:
    GamesDialog(std::filesystem::path dataFolder, std::vector<common::UserGame> games,
                QWidget* parent);

    // The user's games as the dialog left them.
    const std::vector<common::UserGame>& UserGames() const { return games_; }
    // The game of registry that game became: itself when kept, its new name
    // when renamed; nothing when it was removed or is no game of the user's.
    const Game* RenamedGame(const Game& game, const GameRegistry& registry) const;

    // The changes the buttons make, for the buttons and for tests: "" when
    // done (and written), else the message shown.
    std::string Add(const std::string& name, const std::string& shape, bool kenoStyle = false);
    std::string Rename(const std::string& from, const std::string& to);
    std::string Remove(const std::string& name);

    // Makes the game of that name the current row (the window's game).
    void Select(const std::string& name) { Fill(name); }

  private:
    // Writes the games file; on failure restores before and says why.
    std::string Save(const std::vector<common::UserGame>& before);
    void Fill(const std::string& select);
    void UpdateButtons();
    std::string SelectedName() const;
    void AddClick();
    void RenameClick();
    void RemoveClick();

    std::filesystem::path dataFolder_;
    std::vector<common::UserGame> games_;
    // Old name to new name, for every rename made.
    std::map<std::string, std::string> renamed_;
    QListWidget* list_;
    QPushButton* addButton_;
    QPushButton* renameButton_;
    QPushButton* removeButton_;
};

}  // namespace analyzer
