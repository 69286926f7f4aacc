// The "Generate" tab of the "Tickets" window: so many different tickets
// drawn uniformly among the combinations the "Filters" set passes, from a
// seed, on a thread of the tab's own; saved as a tickets file, printed.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "analyzer/core/filters.h"
#include "analyzer/core/generator.h"
#include "analyzer/core/history.h"
#include "analyzer/core/tickets.h"
#include "analyzer/gui/joblane.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace analyzer {

class StringGrid;
class TicketsFolder;

class GenerateTab : public QWidget {
    Q_OBJECT
  public:
    // What the tab generates from, asked at each "Generate": the history
    // (its newest draw for "Shared with newest") and the "Filters" set.
    struct Sources {
        std::function<std::shared_ptr<const History>()> snapshot;
        std::function<const FilterSet&()> filters;
        // The game of the tickets (keno spots: s of n).
        std::function<const Game&()> ticketGame;
    };
    GenerateTab(const Game& game, TicketsFolder& folder, Sources sources,
                QWidget* parent = nullptr);
    ~GenerateTab() override;

    // Another game: the tickets generated are dropped.
    void SetGame(const Game& game);

    // Generates with the count and seed of the tab.
    void Generate();
    const std::vector<Ticket>& Generated() const { return generated_; }
    bool SaveGenerated(const QString& path);
    bool Counting() const { return generateLane_.Busy(); }

    // The grids "Copy All" copies.
    std::vector<StringGrid*> CopyGrids() const;

  private:
    void ShowGenerated(uint64_t run, Generation generation, uint64_t seed);
    void NewSeed();
    void ShowGenerateHint();
    void SaveGeneratedClick();

    const Game* game_;
    TicketsFolder& folder_;
    Sources sources_;
    std::vector<Ticket> generated_;
    JobLane generateLane_;
    // The newest run; a result of an older one is dropped.
    uint64_t generateRun_ = 0;

    QSpinBox* countSpin_;
    QLineEdit* seedEdit_;
    QPushButton* newSeedButton_;
    QPushButton* generateButton_;
    QPushButton* saveGeneratedButton_;
    QPushButton* printGeneratedButton_;
    QLabel* generateLabel_;
    QProgressBar* generateProgress_;
    StringGrid* generatedGrid_;
};

}  // namespace analyzer
