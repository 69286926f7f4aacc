// The document's Qt side and the one access point of the windows: loads go
// through it, and so do the game, the "as of" draw of the back-test and the
// State thresholds. It keeps the full document and, while an as-of draw is
// set, the document as of that draw (History::AsOf). The main grid shows the
// full one (Document()); every statistics window reads Analysed() and
// follows reloaded(); the run board and the charts follow
// thresholdsChanged(). So every open window follows a reload, another game,
// a new as-of draw or a saved threshold without the windows telling each
// other anything.
#pragma once

#include <QObject>
#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "analyzer/core/history.h"
#include "analyzer/core/tables.h"

namespace analyzer {

class HistoryNotifier : public QObject {
    Q_OBJECT
  public:
    // dataFolder: where the game's files beside its draw file are (the
    // state file and the windows' settings).
    explicit HistoryNotifier(History& history, std::filesystem::path dataFolder = {},
                             QObject* parent = nullptr);

    // The full document, as loaded.
    const History& Document() const { return history_; }
    // What the statistics compute from: the document as of the as-of draw
    // while one is set, else the full document.
    const History& Analysed() const { return cut_ ? *cut_ : history_; }
    const Game& GameOf() const { return history_.GameOf(); }
    const std::filesystem::path& DataFolder() const { return dataFolder_; }

    // The as-of draw's slot in the full document, while one is set.
    std::optional<int> AsOfSlot() const { return asOfSlot_; }
    // Analyses as of the draw in slot of the full document (0 <= slot <
    // DrawCount); asOfChanged() and reloaded() follow when it changes.
    void SetAsOf(int slot);
    // Back to the latest draw ("Latest").
    void ClearAsOf();

    // History::Load, then loaded() and reloaded(). An as-of draw stays set
    // on the draw that carries the same number after the load (the newest of
    // them), wherever its slot now is: an update adds newer draws, and the
    // back-test goes on where it was. When no draw carries it any more, the
    // latest draw counts again.
    LoadReport Load(const std::filesystem::path& path, bool sorted);
    // The same for a draw file of the game: another game than the
    // document's empties the document first (its draws, the as-of draw),
    // then gameChanged() and thresholdsChanged() come before the load's
    // signals, and a file that cannot be read leaves the new game empty.
    LoadReport Load(const Game& game, const std::filesystem::path& path, bool sorted);

    // --- The State thresholds of the game: document state ---------------------------

    // The state file of the game in the data folder.
    std::filesystem::path StateFilePath() const;
    // The thresholds of the "Table" measures remembered for the game in this
    // run: each measure's start ("1") until "State" keeps others.
    const std::vector<std::string>& RememberedThresholds() const;
    // What the State window shows and the run board and the charts count
    // with: the remembered thresholds, with every line of the state file,
    // when there is one, in place of its measure's.
    std::vector<std::string> StateThresholds() const;
    // Keeps the thresholds for the game, writes them to its state file and
    // announces them (thresholdsChanged()). False when the file cannot be
    // written, with *error saying why: they are still kept for the run and
    // announced.
    bool SaveStateThresholds(std::vector<std::string> thresholds, std::string* error = nullptr);
    // The state file's lines as "State" reads them (nothing when there is
    // no file or it cannot be read); what the file was then is kept, and
    // each save keeps what it wrote.
    std::optional<std::vector<std::string>> ReadStateThresholds();
    // Whether another program (another dravix) changed the game's state file
    // since ReadStateThresholds read it or this program saved it; never when
    // neither happened in this run.
    bool StateFileChangedElsewhere() const;
    // Takes the state file's thresholds (another program's) as the game's,
    // read as ReadStateThresholds does, and announces them.
    void TakeStateFileThresholds();

  signals:
    // The full document was loaded (or a load failed and kept it).
    void loaded();
    // The as-of draw was set, moved or cleared.
    void asOfChanged();
    // What Analysed() gives changed: after every load, and every change of
    // the as-of draw.
    void reloaded();
    // The document is now of another game (before its draws are loaded).
    void gameChanged();
    // The State thresholds changed: saved in "State", or another game's.
    void thresholdsChanged();

  private:
    void Cut();

    History& history_;
    std::filesystem::path dataFolder_;
    std::optional<int> asOfSlot_;
    std::string asOfNumber_;
    std::optional<History> cut_;
    // The thresholds "State" kept in this run for the document's game (the
    // measures' own until then).
    std::vector<std::string>& Remembered() const;

    // Per game: the thresholds "State" kept in this run.
    mutable std::map<const Game*, std::vector<std::string>> remembered_;
    // Per game: the state file as this program last read or saved it.
    std::map<const Game*, std::optional<FileStamp>> stateFileSeen_;
};

}  // namespace analyzer
