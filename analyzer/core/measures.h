// The one table of measures: every per-draw measure of every grid, written
// once, for any game of k numbers from 1..n. Each measure has
//   - its header, the column header the grids show ("Max-Min", "1..18",
//     "Sum of 19..36", "First Even"), which is also its name everywhere
//     else (charts, filters, the command line);
//   - the grids it stands in (the main grid, "Table", "Table 2") with its
//     width there; "Sum" stands in the main grid and in "Table";
//   - its rule on a draw (its numbers in the order drawn) and the draw
//     before it (the older one; none for the oldest draw);
//   - whether it depends on the order of drawing ("First" does, "Sum"
//     does not);
//   - for a measure that the numbers of a combination alone decide (not
//     the order, not the draw before), the part of the combination it is a
//     function of (`Part`: "Average" and "Sum Even" of the sum, "E > O" of
//     the odd count, "Max-Min" of the smallest and largest number): the
//     filters range over these measures and count through their parts;
//   - the threshold the "State" windows start with, for the measures they
//     count runs of (those of "Table" and "Table 2");
//   - its exact distribution under fair draws, where the statistics library
//     has one.
// The grids, the State windows, the run board, the charts, the filters and
// the exports are all read off this table: nothing else knows a measure by
// column number.
//
// To add a measure: add its rule to `Rule`, its line to the table in
// measures.cpp (header, grids and widths, order dependence, State default)
// and its case to `Evaluate`; every grid, board and chart that lists
// measures of its grid picks it up.
//
//     const MeasureTable& measures = MeasureTable::Of(history.GameOf());
//     for (const Measure* m : measures.OfGrid(GridKind::Table)) ...
//     measures.Value(*measures.Find("Sum"), draw, before);  // 141
#pragma once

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

// The rule of a measure.
enum class Rule {
    MaxMin,         // the largest number minus the smallest
    Average,        // the sum / k, in hundredths ("%.2f" of the average)
    Odd,            // how many numbers are odd
    Even,           // how many are even
    First,          // the first number drawn
    Last,           // the last number drawn
    Min,            // the smallest number
    Max,            // the largest
    BandCount,      // how many numbers lie in the band
    BandSum,        // the sum of those
    EvenOverOdd,    // 1 when more numbers are even than odd, else 0
    EvenUnderOdd,   // 1 when fewer are even than odd
    EvenEqualsOdd,  // 1 when as many are even as odd
    Sum,            // the sum of the numbers
    Prev,           // pairs of equal numbers with the draw before: the numbers shared
    FirstEven,      // 1 when the first number is even
    LastEven,       // ... the last number
    SumEven,        // ... the sum
    MinEven,        // ... the smallest number
    MaxEven,        // ... the largest
};

// What decides a measure's value for a combination: the measure is a
// function (`MeasureTable::FromPart`) of one part of it. Sum, Odd, BandCount
// and BandSum are additive: the sum, over the numbers, of a weight of each
// number (`MeasureTable::PartWeight`: x, 1 for odd, 1 in the band, x in the
// band); Min, Max and Spread are the smallest number, the largest and their
// difference. None: the order of drawing or the draw before decides it too.
enum class Part { None, Sum, Odd, BandCount, BandSum, Min, Max, Spread };

struct Placement {
    GridKind grid;
    int width;  // the column's width in that grid, in pixels
};

struct Measure {
    std::string header;
    Rule rule;
    int band = 0;                       // BandCount and BandSum: which band, 0 to 2
    std::vector<Placement> placements;  // in the order of the grids
    // Average only: its values are hundredths, written with two decimals.
    int decimals = 0;
    // The text in front of the value in the main grid ("    " for "Max-Min").
    std::string_view mainPrefix;
    bool orderDependent = false;
    // The part of a combination the measure is a function of; None for
    // "First", "Last", "First Even", "Last Even" and "Prev".
    Part part = Part::None;
    // The threshold "State" ("1") or "State 2" ("0.5") starts with; empty
    // for a measure that no State window counts.
    std::string_view stateDefault;
    // Its place in the list of measures with an exact distribution (1, 2,
    // ...), 0 for none.
    int distributionRank = 0;

    bool In(GridKind grid) const;
    int Width(GridKind grid) const;
    bool HasState() const { return !stateDefault.empty(); }
    // Whether a combination's numbers alone decide the measure.
    bool CombinationDecides() const { return part != Part::None; }
};

class MeasureTable {
  public:
    // The table of the game, built on first use and kept for the program's
    // run.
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
    // (newest first): out[slot]. One loop per measure, the rule inlined.
    void Column(const Measure& measure, const DrawTable& draws, std::vector<int>& out) const;
    // The law of the measure's value under fair draws of the game, exact;
    // nothing when the statistics library has none.
    const stats::Distribution* Distribution(const Measure& measure) const;

  private:
    explicit MeasureTable(const Game& game);

    const Game& game_;
    std::array<stats::Band, 3> bands_;
    std::vector<Measure> measures_;
    std::vector<const Measure*> grids_[3];
    std::vector<const Measure*> stateMeasures_;
    std::vector<const Measure*> distributed_;
    std::vector<const Measure*> combination_;
};

// The rules that other code needs on their own (the main grid's measures
// and the draw-to-draw measure).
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
