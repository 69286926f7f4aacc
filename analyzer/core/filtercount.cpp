/*
 * Counts the k-of-n combinations that pass a filter set, and finds the passing combinations at
 * given ranks. MakeConstraints turns the ranges into masks on the smallest number, the largest and
 * the spread, plus additive parts, each a sum of per-number weights with its allowed values.
 * CountMainPassing then enumerates small games and runs a dynamic programme over packed states for
 * larger ones, falling back to sampling when the states do not fit. Both exact methods prune with
 * the same PartTables, built from the finished Constraints, which must stay alive and unchanged
 * meanwhile. PassingCombinations uses the same two methods, in lexicographic order. The bonus pool
 * only multiplies the result.
 */
#include "analyzer/core/filtercount.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "analyzer/core/bitcount.h"
#include "analyzer/core/random.h"
#include "analyzer/stats/distributions.h"
#include "common/textfile.h"

namespace analyzer {

namespace {

// At most this many additive parts (a filter set of the table's measures
// makes at most nine: the sum, the odd count, three band counts, three
// band sums and the numbers shared).
constexpr int kMaxParts = 16;
// Bits has two 64-bit words and the tables below have kMaxNumber + 1 slots, so raising this needs
// a wider Bits; the Constraints constructor rejects larger games.
constexpr int kMaxNumber = 128;
// The ranks keep every step's states: at most this many steps' budgets.
constexpr size_t kKeptSteps = 4;

// A set of numbers 1..128: bit x - 1 for the number x.
struct Bits {
    uint64_t lo = 0;
    uint64_t hi = 0;

    // x must be in 1..128, as a shift outside the word is undefined. 70, for example, becomes bit
    // 5 of hi.
    void Add(int x) {
        if (x <= 64) {
            lo |= uint64_t{1} << (x - 1);
        } else {
            hi |= uint64_t{1} << (x - 65);
        }
    }
    Bits operator&(const Bits& o) const { return {lo & o.lo, hi & o.hi}; }
    Bits& operator&=(const Bits& o) { return *this = *this & o; }
    int Count() const { return BitCount(lo) + (hi != 0 ? BitCount(hi) : 0); }
    // The number of the i-th member (from 0), which must exist.
    int Nth(int i) const {
        // For {3, 7, 70} and i = 2, lo holds two members, so i becomes 0 and the search moves to
        // hi, where bit 5 gives 65 + 5 = 70.
        uint64_t word = lo;
        int base = 1;
        if (i >= BitCount(lo)) {
            i -= BitCount(lo);
            word = hi;
            base = 65;
        }
        // Each pass clears the lowest set bit, so the wanted member ends up lowest. The count of
        // trailing zeros is undefined for an empty word, hence the precondition.
        for (; i > 0; --i)
            word &= word - 1;
        return base + __builtin_ctzll(word);
    }
};

// Empty when from is above to, which is what the numbers above n need.
Bits Numbers(int from, int to) {
    Bits b;
    for (int x = from; x <= to; ++x)
        b.Add(x);
    return b;
}

// What both exact counts precompute for an additive part.
struct PartTables {
    // Points into the Constraints' own list: adding or dropping a part there would invalidate it.
    const Constraints::Additive* part = nullptr;
    int k = 0;
    // [x * (k + 1) + r]: the least and the most that r numbers of x + 1..n
    // add (x = 0..n, r = 0..k; when fewer than r numbers are left, what all
    // of them add).
    std::vector<int> minAdd;
    std::vector<int> maxAdd;
    // [v]: the least allowed value >= v, INT_MAX when none (v = 0..maxValue + 1).
    std::vector<int> nextAllowed;
    // [v]: the numbers x with v + weight[x] allowed (v = 0..maxValue).
    std::vector<Bits> last;

    int MinAdd(int x, int r) const { return minAdd[static_cast<size_t>(x * (k + 1) + r)]; }
    int MaxAdd(int x, int r) const { return maxAdd[static_cast<size_t>(x * (k + 1) + r)]; }
    // Whether a partial value, after the number x, with r numbers still to
    // choose, can still end on an allowed value.
    bool CanReach(int partial, int x, int r) const {
        // The remaining numbers bring the value into a window from low to partial + MaxAdd, and
        // the test asks whether the least allowed value from low on lies in it. With partial 10
        // and 5 to 9 to add, a least allowed value of 17 passes and 20 fails. Gaps inside the
        // window are not seen, so true means only that the branch cannot be ruled out yet.
        const int low = partial + MinAdd(x, r);
        // Also keeps the index below within nextAllowed.
        if (low > part->maxValue) return false;
        return nextAllowed[static_cast<size_t>(low)] <= partial + MaxAdd(x, r);
    }
};

// Builds the tables from the part's weights alone, so one set serves each prefix or state that a
// count visits. Weights must not be negative, because the values index the tables.
PartTables MakeTables(const Constraints::Additive& part, int k, int n) {
    PartTables t;
    t.part = &part;
    t.k = k;
    const size_t cells = static_cast<size_t>((n + 1) * (k + 1));
    t.minAdd.assign(cells, 0);
    t.maxAdd.assign(cells, 0);
    std::vector<int> suffix;  // the weights of x + 1..n, ascending
    // x runs downwards so that suffix holds exactly the weights of x + 1..n when row x is filled;
    // x's own weight goes in afterwards.
    for (int x = n; x >= 0; --x) {
        int low = 0;
        int high = 0;
        for (int r = 0; r <= k; ++r) {
            // Adds the r-th smallest and the r-th largest weight to the running sums. With 2, 5
            // and 9 left, r = 2 gives 7 and 14; r = 4 adds nothing more and keeps 16 for both.
            if (r > 0 && static_cast<size_t>(r) <= suffix.size()) {
                low += suffix[static_cast<size_t>(r - 1)];
                high += suffix[suffix.size() - static_cast<size_t>(r)];
            }
            t.minAdd[static_cast<size_t>(x * (k + 1) + r)] = low;
            t.maxAdd[static_cast<size_t>(x * (k + 1) + r)] = high;
        }
        if (x >= 1) {
            const int w = part.weight[static_cast<size_t>(x)];
            suffix.insert(std::upper_bound(suffix.begin(), suffix.end(), w), w);
        }
    }
    // The extra slot past maxValue stays INT_MAX and ends the backward chain, so values with no
    // allowed one above them get INT_MAX too.
    t.nextAllowed.assign(static_cast<size_t>(part.maxValue) + 2, INT_MAX);
    for (int v = part.maxValue; v >= 0; --v) {
        t.nextAllowed[static_cast<size_t>(v)] =
            part.allows[static_cast<size_t>(v)] ? v : t.nextAllowed[static_cast<size_t>(v) + 1];
    }
    t.last.assign(static_cast<size_t>(part.maxValue) + 1, Bits{});
    for (int v = 0; v <= part.maxValue; ++v) {
        for (int x = 1; x <= n; ++x) {
            // A total above maxValue cannot come from k different numbers, so it is left out
            // rather than looked up.
            const int total = v + part.weight[static_cast<size_t>(x)];
            if (total <= part.maxValue && part.allows[static_cast<size_t>(total)])
                t.last[static_cast<size_t>(v)].Add(x);
        }
    }
    return t;
}

std::vector<PartTables> AllTables(const Constraints& c) {
    std::vector<PartTables> tables;
    for (const Constraints::Additive& part : c.Parts())
        tables.push_back(MakeTables(part, c.Drawn(), c.Highest()));
    return tables;
}

// The combinations whose first number is above `first`: C(n - first, k).
double Remaining(int n, int k, int first) {
    return static_cast<double>(stats::Choose(n - first, k));
}

// --- Enumeration -----------------------------------------------------------

// Walks every prefix of k - 1 numbers that can still pass and hands
// leaves(prefix, set) the numbers that end it into a passing combination;
// leaves returns false to stop the walk.
class Enumerator {
  public:
    // Keeps references to both arguments, so they must outlive the walk.
    Enumerator(const Constraints& c, const CountControl& control)
        : c_(c), control_(control), k_(c.Drawn()), n_(c.Highest()), tables_(AllTables(c)) {
        parts_ = static_cast<int>(tables_.size());
        for (int p = 0; p < parts_; ++p) {
            // These raw pointers spare the leaf loop two vector lookups. They point into the
            // constraints and into tables_, so neither may be resized afterwards, and a copied
            // Enumerator would still point at the first one's tables.
            weights_[p] = c.Parts()[static_cast<size_t>(p)].weight.data();
            last_[p] = tables_[static_cast<size_t>(p)].last.data();
        }
        for (int x = 0; x <= n_; ++x)
            above_[x] = Numbers(x + 1, n_);
        // Numbers are chosen in ascending order, so the last one is the largest and the mask for
        // the largest applies to it directly.
        lastAllowed_ = Numbers(1, n_);
        if (!c.MaxAllows().empty()) lastAllowed_ = MaskBits(c.MaxAllows());
        if (!c.SpreadAllows().empty()) {
            for (int m = 1; m <= n_; ++m) {
                // For each smallest number m, the last numbers whose distance from m is allowed:
                // with spreads 30 to 40 allowed, m = 5 gives 35 to 45.
                for (int y = m; y <= n_; ++y)
                    if (c.SpreadAllows()[static_cast<size_t>(y - m)]) spreadLast_[m].Add(y);
            }
        }
        total_ = static_cast<double>(stats::Choose(n_, k_));
    }

    // False when cancelled.
    template <typename Leaves>
    bool Run(Leaves&& leaves) {
        // Handled apart because Level expects at least one number before the last, and here the
        // prefix is empty.
        if (k_ == 1) {
            // One number: it is the smallest, the largest, and spreads 0.
            Bits set = lastAllowed_;
            if (!c_.MinAllows().empty()) set &= MaskBits(c_.MinAllows());
            if (!c_.SpreadAllows().empty() && !c_.SpreadAllows()[0]) set = Bits{};
            // Starting from value 0, last[0] is the set of numbers whose own weight is an allowed
            // value.
            for (int p = 0; p < parts_; ++p)
                set &= tables_[static_cast<size_t>(p)].last[0];
            leaves(prefix_, set);
            return true;
        }
        for (int p = 0; p < parts_; ++p) {
            partial_[0][p] = 0;
            // An unreachable part means that no combination passes. That is a finished walk with
            // no leaves, not a cancelled one, hence true.
            if (!tables_[static_cast<size_t>(p)].CanReach(0, 0, k_)) return true;
        }
        return Level(0, 1, leaves);
    }

  private:
    // The mask must have n + 1 entries; callers test for the empty mask, which means no
    // restriction.
    Bits MaskBits(const std::vector<uint8_t>& mask) const {
        Bits b;
        for (int x = 1; x <= n_; ++x)
            if (mask[static_cast<size_t>(x)]) b.Add(x);
        return b;
    }

    template <typename Leaves>
    bool Level(int level, int start, Leaves& leaves) {
        // For 6 of 52, level 0 has r = 5 and stops at 47, leaving room for five larger numbers.
        // Level 4 has r = 1 and goes to Leaf, which picks the fifth number and finds the sixth as
        // a set.
        const int r = k_ - 1 - level;  // numbers still to choose after this one
        const int highest = n_ - r;
        if (r == 1) return Leaf(level, start, highest, leaves);
        for (int x = start; x <= highest; ++x) {
            // Cancelling and stopping are looked at only on the two outer levels, to keep the
            // inner loops cheap. Deeper levels go on until control returns here, so leaves can be
            // called again after it has returned false and must tolerate that.
            if (level <= 1) {
                if (control_.Cancelled()) return false;
                if (stopped_) return true;
            }
            if (level == 0) {
                // The share of combinations with a smaller first number. For 6 of 52 at x = 2 it
                // is 1 - C(51,6)/C(52,6) = 6/52, about 0.115.
                if (control_.progress) control_.progress(1.0 - Remaining(n_, k_, x - 1) / total_);
                // The first number chosen is the smallest, so its mask is tested here once for the
                // whole branch.
                if (!c_.MinAllows().empty() && !c_.MinAllows()[static_cast<size_t>(x)]) continue;
            }
            prefix_[level] = static_cast<uint8_t>(x);
            // Each level writes its own row of partial values from the row before, so going back
            // to try the next x needs no undoing.
            int* partial = partial_[level + 1];
            const int* before = partial_[level];
            bool reachable = true;
            for (int p = 0; p < parts_; ++p) {
                partial[p] = before[p] + weights_[p][x];
                reachable = reachable && tables_[static_cast<size_t>(p)].CanReach(partial[p], x, r);
            }
            // False from below means cancelled and is passed straight up; an unreachable prefix is
            // merely skipped.
            if (reachable && !Level(level + 1, x + 1, leaves)) return false;
        }
        return true;
    }

    // The next-to-last number, x: the last is any of a set. The hot loop:
    // about 2.6 million times for 6 of 52.
    template <typename Leaves>
    bool Leaf(int level, int start, int highest, Leaves& leaves) {
        // Finds the last numbers by intersecting sets instead of looping over them: those above x,
        // those the largest and the spread allow, and for each part those that end on an allowed
        // value.
        const int* before = partial_[level];
        Bits base = lastAllowed_;
        // Below level 0 the smallest number is already fixed, so the spread's set is the same for
        // the whole loop and is applied once.
        if (level > 0 && !c_.SpreadAllows().empty()) base &= spreadLast_[prefix_[0]];
        for (int x = start; x <= highest; ++x) {
            if (level == 0) {
                // k is 2: x is also the smallest number.
                if (control_.Cancelled()) return false;
                if (!c_.MinAllows().empty() && !c_.MinAllows()[static_cast<size_t>(x)]) continue;
                base = lastAllowed_;
                if (!c_.SpreadAllows().empty()) base &= spreadLast_[x];
            }
            Bits set = above_[x] & base;
            // The index stays within last because k - 1 different numbers add no more than
            // maxValue, the sum of the k largest weights.
            for (int p = 0; p < parts_; ++p)
                set &= last_[p][before[p] + weights_[p][x]];
            prefix_[level] = static_cast<uint8_t>(x);
            // The set may be empty, so leaves must cope with a count of 0. A stop is recorded in
            // stopped_ and returned as true, since false is kept for cancelling.
            if (!leaves(prefix_, set)) {
                stopped_ = true;
                return true;
            }
        }
        return true;
    }

    const Constraints& c_;
    const CountControl& control_;
    int k_;
    int n_;
    std::vector<PartTables> tables_;
    int parts_ = 0;
    const int* weights_[kMaxParts] = {};
    const Bits* last_[kMaxParts] = {};
    Bits above_[kMaxNumber + 1];
    Bits lastAllowed_;
    Bits spreadLast_[kMaxNumber + 1];
    uint8_t prefix_[common::kMaxDrawn + 1] = {};
    int partial_[common::kMaxDrawn + 1][kMaxParts] = {};
    double total_ = 1;
    bool stopped_ = false;
};

// --- The dynamic programme ------------------------------------------------

// A state packed into one 128-bit number, its fields from the top: the count
// chosen, the smallest number (while the spread needs it), each part's
// partial value. Taking a number adds one constant to every state (1 to the
// count, each part's weight to its field; no field overflows), so a list of
// states sorted by key stays sorted: a step is two passes and a merge, with
// a sort only where a part is dropped (a field zeroed).
__extension__ typedef unsigned __int128 Key;

// While the programme runs forward, count is the number of ways to reach the state.
// PassingCombinations later overwrites it with the number of ways to complete it.
struct Entry {
    Key key;
    uint64_t count;
};

using Layer = std::vector<Entry>;

// The bits needed to hold 0..maxValue: 6 takes 3, and 0 still takes 1, so no field is empty.
int BitsFor(int maxValue) {
    int bits = 1;
    while ((maxValue >> bits) > 0)
        ++bits;
    return bits;
}

// Decides the numbers 1..n one after another, taken or skipped, and keeps only what the remaining
// decisions depend on. Choices that agree on this share one state, which is why large games need
// far fewer states than combinations.
class Programme {
  public:
    explicit Programme(const Constraints& c)
        : c_(c), k_(c.Drawn()), n_(c.Highest()), tables_(AllTables(c)) {
        parts_ = static_cast<int>(tables_.size());
        spread_ = !c.SpreadAllows().empty();
        // Fields are handed out downwards from bit 128. For 6 of 52 with a spread and the sum (at
        // most 297), the count takes 3 bits at 125, the smallest number 6 at 119 and the sum 9 at
        // 110.
        int top = 128;
        const auto field = [&](int maxValue) {
            Field f;
            const int bits = BitsFor(maxValue);
            top -= bits;
            // Clamped so that the shifts stay defined when the fields need more than 128 bits;
            // fits_ is then false and RunProgramme refuses to start.
            f.shift = std::max(top, 0);
            f.mask = ((Key{1} << bits) - 1) << f.shift;
            return f;
        };
        count_ = field(k_);
        min_ = field(spread_ ? n_ : 0);
        for (int p = 0; p < parts_; ++p)
            fields_[p] = field(tables_[static_cast<size_t>(p)].part->maxValue);
        fits_ = top >= 0;
        // What taking x adds.
        for (int x = 1; x <= n_ && fits_; ++x) {
            // All additions are gathered into one number, so taking x is a single 128-bit addition
            // in Step. The smallest number is not in it, as it is set only by the first number
            // taken.
            Key add = Key{1} << count_.shift;
            for (int p = 0; p < parts_; ++p) {
                add += static_cast<Key>(
                           tables_[static_cast<size_t>(p)].part->weight[static_cast<size_t>(x)])
                       << fields_[p].shift;
            }
            take_[x] = add;
        }
        // One shared key for finished combinations: the count is k and the other fields are zero,
        // so they all merge into one state.
        complete_ = static_cast<Key>(k_) << count_.shift;
        // The last number the smallest (the largest) may be, and per
        // smallest number the last largest one the spread allows.
        if (!c.MinAllows().empty()) {
            // lastMin_ and lastMax_ stay 0 without a restriction, which turns their early cut in
            // Step off. They only prune; the masks themselves are tested when a number is taken.
            for (int x = 1; x <= n_; ++x)
                if (c.MinAllows()[static_cast<size_t>(x)]) lastMin_ = x;
        }
        if (!c.MaxAllows().empty()) {
            for (int x = 1; x <= n_; ++x)
                if (c.MaxAllows()[static_cast<size_t>(x)]) lastMax_ = x;
        }
        // A smallest number with no allowed spread keeps lastTop_ at 0, so Step drops its
        // unfinished states at once.
        if (spread_) {
            for (int m = 1; m <= n_; ++m) {
                for (int y = m; y <= n_; ++y)
                    if (c.SpreadAllows()[static_cast<size_t>(y - m)]) lastTop_[m] = y;
            }
        }
    }

    bool Fits() const { return fits_; }
    int Highest() const { return n_; }

    // The state before any number is decided, if anything can pass.
    bool Start(Key& key) const {
        // Also settles parts to which no number adds: a disallowed 0 is caught here, and Step
        // later passes over them as already checked.
        key = 0;
        for (int p = 0; p < parts_; ++p)
            if (!tables_[static_cast<size_t>(p)].CanReach(0, 0, k_)) return false;
        return true;
    }

    // The state after deciding the number x (taking it or not) from the
    // state after x - 1; false when no passing combination follows.
    bool Step(Key key, int x, bool take, Key& out) const {
        // The count before x is kept because the tests for parts that were already final need it,
        // not the updated one.
        const int before = Get(key, count_);
        int count = before;
        if (take) {
            if (count == k_) return false;
            if (count == 0) {
                // The first number taken is the smallest, so this is the one place to test its
                // mask and to store it for the spread.
                if (!c_.MinAllows().empty() && !c_.MinAllows()[static_cast<size_t>(x)])
                    return false;
                if (spread_) key |= static_cast<Key>(x) << min_.shift;
            }
            // The k-th number taken is the largest. With k = 1 it is the smallest as well, and
            // min_ was set just above, so the spread comes out as 0.
            if (count + 1 == k_) {
                if (!c_.MaxAllows().empty() && !c_.MaxAllows()[static_cast<size_t>(x)])
                    return false;
                if (spread_ && !c_.SpreadAllows()[static_cast<size_t>(x - Get(key, min_))])
                    return false;
            }
            key += take_[x];
            ++count;
        }
        const int r = k_ - count;  // numbers still to choose from x + 1..n
        // Too few numbers are left to reach k. After x = n this removes every unfinished state,
        // leaving only the complete one.
        if (n_ - x < r) return false;
        if (count == k_) {
            // Complete: every part is final now.
            for (int p = 0; p < parts_; ++p) {
                const PartTables& table = tables_[static_cast<size_t>(p)];
                // Such a part was tested when it became final and its field was zeroed. Testing
                // again would read 0 instead of the real value and could wrongly reject the state.
                if (table.MaxAdd(x - 1, k_ - before) == 0) continue;  // checked before
                if (!table.part->allows[static_cast<size_t>(Get(key, fields_[p]))]) return false;
            }
            // The values have done their work once tested, and dropping them lets all finished
            // combinations merge.
            out = complete_;
            return true;
        }
        for (int p = 0; p < parts_; ++p) {
            const PartTables& table = tables_[static_cast<size_t>(p)];
            // Final before x (nothing from x on could change it): checked,
            // and dropped from the state, then.
            if (table.MaxAdd(x - 1, k_ - before) == 0) continue;
            const int partial = Get(key, fields_[p]);
            // Nothing after x can change the part, so it is tested now and its field cleared;
            // states that differ only in this settled value then become one. With weights on 3 and
            // 9 alone, that happens at 9 at the latest. Clearing can break the key order, which
            // Settle restores.
            if (table.MaxAdd(x, r) == 0) {
                if (!table.part->allows[static_cast<size_t>(partial)]) return false;
                key &= ~fields_[p].mask;
                continue;
            }
            if (!table.CanReach(partial, x, r)) return false;
        }
        // No number taken yet, and no later one may be the smallest.
        if (count == 0 && lastMin_ > 0 && x >= lastMin_) return false;
        // The combination is unfinished, so its largest number is still to come and lies above x.
        if (lastMax_ > 0 && x >= lastMax_) return false;
        // The same cut for the spread, using the last largest number that this state's smallest
        // one allows.
        if (spread_ && count > 0 && x >= lastTop_[Get(key, min_)]) return false;
        // key is a copy, so a caller may pass the same variable as key and out; on false, out is
        // left as it was.
        out = key;
        return true;
    }

  private:
    struct Field {
        int shift = 0;
        Key mask = 0;
    };
    static int Get(Key key, const Field& f) { return static_cast<int>((key & f.mask) >> f.shift); }

    // Held by reference, and the tables point into it, so the constraints must outlive the
    // programme.
    const Constraints& c_;
    int k_;
    int n_;
    std::vector<PartTables> tables_;
    int parts_ = 0;
    bool spread_ = false;
    Field count_;
    Field min_;
    Field fields_[kMaxParts];
    bool fits_ = true;
    Key take_[kMaxNumber + 1] = {};
    Key complete_ = 0;
    int lastMin_ = 0;
    int lastMax_ = 0;
    int lastTop_[kMaxNumber + 1] = {};
};

bool KeyLess(const Entry& a, const Entry& b) {
    return a.key < b.key;
}

// Sorted (when a part was dropped it may not be) and equal keys made one.
void Settle(Layer& layer) {
    // Most steps leave the order intact, so a linear check usually saves the sort.
    if (!std::is_sorted(layer.begin(), layer.end(), KeyLess))
        std::sort(layer.begin(), layer.end(), KeyLess);
    // Packs the list in place: out never runs ahead of i, so no entry is overwritten before it is
    // read. Keys 4, 4, 7 with counts 2, 3, 1 become 4 and 7 with counts 5 and 1.
    size_t out = 0;
    for (size_t i = 0; i < layer.size(); ++i) {
        if (out > 0 && layer[out - 1].key == layer[i].key) {
            layer[out - 1].count += layer[i].count;
        } else {
            layer[out++] = layer[i];
        }
    }
    layer.resize(out);
}

// The states after x from those after x - 1, sorted; false when cancelled.
// taken and skipped are scratch lists, kept between steps with their room.
bool NextLayer(const Programme& programme, const Layer& current, int x, const CountControl& control,
               Layer& taken, Layer& skipped, Layer& next) {
    taken.clear();
    skipped.clear();
    for (size_t i = 0; i < current.size(); ++i) {
        // Polls once in 65536 states, so that the check costs next to nothing.
        if ((i & 0xFFFF) == 0xFFFF && control.Cancelled()) return false;
        Key key;
        if (programme.Step(current[i].key, x, true, key)) taken.push_back({key, current[i].count});
        if (programme.Step(current[i].key, x, false, key))
            skipped.push_back({key, current[i].count});
    }
    Settle(taken);
    Settle(skipped);
    next.clear();
    next.reserve(taken.size() + skipped.size());
    size_t a = 0;
    size_t b = 0;
    // Merges two sorted lists without repeated keys, so next is again sorted and without repeats,
    // as CountOf's binary search requires.
    while (a < taken.size() || b < skipped.size()) {
        if (b == skipped.size() || (a < taken.size() && taken[a].key < skipped[b].key)) {
            next.push_back(taken[a++]);
        } else if (a == taken.size() || skipped[b].key < taken[a].key) {
            next.push_back(skipped[b++]);
        } else {
            // One state was reached both by taking x and by skipping it, so the ways add up.
            next.push_back({taken[a].key, taken[a].count + skipped[b].count});
            ++a;
            ++b;
        }
    }
    return true;
}

// Runs the programme's steps; with keepAll every step's states stay (the
// ranks need them), else only the last. False when cancelled or over the
// budget.
bool RunProgramme(const Programme& programme, const CountControl& control, bool keepAll,
                  std::vector<Layer>& layers) {
    // One empty layer at first, so when nothing passes the total of the last layer is 0. With
    // keepAll, a full run leaves n + 1 layers, and layers[x] holds the states after x.
    layers.assign(1, Layer{});
    if (!programme.Fits()) return false;
    Key start;
    if (!programme.Start(start)) return true;  // nothing passes: no state
    layers.back().push_back({start, 1});
    const int n = programme.Highest();
    size_t kept = 1;
    Layer taken;
    Layer skipped;
    Layer next;
    for (int x = 1; x <= n; ++x) {
        if (control.Cancelled()) return false;
        if (!NextLayer(programme, layers.back(), x, control, taken, skipped, next)) return false;
        // False here means too many states, not cancelled; CountMainPassing asks the control which
        // it was.
        if (next.size() > control.stateBudget) return false;
        kept += next.size();
        // Bounds the memory of all kept layers together, while the test above bounds a single one.
        if (keepAll && kept > kKeptSteps * control.stateBudget) return false;
        if (keepAll) {
            // Copied, not moved, so that next keeps its room for the following step.
            layers.push_back(next);
        } else {
            // Trades buffers: the old layer becomes the scratch list for the next step, and
            // nothing is copied.
            std::swap(layers.back(), next);
        }
        if (control.progress) control.progress(static_cast<double>(x) / n);
    }
    return true;
}

uint64_t LayerTotal(const Layer& layer) {
    uint64_t total = 0;
    for (const Entry& e : layer)
        total += e.count;
    return total;
}

// The count kept with the key in a layer; 0 when the key is not there.
uint64_t CountOf(const Layer& layer, Key key) {
    // Needs a layer sorted by key, as NextLayer leaves it; the 0 in the probe is ignored by
    // KeyLess.
    const auto found = std::lower_bound(layer.begin(), layer.end(), Entry{key, 0}, KeyLess);
    return found != layer.end() && found->key == key ? found->count : 0;
}

bool UseEnumeration(const Constraints& c, const CountControl& control) {
    // A method that is set decides alone, whatever the size; one other than enumeration gives
    // false.
    if (control.method) return *control.method == CountMethod::Enumeration;
    return stats::Choose(c.Highest(), c.Drawn()) <= kEnumerationLimit;
}

}  // namespace

// --- Constraints -------------------------------------------------------------

Constraints::Constraints(int k, int n) : k_(k), n_(n) {
    if (k < 1 || k > common::kMaxDrawn || n < k || n > kMaxNumber)
        throw std::invalid_argument("a game of k of n needs 1 <= k <= 20 and k <= n <= 128");
    // C(n, j) grows up to j = n / 2, so this is the largest C(n, j) with j up to k. If it fits, so
    // do the counts of partial choices.
    stats::Choose(n, std::min(k, n / 2));  // throws when the counts overflow 64 bits
}

namespace {

// The values the sum of k different numbers' weights can take.
std::vector<uint8_t> ReachableSums(const std::vector<int>& weight, int k, int n, int maxValue) {
    const size_t width = static_cast<size_t>(maxValue) + 1;
    // One row per count c of numbers used: [c * width + v] says whether c different numbers can
    // add up to v. Weights 1, 2 and 4 with k = 2 give 3, 5 and 6.
    std::vector<uint8_t> reach(static_cast<size_t>(k + 1) * width, 0);
    reach[0] = 1;
    for (int x = 1; x <= n; ++x) {
        const int w = weight[static_cast<size_t>(x)];
        // c runs downwards so that the row below does not contain x yet; upwards, x could be used
        // twice.
        for (int c = std::min(x, k); c >= 1; --c) {
            uint8_t* row = &reach[static_cast<size_t>(c) * width];
            const uint8_t* below = &reach[static_cast<size_t>(c - 1) * width];
            for (int v = maxValue; v >= w; --v)
                row[v] |= below[v - w];
        }
    }
    return {reach.begin() + static_cast<long>(static_cast<size_t>(k) * width), reach.end()};
}

}  // namespace

// Adds a condition on the sum of the chosen numbers' weights. Weights must not be negative: the
// sums serve as indexes and as unsigned key fields.
void Constraints::AddAdditive(std::vector<int> weight, const std::function<bool(int)>& allows) {
    // Brought to n + 1 entries with the unused slot 0 cleared, so that equal weightings compare
    // equal below.
    weight.resize(static_cast<size_t>(n_) + 1, 0);
    weight[0] = 0;
    // The same weights share one part whose conditions are intersected, which saves a table and a
    // key field.
    auto existing = std::find_if(parts_.begin(), parts_.end(),
                                 [&](const Additive& a) { return a.weight == weight; });
    if (existing == parts_.end()) {
        if (parts_.size() == static_cast<size_t>(kMaxParts))
            throw std::invalid_argument("too many parts of a combination constrained");
        Additive part;
        std::vector<int> sorted(weight.begin() + 1, weight.end());
        // The sum of the k largest weights is the highest value a combination can reach: for the
        // plain sum of 6 of 52 it is 297.
        std::sort(sorted.rbegin(), sorted.rend());
        for (int i = 0; i < k_; ++i)
            part.maxValue += sorted[static_cast<size_t>(i)];
        part.weight = std::move(weight);
        part.allows.assign(static_cast<size_t>(part.maxValue) + 1, 1);
        parts_.push_back(std::move(part));
        // push_back may move the list, so the iterator is taken anew.
        existing = parts_.end() - 1;
    }
    // Conditions only narrow: a value must be allowed by each call made for these weights.
    for (int v = 0; v <= existing->maxValue; ++v)
        existing->allows[static_cast<size_t>(v)] &= allows(v) ? 1 : 0;
    // A part that allows every value it can take constrains nothing.
    const std::vector<uint8_t> reachable =
        ReachableSums(existing->weight, k_, n_, existing->maxValue);
    bool all = true;
    for (int v = 0; v <= existing->maxValue && all; ++v)
        all = !reachable[static_cast<size_t>(v)] || existing->allows[static_cast<size_t>(v)];
    // Dropping it loses nothing: later conditions on the same weights start again from all
    // allowed. An odd count of 0 to 6 among six numbers, for instance, is not kept.
    if (all) parts_.erase(existing);
}

void Constraints::Restrict(std::vector<uint8_t>& mask, int size, int first,
                           const std::function<bool(int)>& allows) {
    // An empty mask stands for no restriction, so the first call fills it with ones before
    // narrowing it. Values below first are cleared without asking allows, since 0 is no number of
    // the game.
    if (mask.empty()) mask.assign(static_cast<size_t>(size), 1);
    for (int v = 0; v < size; ++v)
        mask[static_cast<size_t>(v)] &= v >= first && allows(v) ? 1 : 0;
}

void Constraints::RestrictMin(const std::function<bool(int)>& allows) {
    Restrict(min_, n_ + 1, 1, allows);
}

void Constraints::RestrictMax(const std::function<bool(int)>& allows) {
    Restrict(max_, n_ + 1, 1, allows);
}

void Constraints::RestrictSpread(const std::function<bool(int)>& allows) {
    // A spread runs from 0 to n - 1, hence n entries and a first value of 0.
    Restrict(spread_, n_, 0, allows);
}

// Tests one combination directly, in whatever order its numbers come, as the samples are unsorted.
// The caller answers for the length and for the numbers being different.
bool Constraints::Passes(std::span<const uint8_t> combination) const {
    if (combination.empty()) return false;
    const auto [low, high] = std::minmax_element(combination.begin(), combination.end());
    // Must come before the masks and weights are indexed with the numbers.
    if (*low < 1 || *high > n_) return false;  // no combination of the game
    if (!min_.empty() && !min_[*low]) return false;
    if (!max_.empty() && !max_[*high]) return false;
    if (!spread_.empty() && !spread_[static_cast<size_t>(*high - *low)]) return false;
    for (const Additive& part : parts_) {
        int value = 0;
        for (const uint8_t x : combination)
            value += part.weight[x];
        if (value > part.maxValue || !part.allows[static_cast<size_t>(value)]) return false;
    }
    return true;
}

// rank must be below the number of bonus combinations, or the search would run past the
// candidates.
std::vector<uint8_t> BonusOfRank(const Constraints::SecondPool& pool, std::span<const uint8_t> main,
                                 uint64_t rank) {
    std::vector<uint8_t> candidates;
    for (int x = 1; x <= pool.highest; ++x) {
        if (pool.fromMain && std::find(main.begin(), main.end(), x) != main.end()) continue;
        candidates.push_back(static_cast<uint8_t>(x));
    }
    // The combinatorial number system: the first number is the first
    // candidate c whose combinations of the rest, C(left after c, j - 1),
    // hold the rank; and so on.
    std::vector<uint8_t> chosen;
    size_t next = 0;
    // For two of 1..4 and rank 4: three combinations start with 1, leaving rank 1, and two start
    // with 2, so 2 is chosen. Then 3 holds one, leaving rank 0, and 4 is chosen: {2, 4} is indeed
    // the fifth in order.
    for (int i = 0; i < pool.drawn; ++i) {
        for (; next < candidates.size(); ++next) {
            const uint64_t with =
                stats::Choose(static_cast<int>(candidates.size() - next - 1), pool.drawn - i - 1);
            if (rank < with) break;
            rank -= with;
        }
        chosen.push_back(candidates[next++]);
    }
    return chosen;
}

std::string TimesText(uint64_t count, uint64_t ways) {
    __extension__ typedef unsigned __int128 Wide;
    // The product of two 64-bit numbers can need 128 bits, for which there is no standard text
    // conversion, so the digits are taken off one at a time from the right.
    Wide value = static_cast<Wide>(count) * ways;
    if (value == 0) return "0";
    std::string digits;
    for (; value > 0; value /= 10)
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
    return digits;
}

std::string PassingText(const PassCount& count) {
    return TimesText(count.passing, count.bonusWays);
}

std::string TotalText(const PassCount& count) {
    return TimesText(count.total, count.bonusWays);
}

Constraints MakeConstraints(const Game& game, const FilterSet& set, DrawNumbers newest) {
    Constraints c(game.drawn, game.highest);
    if (game.HasBonus()) {
        Constraints::SecondPool pool;
        pool.drawn = game.bonusDrawn;
        pool.fromMain = game.BonusFromMainPool();
        pool.highest = game.BonusPoolHighest();
        // From the main pool, the k numbers already drawn are out, so the ways are the same for
        // each main combination, and a plain multiplication gives the full count.
        pool.ways = stats::Choose(pool.fromMain ? game.highest - game.drawn : game.bonusHighest,
                                  game.bonusDrawn);
        c.SetSecondPool(pool);
    }
    const MeasureTable& table = MeasureTable::Of(game);
    for (const FilterRange& range : set.ranges) {
        // Translates a part's value back into the measure's own value before comparing it with the
        // range. It refers to locals of this loop, so it must be used up within the pass, as
        // AddAdditive and the Restrict calls do.
        const auto allows = [&](int partValue) {
            const int value = range.measure.IsSharedWithNewest()
                                  ? partValue
                                  : table.FromPart(range.measure.TableMeasure(), partValue);
            return value >= range.low && value <= range.high;
        };
        std::vector<int> weight(static_cast<size_t>(game.highest) + 1, 0);
        if (range.measure.IsSharedWithNewest()) {
            // With weight 1 on each of the newest draw's numbers, the sum counts the shared ones.
            // Entries outside 1..highest are ignored.
            for (const uint8_t x : newest)
                if (x >= 1 && x <= game.highest) weight[x] = 1;
            c.AddAdditive(std::move(weight), allows);
            continue;
        }
        const Measure& measure = range.measure.TableMeasure();
        switch (measure.part) {
            case Part::Min:
                c.RestrictMin(allows);
                break;
            case Part::Max:
                c.RestrictMax(allows);
                break;
            case Part::Spread:
                c.RestrictSpread(allows);
                break;
            case Part::None:
                throw std::invalid_argument("a filter on a measure a combination does not decide");
            default:
                for (int x = 1; x <= game.highest; ++x)
                    weight[static_cast<size_t>(x)] = table.PartWeight(measure, x);
                c.AddAdditive(std::move(weight), allows);
                break;
        }
    }
    return c;
}

ValueSpan MeasureSpan(const Game& game, const FilterMeasure& filterMeasure) {
    const int k = game.drawn;
    const int n = game.highest;
    // Two sets of k among n numbers must share at least 2k - n: 0 for 6 of 52, but 2 for 6 of 10.
    if (filterMeasure.IsSharedWithNewest()) return {std::max(0, 2 * k - n), k};
    const Measure* measure = &filterMeasure.TableMeasure();
    const MeasureTable& table = MeasureTable::Of(game);
    std::vector<int> parts;  // the values the part can take
    switch (measure->part) {
        case Part::Min:
            // The smallest number needs k - 1 larger ones above it, so for 6 of 52 it ends at 47.
            for (int x = 1; x <= n - k + 1; ++x)
                parts.push_back(x);
            break;
        case Part::Max:
            for (int x = k; x <= n; ++x)
                parts.push_back(x);
            break;
        case Part::Spread:
            for (int d = k - 1; d <= n - 1; ++d)
                parts.push_back(d);
            break;
        case Part::None:
            return {};
        default: {
            std::vector<int> weight(static_cast<size_t>(n) + 1, 0);
            int maxValue = 0;
            for (int x = 1; x <= n; ++x) {
                weight[static_cast<size_t>(x)] = table.PartWeight(*measure, x);
                // The sum of all weights is a bound above what k numbers reach; ReachableSums
                // picks out the real values.
                maxValue += weight[static_cast<size_t>(x)];
            }
            const std::vector<uint8_t> reachable = ReachableSums(weight, k, n, maxValue);
            for (int v = 0; v <= maxValue; ++v)
                if (reachable[static_cast<size_t>(v)]) parts.push_back(v);
        }
    }
    // Starts inverted so that the first value sets both ends. Each part value is converted, so the
    // span is right even if the measure does not rise with the part.
    ValueSpan span{INT_MAX, INT_MIN};
    for (const int part : parts) {
        const int value = table.FromPart(*measure, part);
        span.low = std::min(span.low, value);
        span.high = std::max(span.high, value);
    }
    return span;
}

// --- Counts --------------------------------------------------------------

namespace {
// The decimal exponent of a positive value.
int Exponent(double value) {
    return static_cast<int>(std::floor(std::log10(value)));
}
std::string Scientific(double value, int digits) {
    char buffer[64];
    // %e writes one digit before the point, so digits significant ones need digits - 1 decimals.
    std::snprintf(buffer, sizeof buffer, "%.*e", std::max(0, digits - 1), value);
    // "2.3130e+18" -> "2.3130e18", "1.5e-05" -> "1.5e-5".
    std::string text = buffer;
    const size_t e = text.find('e');
    if (e == std::string::npos) return text;
    std::string exponent = text.substr(e + 1);
    const bool negative = exponent.starts_with('-');
    exponent.erase(0, exponent.find_first_not_of("+-"));
    // Strips leading zeros but keeps the last character, so an exponent of 00 becomes 0 and not an
    // empty text.
    exponent.erase(0, std::min(exponent.find_first_not_of('0'), exponent.size() - 1));
    return text.substr(0, e + 1) + (negative ? "-" : "") + exponent;
}
int EstimateDigits(double value, double halfWidth) {
    // Shows the value down to the second digit of the half width: 2.313e18 with a half width of
    // 4e14 gets 18 - 14 + 2 = 6 digits. Without a half width the result is the upper limit of 17,
    // enough to identify a double.
    const int place = halfWidth > 0 ? Exponent(halfWidth) : Exponent(value) - 16;
    return std::clamp(Exponent(value) - place + 2, 2, 17);
}
}  // namespace

std::string EstimateNumber(double value, double halfWidth) {
    // Written as a negation so that a NaN gives 0 too; the logarithm below needs a positive value.
    if (!(value > 0)) return "0";
    return Scientific(value, EstimateDigits(value, halfWidth));
}

EstimateTexts EstimateTextsOf(const PassCount& count) {
    // The second pool's combinations multiply every figure.
    const double ways = static_cast<double>(count.bonusWays);
    const double halfWidth = ways * (count.high - count.low) / 2;
    const double passing = ways * static_cast<double>(count.passing);
    // Every number with the estimate's digits (the total's too: a count of
    // the same size, read against it).
    const int digits = passing > 0 ? EstimateDigits(passing, halfWidth) : 2;
    const auto text = [&](double v) { return v > 0 ? Scientific(v, digits) : std::string("0"); };
    return {text(passing), text(ways * static_cast<double>(count.total)), text(ways * count.low),
            text(ways * count.high)};
}

std::optional<uint64_t> CountByEnumeration(const Constraints& constraints,
                                           const CountControl& control) {
    uint64_t passing = 0;
    Enumerator walk(constraints, control);
    // Each leaf brings all last numbers of one prefix as a set, so they are counted by bits and
    // never listed.
    if (!walk.Run([&](const uint8_t*, const Bits& set) {
            passing += static_cast<uint64_t>(set.Count());
            return true;
        }))
        return std::nullopt;
    return passing;
}

std::optional<uint64_t> CountByDynamicProgramme(const Constraints& constraints,
                                                const CountControl& control) {
    const Programme programme(constraints);
    std::vector<Layer> layers;
    // Empty for a cancelled run and also for one whose states do not fit; the caller has to tell
    // them apart.
    if (!RunProgramme(programme, control, /*keepAll=*/false, layers)) return std::nullopt;
    // After the last number only the complete state can remain, so its count is the answer; an
    // empty layer gives 0.
    return LayerTotal(layers.back());
}

std::optional<PassCount> EstimateBySampling(const Constraints& constraints,
                                            const CountControl& control) {
    const int k = constraints.Drawn();
    const int n = constraints.Highest();
    PassCount count;
    count.total = stats::Choose(n, k);
    count.method = CountMethod::Sampling;
    count.estimated = true;
    // At least one sample, as the shares below divide by this.
    count.samples = std::max<uint64_t>(1, control.samples);
    Random random(control.sampleSeed);
    // Filled once and never reset: a partial shuffle of an already shuffled pool is just as
    // uniform.
    std::vector<uint8_t> pool(static_cast<size_t>(n));
    for (int x = 1; x <= n; ++x)
        pool[static_cast<size_t>(x - 1)] = static_cast<uint8_t>(x);
    uint64_t hits = 0;
    for (uint64_t s = 0; s < count.samples; ++s) {
        if ((s & 0xFFFF) == 0) {
            if (control.Cancelled()) return std::nullopt;
            if (control.progress)
                control.progress(static_cast<double>(s) / static_cast<double>(count.samples));
        }
        // The first k of a partial shuffle: a uniform combination.
        for (int i = 0; i < k; ++i) {
            // Picks from the places i..n - 1, so a number already chosen in this sample cannot
            // come again.
            const auto j = static_cast<size_t>(i) + random.Below(static_cast<uint64_t>(n - i));
            std::swap(pool[static_cast<size_t>(i)], pool[j]);
        }
        if (constraints.Passes({pool.data(), static_cast<size_t>(k)})) ++hits;
    }
    const double samples = static_cast<double>(count.samples);
    const double p = static_cast<double>(hits) / samples;
    const double total = static_cast<double>(count.total);
    constexpr double z = 1.959963984540054;  // the 97.5% point of the normal law
    // The Wilson score interval, which keeps a useful width when no sample or all samples pass.
    // With 0 hits in 1,000,000 the upper end is z * z / (samples + z * z), about 3.84e-6 of the
    // total, where the simple formula would give 0.
    const double denominator = 1 + z * z / samples;
    const double centre = (p + z * z / (2 * samples)) / denominator;
    const double half =
        z * std::sqrt(p * (1 - p) / samples + z * z / (4 * samples * samples)) / denominator;
    count.low = std::max(0.0, centre - half) * total;
    count.high = std::min(1.0, centre + half) * total;
    // Multiplied in floating point because hits times total can exceed 64 bits.
    count.passing = static_cast<uint64_t>(
        std::llround(static_cast<long double>(hits) * static_cast<long double>(count.total) /
                     static_cast<long double>(count.samples)));
    return count;
}

std::optional<PassCount> CountPassing(const Constraints& constraints, const CountControl& control) {
    std::optional<PassCount> count = CountMainPassing(constraints, control);
    // low, high, passing and total stay those of the main numbers; the text functions multiply by
    // bonusWays.
    if (count) count->bonusWays = constraints.Bonus().ways;
    return count;
}

std::optional<PassCount> CountMainPassing(const Constraints& constraints,
                                          const CountControl& control) {
    PassCount count;
    count.total = stats::Choose(constraints.Highest(), constraints.Drawn());
    // An unset method equals none, so it goes on to the automatic choice.
    if (control.method == CountMethod::Sampling) return EstimateBySampling(constraints, control);
    if (UseEnumeration(constraints, control)) {
        const std::optional<uint64_t> passing = CountByEnumeration(constraints, control);
        if (!passing) return std::nullopt;
        count.passing = *passing;
        count.method = CountMethod::Enumeration;
        return count;
    }
    if (const std::optional<uint64_t> passing = CountByDynamicProgramme(constraints, control)) {
        count.passing = *passing;
        count.method = CountMethod::Dynamic;
        return count;
    }
    // The programme gives no result both when cancelled and when over its budget; only the second
    // may lead to an estimate, even if the dynamic method was asked for.
    if (control.Cancelled()) return std::nullopt;
    return EstimateBySampling(constraints, control);
}

std::optional<std::vector<std::vector<uint8_t>>> PassingCombinations(
    const Constraints& constraints, std::span<const uint64_t> ranks, const CountControl& control) {
    std::vector<std::vector<uint8_t>> combinations;
    // Each rank counts from 0 and must be below the number of passing combinations. The walk below
    // also needs them ascending, with repeats allowed, because it goes forward only.
    if (ranks.empty()) return combinations;
    const int k = constraints.Drawn();
    if (UseEnumeration(constraints, control)) {
        // One walk: the leaves come in lexicographic order, so do the ranks.
        uint64_t base = 0;
        size_t next = 0;
        Enumerator walk(constraints, control);
        const bool done = walk.Run([&](const uint8_t* prefix, const Bits& set) {
            const auto count = static_cast<uint64_t>(set.Count());
            // base is the number of passing combinations before this leaf. With base 10 and four
            // numbers in the set, rank 12 takes Nth(2), the third of them.
            while (next < ranks.size() && ranks[next] < base + count) {
                std::vector<uint8_t> combination(prefix, prefix + k - 1);
                combination.push_back(
                    static_cast<uint8_t>(set.Nth(static_cast<int>(ranks[next] - base))));
                combinations.push_back(std::move(combination));
                ++next;
            }
            base += count;
            // Ends the walk once the last rank is found; Run still returns true then, so done is
            // false only when cancelled.
            return next < ranks.size();
        });
        if (!done) return std::nullopt;
        return combinations;
    }
    // Through the programme: every step's states with the count of the
    // passing combinations that each can still end in.
    const Programme programme(constraints);
    std::vector<Layer> layers;
    if (!RunProgramme(programme, control, /*keepAll=*/true, layers)) return std::nullopt;
    const int n = constraints.Highest();
    if (static_cast<int>(layers.size()) != n + 1) return combinations;  // nothing passes
    // The last layer holds only the complete state, which can end in exactly one way.
    for (Entry& e : layers[static_cast<size_t>(n)])
        e.count = 1;
    // Works backwards because each layer needs the finished counts of the one after it. The keys
    // stay untouched, so the layers remain sorted for CountOf.
    for (int x = n; x >= 1; --x) {
        if (control.Cancelled()) return std::nullopt;
        const Layer& after = layers[static_cast<size_t>(x)];
        for (Entry& e : layers[static_cast<size_t>(x - 1)]) {
            uint64_t ways = 0;
            Key next;
            for (const bool take : {true, false}) {
                if (programme.Step(e.key, x, take, next)) ways += CountOf(after, next);
            }
            e.count = ways;
        }
    }
    // Lexicographic order: at each number, the combinations that take it
    // come before those that do not.
    Key start;
    // Cannot fail here, as a failed start would have left a single layer.
    programme.Start(start);
    for (const uint64_t wanted : ranks) {
        if (control.Cancelled()) return std::nullopt;
        uint64_t rank = wanted;
        Key key = start;
        std::vector<uint8_t> combination;
        for (int x = 1; x <= n; ++x) {
            Key taken;
            const uint64_t ways = programme.Step(key, x, true, taken)
                                      ? CountOf(layers[static_cast<size_t>(x)], taken)
                                      : 0;
            // ways is the number of passing combinations that take x from here. With 100 of them,
            // rank 130 skips x and goes on as rank 30 among those that do not.
            if (rank < ways) {
                combination.push_back(static_cast<uint8_t>(x));
                key = taken;
            } else {
                rank -= ways;
                // The result needs no check: a valid rank not covered by taking x lies among the
                // combinations that skip it. Once k numbers are taken, this merely carries the
                // complete state on to n.
                programme.Step(key, x, false, key);
            }
        }
        combinations.push_back(std::move(combination));
    }
    return combinations;
}

}  // namespace analyzer
