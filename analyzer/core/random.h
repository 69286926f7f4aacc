// The random numbers of the generator and of the sampling estimate: the
// same sequence from the same seed on every machine and with every standard
// library (std::uniform_int_distribution is not), so that a seed names a
// set of tickets for good.
//
// xoshiro256** (Blackman and Vigna), its state filled from the seed by
// splitmix64; Below(b) is uniform on 0..b - 1 by rejecting the few values
// of the last, incomplete run of b.
#pragma once

#include <cstdint>

namespace analyzer {

class Random {
  public:
    explicit Random(uint64_t seed) {
        for (uint64_t& word : state_) {
            seed += 0x9E3779B97F4A7C15u;
            uint64_t z = seed;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
            word = z ^ (z >> 31);
        }
    }

    uint64_t Next() {
        const uint64_t result = Rotate(state_[1] * 5, 7) * 9;
        const uint64_t t = state_[1] << 17;
        state_[2] ^= state_[0];
        state_[3] ^= state_[1];
        state_[1] ^= state_[2];
        state_[0] ^= state_[3];
        state_[2] ^= t;
        state_[3] = Rotate(state_[3], 45);
        return result;
    }

    // Uniform on 0..bound - 1 (bound >= 1).
    uint64_t Below(uint64_t bound) {
        // 2^64 mod bound values at the top would make the low ones likelier.
        const uint64_t reject = (0 - bound) % bound;
        for (;;) {
            const uint64_t r = Next();
            if (r >= reject) return r % bound;
        }
    }

  private:
    static uint64_t Rotate(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

    uint64_t state_[4];
};

}  // namespace analyzer
