#include "analyzer/gui/historynotifier.h"

#include "analyzer/core/asof.h"

namespace analyzer {

void HistoryNotifier::SetAsOf(int slot) {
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
        asOfSlot_ = FindDrawSlot(history_, asOfNumber_);
        if (!asOfSlot_) asOfNumber_.clear();
        Cut();
    }
    emit loaded();
    if (before != asOfSlot_) emit asOfChanged();
    emit reloaded();
    return report;
}

}  // namespace analyzer
