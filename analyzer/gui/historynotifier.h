// The document's Qt side and the one access point of the windows: loads go
// through it, and so does the "as of" draw of the back-test. It keeps the
// full document and, while an as-of draw is set, the document as of that
// draw (History::AsOf). The main grid shows the full one (Document()); every
// statistics window reads Analysed() and follows reloaded(), so every open
// window follows a reload or a new as-of draw without the windows telling
// each other anything.
#pragma once

#include <QObject>
#include <filesystem>
#include <optional>
#include <string>

#include "analyzer/core/history.h"

namespace analyzer {

class HistoryNotifier : public QObject {
    Q_OBJECT
  public:
    explicit HistoryNotifier(History& history, QObject* parent = nullptr)
        : QObject(parent), history_(history) {}

    // The full document, as loaded.
    const History& Document() const { return history_; }
    // What the statistics compute from: the document as of the as-of draw
    // while one is set, else the full document.
    const History& Analysed() const { return cut_ ? *cut_ : history_; }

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

  signals:
    // The full document was loaded (or a load failed and kept it).
    void loaded();
    // The as-of draw was set, moved or cleared.
    void asOfChanged();
    // What Analysed() gives changed: after every load, and every change of
    // the as-of draw.
    void reloaded();

  private:
    void Cut();

    History& history_;
    std::optional<int> asOfSlot_;
    std::string asOfNumber_;
    std::optional<History> cut_;
};

}  // namespace analyzer
