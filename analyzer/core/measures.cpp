#include "analyzer/core/measures.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <mutex>

namespace analyzer {
namespace {

// The per-number weight of an additive part; own: a Weighted part's.
constexpr int Weight(Part part, stats::Band band, int x, int (*own)(int) = nullptr) {
    const bool inBand = x >= band.low && x <= band.high;
    switch (part) {
        case Part::Weighted:
            return own(x);
        case Part::Sum:
            return x;
        case Part::Odd:
            return x % 2;
        case Part::BandCount:
            return inBand ? 1 : 0;
        case Part::BandSum:
            return inBand ? x : 0;
        default:
            return 0;
    }
}

int Size(DrawNumbers d) {
    return static_cast<int>(d.size());
}

// Calls f with the part's rule as a callable partOf(draw) -> int (the sum
// of its weights, or its smallest number, its largest or their difference)
// and returns what f returns: the switch is taken once, and the rule is
// inlined into whatever loop f runs it in.
template <typename F>
decltype(auto) WithPart(Part part, stats::Band band, int (*own)(int), F&& f) {
    using D = DrawNumbers;
    const auto additive = [&](auto weight) {
        return f([weight](D d) {
            int value = 0;
            for (const uint8_t x : d)
                value += weight(x);
            return value;
        });
    };
    switch (part) {
        case Part::Min:
            return f([](D d) { return static_cast<int>(*std::min_element(d.begin(), d.end())); });
        case Part::Max:
            return f([](D d) { return static_cast<int>(*std::max_element(d.begin(), d.end())); });
        case Part::Spread:
            return f([](D d) { return CalcMaxMin(d); });
        case Part::Sum:
            return additive([](int x) { return Weight(Part::Sum, {}, x); });
        case Part::Odd:
            return additive([](int x) { return Weight(Part::Odd, {}, x); });
        case Part::BandCount:
            return additive([band](int x) { return Weight(Part::BandCount, band, x); });
        case Part::BandSum:
            return additive([band](int x) { return Weight(Part::BandSum, band, x); });
        default:  // Weighted (None has no part: 0)
            return additive([own](int x) { return own ? own(x) : 0; });
    }
}

// The part of a draw (a combination).
int PartOf(Part part, stats::Band band, DrawNumbers d, int (*own)(int) = nullptr) {
    return WithPart(part, band, own, [d](auto partOf) { return partOf(d); });
}

// The rules of the measures, each written once; those of a part take the
// part's value and k, the numbers per draw.
constexpr int Itself(int value, int) {
    return value;
}
constexpr int EvenOfOdd(int odd, int k) {
    return k - odd;
}
// "%.2f" of sum / k in hundredths, rounded half up.
constexpr int AverageOfSum(int sum, int k) {
    return (200 * sum + k) / (2 * k);
}
constexpr int EvenFlag(int value, int) {
    return value % 2 == 0 ? 1 : 0;
}
constexpr int EvenOverOdd(int odd, int k) {
    return EvenOfOdd(odd, k) > odd ? 1 : 0;
}
constexpr int EvenUnderOdd(int odd, int k) {
    return EvenOfOdd(odd, k) < odd ? 1 : 0;
}
constexpr int EvenEqualsOdd(int odd, int k) {
    return EvenOfOdd(odd, k) == odd ? 1 : 0;
}
int FirstDrawn(DrawNumbers d, DrawNumbers) {
    return d.front();
}
int LastDrawn(DrawNumbers d, DrawNumbers) {
    return d.back();
}
int FirstEven(DrawNumbers d, DrawNumbers before) {
    return EvenFlag(FirstDrawn(d, before), Size(d));
}
int LastEven(DrawNumbers d, DrawNumbers before) {
    return EvenFlag(LastDrawn(d, before), Size(d));
}
// As many even numbers as odd ones is possible only when k is even.
bool KIsEven(const Game& game) {
    return game.drawn % 2 == 0;
}
#ifdef DRAVIX_TEST_MEASURE
// A measure of test builds only (DRAVIX_TEST_MEASURE), to show what adding
// one row to the table changes: how many numbers are multiples of 3.
constexpr int MultipleOfThree(int x) {
    return x % 3 == 0 ? 1 : 0;
}
#endif

std::string BandText(const stats::Band& band) {
    return std::to_string(band.low) + ".." + std::to_string(band.high);
}

// One row of the table, written as one expression.
struct Row {
    Measure m;
    Row(std::string header, std::vector<Placement> placements) {
        m.header = std::move(header);
        m.placements = std::move(placements);
    }
    Row& Of(Part part, int (*fromPart)(int, int)) {
        m.part = part;
        m.fromPart = fromPart;
        return *this;
    }
    Row& Weight(int (*weight)(int)) {
        m.weight = weight;
        return *this;
    }
    Row& Rule(int (*rule)(DrawNumbers, DrawNumbers)) {
        m.rule = rule;
        return *this;
    }
    Row& Band(int band) {
        m.band = band;
        return *this;
    }
    Row& OrderDependent() {
        m.orderDependent = true;
        return *this;
    }
    Row& UsesBefore() {
        m.usesBefore = true;
        return *this;
    }
    Row& Decimals(int decimals) {
        m.decimals = decimals;
        return *this;
    }
    Row& Prefix(std::string_view prefix) {
        m.mainPrefix = prefix;
        return *this;
    }
    Row& Law(int rank,
             const stats::Distribution* (*distribution)(const stats::GameDistributions&, int)) {
        m.distributionRank = rank;
        m.distribution = distribution;
        return *this;
    }
    Row& Flag() {
        m.flag = true;
        return *this;
    }
    Row& ShownFor(bool (*shownFor)(const Game&)) {
        m.shownFor = shownFor;
        return *this;
    }
    Row& State(std::string_view threshold, StatePlace place) {
        m.stateDefault = threshold;
        m.statePlace = place;
        return *this;
    }
};

using Laws = stats::GameDistributions;

// The table, in one order that serves every grid: the main grid's measures
// ("Max-Min" to "Prev"), "Table"'s ("First" to "Sum") and "Table 2"'s each
// stand in their columns' order; "Sum" is the main grid's fifth measure and
// "Table"'s last. "State" starts every "Table" measure at 1, on two lines
// of columns; "State 2" every flag of "Table 2" at 0.5, on one.
std::vector<Measure> MakeMeasures(const std::array<stats::Band, 3>& bands) {
    using G = GridKind;
    std::vector<Measure> m;
    const auto add = [&](const Row& row) { m.push_back(row.m); };
    add(Row("Max-Min", {{G::Main, 50}})
            .Of(Part::Spread, Itself)
            .Prefix("    ")
            .Law(2, [](const Laws& d, int) { return &d.spread; }));
    add(Row("Average", {{G::Main, 50}}).Of(Part::Sum, AverageOfSum).Decimals(2));
    add(Row("Odd", {{G::Main, 30}}).Of(Part::Odd, Itself).Law(5, [](const Laws& d, int) {
        return &d.oddCount;
    }));
    add(Row("Even", {{G::Main, 30}}).Of(Part::Odd, EvenOfOdd));
    add(Row("First", {{G::Table, 30}}).Rule(FirstDrawn).OrderDependent().State("1", {0, 50}));
    add(Row("Last", {{G::Table, 30}}).Rule(LastDrawn).OrderDependent().State("1", {0, 50}));
    add(Row("Min", {{G::Table, 30}})
            .Of(Part::Min, Itself)
            .Law(3, [](const Laws& d, int) { return &d.min; })
            .State("1", {0, 50}));
    add(Row("Max", {{G::Table, 30}})
            .Of(Part::Max, Itself)
            .Law(4, [](const Laws& d, int) { return &d.max; })
            .State("1", {0, 50}));
    for (int b = 0; b < 3; ++b) {
        add(Row(BandText(bands[static_cast<size_t>(b)]), {{G::Table, 40}})
                .Of(Part::BandCount, Itself)
                .Band(b)
                .Law(6 + b, [](const Laws& d,
                               int band) { return &d.bandCount[static_cast<size_t>(band)]; })
                .State("1", {0, 50}));
    }
    for (int b = 0; b < 3; ++b) {
        add(Row("Sum of " + BandText(bands[static_cast<size_t>(b)]), {{G::Table, 75}})
                .Of(Part::BandSum, Itself)
                .Band(b)
                .State("1", {1, 80}));
    }
    add(Row("E > O", {{G::Table, 40}}).Of(Part::Odd, EvenOverOdd).Flag().State("1", {1, 50}));
    add(Row("E < O", {{G::Table, 40}}).Of(Part::Odd, EvenUnderOdd).Flag().State("1", {1, 50}));
    add(Row("E = O", {{G::Table, 40}})
            .Of(Part::Odd, EvenEqualsOdd)
            .Flag()
            .ShownFor(KIsEven)
            .State("1", {1, 80}));
    add(Row("Sum", {{G::Main, 30}, {G::Table, 40}})
            .Of(Part::Sum, Itself)
            .Law(1, [](const Laws& d, int) { return &d.sum; })
            .State("1", {1, 50}));
#ifdef DRAVIX_TEST_MEASURE
    add(Row("Threes", {{G::Table, 40}})
            .Of(Part::Weighted, Itself)
            .Weight(MultipleOfThree)
            .State("1", {1, 50}));
#endif
    add(Row("Prev", {{G::Main, 30}}).Rule(CalcPrev).UsesBefore().Law(9, [](const Laws& d, int) {
        return &d.sharedWithPrevious;
    }));
    add(Row("First Even", {{G::Table2, 60}})
            .Rule(FirstEven)
            .OrderDependent()
            .Flag()
            .State("0.5", {0, 80}));
    add(Row("Last Even", {{G::Table2, 60}})
            .Rule(LastEven)
            .OrderDependent()
            .Flag()
            .State("0.5", {0, 80}));
    add(Row("Sum Even", {{G::Table2, 60}}).Of(Part::Sum, EvenFlag).Flag().State("0.5", {0, 80}));
    add(Row("Min Even", {{G::Table2, 60}}).Of(Part::Min, EvenFlag).Flag().State("0.5", {0, 80}));
    add(Row("Max Even", {{G::Table2, 60}}).Of(Part::Max, EvenFlag).Flag().State("0.5", {0, 80}));
    return m;
}

}  // namespace

bool Measure::In(GridKind grid) const {
    return std::any_of(placements.begin(), placements.end(),
                       [grid](const Placement& p) { return p.grid == grid; });
}

int Measure::Width(GridKind grid) const {
    for (const Placement& p : placements)
        if (p.grid == grid) return p.width;
    return 0;
}

const MeasureTable& MeasureTable::Of(const Game& game) {
    static std::mutex lock;
    // Games are the registry's, one object each for the whole run: the
    // object is the key.
    static std::map<const Game*, std::unique_ptr<MeasureTable>> tables;
    const std::lock_guard<std::mutex> hold(lock);
    std::unique_ptr<MeasureTable>& table = tables[&game];
    if (!table) table.reset(new MeasureTable(game));
    return *table;
}

MeasureTable::MeasureTable(const Game& game) : game_(game), bands_(GameBands(game)) {
    // Every measure of "Table" has its line in the state file, shown in
    // this game or not; the game's views have the measures it shows.
    for (Measure& m : MakeMeasures(bands_)) {
        if (m.In(GridKind::Table)) {
            m.stateLine = StateLineCount();
            stateLineDefaults_.emplace_back(m.stateDefault);
        }
        if (m.ShownFor(game)) measures_.push_back(std::move(m));
    }
    for (const Measure& m : measures_) {
        for (const Placement& p : m.placements)
            grids_[static_cast<int>(p.grid)].push_back(&m);
    }
    for (const GridKind grid : {GridKind::Table, GridKind::Table2}) {
        for (const Measure* m : OfGrid(grid))
            if (m->HasState()) stateMeasures_.push_back(m);
    }
    for (const Measure& m : measures_) {
        if (m.distributionRank > 0) distributed_.push_back(&m);
        if (m.CombinationDecides()) combination_.push_back(&m);
    }
    std::sort(distributed_.begin(), distributed_.end(), [](const Measure* a, const Measure* b) {
        return a->distributionRank < b->distributionRank;
    });
}

const std::vector<const Measure*>& MeasureTable::OfGrid(GridKind grid) const {
    return grids_[static_cast<int>(grid)];
}

const Measure* MeasureTable::Find(std::string_view header) const {
    for (const Measure& m : measures_)
        if (m.header == header) return &m;
    return nullptr;
}

int MeasureTable::PartWeight(const Measure& measure, int number) const {
    return Weight(measure.part, bands_[static_cast<size_t>(measure.band)], number, measure.weight);
}

int MeasureTable::FromPart(const Measure& measure, int partValue) const {
    return measure.CombinationDecides() ? measure.fromPart(partValue, game_.drawn) : 0;
}

int MeasureTable::Value(const Measure& measure, DrawNumbers draw, DrawNumbers before) const {
    if (!measure.CombinationDecides()) return measure.rule(draw, before);
    const stats::Band band = bands_[static_cast<size_t>(measure.band)];
    return measure.fromPart(PartOf(measure.part, band, draw, measure.weight), Size(draw));
}

void MeasureTable::Column(const Measure& measure, const DrawTable& draws,
                          std::vector<int>& out) const {
    const int count = draws.DrawCount();
    out.resize(static_cast<size_t>(count));
    if (!measure.CombinationDecides()) {
        for (int slot = 0; slot < count; ++slot) {
            const DrawNumbers before = slot + 1 < count ? draws[slot + 1] : DrawNumbers{};
            out[static_cast<size_t>(slot)] = measure.rule(draws[slot], before);
        }
        return;
    }
    // The parts in one loop with the part's rule inlined, then the measure
    // of each (nothing more to do for the part itself).
    const stats::Band band = bands_[static_cast<size_t>(measure.band)];
    WithPart(measure.part, band, measure.weight, [&](auto partOf) {
        for (int slot = 0; slot < count; ++slot)
            out[static_cast<size_t>(slot)] = partOf(draws[slot]);
        return 0;
    });
    if (measure.fromPart == &Itself) return;
    for (int slot = 0; slot < count; ++slot) {
        int& value = out[static_cast<size_t>(slot)];
        value = measure.fromPart(value, static_cast<int>(draws[slot].size()));
    }
}

const stats::Distribution* MeasureTable::Distribution(const Measure& measure) const {
    if (!measure.distribution || !common::ExactCountError(game_).empty()) return nullptr;
    return measure.distribution(stats::ExactDistributions(game_), measure.band);
}

int CalcMaxMin(DrawNumbers draw) {
    // The largest minus the smallest (what sorting a copy and subtracting its
    // ends gives).
    const auto [low, high] = std::minmax_element(draw.begin(), draw.end());
    return *high - *low;
}

int CalcSum(DrawNumbers draw) {
    return PartOf(Part::Sum, {}, draw);
}

int CountOdd(DrawNumbers draw) {
    return PartOf(Part::Odd, {}, draw);
}

int CountEven(DrawNumbers draw) {
    return EvenOfOdd(CountOdd(draw), Size(draw));
}

int AverageHundredths(DrawNumbers draw) {
    // Rounded half up on whole hundredths; 100 x sum / k is never a half
    // for the games' k, so this is what "%.2f" of the average gives.
    return AverageOfSum(CalcSum(draw), Size(draw));
}

double CalcAverage(DrawNumbers draw) {
    return static_cast<double>(static_cast<long double>(CalcSum(draw)) /
                               static_cast<long double>(draw.size()));
}

int CalcPrev(DrawNumbers draw, DrawNumbers before) {
    // For each number here, how often it occurs there.
    uint8_t occurrences[256] = {};
    for (const uint8_t x : before)
        ++occurrences[x];
    int pairs = 0;
    for (const uint8_t x : draw)
        pairs += occurrences[x];
    return pairs;
}

int CalcPrev(const DrawTable& table, int slot) {
    if (slot + 1 >= table.DrawCount()) return 0;
    return CalcPrev(table[slot], table[slot + 1]);
}

}  // namespace analyzer
