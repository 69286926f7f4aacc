// The number of bits set in a word, without a library call: the build
// targets every x86-64 processor, on which __builtin_popcountll is a call
// to libgcc, several times slower in the counting loops than these few
// instructions (the classic sideways addition).
#pragma once

#include <cstdint>

namespace analyzer {

inline int BitCount(uint64_t x) {
    x -= (x >> 1) & 0x5555555555555555u;
    x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<int>((x * 0x0101010101010101u) >> 56);
}

}  // namespace analyzer
