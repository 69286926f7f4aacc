#include "analyzer/core/measures.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <mutex>

namespace analyzer {
namespace {

int EvenFlag(int value) {
    return value % 2 == 0 ? 1 : 0;
}

// The measures that are a function of another value of the draw (the sum,
// the odd count, the smallest or largest number): each such rule is
// written here once, for the draws (WithRule) and for the filters'
// counting by parts (FromPart) alike. rule is a constant wherever the
// draws' loops call it, so the switch folds away. k: numbers per draw.
constexpr int Finish(Rule rule, int value, int k) {
    switch (rule) {
        case Rule::Average:  // "%.2f" of sum / k in hundredths, rounded half up
            return (200 * value + k) / (2 * k);
        case Rule::Even:  // of the odd count
            return k - value;
        case Rule::EvenOverOdd:
            return Finish(Rule::Even, value, k) > value ? 1 : 0;
        case Rule::EvenUnderOdd:
            return Finish(Rule::Even, value, k) < value ? 1 : 0;
        case Rule::EvenEqualsOdd:
            return Finish(Rule::Even, value, k) == value ? 1 : 0;
        case Rule::SumEven:  // of the sum
        case Rule::MinEven:  // of the smallest number
        case Rule::MaxEven:  // of the largest
            return EvenFlag(value);
        default:  // the part itself
            return value;
    }
}

int Size(DrawNumbers d) {
    return static_cast<int>(d.size());
}

// The per-number weight of an additive part.
constexpr int Weight(Part part, stats::Band band, int x) {
    const bool inBand = x >= band.low && x <= band.high;
    switch (part) {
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

std::string BandText(const stats::Band& band) {
    return std::to_string(band.low) + ".." + std::to_string(band.high);
}

// Calls f with the measure's rule as a callable rule(draw, before) -> int,
// and returns what f returns: every rule is written here, once, and
// inlined into whatever loop f runs it in.
template <typename F>
decltype(auto) WithRule(const Measure& m, const std::array<stats::Band, 3>& bands, F&& f) {
    using D = DrawNumbers;
    switch (m.rule) {
        case Rule::MaxMin:
            return f([](D d, D) { return CalcMaxMin(d); });
        case Rule::Average:
            return f([](D d, D) { return AverageHundredths(d); });
        case Rule::Odd:
            return f([](D d, D) { return CountOdd(d); });
        case Rule::Even:
            return f([](D d, D) { return CountEven(d); });
        case Rule::First:
            return f([](D d, D) { return static_cast<int>(d.front()); });
        case Rule::Last:
            return f([](D d, D) { return static_cast<int>(d.back()); });
        case Rule::Min:
            return f(
                [](D d, D) { return static_cast<int>(*std::min_element(d.begin(), d.end())); });
        case Rule::Max:
            return f(
                [](D d, D) { return static_cast<int>(*std::max_element(d.begin(), d.end())); });
        case Rule::BandCount:
        case Rule::BandSum: {
            const stats::Band band = bands[static_cast<size_t>(m.band)];
            if (m.rule == Rule::BandSum) {
                return f([band](D d, D) {
                    int value = 0;
                    for (const uint8_t v : d)
                        value += Weight(Part::BandSum, band, v);
                    return value;
                });
            }
            return f([band](D d, D) {
                int value = 0;
                for (const uint8_t v : d)
                    value += Weight(Part::BandCount, band, v);
                return value;
            });
        }
        case Rule::EvenOverOdd:
            return f([](D d, D) { return Finish(Rule::EvenOverOdd, CountOdd(d), Size(d)); });
        case Rule::EvenUnderOdd:
            return f([](D d, D) { return Finish(Rule::EvenUnderOdd, CountOdd(d), Size(d)); });
        case Rule::EvenEqualsOdd:
            return f([](D d, D) { return Finish(Rule::EvenEqualsOdd, CountOdd(d), Size(d)); });
        case Rule::Sum:
            return f([](D d, D) { return CalcSum(d); });
        case Rule::Prev:
            return f([](D d, D before) { return CalcPrev(d, before); });
        case Rule::FirstEven:
            return f([](D d, D) { return EvenFlag(d.front()); });
        case Rule::LastEven:
            return f([](D d, D) { return EvenFlag(d.back()); });
        case Rule::SumEven:
            return f([](D d, D) { return Finish(Rule::SumEven, CalcSum(d), Size(d)); });
        case Rule::MinEven:
            return f([](D d, D) {
                return Finish(Rule::MinEven, *std::min_element(d.begin(), d.end()), Size(d));
            });
        case Rule::MaxEven:
            break;
    }
    return f([](D d, D) {
        return Finish(Rule::MaxEven, *std::max_element(d.begin(), d.end()), Size(d));
    });
}

// The table, in one order that serves every grid: the main grid's measures
// ("Max-Min" to "Prev"), "Table"'s ("First" to "Sum") and "Table 2"'s each
// stand in their columns' order; "Sum" is the main grid's fifth measure and
// "Table"'s last.
std::vector<Measure> MakeMeasures(const std::array<stats::Band, 3>& bands) {
    using G = GridKind;
    std::vector<Measure> m;
    const auto add = [&](std::string header, Rule rule, std::vector<Placement> placements) {
        Measure measure;
        measure.header = std::move(header);
        measure.rule = rule;
        measure.placements = std::move(placements);
        m.push_back(std::move(measure));
        return &m.back();
    };
    add("Max-Min", Rule::MaxMin, {{G::Main, 50}})->mainPrefix = "    ";
    add("Average", Rule::Average, {{G::Main, 50}})->decimals = 2;
    add("Odd", Rule::Odd, {{G::Main, 30}});
    add("Even", Rule::Even, {{G::Main, 30}});
    add("First", Rule::First, {{G::Table, 30}})->orderDependent = true;
    add("Last", Rule::Last, {{G::Table, 30}})->orderDependent = true;
    add("Min", Rule::Min, {{G::Table, 30}});
    add("Max", Rule::Max, {{G::Table, 30}});
    for (int b = 0; b < 3; ++b)
        add(BandText(bands[static_cast<size_t>(b)]), Rule::BandCount, {{G::Table, 40}})->band = b;
    for (int b = 0; b < 3; ++b)
        add("Sum of " + BandText(bands[static_cast<size_t>(b)]), Rule::BandSum, {{G::Table, 75}})
            ->band = b;
    add("E > O", Rule::EvenOverOdd, {{G::Table, 40}});
    add("E < O", Rule::EvenUnderOdd, {{G::Table, 40}});
    add("E = O", Rule::EvenEqualsOdd, {{G::Table, 40}});
    add("Sum", Rule::Sum, {{G::Main, 30}, {G::Table, 40}});
    add("Prev", Rule::Prev, {{G::Main, 30}});
    add("First Even", Rule::FirstEven, {{G::Table2, 60}})->orderDependent = true;
    add("Last Even", Rule::LastEven, {{G::Table2, 60}})->orderDependent = true;
    add("Sum Even", Rule::SumEven, {{G::Table2, 60}});
    add("Min Even", Rule::MinEven, {{G::Table2, 60}});
    add("Max Even", Rule::MaxEven, {{G::Table2, 60}});

    // The part of a combination each measure is a function of; the rest
    // ("First", "Last", their flags, "Prev") have none.
    for (Measure& measure : m) {
        switch (measure.rule) {
            case Rule::MaxMin:
                measure.part = Part::Spread;
                break;
            case Rule::Average:
            case Rule::Sum:
            case Rule::SumEven:
                measure.part = Part::Sum;
                break;
            case Rule::Odd:
            case Rule::Even:
            case Rule::EvenOverOdd:
            case Rule::EvenUnderOdd:
            case Rule::EvenEqualsOdd:
                measure.part = Part::Odd;
                break;
            case Rule::Min:
            case Rule::MinEven:
                measure.part = Part::Min;
                break;
            case Rule::Max:
            case Rule::MaxEven:
                measure.part = Part::Max;
                break;
            case Rule::BandCount:
                measure.part = Part::BandCount;
                break;
            case Rule::BandSum:
                measure.part = Part::BandSum;
                break;
            default:
                break;
        }
    }
    // "State" starts every "Table" measure at 1, "State 2" every flag at 0.5.
    for (Measure& measure : m) {
        if (measure.In(G::Table)) measure.stateDefault = "1";
        if (measure.In(G::Table2)) measure.stateDefault = "0.5";
    }
    // The exact distributions, in the order the charts list them.
    int rank = 0;
    for (const Rule rule : {Rule::Sum, Rule::MaxMin, Rule::Odd, Rule::BandCount, Rule::Prev}) {
        for (Measure& measure : m)
            if (measure.rule == rule) measure.distributionRank = ++rank;
    }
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

MeasureTable::MeasureTable(const Game& game)
    : game_(game), bands_(GameBands(game)), measures_(MakeMeasures(bands_)) {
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
    return Weight(measure.part, bands_[static_cast<size_t>(measure.band)], number);
}

int MeasureTable::FromPart(const Measure& measure, int partValue) const {
    return measure.CombinationDecides() ? Finish(measure.rule, partValue, game_.drawn) : 0;
}

int MeasureTable::Value(const Measure& measure, DrawNumbers draw, DrawNumbers before) const {
    return WithRule(measure, bands_, [&](auto rule) { return rule(draw, before); });
}

void MeasureTable::Column(const Measure& measure, const DrawTable& draws,
                          std::vector<int>& out) const {
    const int count = draws.DrawCount();
    out.resize(static_cast<size_t>(count));
    WithRule(measure, bands_, [&](auto rule) {
        for (int slot = 0; slot < count; ++slot) {
            const DrawNumbers before = slot + 1 < count ? draws[slot + 1] : DrawNumbers{};
            out[static_cast<size_t>(slot)] = rule(draws[slot], before);
        }
        return 0;
    });
}

const stats::Distribution* MeasureTable::Distribution(const Measure& measure) const {
    if (measure.distributionRank == 0) return nullptr;
    const stats::GameDistributions& d = stats::ExactDistributions(game_);
    switch (measure.rule) {
        case Rule::Sum:
            return &d.sum;
        case Rule::MaxMin:
            return &d.spread;
        case Rule::Odd:
            return &d.oddCount;
        case Rule::BandCount:
            return &d.bandCount[static_cast<size_t>(measure.band)];
        case Rule::Prev:
            return &d.sharedWithPrevious;
        default:
            return nullptr;
    }
}

int CalcMaxMin(DrawNumbers draw) {
    // The largest minus the smallest (what sorting a copy and subtracting its
    // ends gives).
    const auto [low, high] = std::minmax_element(draw.begin(), draw.end());
    return *high - *low;
}

int CalcSum(DrawNumbers draw) {
    int sum = 0;
    for (const uint8_t v : draw)
        sum += Weight(Part::Sum, {}, v);
    return sum;
}

int CountOdd(DrawNumbers draw) {
    int odd = 0;
    for (const uint8_t v : draw)
        odd += Weight(Part::Odd, {}, v);
    return odd;
}

int CountEven(DrawNumbers draw) {
    return Finish(Rule::Even, CountOdd(draw), Size(draw));
}

int AverageHundredths(DrawNumbers draw) {
    // Rounded half up on whole hundredths; 100 x sum / k is never a half
    // for the games' k, so this is what "%.2f" of the average gives.
    return Finish(Rule::Average, CalcSum(draw), Size(draw));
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
