/*
 * Guards the document, its cut at the as-of draw and the thresholds of each game, and signals
 * every change to them. State is updated before the signals go out, because listeners read it back
 * through the accessors while handling them. The as-of draw is kept both as a slot and as a draw
 * number, since a slot can shift at a load.
 */
#include "analyzer/gui/historynotifier.h"

#include "analyzer/core/asof.h"
#include "analyzer/core/runboard.h"
#include "analyzer/core/tables.h"
#include "common/textfile.h"

namespace analyzer {

HistoryNotifier::HistoryNotifier(History& history, std::filesystem::path dataFolder,
                                 QObject* parent)
    : QObject(parent), history_(history), dataFolder_(std::move(dataFolder)) {}

std::vector<std::string>& HistoryNotifier::Remembered() const {
    // Every game starts with the measures' own thresholds.
    const auto [at, added] = remembered_.try_emplace(&GameOf());
    if (added) at->second = BoardThresholds(GameOf(), {});
    return at->second;
}

void HistoryNotifier::SetAsOf(int slot) {
    // A slot out of range, or the one already set, changes nothing and emits nothing.
    if (slot < 0 || slot >= history_.DrawCount() || asOfSlot_ == slot) return;
    asOfSlot_ = slot;
    asOfNumber_ = history_.DrawNumber(slot);
    Cut();
    emit asOfChanged();
    emit reloaded();
}

void HistoryNotifier::ClearAsOf() {
    if (!asOfSlot_) return;
    asOfSlot_.reset();
    asOfNumber_.clear();
    cut_.reset();
    emit asOfChanged();
    emit reloaded();
}

void HistoryNotifier::Cut() {
    cut_.reset();  // the old cut is not kept while the new one is built
    if (asOfSlot_) cut_ = history_.AsOf(*asOfSlot_);
}

LoadReport HistoryNotifier::Load(const std::filesystem::path& path, bool sorted) {
    LoadReport report = history_.Load(path, sorted);
    const std::optional<int> before = asOfSlot_;
    if (asOfSlot_) {
        // If the draw was at slot 3 and the load put two newer ones ahead of it, it is found again
        // at slot 5. The cut is rebuilt even for an unchanged slot, because it was made from the
        // old document.
        asOfSlot_ = FindDrawSlot(history_, asOfNumber_);
        if (!asOfSlot_) asOfNumber_.clear();
        Cut();
    }
    emit loaded();
    if (before != asOfSlot_) emit asOfChanged();
    emit reloaded();
    return report;
}

LoadReport HistoryNotifier::Load(const Game& game, const std::filesystem::path& path, bool sorted) {
    // Games are compared by address, so each game must be one lasting object; the maps here use
    // the same pointers as keys.
    if (&game != &history_.GameOf()) {
        history_ = History(history_.DecimalSeparator(), game);
        asOfSlot_.reset();
        asOfNumber_.clear();
        cut_.reset();
        emit gameChanged();
        emit thresholdsChanged();
    }
    return Load(path, sorted);
}

std::filesystem::path HistoryNotifier::StateFilePath() const {
    return dataFolder_ / StateFileName(GameOf());
}

const std::vector<std::string>& HistoryNotifier::RememberedThresholds() const {
    return Remembered();
}

std::vector<std::string> HistoryNotifier::StateThresholds() const {
    return BoardThresholds(GameOf(), StateFilePath(), RememberedThresholds());
}

bool HistoryNotifier::SaveStateThresholds(std::vector<std::string> thresholds, std::string* error) {
    const bool saved =
        common::SaveFileAtomically(StateFilePath(), StateFileText(thresholds), error);
    // A failed save leaves the old stamp, so changes are still judged against the last file read
    // or written.
    if (saved) stateFileSeen_[&GameOf()] = StampOf(StateFilePath());
    Remembered() = std::move(thresholds);
    emit thresholdsChanged();
    return saved;
}

std::optional<std::vector<std::string>> HistoryNotifier::ReadStateThresholds() {
    // The stamp first: a change between the two is taken for another
    // program's, and asked about at the save.
    stateFileSeen_[&GameOf()] = StampOf(StateFilePath());
    return ReadStateFile(StateFilePath(), GameOf());
}

bool HistoryNotifier::StateFileChangedElsewhere() const {
    const auto seen = stateFileSeen_.find(&GameOf());
    // A game with no entry, or an entry without a stamp, answers false.
    return seen != stateFileSeen_.end() && seen->second &&
           ChangedSince(StateFilePath(), *seen->second);
}

void HistoryNotifier::TakeStateFileThresholds() {
    std::vector<std::string>& remembered = Remembered();
    if (const auto lines = ReadStateThresholds()) {
        // The shorter length rules: three lines against five thresholds replace the first three
        // and leave the others.
        for (size_t k = 0; k < lines->size() && k < remembered.size(); ++k)
            remembered[k] = (*lines)[k];
    }
    emit thresholdsChanged();
}

}  // namespace analyzer
