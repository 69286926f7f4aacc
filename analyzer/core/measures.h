// The one table of measures: every per-draw measure of every grid, written
// once, for any game of k numbers from 1..n. Each row of the table
// (MakeMeasures in measures.cpp) tells everything about its measure:
//   - its header, the column header the grids show ("Max-Min", "1..18",
//     "Sum of 19..36", "First Even"), which is also its name everywhere
//     else (charts, filters, the command line);
//   - the grids it stands in (the main grid, "Table", "Table 2") with its
//     width there; "Sum" stands in the main grid and in "Table";
//   - its rule, written once: for a measure that the numbers of a
//     combination alone decide, the part of the combination it is a
//     function of (`Part`: "Average" and "Sum Even" of the sum, "E > O" of
//     the odd count, "Max-Min" of the smallest and largest number) and the
//     function (`Measure::fromPart`); for any other ("First" depends on the
//     order of drawing, "Prev" on the draw before), its rule on a draw (its
//     numbers in the order drawn) and the draw before it (`Measure::rule`);
//   - its exact distribution under fair draws, where the statistics library
//     has one, and its place in the charts' list of them;
//   - whether it is a flag (0 or 1 only: "State" shows no run below the
//     threshold for one);
//   - the games it is shown for: a measure that cannot vary in a game is
//     left out of all its views ("E = O" where k is odd);
//   - the threshold the "State" windows start with, and where its controls
//     stand there (the line of columns and the room it takes).
// The grids and their column numbers, the State windows and their layout,
// the state file's lines, the run board, the charts, the filters and the
// exports are all read off this table: nothing else knows a measure by
// column number.
//
// To add a measure: add its row to MakeMeasures (and its rule, when it is
// not one of the parts); every grid, board, chart and filter that lists
// measures of its grid picks it up. A measure of "Table" adds a line to the
// state file, after those of the measures before it.
// scripts/check-measure-row.sh builds the tests with one more row and shows
// that only the tests whose expected texts list the measures change.
//
//     const MeasureTable& measures = MeasureTable::Of(game);
//     for (const Measure* m : measures.OfGrid(GridKind::Table)) ...
//     measures.Value(*measures.Find("Sum"), draw, before);  // 141
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analyzer/core/drawfile.h"
#include "analyzer/core/game.h"
#include "analyzer/stats/distributions.h"

namespace analyzer {

// The grids of per-draw measures.
enum class GridKind { Main, Table, Table2 };

// What decides a measure's value for a combination: the measure is a
// function (`Measure::fromPart`) of one part of it. Sum, Odd, BandCount,
// BandSum and Weighted are additive: the sum, over the numbers, of a weight
// of each number (`MeasureTable::PartWeight`: x, 1 for odd, 1 in the band,
// x in the band, the measure's own `Measure::weight`); Min, Max and Spread
// are the smallest number, the largest and their difference. None: the
// order of drawing or the draw before decides it too.
enum class Part { None, Sum, Odd, BandCount, BandSum, Weighted, Min, Max, Spread };

struct Placement {
    GridKind grid;
    int width;  // the column's width in that grid, in pixels
};

// Where a measure's four controls stand in its State window: on which line
// of columns (0 the first, 120 pixels further down each next one), and how
// far right of its left edge the next column of the line starts.
struct StatePlace {
    int line = 0;
    int advance = 50;
};

struct Measure {
    std::string header;
    int band = 0;                       // BandCount and BandSum: which band, 0 to 2
    std::vector<Placement> placements;  // in the order of the grids
    // Average only: its values are hundredths, written with two decimals.
    int decimals = 0;
    // The text in front of the value in the main grid ("    " for "Max-Min").
    std::string_view mainPrefix;
    bool orderDependent = false;
    // The draw before decides it too ("Prev": the numbers it shares with it).
    bool usesBefore = false;

    // The rule. With a part: the value from the part's value and k, the
    // numbers per draw. Without one: the value from a draw and the draw
    // before it (empty for the oldest draw of a history).
    Part part = Part::None;
    int (*fromPart)(int partValue, int k) = nullptr;
    // Part::Weighted: the weight of a number.
    int (*weight)(int number) = nullptr;
    int (*rule)(DrawNumbers draw, DrawNumbers before) = nullptr;

    // The exact law of its values under fair draws, from the statistics
    // library's distributions of the game and the measure's band; none for
    // most. distributionRank: its place in the list of measures with a law
    // (1, 2, ...).
    const stats::Distribution* (*distribution)(const stats::GameDistributions&, int band) = nullptr;
    int distributionRank = 0;

    // Its values are 0 and 1 only.
    bool flag = false;
    // The games whose views show it; every game when not set.
    bool (*shownFor)(const Game&) = nullptr;

    // The threshold "State" ("1") or "State 2" ("0.5") starts with; empty
    // for a measure that no State window counts.
    std::string_view stateDefault;
    StatePlace statePlace;
    // Its line in the state file (0 the first), for a measure of "Table";
    // -1 for any other. Measures that a game does not show keep their lines,
    // so every game's state file has the same lines.
    int stateLine = -1;

    bool In(GridKind grid) const;
    int Width(GridKind grid) const;
    bool HasState() const { return !stateDefault.empty(); }
    // Whether a combination's numbers alone decide the measure.
    bool CombinationDecides() const { return part != Part::None; }
    bool ShownFor(const Game& game) const { return !shownFor || shownFor(game); }
};

class MeasureTable {
  public:
    // The table of the game, built on first use and kept for the program's
    // run: the measures the game shows.
    static const MeasureTable& Of(const Game& game);

    const Game& GameOf() const { return game_; }
    const std::vector<Measure>& All() const { return measures_; }
    // The measures of a grid, in column order.
    const std::vector<const Measure*>& OfGrid(GridKind grid) const;
    // The measure with this header (the first, where "Sum" stands twice);
    // nothing for any other name.
    const Measure* Find(std::string_view header) const;
    // The measures of the State windows ("Table", then "Table 2"): the rows
    // of the run board.
    const std::vector<const Measure*>& StateMeasures() const { return stateMeasures_; }
    // The lines of the state file: one per measure of "Table" in the whole
    // table, shown in this game or not.
    int StateLineCount() const { return static_cast<int>(stateLineDefaults_.size()); }
    // The threshold each line of the state file starts with.
    const std::vector<std::string>& StateLineDefaults() const { return stateLineDefaults_; }
    // The measures whose exact distribution is known, in rank order.
    const std::vector<const Measure*>& DistributionMeasures() const { return distributed_; }
    // The measures a combination alone decides (CombinationDecides), in
    // table order: the measures a filter ranges over.
    const std::vector<const Measure*>& CombinationMeasures() const { return combination_; }

    // The measure's part for a combination, from its parts: an additive
    // part adds PartWeight(measure, x) for each number x; Min, Max and
    // Spread are as named. A measure without a part gives 0 everywhere.
    int PartWeight(const Measure& measure, int number) const;
    // The measure's value when its part has the value partValue (Value()
    // of any combination with that part).
    int FromPart(const Measure& measure, int partValue) const;

    // The measure's value for a draw (numbers in the order drawn) and the
    // draw before it (empty for the oldest draw of a history).
    int Value(const Measure& measure, DrawNumbers draw, DrawNumbers before) const;
    // The values of the measure for every draw of the table, in slot order
    // (newest first): out[slot].
    void Column(const Measure& measure, const DrawTable& draws, std::vector<int>& out) const;
    // The law of the measure's value under fair draws of the game, exact;
    // nothing when the statistics library has none.
    const stats::Distribution* Distribution(const Measure& measure) const;

  private:
    explicit MeasureTable(const Game& game);

    const Game& game_;
    std::array<stats::Band, 3> bands_;
    std::vector<Measure> measures_;
    std::vector<std::string> stateLineDefaults_;
    std::vector<const Measure*> grids_[3];
    std::vector<const Measure*> stateMeasures_;
    std::vector<const Measure*> distributed_;
    std::vector<const Measure*> combination_;
};

// The rules that other code needs on their own (the main grid's measures
// and the draw-to-draw measure): the very functions the table's rows use.
int CalcMaxMin(DrawNumbers draw);
int CalcSum(DrawNumbers draw);
int CountOdd(DrawNumbers draw);
int CountEven(DrawNumbers draw);
// The average in hundredths, as "%.2f" rounds sum / k (k of 3, 5, 6 or 20
// never puts it halfway between two hundredths).
int AverageHundredths(DrawNumbers draw);
double CalcAverage(DrawNumbers draw);
// Pairs (a, b) with number a of draw equal to number b of before: with k
// different numbers each, how many numbers the two draws share.
int CalcPrev(DrawNumbers draw, DrawNumbers before);
// CalcPrev of the draw in slot and the one after it in the table (the draw
// before it); 0 for the last slot.
int CalcPrev(const DrawTable& table, int slot);

}  // namespace analyzer
