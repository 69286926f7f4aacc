/*
 * Lets the user check and correct how a foreign history file is read before it becomes a draw
 * file. The constructor builds the fields and runs Preview, which turns the fields into options,
 * parses the bytes held in memory into result_ and has ShowResult and ShowLayout display it. Later
 * changes to the game, shape or layout fields take the same path again. ImportClick parses nothing
 * itself: it writes what the last reading left in result_, so a Preview must come before it.
 * ChosenGame serves both and decides which game's shape applies.
 */
#include "analyzer/gui/importdialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

#include "analyzer/core/drawfile.h"
#include "analyzer/gui/flowlayout.h"
#include "analyzer/gui/formutil.h"
#include "common/gamesfile.h"
#include "common/replacedrawfile.h"

namespace analyzer {
namespace {

// The rows of the preview: the first rows of the file as read.
constexpr int kPreviewRows = 50;

const char* const kSeparators[] = {";", ",", "tab", "space", "|"};
const char* const kDateForms[] = {"DMY", "MDY", "YMD", "none"};
// The position in this list matters: with "as found" put in front as entry 0, Preview casts the
// combo's index straight to common::ImportOrder. A new or moved entry needs the same change in
// that enum.
const char* const kOrders[] = {"by date, newest first", "as in the file (newest first)",
                               "the file's turned round (oldest first)"};

// The shape is added only when it tells more than the name: a game named as its own shape, say
// "6x49", appears once, while "Lotto" of that shape becomes "Lotto  (6x49)".
QString GameText(const Game& game) {
    const std::string shape = common::ShapeName(game.Shape());
    return QString::fromStdString(shape == game.name ? game.name : game.name + "  (" + shape + ")");
}

// Joins the first count numbers with single blanks: 3, 17, 42 with count 3 gives "3 17 42". A
// count of 0 gives an empty text, as for a game without bonus numbers.
std::string NumbersText(const uint8_t* numbers, int count) {
    std::string s;
    for (int i = 0; i < count; ++i)
        s.append(i ? " " : "").append(std::to_string(numbers[i]));
    return s;
}

}  // namespace

ImportDialog::ImportDialog(std::filesystem::path file, std::string bytes,
                           std::filesystem::path dataFolder, const GameRegistry& games,
                           const Game& game, QWidget* parent)
    : QDialog(parent),
      file_(std::move(file)),
      bytes_(std::move(bytes)),
      dataFolder_(std::move(dataFolder)),
      games_(games) {
    setObjectName(QStringLiteral("TForm_import"));
    setWindowTitle(QStringLiteral("Import"));
    SetDesignFont(this);

    fileLabel_ = new QLabel(QString::fromStdString(file_.string()), this);
    fileLabel_->setObjectName(QStringLiteral("Label_file"));
    gameCombo_ = new QComboBox(this);
    gameCombo_->setObjectName(QStringLiteral("ComboBox_game"));
    // The entries follow the order of games_.All(), so a combo index is also an index into the
    // registry. ChosenGame relies on this, and on the entry for a new game being the last one.
    for (const Game* g : games_.All())
        gameCombo_->addItem(GameText(*g), QString::fromStdString(g->name));
    gameCombo_->addItem(QStringLiteral("A new game of my own"));
    // Matched by address, not by name. A game that is not among the registry's pointers selects
    // the last entry, and its shape is filled in below so that the first reading can already use
    // it.
    const auto at = std::find(games_.All().begin(), games_.All().end(), &game);
    gameCombo_->setCurrentIndex(at == games_.All().end()
                                    ? gameCombo_->count() - 1
                                    : static_cast<int>(at - games_.All().begin()));
    newNameEdit_ = new QLineEdit(this);
    newNameEdit_->setObjectName(QStringLiteral("Edit_name"));
    newNameEdit_->setPlaceholderText(QStringLiteral("the new game's name"));
    newShapeEdit_ = new QLineEdit(this);
    newShapeEdit_->setObjectName(QStringLiteral("Edit_shape"));
    newShapeEdit_->setPlaceholderText(QStringLiteral("6x49, 6x59+1, 5x50+2x12"));
    if (at == games_.All().end())
        newShapeEdit_->setText(QString::fromStdString(common::ShapeName(game.Shape())));

    separatorCombo_ = new QComboBox(this);
    separatorCombo_->setObjectName(QStringLiteral("ComboBox_separator"));
    separatorCombo_->addItem(QStringLiteral("as found"));
    // The text is stored as the item's data too, because Preview reads the data. Entry 0 has none
    // and stands for no choice.
    for (const char* s : kSeparators)
        separatorCombo_->addItem(QString::fromLatin1(s), QString::fromLatin1(s));
    dateCombo_ = new QComboBox(this);
    dateCombo_->setObjectName(QStringLiteral("ComboBox_dateFormat"));
    dateCombo_->addItem(QStringLiteral("as found"));
    for (const char* s : kDateForms)
        dateCombo_->addItem(QString::fromLatin1(s), QString::fromLatin1(s));
    columnsEdit_ = new QLineEdit(this);
    columnsEdit_->setObjectName(QStringLiteral("Edit_columns"));
    columnsEdit_->setToolTip(
        QStringLiteral("Columns from 1: date=N,number=N,main=A-B,bonus=A-B (0: none; one "
                       "column: a field of all the numbers). Empty: as found."));
    orderCombo_ = new QComboBox(this);
    orderCombo_->setObjectName(QStringLiteral("ComboBox_order"));
    orderCombo_->addItem(QStringLiteral("as found"));
    for (const char* s : kOrders)
        orderCombo_->addItem(QString::fromLatin1(s));

    previewTable_ = new QTableWidget(0, 5, this);
    previewTable_->setObjectName(QStringLiteral("StringGrid_preview"));
    previewTable_->setHorizontalHeaderLabels({QStringLiteral("Line"), QStringLiteral("\u2116"),
                                              QStringLiteral("Date"), QStringLiteral("Numbers"),
                                              QStringLiteral("Bonus")});
    previewTable_->verticalHeader()->hide();
    previewTable_->verticalHeader()->setDefaultSectionSize(20);
    previewTable_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    previewTable_->horizontalHeader()->setStretchLastSection(true);
    detectedText_ = new QPlainTextEdit(this);
    detectedText_->setObjectName(QStringLiteral("Memo_detected"));
    detectedText_->setReadOnly(true);
    leftOutList_ = new QListWidget(this);
    leftOutList_->setObjectName(QStringLiteral("ListBox_leftOut"));
    importButton_ = new QPushButton(QStringLiteral("Import"), this);
    importButton_->setObjectName(QStringLiteral("Button_import"));
    importButton_->setDefault(true);
    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton_->setObjectName(QStringLiteral("Button_cancel"));

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("File:"), fileLabel_);
    fields->addRow(QStringLiteral("Game:"), gameCombo_);
    auto* newGame = new QHBoxLayout;
    newGame->addWidget(newNameEdit_);
    newGame->addWidget(newShapeEdit_);
    fields->addRow(QStringLiteral("New game:"), newGame);
    // One line, or more in a narrow window: each box with its label.
    auto* layoutRow = new FlowLayout;
    layoutRow->setSpacing(12);
    const auto pair = [this](const QString& text, QWidget* box) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(new QLabel(text, this));
        row->addWidget(box);
        return row;
    };
    layoutRow->addLayout(pair(QStringLiteral("Separator:"), separatorCombo_));
    layoutRow->addLayout(pair(QStringLiteral("Dates:"), dateCombo_));
    layoutRow->addLayout(pair(QStringLiteral("Order:"), orderCombo_));
    fields->addRow(layoutRow);
    // The lists give up height first on a low screen, down to a few lines.
    const int line = fontMetrics().height();
    previewTable_->setMinimumHeight(4 * line);
    detectedText_->setMinimumHeight(2 * line + 8);
    leftOutList_->setMinimumHeight(2 * line + 8);
    fields->addRow(QStringLiteral("Columns:"), columnsEdit_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(importButton_);
    buttons->addWidget(cancelButton_);
    auto* main = new QVBoxLayout(this);
    main->addLayout(fields);
    main->addWidget(new QLabel(QStringLiteral("The first rows as read:"), this));
    // Spare height is shared 3:1:1 between the table, the report and the lines left out.
    main->addWidget(previewTable_, 3);
    main->addWidget(new QLabel(QStringLiteral("Found:"), this));
    main->addWidget(detectedText_, 1);
    main->addWidget(new QLabel(QStringLiteral("Lines left out:"), this));
    main->addWidget(leftOutList_, 1);
    main->addLayout(buttons);
    resize(720, 640);

    // ShowResult changes widgets itself; while it does, showing_ keeps a signal from them from
    // starting another reading inside the current one.
    const auto again = [this] {
        if (!showing_) Preview();
    };
    // Connected only now, after the combos are filled and set, so that building the dialog does
    // not set off readings with half the widgets missing.
    connect(gameCombo_, &QComboBox::currentIndexChanged, this, again);
    // editingFinished waits for Enter or the loss of focus, so a half-typed shape is not parsed at
    // each key. The name field is not connected at all: a name does not affect the reading and is
    // first looked at in ImportClick.
    connect(newShapeEdit_, &QLineEdit::editingFinished, this, again);
    connect(separatorCombo_, &QComboBox::currentIndexChanged, this, again);
    connect(dateCombo_, &QComboBox::currentIndexChanged, this, again);
    connect(orderCombo_, &QComboBox::currentIndexChanged, this, again);
    connect(columnsEdit_, &QLineEdit::editingFinished, this, again);
    // On an error the dialog stays open with its fields intact, so the user can correct them and
    // try again. The caller sees Accepted only after the draw file is written.
    connect(importButton_, &QPushButton::clicked, this, [this] {
        const std::string error = ImportClick();
        if (!error.empty()) {
            QMessageBox::warning(this, windowTitle(), QString::fromStdString(error));
            return;
        }
        accept();
    });
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    // Must stay last: it reads and fills nearly every widget made above, and gives result_ its
    // first content.
    Preview();
}

// Besides finding the game, this enables the name and shape fields only while the last entry is
// chosen. A registry game's pointer comes from games_, so it should not be kept across an
// assignment to games_.
const Game* ImportDialog::ChosenGame(std::string* error) const {
    const int index = gameCombo_->currentIndex();
    const bool own = index == gameCombo_->count() - 1;
    newNameEdit_->setEnabled(own);
    newShapeEdit_->setEnabled(own);
    if (!own) return games_.All()[static_cast<size_t>(index)];
    const Game* game =
        common::GameOfShapeName(newShapeEdit_->text().trimmed().toStdString(), error);
    // A general message, used only when the shape was refused without a reason of its own.
    if (!game && error && error->empty())
        *error = "Error - a game is a name KxN, KxN+J or KxN+JxM, not \"" +
                 newShapeEdit_->text().trimmed().toStdString() + "\"!";
    return game;
}

void ImportDialog::Preview() {
    std::string error;
    const Game* game = ChosenGame(&error);
    if (!game) {
        // The old reading is dropped and the reason kept in its place, so that neither Result()
        // nor ImportClick can use draws read for another game.
        result_ = {};
        result_.error = error;
        detectedText_->setPlainText(QString::fromStdString(error));
        previewTable_->setRowCount(0);
        leftOutList_->clear();
        importButton_->setEnabled(false);
        return;
    }
    common::ImportOptions options;
    // Gives an empty string for entry 0, "as found", and the item's data for the others: "tab" for
    // the third separator.
    const auto chosen = [](const QComboBox* combo) {
        return combo->currentIndex() > 0 ? combo->currentData().toString().toStdString()
                                         : std::string();
    };
    error = common::ParseImportOptions(chosen(separatorCombo_), chosen(dateCombo_),
                                       columnsEdit_->text().trimmed().toStdString(), options);
    // The order has no text form, so it is set here from the index: 0 is "as found", 2 is "as in
    // the file (newest first)".
    options.order = static_cast<common::ImportOrder>(orderCombo_->currentIndex());
    if (!error.empty()) {
        detectedText_->setPlainText(QString::fromStdString(error));
        importButton_->setEnabled(false);
        return;
    }
    // Always parses the bytes handed to the constructor; a change to the file on disk while the
    // dialog is open is not seen.
    result_ = common::ImportHistory(bytes_, *game, options, games_.All());
    ShowResult(*game);
}

void ImportDialog::ShowResult(const Game& game) {
    showing_ = true;
    previewTable_->setRowCount(0);
    // 12 draws give 12 rows, 3000 give 50, and a reading without draws leaves the table empty.
    const int rows = std::min<int>(kPreviewRows, static_cast<int>(result_.fileOrder.size()));
    previewTable_->setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        // fileOrder holds indices into draws. Going through it shows the rows as they stand in the
        // file, whatever order draws itself has, so they can be compared with the source.
        const common::ImportedDraw& draw = result_.draws[result_.fileOrder[static_cast<size_t>(r)]];
        // One cell for each header label, in the same order; the 5 in the loop and in the table's
        // constructor must change along with them.
        const std::string cells[] = {std::to_string(draw.line), draw.number,
                                     common::DateToken(draw.date),
                                     NumbersText(draw.main.data(), game.drawn),
                                     NumbersText(draw.bonus.data(), game.bonusDrawn)};
        for (int c = 0; c < 5; ++c)
            previewTable_->setItem(r, c, new QTableWidgetItem(QString::fromStdString(cells[c])));
    }
    previewTable_->resizeColumnsToContents();
    detectedText_->setPlainText(QString::fromStdString(common::ImportReport(result_, game)));
    leftOutList_->clear();
    for (const std::string& line : result_.leftOut)
        leftOutList_->addItem(QString::fromStdString(line));
    // leftOut may hold fewer lines than were counted: with 130 counted and 100 held, the last
    // entry reads "... and 30 more".
    if (result_.leftOutCount > result_.leftOut.size())
        leftOutList_->addItem(
            QStringLiteral("... and %1 more").arg(result_.leftOutCount - result_.leftOut.size()));
    ShowLayout(game);
    // A reading that ended in an error is still shown with its report, but cannot be imported.
    importButton_->setEnabled(result_.error.empty());
    showing_ = false;
}

void ImportDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance on restoring a minimised
    // window; centring then would undo a move by the user.
    if (!event->spontaneous()) CentreOn(this, parentWidget());
}

void ImportDialog::ShowLayout(const Game& game) {
    // What was found stands in the fields left "as found".
    if (!result_.error.empty()) return;
    // Only the label of entry 0 changes. Its index and missing data stay, so the next Preview
    // still treats it as no choice.
    const auto found = [](QComboBox* combo, const std::string& text) {
        combo->setItemText(0, QString::fromStdString("as found: " + text));
    };
    found(separatorCombo_,
          result_.layout.json ? "JSON" : common::SeparatorText(result_.layout.separator));
    found(dateCombo_, common::DateFormatText(result_.layout));
    // A placeholder is not part of text(), so the columns found are shown while the field still
    // counts as empty.
    if (columnsEdit_->text().trimmed().isEmpty())
        columnsEdit_->setPlaceholderText(
            QString::fromStdString(common::ColumnsText(result_.layout, game.bonusDrawn)));
}

std::string ImportDialog::ImportClick() {
    std::string error;
    const Game* game = ChosenGame(&error);
    if (!game) return error;
    // Checked before anything is written, so a failed reading does not add a new game to the games
    // file.
    if (!result_.error.empty()) return result_.error;
    std::string name = game->name;
    if (gameCombo_->currentIndex() == gameCombo_->count() - 1) {
        // A new game of the user's own: into the games file first.
        std::vector<common::UserGame> userGames = games_.UserGames();
        // Until here name is that of the game made from the shape; the user's own name replaces it
        // for the games file and the lookup below.
        name = newNameEdit_->text().trimmed().toStdString();
        error = common::AddUserGame(userGames, name, newShapeEdit_->text().trimmed().toStdString());
        if (!error.empty()) return error;
        if (!common::WriteGamesFile(dataFolder_ / common::kGamesFileName, userGames, &error))
            return error;
        // Rebuilt so that Find below knows the new name. In this branch game came from the shape,
        // not from games_, so it is still used after the assignment.
        games_ = GameRegistry(userGames);
    }
    const Game* target = games_.Find(name);
    if (!target) return "Error - unknown game \"" + name + "\"!";
    // For a new game two objects work together: target, found by the user's name, gives the file
    // name, and game gives the shape the draws were read with.
    const common::ReplaceOutcome written = common::ReplaceDrawFile(
        dataFolder_ / DrawFileName(*target), common::DrawFileText(result_, *game));
    if (written.status == common::ReplaceOutcome::Status::Failed) return written.error;
    // Set only after the write, so ImportedGame() stays empty until an import has succeeded. It is
    // a name, not a pointer, because the main window looks it up in a registry it loads afresh.
    importedGame_ = name;
    return "";
}

}  // namespace analyzer
