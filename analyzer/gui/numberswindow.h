// The "Numbers" window: per-number figures of the document in one tab (one
// row per number 1..n of its game, with the hits in the last N draws for the N of its
// edit box, beside what fair draws give in them: hot and cold) and the most
// frequent pairs and triples in the "Pairs" and "Triples" tabs. It follows every
// reload. A header click sorts a grid; a double-click copies a column and
// the popup menu's "Copy All" the grid of the tab shown, both in the order
// shown. N is kept in a settings file of the game's in the data folder. A game
// with a second pool shows its bonus numbers under the numbers, a block of
// their own (one row per number of that pool).
#pragma once

#include <QDialog>
#include <filesystem>

#include "analyzer/gui/formutil.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QTabWidget;

namespace analyzer {

class HistoryNotifier;
class StringGrid;

class NumbersWindow : public QDialog {
    Q_OBJECT
  public:
    NumbersWindow(HistoryNotifier& history, QWidget* parent);
    ~NumbersWindow() override;

    int RecentCount() const { return recentCount_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void Rebuild();
    void RebuildNumbers();
    void RecentCountEdited(const QString& text);
    void GridDblClick(StringGrid* grid);
    void CopyAll1Click();
    StringGrid* ShownGrid() const;
    void ShowBonusBlock();

    HistoryNotifier& history_;
    std::filesystem::path settingsFile_;
    int recentCount_;
    SettingsSaveNotice saveNotice_;
    // The grids wait for the next show (none yet, or a reload came while
    // the window was hidden).
    bool stale_ = true;
    QTabWidget* tabs_;
    QLineEdit* recentEdit_;
    StringGrid* numbersGrid_;
    // The second pool of a game with one, a block of its own under the
    // numbers; hidden for the other games.
    QLabel* bonusLabel_;
    StringGrid* bonusGrid_;
    StringGrid* pairsGrid_;
    StringGrid* triplesGrid_;
    QMenu* popupMenu_;
    QAction* copyAllAction_;
};

}  // namespace analyzer
