// The document's Qt side: loads go through it, and it announces each one,
// so every open window follows a reload without the windows telling each
// other anything.
#pragma once

#include <QObject>
#include <filesystem>

#include "analyzer/core/history.h"

namespace analyzer {

class HistoryNotifier : public QObject {
    Q_OBJECT
  public:
    explicit HistoryNotifier(History& history, QObject* parent = nullptr)
        : QObject(parent), history_(history) {}

    const History& Document() const { return history_; }

    // History::Load, then reloaded().
    LoadReport Load(const std::filesystem::path& path, bool sorted);

  signals:
    void reloaded();

  private:
    History& history_;
};

}  // namespace analyzer
