#include "analyzer/core/wheels.h"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>

#include "analyzer/core/bitcount.h"
#include "analyzer/core/random.h"

namespace analyzer {

namespace {

constexpr int kBinomialRows = kMaxWheelNumbers + 1;

// Pascal's triangle up to C(64, r): C(64, 32) < 2^61.
struct BinomialTable {
    std::array<std::array<uint64_t, kBinomialRows>, kBinomialRows> c{};
    constexpr BinomialTable() {
        for (int n = 0; n < kBinomialRows; ++n) {
            c[n][0] = 1;
            for (int r = 1; r <= n; ++r)
                c[n][r] = c[n - 1][r - 1] + (r < n ? c[n - 1][r] : 0);
        }
    }
};
constexpr BinomialTable kBinomials;

int Popcount(uint64_t x) {
    return BitCount(x);
}

// The r-th set bit of x (r from 0).
int NthPoint(uint64_t x, uint64_t r) {
    for (; r > 0; --r)
        x &= x - 1;
    return std::countr_zero(x);
}

// Calls f(subset) for every r-subset of the points of mask.
template <typename F>
void ForSubsets(uint64_t mask, int r, F&& f) {
    int points[kMaxWheelNumbers];
    int n = 0;
    for (uint64_t rest = mask; rest != 0; rest &= rest - 1)
        points[n++] = std::countr_zero(rest);
    if (r < 0 || r > n) return;
    if (r == 0) {
        f(uint64_t{0});
        return;
    }
    int index[kMaxWheelNumbers];
    for (int i = 0; i < r; ++i)
        index[i] = i;
    for (;;) {
        uint64_t subset = 0;
        for (int i = 0; i < r; ++i)
            subset |= uint64_t{1} << points[index[i]];
        f(subset);
        int i = r - 1;
        while (i >= 0 && index[i] == n - r + i)
            --i;
        if (i < 0) return;
        ++index[i];
        for (int j = i + 1; j < r; ++j)
            index[j] = index[j - 1] + 1;
    }
}

// The subsets of a mask listed once, for the inner loops.
std::vector<uint64_t> Subsets(uint64_t mask, int r) {
    std::vector<uint64_t> list;
    ForSubsets(mask, r, [&](uint64_t s) { list.push_back(s); });
    return list;
}

uint64_t AllPoints(int v) {
    return v >= 64 ? ~uint64_t{0} : (uint64_t{1} << v) - 1;
}

// A group of permutations of the points 0..v - 1, every element listed
// (the groups used are small: a few dozen elements).
struct PointGroup {
    using Permutation = std::array<uint8_t, kMaxWheelNumbers>;
    std::vector<Permutation> elements;

    uint64_t Apply(size_t g, uint64_t set) const {
        uint64_t image = 0;
        for (; set != 0; set &= set - 1)
            image |= uint64_t{1} << elements[g][static_cast<size_t>(std::countr_zero(set))];
        return image;
    }
};

// The orbits of the m-sets under a group: each set's orbit by rank, and one
// set of each orbit.
struct SetOrbits {
    const PointGroup* group = nullptr;
    std::vector<uint32_t> orbitOf;
    std::vector<uint64_t> representatives;
};

uint32_t SetRank(uint64_t set);

SetOrbits OrbitsOf(const WheelProblem& p, const PointGroup& group) {
    SetOrbits orbits;
    orbits.group = &group;
    constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
    orbits.orbitOf.assign(Binomial(p.v, p.m), kNone);
    ForSubsets(AllPoints(p.v), p.m, [&](uint64_t set) {
        if (orbits.orbitOf[SetRank(set)] != kNone) return;
        const uint32_t id = static_cast<uint32_t>(orbits.representatives.size());
        orbits.representatives.push_back(set);
        for (size_t g = 0; g < group.elements.size(); ++g)
            orbits.orbitOf[SetRank(group.Apply(g, set))] = id;
    });
    return orbits;
}

// The m-sets of the points 0..v - 1, each with a count of the blocks that
// meet it in t points, and the list of the uncovered ones (with each set's
// place in it) for a pick at random and a cost in O(1).
//
// Over orbits (orbits given) the blocks stand for their orbits under the
// group: a count per orbit of m-sets instead of per set, and an orbit is
// covered when some image of a block covers one (so all) of its sets.
class CoverState {
  public:
    explicit CoverState(const WheelProblem& problem, const SetOrbits* orbits = nullptr)
        : p_(problem),
          all_(AllPoints(problem.v)),
          orbits_(orbits),
          sets_(orbits ? orbits->representatives.size() : Binomial(problem.v, problem.m)),
          count_(sets_, 0),
          place_(sets_, 0) {
        uncovered_.reserve(sets_);
        masks_.reserve(sets_);
        if (orbits_) {
            for (uint32_t r = 0; r < sets_; ++r) {
                place_[r] = r;
                uncovered_.push_back(r);
                masks_.push_back(orbits_->representatives[r]);
            }
            return;
        }
        // All uncovered at first, in rank order.
        ForSubsets(all_, p_.m, [&](uint64_t set) {
            const uint32_t r = Rank(set);
            place_[r] = static_cast<uint32_t>(uncovered_.size());
            uncovered_.push_back(r);
            masks_.push_back(set);
        });
    }

    const SetOrbits* Orbits() const { return orbits_; }

    // Where a set is counted: its rank, or its orbit.
    uint32_t Index(uint64_t set) const {
        const uint32_t r = Rank(set);
        return orbits_ ? orbits_->orbitOf[r] : r;
    }

    size_t Cost() const { return uncovered_.size(); }
    uint64_t UncoveredSet(size_t i) const { return masks_[i]; }
    const std::vector<uint64_t>& Blocks() const { return blocks_; }

    // Colex rank: sum of C(p_i, i + 1) over the points p_0 < p_1 < ...
    uint32_t Rank(uint64_t set) const {
        uint64_t r = 0;
        int i = 1;
        for (; set != 0; set &= set - 1, ++i)
            r += kBinomials.c[std::countr_zero(set)][i];
        return static_cast<uint32_t>(r);
    }

    // Calls f(set) for every m-set that block covers.
    template <typename F>
    void ForCovered(uint64_t block, F&& f) const {
        const uint64_t outside = all_ & ~block;
        for (int i = p_.t; i <= std::min(p_.k, p_.m); ++i) {
            const std::vector<uint64_t> rest = Subsets(outside, p_.m - i);
            ForSubsets(block, i, [&](uint64_t inside) {
                for (const uint64_t o : rest)
                    f(inside | o);
            });
        }
    }

    void AddBlock(uint64_t block) {
        if (blocks_.size() == words_ * 64) Widen();
        blocks_.push_back(block);
        Hold(blocks_.size() - 1, block);
        ForCovered(block, [&](uint64_t set) { Cover(Index(set)); });
    }

    void RemoveBlock(size_t i) {
        const uint64_t block = blocks_[i];
        const size_t last = blocks_.size() - 1;
        Hold(i, block);
        if (i != last) {
            // The last block takes its place.
            Hold(last, blocks_[last]);
            blocks_[i] = blocks_[last];
            Hold(i, blocks_[i]);
        }
        blocks_.pop_back();
        ForCovered(block, [&](uint64_t set) { Uncover(Index(set), set); });
    }

    // The blocks that hold t - 1 points of set, one bit per block: the ones
    // a move can bring to cover it (an uncovered set has none holding t).
    // words() words; all blocks for t = 1.
    const uint64_t* NearBlocks(uint64_t set) {
        near_.assign(words_, 0);
        if (p_.t == 1) {
            for (size_t i = 0; i < blocks_.size(); ++i)
                near_[i / 64] |= uint64_t{1} << (i % 64);
            return near_.data();
        }
        ForSubsets(set, p_.t - 1, [&](uint64_t points) {
            std::fill(all_of_.begin(), all_of_.end(), ~uint64_t{0});
            for (; points != 0; points &= points - 1) {
                const uint64_t* row =
                    &holding_[static_cast<size_t>(std::countr_zero(points)) * words_];
                for (size_t w = 0; w < words_; ++w)
                    all_of_[w] &= row[w];
            }
            for (size_t w = 0; w < words_; ++w)
                near_[w] |= all_of_[w];
        });
        return near_.data();
    }
    size_t Words() const { return words_; }

    // The sets only block i covers.
    uint64_t SoleCovered(size_t i) const {
        uint64_t sole = 0;
        ForCovered(blocks_[i], [&](uint64_t set) { sole += count_[Index(set)] == 1; });
        return sole;
    }

    void Cover(uint32_t r) {
        if (count_[r]++ != 0) return;
        // Out of the uncovered list: the last one takes its place.
        const uint32_t at = place_[r];
        const uint32_t last = uncovered_.back();
        uncovered_[at] = last;
        masks_[at] = masks_.back();
        place_[last] = at;
        uncovered_.pop_back();
        masks_.pop_back();
    }

    void Uncover(uint32_t r, uint64_t set) {
        if (--count_[r] != 0) return;
        place_[r] = static_cast<uint32_t>(uncovered_.size());
        uncovered_.push_back(r);
        masks_.push_back(orbits_ ? orbits_->representatives[r] : set);
    }

    uint32_t Count(uint32_t r) const { return count_[r]; }
    // For a trial move over orbits: the count changed and put back.
    uint32_t& CountOf(uint32_t r) { return count_[r]; }

    // Block i becomes block - out + in.
    void SetBlock(size_t i, uint64_t block) {
        Hold(i, blocks_[i] ^ block);  // the points that change
        blocks_[i] = block;
    }

  private:
    // Flips block i's bit in the rows of the points of changed.
    void Hold(size_t i, uint64_t changed) {
        for (; changed != 0; changed &= changed - 1)
            holding_[static_cast<size_t>(std::countr_zero(changed)) * words_ + i / 64] ^=
                uint64_t{1} << (i % 64);
    }

    void Widen() {
        words_ = std::max<size_t>(1, words_ * 2);
        holding_.assign(static_cast<size_t>(p_.v) * words_, 0);
        for (size_t i = 0; i < blocks_.size(); ++i)
            Hold(i, blocks_[i]);
        all_of_.assign(words_, 0);
    }

    WheelProblem p_;
    uint64_t all_;
    const SetOrbits* orbits_;
    uint64_t sets_;
    std::vector<uint32_t> count_;  // blocks covering each set (orbit: its sets covered)
    std::vector<uint32_t> place_;  // where an uncovered set stands in uncovered_
    std::vector<uint32_t> uncovered_;
    std::vector<uint64_t> masks_;  // the sets of uncovered_, alike
    std::vector<uint64_t> blocks_;
    // holding_[p * words_ + i / 64], bit i % 64: block i holds point p.
    size_t words_ = 0;
    std::vector<uint64_t> holding_;
    std::vector<uint64_t> near_;
    std::vector<uint64_t> all_of_;
};

// The Steiner system S(5, 8, 24) and the ones derived from it, which no
// local search finds in seconds: the 759 words of weight 8 (octads) of the
// extended binary Golay code. The code of length 23 is spanned by the 23
// cyclic shifts of the quadratic residues mod 23 (dimension 12); a parity
// point 23 extends it. The blocks through the last j points, those points
// removed, are S(5 - j, 8 - j, 24 - j): S(4,7,23), S(3,6,22), S(2,5,21).
std::vector<uint64_t> Octads() {
    constexpr uint64_t kLength = 23;
    constexpr uint64_t kMask = (uint64_t{1} << kLength) - 1;
    uint64_t residues = 0;
    for (uint64_t i = 1; i < kLength; ++i)
        residues |= uint64_t{1} << (i * i % kLength);
    std::vector<uint64_t> rows;  // a basis by Gaussian elimination
    for (uint64_t shift = 0; shift < kLength; ++shift) {
        uint64_t g = ((residues << shift) | (residues >> (kLength - shift))) & kMask;
        for (const uint64_t r : rows)
            if (g & (uint64_t{1} << (std::bit_width(r) - 1))) g ^= r;
        if (g != 0) rows.push_back(g);
    }
    std::vector<uint64_t> octads;
    if (rows.size() != 12) return octads;
    for (uint64_t pick = 0; pick < (uint64_t{1} << rows.size()); ++pick) {
        uint64_t word = 0;
        for (size_t i = 0; i < rows.size(); ++i)
            if (pick >> i & 1) word ^= rows[i];
        word |= static_cast<uint64_t>(Popcount(word) & 1) << kLength;
        if (Popcount(word) == 8) octads.push_back(word);
    }
    return octads;
}

// A known design for the problem (a Steiner system meets the bound), or
// nothing.
std::vector<uint64_t> KnownDesign(const WheelProblem& p) {
    const int through = 24 - p.v;  // the last points the blocks must hold
    if (p.t != p.m || through < 0 || through > 3 || p.k != 8 - through || p.t != 5 - through)
        return {};
    const uint64_t last = AllPoints(24) & ~AllPoints(p.v);
    std::vector<uint64_t> blocks;
    for (const uint64_t octad : Octads())
        if ((octad & last) == last) blocks.push_back(octad & ~last);
    return blocks;
}

// The most blocks the exhaustive greedy keeps a gain for.
constexpr uint64_t kMostGreedyBlocks = 3'000'000;

// Colex rank of a set of any size (as CoverState::Rank).
uint32_t SetRank(uint64_t set) {
    uint64_t r = 0;
    int i = 1;
    for (; set != 0; set &= set - 1, ++i)
        r += kBinomials.c[std::countr_zero(set)][i];
    return static_cast<uint32_t>(r);
}

// The exhaustive greedy for t = m: every block of k points keeps the count
// of uncovered sets it would cover, kept up to date as sets are covered
// (a set lies in C(v - t, k - t) blocks); each step adds a block of the
// highest count, ties broken at random.
void AddExhaustiveGreedyBlocks(const WheelProblem& p, CoverState& state, Random& random,
                               const std::atomic<bool>* cancel) {
    const uint64_t all = AllPoints(p.v);
    std::vector<uint64_t> blocks;
    blocks.reserve(Binomial(p.v, p.k));
    ForSubsets(all, p.k, [&](uint64_t b) { blocks.push_back(b); });
    std::vector<uint64_t> byRank(blocks.size());
    for (const uint64_t b : blocks)
        byRank[SetRank(b)] = b;
    std::vector<uint32_t> gain(blocks.size(), 0);
    const auto forBlocksHolding = [&](uint64_t set, auto&& f) {
        ForSubsets(all & ~set, p.k - p.t, [&](uint64_t rest) { f(SetRank(set | rest)); });
    };
    for (size_t i = 0; i < state.Cost(); ++i)
        forBlocksHolding(state.UncoveredSet(i), [&](uint32_t b) { ++gain[b]; });
    while (state.Cost() > 0) {
        if (cancel && *cancel) return;
        uint32_t best = 0;
        uint32_t bestGain = 0;
        uint64_t ties = 0;
        for (uint32_t b = 0; b < gain.size(); ++b) {
            if (gain[b] > bestGain) {
                bestGain = gain[b];
                best = b;
                ties = 1;
            } else if (gain[b] == bestGain && bestGain > 0 && random.Below(++ties) == 0) {
                best = b;
            }
        }
        const uint64_t block = byRank[best];
        ForSubsets(block, p.t, [&](uint64_t set) {
            if (state.Count(state.Rank(set)) == 0)
                forBlocksHolding(set, [&](uint32_t b) { --gain[b]; });
        });
        state.AddBlock(block);
    }
}

// Greedy: while a set is uncovered, a block through t of its points,
// filled one point at a time with the point that covers most new sets.
void AddGreedyBlocks(const WheelProblem& p, CoverState& state, Random& random,
                     const std::atomic<bool>* cancel) {
    if (p.t == p.m && Binomial(p.v, p.k) <= kMostGreedyBlocks && !state.Orbits())
        return AddExhaustiveGreedyBlocks(p, state, random, cancel);
    const uint64_t all = AllPoints(p.v);
    while (state.Cost() > 0) {
        if (cancel && *cancel) return;
        const uint64_t set = state.UncoveredSet(random.Below(state.Cost()));
        uint64_t block = 0;
        for (uint64_t rest = set; Popcount(block) < p.t; rest &= rest - 1)
            block |= rest & (0 - rest);
        while (Popcount(block) < p.k) {
            const std::vector<uint64_t> inside = Subsets(block, p.t - 1);
            uint64_t bestGain = 0;
            uint64_t ties = 0;
            int bestPoint = -1;
            for (uint64_t candidates = all & ~block; candidates != 0;
                 candidates &= candidates - 1) {
                const int y = std::countr_zero(candidates);
                const uint64_t yBit = uint64_t{1} << y;
                // New sets: t - 1 points of the block, y, and m - t outside.
                uint64_t gain = 0;
                ForSubsets(all & ~block & ~yBit, p.m - p.t, [&](uint64_t o) {
                    for (const uint64_t i : inside)
                        gain += state.Count(state.Index(i | yBit | o)) == 0;
                });
                if (bestPoint < 0 || gain > bestGain) {
                    bestGain = gain;
                    bestPoint = y;
                    ties = 1;
                } else if (gain == bestGain && random.Below(++ties) == 0) {
                    bestPoint = y;
                }
            }
            block |= uint64_t{1} << bestPoint;
        }
        state.AddBlock(block);
    }
}

// Covers what is left the quick way: each uncovered set with a block of its
// own points and the lowest others (a greedy cut short by a cancel).
void CompleteQuickly(const WheelProblem& p, CoverState& state) {
    while (state.Cost() > 0) {
        uint64_t block = state.UncoveredSet(0);
        for (int x = 0; Popcount(block) < p.k; ++x)
            block |= uint64_t{1} << x;
        state.AddBlock(block);
    }
}

// Drops the block whose removal uncovers fewest sets.
void DropBlock(CoverState& state) {
    size_t drop = 0;
    uint64_t fewest = std::numeric_limits<uint64_t>::max();
    for (size_t i = 0; i < state.Blocks().size(); ++i) {
        const uint64_t sole = state.SoleCovered(i);
        if (sole < fewest) {
            fewest = sole;
            drop = i;
        }
    }
    state.RemoveBlock(drop);
}

std::vector<uint64_t> Sorted(std::vector<uint64_t> blocks) {
    // Ascending as the tickets' numbers read: the lowest points first.
    std::sort(blocks.begin(), blocks.end(), [](uint64_t a, uint64_t b) {
        while (a != 0 && b != 0) {
            const int pa = std::countr_zero(a);
            const int pb = std::countr_zero(b);
            if (pa != pb) return pa < pb;
            a &= a - 1;
            b &= b - 1;
        }
        return a == 0 && b != 0;
    });
    return blocks;
}

// The annealing's temperatures: from kHot down by kCooling every round of
// moves, back to kHot under kCold. The cost changes by a few sets a move,
// so these are a few tenths.
constexpr double kHot = 0.6;
// The greedy start is worth keeping: the first round is cooler.
constexpr double kStart = 0.25;
constexpr double kCold = 0.08;
constexpr double kCooling = 0.985;
// A round of moves at one temperature, per way to change one point of one
// block.
constexpr double kRound = 0.25;
// Changes of a block tried per move, the best taken.
constexpr int kTries = 8;
// Work units (sets looked at, blocks scanned / 8, and a few per move) per
// second asked: about two thirds of what one core of a 2020s machine does,
// so that the clock seldom ends a search before the work does.
constexpr double kWorkPerSecond = 160e6;

class Annealing {
  public:
    Annealing(const WheelProblem& p, CoverState& state, Random& random)
        : p_(p), all_(AllPoints(p.v)), state_(state), random_(random) {
        SetTemperature(kStart);
    }

    void SetTemperature(double t) {
        temperature_ = t;
        for (size_t d = 0; d < accept_.size(); ++d)
            accept_[d] = std::exp(-static_cast<double>(d) / t);
    }
    double Temperature() const { return temperature_; }

    // One move; returns the work it took.
    uint64_t Step() {
        const uint64_t picked = state_.UncoveredSet(random_.Below(state_.Cost()));
        const std::vector<uint64_t>& blocks = state_.Blocks();
        const SetOrbits* orbits = state_.Orbits();
        // The blocks one point short of covering the set, from the points'
        // rows (over orbits: of covering one of its images, each block
        // standing for its orbit); when there are none, the nearest ones
        // by a scan.
        nearest_.clear();
        images_.clear();
        const size_t images = orbits ? orbits->group->elements.size() : 1;
        for (size_t g = 0; g < images; ++g) {
            const uint64_t image = orbits ? orbits->group->Apply(g, picked) : picked;
            const uint64_t* near = state_.NearBlocks(image);
            for (size_t w = 0; w < state_.Words(); ++w) {
                for (uint64_t bits = near[w]; bits != 0; bits &= bits - 1) {
                    nearest_.push_back(static_cast<uint32_t>(w * 64) +
                                       static_cast<uint32_t>(std::countr_zero(bits)));
                    images_.push_back(image);
                }
            }
        }
        uint64_t work =
            8 + images * state_.Words() * Binomial(p_.m, p_.t - 1) * static_cast<uint64_t>(p_.t) +
            nearest_.size() / 4;
        if (nearest_.empty()) {
            const uint64_t image =
                orbits ? orbits->group->Apply(random_.Below(images), picked) : picked;
            int most = -1;
            for (size_t i = 0; i < blocks.size(); ++i) {
                const int shared = Popcount(blocks[i] & image);
                if (shared > most) {
                    most = shared;
                    nearest_.clear();
                }
                if (shared == most) nearest_.push_back(static_cast<uint32_t>(i));
            }
            images_.assign(nearest_.size(), image);
            work += blocks.size() / 8;
        }
        // A few changes of one of them that bring it a point closer to set,
        // the best of them tried.
        int64_t bestDelta = std::numeric_limits<int64_t>::max();
        size_t chosen = 0;
        uint64_t xBit = 0;
        uint64_t yBit = 0;
        uint64_t ties = 0;
        for (int tries = 0; tries < kTries; ++tries) {
            const size_t pick = random_.Below(nearest_.size());
            const size_t i = nearest_[pick];
            const uint64_t set = images_[pick];
            const uint64_t block = blocks[i];
            const uint64_t outs = block & ~set;
            const uint64_t ins = set & ~block;
            const uint64_t x = uint64_t{1} << NthPoint(outs, random_.Below(Popcount(outs)));
            const uint64_t y = uint64_t{1} << NthPoint(ins, random_.Below(Popcount(ins)));
            const int64_t delta = Delta(block, x, y, work);
            if (delta < bestDelta || (delta == bestDelta && random_.Below(++ties) == 0)) {
                if (delta < bestDelta) ties = 1;
                bestDelta = delta;
                chosen = i;
                xBit = x;
                yBit = y;
            }
        }
        if (bestDelta > 0) {
            const double chance = static_cast<size_t>(bestDelta) < accept_.size()
                                      ? accept_[static_cast<size_t>(bestDelta)]
                                      : 0.0;
            if (static_cast<double>(random_.Next() >> 11) * 0x1p-53 >= chance) return work;
        }
        const uint64_t block = blocks[chosen];
        ForChanged(block, xBit, yBit, [&](uint64_t lost, uint64_t gained) {
            state_.Cover(state_.Index(gained));
            state_.Uncover(state_.Index(lost), lost);
        });
        state_.SetBlock(chosen, (block & ~xBit) | yBit);
        return work;
    }

  private:
    // Calls f(lost, gained) for the sets whose cover by block changes when
    // x becomes y: t - 1 points of the block's other k - 1, x (lost) or y
    // (gained), and m - t points outside both.
    template <typename F>
    void ForChanged(uint64_t block, uint64_t xBit, uint64_t yBit, F&& f) {
        inside_.clear();
        ForSubsets(block & ~xBit, p_.t - 1, [&](uint64_t s) { inside_.push_back(s); });
        outside_.clear();
        ForSubsets(all_ & ~block & ~yBit, p_.m - p_.t, [&](uint64_t s) { outside_.push_back(s); });
        for (const uint64_t i : inside_)
            for (const uint64_t o : outside_)
                f(i | o | xBit, i | o | yBit);
    }

    // The change of cost: sets only this block covered, less sets nothing
    // covered.
    int64_t Delta(uint64_t block, uint64_t xBit, uint64_t yBit, uint64_t& work) {
        int64_t delta = 0;
        if (state_.Orbits()) {
            // An orbit may be lost or gained through several of its sets:
            // the counts changed for the trial (gains first) and put back.
            trial_.clear();
            ForChanged(block, xBit, yBit, [&](uint64_t lost, uint64_t gained) {
                trial_.push_back(state_.Index(gained));
                trial_.push_back(state_.Index(lost));
            });
            for (size_t i = 0; i < trial_.size(); i += 2)
                delta -= state_.CountOf(trial_[i])++ == 0;
            for (size_t i = 1; i < trial_.size(); i += 2)
                delta += --state_.CountOf(trial_[i]) == 0;
            for (size_t i = 0; i < trial_.size(); i += 2) {
                --state_.CountOf(trial_[i]);
                ++state_.CountOf(trial_[i + 1]);
            }
            work += 5 * inside_.size() * outside_.size() + 4;
            return delta;
        }
        ForChanged(block, xBit, yBit, [&](uint64_t lost, uint64_t gained) {
            const uint32_t l = state_.Rank(lost);
            const uint32_t g = state_.Rank(gained);
            delta += state_.Count(l) == 1;
            delta -= state_.Count(g) == 0;
        });
        work += 2 * inside_.size() * outside_.size() + 4;
        return delta;
    }

  private:
    WheelProblem p_;
    uint64_t all_;
    CoverState& state_;
    Random& random_;
    double temperature_ = kHot;
    std::array<double, 24> accept_{};
    std::vector<uint64_t> inside_;
    std::vector<uint64_t> outside_;
    std::vector<uint32_t> nearest_;
    std::vector<uint64_t> images_;  // the set each of nearest_ is near to
    std::vector<uint32_t> trial_;
};

// The groups tried for a wheel's orbits (a search over orbits finds many of
// the record coverings): cyclic groups turning all points, all but one or
// two fixed ones, or two or three cycles of equal length at once, and the
// maps x -> a x + b modulo a prime p (a of order 2 or 3) on p points or on
// p and a fixed one. Each is built from its generators by closure.
PointGroup Closure(int v, const std::vector<PointGroup::Permutation>& generators) {
    PointGroup group;
    PointGroup::Permutation identity{};
    for (int x = 0; x < v; ++x)
        identity[static_cast<size_t>(x)] = static_cast<uint8_t>(x);
    group.elements.push_back(identity);
    for (size_t i = 0; i < group.elements.size(); ++i) {
        for (const PointGroup::Permutation& g : generators) {
            PointGroup::Permutation product = identity;
            for (int x = 0; x < v; ++x)
                product[static_cast<size_t>(x)] = g[group.elements[i][static_cast<size_t>(x)]];
            if (std::find(group.elements.begin(), group.elements.end(), product) ==
                group.elements.end())
                group.elements.push_back(product);
        }
    }
    return group;
}

// cycles cycles of length n turning together, the other points fixed.
PointGroup Cyclic(int v, int n, int cycles) {
    PointGroup::Permutation turn{};
    for (int x = 0; x < v; ++x)
        turn[static_cast<size_t>(x)] = static_cast<uint8_t>(x);
    for (int c = 0; c < cycles; ++c)
        for (int i = 0; i < n; ++i)
            turn[static_cast<size_t>(c * n + i)] = static_cast<uint8_t>(c * n + (i + 1) % n);
    return Closure(v, {turn});
}

// The translations of Z_p^n on its p^n points (x and its n digits base
// p), the other points fixed.
PointGroup Translations(int v, int p, int n) {
    std::vector<PointGroup::Permutation> generators;
    int size = 1;
    for (int i = 0; i < n; ++i)
        size *= p;
    for (int digit = 1; digit < size; digit *= p) {
        PointGroup::Permutation add{};
        for (int x = 0; x < v; ++x) {
            const int d = x / digit % p;
            add[static_cast<size_t>(x)] =
                static_cast<uint8_t>(x < size ? x - d * digit + (d + 1) % p * digit : x);
        }
        generators.push_back(add);
    }
    return Closure(v, generators);
}

bool IsPrime(int n) {
    if (n < 2) return false;
    for (int d = 2; d * d <= n; ++d)
        if (n % d == 0) return false;
    return true;
}

// x -> a x + b modulo p, a in the powers of multiplier; a point p fixed
// when v = p + 1.
PointGroup Affine(int v, int p, int multiplier) {
    PointGroup::Permutation shift{};
    PointGroup::Permutation scale{};
    for (int x = 0; x < v; ++x) {
        shift[static_cast<size_t>(x)] = static_cast<uint8_t>(x < p ? (x + 1) % p : x);
        scale[static_cast<size_t>(x)] = static_cast<uint8_t>(x < p ? x * multiplier % p : x);
    }
    return Closure(v, {shift, scale});
}

// An element of order d of the multiplicative group mod p, or 0.
int OfOrder(int p, int d) {
    for (int a = 2; a < p; ++a) {
        int power = 1;
        int order = 0;
        do {
            power = power * a % p;
            ++order;
        } while (power != 1);
        if (order == d) return a;
    }
    return 0;
}

std::vector<PointGroup> CandidateGroups(const WheelProblem& p, size_t size) {
    std::vector<PointGroup> groups;
    const int v = p.v;
    const auto add = [&](PointGroup group) {
        // Orbits of blocks no larger than a tenth of the wheel, and more
        // than one m-set per orbit on average.
        if (group.elements.size() < 3 || group.elements.size() * 6 > size) return;
        groups.push_back(std::move(group));
    };
    for (int fixed = 0; fixed <= 2; ++fixed)
        add(Cyclic(v, v - fixed, 1));
    for (int cycles = 2; cycles <= 3; ++cycles)
        for (int fixed = 0; fixed <= 1; ++fixed)
            if ((v - fixed) % cycles == 0) add(Cyclic(v, (v - fixed) / cycles, cycles));
    for (int fixed = 0; fixed <= 2; ++fixed)
        for (const auto& [prime, n] : {std::pair{2, 3}, std::pair{2, 4}, std::pair{3, 2},
                                       std::pair{3, 3}, std::pair{5, 2}, std::pair{2, 5}})
            if (static_cast<int>(std::pow(prime, n)) == v - fixed) add(Translations(v, prime, n));
    for (int q = v - 1; q <= v; ++q) {
        if (!IsPrime(q)) continue;
        for (const int d : {2, 3})
            if ((q - 1) % d == 0) add(Affine(v, q, OfOrder(q, d)));
    }
    return groups;
}

// The wheel of the orbits of blocks: every image, once, the blocks no other
// needs removed (an image may cover only what others cover).
std::vector<uint64_t> Expanded(const WheelProblem& p, const PointGroup& group,
                               const std::vector<uint64_t>& representatives) {
    std::vector<uint64_t> blocks;
    for (const uint64_t block : representatives)
        for (size_t g = 0; g < group.elements.size(); ++g)
            blocks.push_back(group.Apply(g, block));
    std::sort(blocks.begin(), blocks.end());
    blocks.erase(std::unique(blocks.begin(), blocks.end()), blocks.end());
    CoverState state(p);
    for (const uint64_t block : blocks)
        state.AddBlock(block);
    for (size_t i = state.Blocks().size(); i-- > 0;)
        if (state.SoleCovered(i) == 0) state.RemoveBlock(i);
    return state.Blocks();
}

// The share of the budget for the searches over orbits, and the most m-sets
// for them (the orbit of each set is listed).
constexpr double kFirstShare = 0.1;
constexpr double kOrbitShare = 0.5;
constexpr int kRounds = 3;
constexpr uint64_t kMostOrbitSets = 3'000'000;

}  // namespace

uint64_t Binomial(int n, int r) {
    if (r < 0 || n < 0 || r > n) return 0;
    if (n < kBinomialRows) return kBinomials.c[n][r];
    // Beyond the table (games of more than 64 numbers): the product, which
    // stays exact while it fits.
    r = std::min(r, n - r);
    long double value = 1;
    for (int i = 1; i <= r; ++i)
        value = value * (n - r + i) / i;
    return value >= 1.8e19L ? std::numeric_limits<uint64_t>::max()
                            : static_cast<uint64_t>(std::llround(value));
}

std::string WheelProblemError(const WheelProblem& p) {
    if (p.t < 1 || p.t > p.m || p.m > p.k)
        return "Error - the guarantee T if M needs 1 <= T <= M <= K!";
    if (p.m > p.v || p.k > p.v) return "Error - a wheel needs at least K and M numbers!";
    if (p.v > kMaxWheelNumbers)
        return "Error - a wheel has at most " + std::to_string(kMaxWheelNumbers) + " numbers!";
    if (Binomial(p.v, p.m) > kMaxWheelSets) {
        return "Error - " + std::to_string(Binomial(p.v, p.m)) + " sets of " + std::to_string(p.m) +
               " numbers are too many for a wheel (at most " + std::to_string(kMaxWheelSets) + ")!";
    }
    return {};
}

uint64_t SchoenheimBound(const WheelProblem& p) {
    if (p.t == p.m) {
        uint64_t bound = 1;
        for (int i = 1; i <= p.t; ++i) {
            // L(v - t + i, k - t + i, i) from L(v - t + i - 1, k - t + i - 1, i - 1).
            const uint64_t v = static_cast<uint64_t>(p.v - p.t + i);
            const uint64_t k = static_cast<uint64_t>(p.k - p.t + i);
            bound = (v * bound + k - 1) / k;
        }
        return bound;
    }
    uint64_t most = 0;
    for (int i = p.t; i <= std::min(p.k, p.m); ++i)
        most += Binomial(p.k, i) * Binomial(p.v - p.k, p.m - i);
    return most == 0 ? 0 : (Binomial(p.v, p.m) + most - 1) / most;
}

WheelCheck VerifyWheel(int v, int t, int m, const std::vector<uint64_t>& blocks) {
    WheelCheck check;
    if (m < 0 || m > v || v > kMaxWheelNumbers) return check;
    int index[kMaxWheelNumbers];
    for (int i = 0; i < m; ++i)
        index[i] = i;
    size_t last = 0;  // the block that covered the set before: often the next one's
    for (;;) {
        uint64_t set = 0;
        for (int i = 0; i < m; ++i)
            set |= uint64_t{1} << index[i];
        ++check.sets;
        bool covered = false;
        for (size_t j = 0; j < blocks.size() && !covered; ++j) {
            const size_t b = (last + j) % blocks.size();
            if (Popcount(blocks[b] & set) >= t) {
                covered = true;
                last = b;
            }
        }
        if (!covered) {
            if (check.uncovered == 0) check.example = set;
            ++check.uncovered;
        }
        int i = m - 1;
        while (i >= 0 && index[i] == v - m + i)
            --i;
        if (i < 0) break;
        ++index[i];
        for (int j = i + 1; j < m; ++j)
            index[j] = index[j - 1] + 1;
    }
    return check;
}

std::vector<uint64_t> GreedyWheel(const WheelProblem& problem, uint64_t seed) {
    CoverState state(problem);
    Random random(seed);
    AddGreedyBlocks(problem, state, random, nullptr);
    return Sorted(state.Blocks());
}

WheelResult GenerateWheel(const WheelProblem& problem, const WheelSettings& settings,
                          const std::atomic<bool>* cancel,
                          const std::function<void(const WheelProgress&)>& progress) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const double seconds = std::max(0.0, settings.seconds);
    const auto deadline = start + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(10 * seconds + 5));
    const uint64_t budget = static_cast<uint64_t>(seconds * kWorkPerSecond);
    const uint64_t bound = SchoenheimBound(problem);
    const uint64_t enough = std::max<uint64_t>({bound, settings.target, 1});

    WheelResult result;
    CoverState state(problem);
    Random random(settings.seed);
    // A known design, else the greedy wheel (completed the quick way when
    // cancelled): the least a cancelled search gives.
    for (const uint64_t block : KnownDesign(problem))
        state.AddBlock(block);
    if (state.Cost() > 0) {
        state = CoverState(problem);
        AddGreedyBlocks(problem, state, random, cancel);
        CompleteQuickly(problem, state);
    }
    result.blocks = state.Blocks();
    WheelProgress shown{static_cast<int>(result.blocks.size()),
                        static_cast<int>(result.blocks.size()), 0.0};
    if (progress) progress(shown);

    uint64_t work = 0;
    bool stopped = cancel && *cancel;  // by cancel or the clock
    uint64_t nextShown = budget / 100;
    const auto offer = [&](const std::vector<uint64_t>& blocks) {
        if (blocks.size() >= result.blocks.size()) return;
        result.blocks = blocks;
        result.bestSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        shown.best = static_cast<int>(blocks.size());
        if (progress) progress(shown);
    };
    // Anneals wheel up to the work limit, one block less each time it
    // covers everything; covered() is told each time and says whether to
    // go on. scale: the blocks each block of the wheel stands for.
    const auto anneal = [&](CoverState& wheel, uint64_t limit, size_t scale, auto&& covered) {
        Annealing annealing(problem, wheel, random);
        const uint64_t round = std::max<uint64_t>(
            1000, static_cast<uint64_t>(static_cast<double>(problem.k * (problem.v - problem.k)) *
                                        static_cast<double>(wheel.Blocks().size()) * kRound));
        uint64_t moves = 0;
        while (work < limit) {
            if (wheel.Cost() == 0) {
                if (!covered() || wheel.Blocks().size() <= 1) return;
                DropBlock(wheel);
                shown.trying = static_cast<int>(wheel.Blocks().size() * scale);
                if (progress) progress(shown);
                continue;
            }
            work += annealing.Step();
            if (++moves % round == 0) {
                const double cooler = annealing.Temperature() * kCooling;
                annealing.SetTemperature(cooler < kCold ? kHot : cooler);
            }
            if ((moves & 1023) == 0) {
                if ((cancel && *cancel) || Clock::now() > deadline) {
                    stopped = true;
                    break;
                }
                if (progress && work >= nextShown) {
                    shown.fraction = static_cast<double>(work) / static_cast<double>(budget);
                    progress(shown);
                    nextShown = work + budget / 100;
                }
            }
        }
        // The last move may have covered everything.
        if (wheel.Cost() == 0) covered();
    };

    // The plain search from the start, a share of the budget (enough for
    // the small cases).
    const auto plain = [&](uint64_t limit, const std::vector<uint64_t>& from) {
        if (stopped || result.blocks.size() <= enough) return;
        CoverState wheel(problem);
        for (const uint64_t block : from)
            wheel.AddBlock(block);
        anneal(wheel, limit, 1, [&] {
            offer(wheel.Blocks());
            return result.blocks.size() > enough;
        });
    };
    const auto share = [&](double fraction) {
        return static_cast<uint64_t>(static_cast<double>(budget) * fraction);
    };
    plain(share(kFirstShare), result.blocks);

    // Rounds of the searches over orbits (each group a share of the round)
    // and the plain search from the smallest wheel of orbits of the round:
    // from its order the plain search goes further than from a smaller
    // wheel without it, and from some such wheels much further than from
    // others, hence the rounds.
    std::vector<PointGroup> groups;
    std::vector<SetOrbits> orbits;
    if (!stopped && result.blocks.size() > enough &&
        Binomial(problem.v, problem.m) <= kMostOrbitSets) {
        groups = CandidateGroups(problem, result.blocks.size());
        for (const PointGroup& group : groups) {
            orbits.push_back(OrbitsOf(problem, group));
            // Listing the orbits is work too.
            work += Binomial(problem.v, problem.m) * group.elements.size() / 2;
        }
    }
    const uint64_t roundsFrom = std::min(work, budget);
    const int rounds = groups.empty() ? 1 : kRounds;
    for (int round = 0; round < rounds && !stopped && result.blocks.size() > enough; ++round) {
        const auto at = [&](double fraction) {
            return roundsFrom + static_cast<uint64_t>(static_cast<double>(budget - roundsFrom) *
                                                      (round + fraction) / rounds);
        };
        std::vector<uint64_t> orbitBest;
        for (size_t i = 0; i < groups.size() && !stopped && result.blocks.size() > enough; ++i) {
            const PointGroup& group = groups[i];
            CoverState reps(problem, &orbits[i]);
            AddGreedyBlocks(problem, reps, random, cancel);
            if (cancel && *cancel) {
                stopped = true;
                break;
            }
            const uint64_t limit =
                at(kOrbitShare * static_cast<double>(i + 1) / static_cast<double>(groups.size()));
            anneal(reps, limit, group.elements.size(), [&] {
                std::vector<uint64_t> wheel = Expanded(problem, group, reps.Blocks());
                offer(wheel);
                if (orbitBest.empty() || wheel.size() < orbitBest.size())
                    orbitBest = std::move(wheel);
                return result.blocks.size() > enough;
            });
        }
        plain(at(1.0), orbitBest.empty() ? result.blocks : orbitBest);
    }
    if (cancel && *cancel) result.cancelled = true;
    result.blocks = Sorted(std::move(result.blocks));
    return result;
}

WheelNumbers WheelNumbers::Range(int v) {
    WheelNumbers numbers;
    for (int x = 1; x <= v; ++x)
        numbers.numbers.push_back(x);
    return numbers;
}

std::optional<uint64_t> WheelNumbers::BlockOf(const std::vector<int>& ticket) const {
    uint64_t block = 0;
    for (const int x : ticket) {
        const auto at = std::lower_bound(numbers.begin(), numbers.end(), x);
        if (at == numbers.end() || *at != x) return std::nullopt;
        block |= uint64_t{1} << (at - numbers.begin());
    }
    return block;
}

std::vector<int> WheelNumbers::NumbersOf(uint64_t block) const {
    std::vector<int> ticket;
    for (; block != 0; block &= block - 1)
        ticket.push_back(numbers[static_cast<size_t>(std::countr_zero(block))]);
    return ticket;
}

namespace {

bool IsSeparator(char c) {
    return static_cast<unsigned char>(c) <= 32 || c == ',';
}

// The whole numbers of a line and "a-b" ranges (ranges only when allowed);
// nothing when a token is something else or out of 1..99.
std::optional<std::vector<int>> NumbersOfLine(const std::string& line, bool ranges) {
    std::vector<int> numbers;
    size_t i = 0;
    const auto number = [&](int& value) {
        const size_t from = i;
        value = 0;
        while (i < line.size() && line[i] >= '0' && line[i] <= '9' && i - from < 3)
            value = value * 10 + (line[i++] - '0');
        return i > from && value >= 1 && value <= 99;
    };
    while (i < line.size()) {
        if (IsSeparator(line[i])) {
            ++i;
            continue;
        }
        int low = 0;
        if (!number(low)) return std::nullopt;
        int high = low;
        if (ranges && i < line.size() && line[i] == '-') {
            ++i;
            if (!number(high) || high < low) return std::nullopt;
        }
        if (i < line.size() && !IsSeparator(line[i])) return std::nullopt;
        for (int x = low; x <= high; ++x)
            numbers.push_back(x);
    }
    return numbers;
}

}  // namespace

std::optional<WheelNumbers> ParseWheelNumbers(const std::string& text, std::string& error) {
    std::optional<std::vector<int>> numbers = NumbersOfLine(text, true);
    if (!numbers || numbers->empty()) {
        error = "Error - the numbers must be whole numbers 1 to 99, or ranges such as 1-10!";
        return std::nullopt;
    }
    std::sort(numbers->begin(), numbers->end());
    numbers->erase(std::unique(numbers->begin(), numbers->end()), numbers->end());
    if (numbers->size() > kMaxWheelNumbers) {
        error = "Error - a wheel has at most " + std::to_string(kMaxWheelNumbers) + " numbers!";
        return std::nullopt;
    }
    return WheelNumbers{std::move(*numbers)};
}

WheelTickets ReadWheelTickets(const std::string& text) {
    WheelTickets file;
    size_t from = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    int lineNumber = 0;
    while (from < text.size()) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(from, end - from);
        from = end + 1;
        ++lineNumber;
        const size_t first = line.find_first_not_of(" \t\r\v\f");
        if (first == std::string::npos || line[first] == '#') continue;
        std::optional<std::vector<int>> ticket = NumbersOfLine(line, false);
        if (ticket) {
            std::sort(ticket->begin(), ticket->end());
            if (std::adjacent_find(ticket->begin(), ticket->end()) != ticket->end()) ticket.reset();
        }
        if (!ticket || ticket->empty() ||
            (!file.tickets.empty() && ticket->size() != file.tickets.front().size())) {
            file.error = "Error - incorrect ticket in line " + std::to_string(lineNumber) +
                         " (all tickets need the same count of different numbers 1 to 99)!";
            file.tickets.clear();
            return file;
        }
        file.tickets.push_back(std::move(*ticket));
    }
    if (file.tickets.empty()) file.error = "Error - no tickets in the file!";
    return file;
}

WheelNumbers NumbersUsed(const std::vector<std::vector<int>>& tickets) {
    WheelNumbers used;
    for (const std::vector<int>& ticket : tickets)
        used.numbers.insert(used.numbers.end(), ticket.begin(), ticket.end());
    std::sort(used.numbers.begin(), used.numbers.end());
    used.numbers.erase(std::unique(used.numbers.begin(), used.numbers.end()), used.numbers.end());
    return used;
}

std::optional<std::vector<uint64_t>> CountCoverage(int n, int k,
                                                   const std::vector<uint64_t>& tickets,
                                                   const std::atomic<bool>* cancel) {
    std::vector<uint64_t> counts(static_cast<size_t>(std::max(k, 0)) + 1, 0);
    if (k < 1 || k > n || n > 64) return counts;
    const size_t words = (tickets.size() + 63) / 64;
    const int planes = std::bit_width(static_cast<unsigned>(k));
    // member[x * words + w]: the tickets holding the number x + 1.
    std::vector<uint64_t> member(static_cast<size_t>(n) * words, 0);
    for (size_t i = 0; i < tickets.size(); ++i)
        for (uint64_t rest = tickets[i]; rest != 0; rest &= rest - 1)
            member[static_cast<size_t>(std::countr_zero(rest)) * words + i / 64] |= uint64_t{1}
                                                                                    << (i % 64);
    // level[d]: the count of shared numbers after the draw's first d numbers,
    // planes x words, bit i of plane p the bit p of ticket i's count.
    const size_t levelWords = static_cast<size_t>(planes) * words;
    std::vector<uint64_t> levels(static_cast<size_t>(k) * levelWords, 0);
    std::vector<uint64_t> atMost(words, 0);
    int chosen[64];
    // The walk over the first k - 1 numbers, depth d choosing chosen[d].
    int depth = 0;
    chosen[0] = -1;
    uint64_t nodes = 0;
    for (;;) {
        // Next number at this depth.
        ++chosen[depth];
        if (chosen[depth] > n - (k - depth)) {
            if (depth == 0) break;
            --depth;
            continue;
        }
        if (depth < k - 1) {
            // Level depth + 1 = level depth + member[chosen[depth]].
            const uint64_t* parent = levels.data() + static_cast<size_t>(depth) * levelWords;
            uint64_t* child = levels.data() + static_cast<size_t>(depth + 1) * levelWords;
            const uint64_t* add = member.data() + static_cast<size_t>(chosen[depth]) * words;
            for (size_t w = 0; w < words; ++w) {
                uint64_t carry = add[w];
                for (int p = 0; p < planes; ++p) {
                    const uint64_t bit = parent[static_cast<size_t>(p) * words + w];
                    child[static_cast<size_t>(p) * words + w] = bit ^ carry;
                    carry &= bit;
                }
            }
            ++depth;
            chosen[depth] = chosen[depth - 1];
            continue;
        }
        // The last number: the best of the first k - 1 and its tickets.
        if (cancel && (++nodes & 0xFFFF) == 0 && *cancel) return std::nullopt;
        const uint64_t* level = levels.data() + static_cast<size_t>(depth) * levelWords;
        for (size_t w = 0; w < words; ++w) {
            const size_t used = tickets.size() - w * 64;
            atMost[w] = used >= 64 ? ~uint64_t{0} : (uint64_t{1} << used) - 1;
        }
        int best = 0;
        for (int p = planes - 1; p >= 0; --p) {
            uint64_t any = 0;
            for (size_t w = 0; w < words; ++w)
                any |= atMost[w] & level[static_cast<size_t>(p) * words + w];
            if (any == 0) continue;
            best |= 1 << p;
            for (size_t w = 0; w < words; ++w)
                atMost[w] &= level[static_cast<size_t>(p) * words + w];
        }
        const int first = chosen[depth];
        for (int x = first; x < n; ++x) {
            const uint64_t* add = member.data() + static_cast<size_t>(x) * words;
            uint64_t hit = 0;
            for (size_t w = 0; w < words; ++w)
                hit |= add[w] & atMost[w];
            ++counts[static_cast<size_t>(best + (hit != 0))];
        }
        // All last numbers done: back up one depth.
        if (depth == 0) break;
        --depth;
    }
    return counts;
}

std::vector<uint64_t> CountCoveragePlain(int n, int k, const std::vector<uint64_t>& tickets) {
    std::vector<uint64_t> counts(static_cast<size_t>(std::max(k, 0)) + 1, 0);
    if (k < 1 || k > n || n > 64) return counts;
    int index[64];
    for (int i = 0; i < k; ++i)
        index[i] = i;
    for (;;) {
        uint64_t draw = 0;
        for (int i = 0; i < k; ++i)
            draw |= uint64_t{1} << index[i];
        int best = 0;
        for (const uint64_t ticket : tickets)
            best = std::max(best, Popcount(draw & ticket));
        ++counts[static_cast<size_t>(best)];
        int i = k - 1;
        while (i >= 0 && index[i] == n - k + i)
            --i;
        if (i < 0) break;
        ++index[i];
        for (int j = i + 1; j < k; ++j)
            index[j] = index[j - 1] + 1;
    }
    return counts;
}

std::optional<uint64_t> BonusGameDraws(int n, int k, int j, int m) {
    const uint64_t main = Binomial(n, k);
    const uint64_t bonus = m > 0 ? Binomial(m, j) : Binomial(n - k, j);
    if (bonus != 0 && main > std::numeric_limits<uint64_t>::max() / bonus) return std::nullopt;
    return main * bonus;
}

namespace {

// Calls visit(set) for every set of r of the numbers in pool (bits).
template <typename Visit>
void ForEachSubset(uint64_t pool, int r, Visit&& visit) {
    int bits[64];
    int size = 0;
    for (uint64_t rest = pool; rest != 0; rest &= rest - 1)
        bits[size++] = std::countr_zero(rest);
    if (r < 0 || r > size) return;
    int index[64];
    for (int i = 0; i < r; ++i)
        index[i] = i;
    for (;;) {
        uint64_t set = 0;
        for (int i = 0; i < r; ++i)
            set |= uint64_t{1} << bits[index[i]];
        visit(set);
        int i = r - 1;
        while (i >= 0 && index[i] == size - r + i)
            --i;
        if (i < 0) return;
        ++index[i];
        for (int x = i + 1; x < r; ++x)
            index[x] = index[x - 1] + 1;
    }
}

uint64_t LowBits(int count) {
    return count >= 64 ? ~uint64_t{0} : (uint64_t{1} << count) - 1;
}

}  // namespace

std::optional<std::vector<uint64_t>> CountBonusCoverage(int n, int k, int j, int m,
                                                        const std::vector<uint64_t>& mainTickets,
                                                        const std::vector<uint64_t>& bonusTickets,
                                                        const std::atomic<bool>* cancel) {
    const size_t width = static_cast<size_t>(std::max(j, 0)) + 1;
    std::vector<uint64_t> counts((static_cast<size_t>(std::max(k, 0)) + 1) * width, 0);
    if (k < 1 || k > n || n > 64 || j < 1 || m > 64 || (m == 0 && k + j > n) || (m > 0 && j > m) ||
        mainTickets.size() != bonusTickets.size())
        return counts;
    const uint64_t everyMain = LowBits(n);
    const uint64_t bonusDraws = m > 0 ? Binomial(m, j) : Binomial(n - k, j);
    // The bonus figures of a set of distinct bonus sets, the last few asked.
    std::map<std::vector<uint64_t>, std::vector<uint64_t>> remembered;
    std::vector<uint64_t> key;
    std::vector<uint64_t> figures(width);
    uint64_t mainDraws = 0;
    ForEachSubset(everyMain, k, [&](uint64_t draw) {
        if (cancel && (++mainDraws & 0x3FF) == 0 && *cancel) return;
        int best = 0;
        key.clear();
        for (size_t t = 0; t < mainTickets.size(); ++t) {
            const int shared = Popcount(draw & mainTickets[t]);
            if (shared < best) continue;
            if (shared > best) {
                best = shared;
                key.clear();
            }
            key.push_back(bonusTickets[t] & (m > 0 ? ~uint64_t{0} : ~draw));
        }
        uint64_t* row = counts.data() + static_cast<size_t>(best) * width;
        std::sort(key.begin(), key.end());
        key.erase(std::unique(key.begin(), key.end()), key.end());
        if (key.empty() || (key.size() == 1 && key[0] == 0)) {
            row[0] += bonusDraws;
            return;
        }
        // With the bonus numbers from the main pool, the figures depend on
        // the sets within the n - k numbers left, and so only on the sets.
        if (const auto found = remembered.find(key); found != remembered.end()) {
            for (size_t b = 0; b < width; ++b)
                row[b] += found->second[b];
            return;
        }
        std::fill(figures.begin(), figures.end(), 0);
        const uint64_t pool = m > 0 ? LowBits(m) : everyMain & ~draw;
        ForEachSubset(pool, j, [&](uint64_t bonus) {
            int most = 0;
            for (const uint64_t set : key)
                most = std::max(most, Popcount(bonus & set));
            ++figures[static_cast<size_t>(most)];
        });
        for (size_t b = 0; b < width; ++b)
            row[b] += figures[b];
        if (remembered.size() >= 4096) remembered.clear();
        remembered.emplace(key, figures);
    });
    if (cancel && *cancel) return std::nullopt;
    return counts;
}

std::string WheelSummary(const WheelProblem& problem, size_t tickets, uint64_t bound) {
    return std::to_string(tickets) + " tickets; " + std::to_string(problem.t) + " if " +
           std::to_string(problem.m) + " on " + std::to_string(problem.v) +
           " numbers; verified; lower bound " + std::to_string(bound);
}

}  // namespace analyzer
