/*
 * Adds, renames and removes the user's games, keeping the vector in memory, the games file and the
 * list on screen in step. Each change takes the same path: copy the vector, change it through the
 * common functions, write it, put the copy back if the write fails, then rebuild the list. An
 * empty string means success, any other text is the message to show. The click handlers gather the
 * input, call the change and show that message. A rename also moves the game's files and records
 * the old and new names, which RenamedGame looks up.
 */
#include "analyzer/gui/gamesdialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "analyzer/gui/formutil.h"
#include "common/gamesfile.h"

namespace analyzer {
namespace {

// The list's text of a game: its name, and its shape when the name is not
// it ("Euro 5+2  (5x50+2x12)").
QString ItemText(const Game& game) {
    const std::string shape = common::ShapeName(game.Shape());
    std::string text = game.name;
    // The keno-style mark sits inside the shape's parentheses, so it appears only when the name
    // differs from the shape.
    if (shape != game.name) text += "  (" + shape + (game.kenoStyle ? ", keno-style" : "") + ")";
    if (game.IsOperatorGame()) text += "  - " + game.updaterName;
    return QString::fromStdString(text);
}

}  // namespace

AddGameDialog::AddGameDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TForm_AddGame"));
    setWindowTitle(QStringLiteral("Add a game"));
    nameEdit_ = new QLineEdit(this);
    nameEdit_->setObjectName(QStringLiteral("Edit_name"));
    shapeEdit_ = new QLineEdit(this);
    shapeEdit_->setObjectName(QStringLiteral("Edit_shape"));
    shapeEdit_->setPlaceholderText(QStringLiteral("6x49, 6x59+1, 5x50+2x12"));
    kenoCheck_ = new QCheckBox(QStringLiteral("Keno-style: tickets of 1 to 10 spots"), this);
    kenoCheck_->setObjectName(QStringLiteral("CheckBox_keno"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Name"), nameEdit_);
    form->addRow(QStringLiteral("Numbers"), shapeEdit_);
    form->addRow(QString(), kenoCheck_);
    form->addRow(new QLabel(QStringLiteral("KxN: K of 1..N; KxN+J: and J more of 1..N;\n"
                                           "KxN+JxM: and J of a second pool 1..M"),
                            this));
    form->addRow(buttons);
    // OK accepts whatever was typed; the name and shape go on to AddUserGame, and AddClick shows
    // the message it returns.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

std::string AddGameDialog::Name() const {
    return nameEdit_->text().trimmed().toStdString();
}

std::string AddGameDialog::Shape() const {
    return shapeEdit_->text().trimmed().toStdString();
}

bool AddGameDialog::KenoStyle() const {
    return kenoCheck_->isChecked();
}

// The folder and the games are held as the dialog's own values, so the caller sees the edits only
// through UserGames().
GamesDialog::GamesDialog(std::filesystem::path dataFolder, std::vector<common::UserGame> games,
                         QWidget* parent)
    : QDialog(parent), dataFolder_(std::move(dataFolder)), games_(std::move(games)) {
    setObjectName(QStringLiteral("TForm_Games"));
    setWindowTitle(QStringLiteral("Games"));
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("ListBox_games"));
    addButton_ = new QPushButton(QStringLiteral("Add..."), this);
    addButton_->setObjectName(QStringLiteral("Button_add"));
    renameButton_ = new QPushButton(QStringLiteral("Rename..."), this);
    renameButton_->setObjectName(QStringLiteral("Button_rename"));
    removeButton_ = new QPushButton(QStringLiteral("Remove"), this);
    removeButton_->setObjectName(QStringLiteral("Button_remove"));
    auto* closeButton = new QPushButton(QStringLiteral("Close"), this);
    closeButton->setObjectName(QStringLiteral("Button_close"));

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {addButton_, renameButton_, removeButton_})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(closeButton);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);
    resize(420, 260);

    connect(list_, &QListWidget::currentRowChanged, this, &GamesDialog::UpdateButtons);
    connect(addButton_, &QPushButton::clicked, this, &GamesDialog::AddClick);
    connect(renameButton_, &QPushButton::clicked, this, &GamesDialog::RenameClick);
    connect(removeButton_, &QPushButton::clicked, this, &GamesDialog::RemoveClick);
    // Close accepts the dialog: each change was written when it was made, so nothing is left to
    // confirm or cancel.
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    // This comes last because Fill uses the list and, through UpdateButtons, the rename and remove
    // buttons, which must exist by then.
    Fill({});
}

void GamesDialog::Fill(const std::string& select) {
    // The registry is built afresh from games_ so that the list shows the vector as it is now,
    // together with the operator's games.
    const GameRegistry registry(games_);
    list_->clear();
    // Row 0 stays the choice when no game has the name in select, as after a removal.
    int current = 0;
    for (const Game* game : registry.All()) {
        auto* item = new QListWidgetItem(ItemText(*game), list_);
        // The plain name is stored beside the text, since the text may carry the shape or the
        // updater's name and could not be used to look the game up.
        item->setData(Qt::UserRole, QString::fromStdString(game->name));
        if (game->name == select) current = list_->count() - 1;
    }
    list_->setCurrentRow(current);
    UpdateButtons();
}

std::string GamesDialog::SelectedName() const {
    const QListWidgetItem* item = list_->currentItem();
    return item ? item->data(Qt::UserRole).toString().toStdString() : std::string();
}

// Only the user's own games are in games_, so selecting an operator game, or nothing, leaves both
// buttons disabled. RenameClick and RemoveClick rely on this and do not check the selection
// themselves.
void GamesDialog::UpdateButtons() {
    const std::string name = SelectedName();
    bool own = false;
    for (const common::UserGame& g : games_)
        own = own || g.name == name;
    renameButton_->setEnabled(own);
    removeButton_->setEnabled(own);
}

// Expects games_ to hold the change already and before to be the state ahead of it, so that a
// failed write leaves memory matching what the dialog last kept.
std::string GamesDialog::Save(const std::vector<common::UserGame>& before) {
    std::string error;
    if (common::WriteGamesFile(dataFolder_ / common::kGamesFileName, games_, &error)) return "";
    games_ = before;
    return error;
}

std::string GamesDialog::Add(const std::string& name, const std::string& shape, bool kenoStyle) {
    const std::vector<common::UserGame> before = games_;
    std::string error = common::AddUserGame(games_, name, shape, kenoStyle);
    if (error.empty()) error = Save(before);
    // On failure the selection stays where it was: SelectedName() is evaluated before Fill clears
    // the list.
    Fill(error.empty() ? name : SelectedName());
    return error;
}

// Runs in three stages, each only if the one before succeeded: the vector, the files on disk, the
// games file. A failure undoes the stages already done, so the names in the list and the names of
// the files keep matching.
std::string GamesDialog::Rename(const std::string& from, const std::string& to) {
    const std::vector<common::UserGame> before = games_;
    std::string error = common::RenameUserGame(games_, from, to);
    // The game's files go with it: its draws, its state and its settings;
    // none onto a file of the new name (then nothing changes).
    std::vector<FileRename> made;
    if (error.empty()) {
        // The old game is looked up in a registry of the copy and the new one in a registry of the
        // changed vector, as neither holds both names. The temporary registries live until the
        // call returns, which keeps the two references valid during it.
        error = RenameGameFiles(dataFolder_, *GameRegistry(before).Find(from),
                                *GameRegistry(games_).Find(to), &made);
        if (!error.empty()) games_ = before;
    }
    if (error.empty()) {
        error = Save(before);
        // Save has put games_ back by itself; the files were moved before it, so the list in made
        // is needed to move them back too.
        if (!error.empty()) UndoRenameGameFiles(dataFolder_, made);
    }
    if (error.empty()) {
        // Earlier entries are carried on to the newest name, so one lookup is enough: A to B and
        // then B to C leaves A pointing to C, and B to C as well.
        for (auto& [first, last] : renamed_)
            if (last == from) last = to;
        // An existing entry is kept because it belongs to the game that first had the name: if A
        // became B and a newly added A then becomes C, A still leads to B.
        if (!renamed_.contains(from)) renamed_[from] = to;
    }
    Fill(error.empty() ? to : from);
    return error;
}

std::string GamesDialog::Remove(const std::string& name) {
    const std::vector<common::UserGame> before = games_;
    std::string error = common::RemoveUserGame(games_, name);
    if (error.empty()) error = Save(before);
    // The list is rebuilt with no name to select, so the first row becomes current whether the
    // removal succeeded or not.
    Fill({});
    return error;
}

const Game* GamesDialog::RenamedGame(const Game& game, const GameRegistry& registry) const {
    if (game.IsOperatorGame()) return nullptr;
    std::string name = game.name;
    if (const auto it = renamed_.find(name); it != renamed_.end()) name = it->second;
    if (name == game.name) return nullptr;
    return registry.Find(name);
}

void GamesDialog::AddClick() {
    AddGameDialog ask(this);
    if (ask.exec() != QDialog::Accepted) return;
    const std::string error = Add(ask.Name(), ask.Shape(), ask.KenoStyle());
    if (!error.empty()) ShowMessage(this, QString::fromStdString(error));
}

void GamesDialog::RenameClick() {
    // The name is read before the modal question and passed on as the old name, so the rename
    // applies to the game the user was asked about.
    const std::string from = SelectedName();
    bool ok = false;
    const QString to =
        QInputDialog::getText(this, QStringLiteral("Rename a game"), QStringLiteral("New name"),
                              QLineEdit::Normal, QString::fromStdString(from), &ok);
    if (!ok) return;
    const std::string error = Rename(from, to.trimmed().toStdString());
    if (!error.empty()) ShowMessage(this, QString::fromStdString(error));
}

void GamesDialog::RemoveClick() {
    const std::string name = SelectedName();
    if (!Ask(this,
             QString::fromStdString(
                 "Remove the game \"" + name +
                 "\"? Its files stay in the data folder: its draws, its state and its settings."),
             QStringLiteral("Remove"), QStringLiteral("Keep")))
        return;
    const std::string error = Remove(name);
    if (!error.empty()) ShowMessage(this, QString::fromStdString(error));
}

}  // namespace analyzer
