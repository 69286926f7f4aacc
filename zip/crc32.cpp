#include "crc32.h"

#include <array>
#include <bit>
#include <cstring>

namespace zip {
namespace {

constexpr uint32_t kPolynomial = 0xEDB88320u;  // x^32 + ... + 1, bit-reflected
constexpr int kSlices = 8;

using CrcTables = std::array<std::array<uint32_t, 256>, kSlices>;

constexpr CrcTables MakeTables() {
    CrcTables t{};
    // Table 0: the register change caused by one byte, bit by bit.
    for (uint32_t b = 0; b < 256; ++b) {
        uint32_t r = b;
        for (int i = 0; i < 8; ++i) r = (r >> 1) ^ ((r & 1u) ? kPolynomial : 0u);
        t[0][b] = r;
    }
    // Table k: the same byte followed by k zero bytes.
    for (int k = 1; k < kSlices; ++k) {
        for (uint32_t b = 0; b < 256; ++b) {
            const uint32_t prev = t[k - 1][b];
            t[k][b] = (prev >> 8) ^ t[0][prev & 0xFFu];
        }
    }
    return t;
}

constexpr CrcTables kTables = MakeTables();
static_assert(kTables[0][1] == 0x77073096u, "first entry of the standard CRC-32 table");

}  // namespace

uint32_t CrcUpdate(uint32_t reg, const uint8_t* data, size_t len) {
    const auto& t = kTables;
    while (len >= 8) {
        // Little-endian load: the first byte of the block meets the register's
        // low byte, as in the one-byte step.
        uint32_t lo;
        uint32_t hi;
        std::memcpy(&lo, data, 4);
        std::memcpy(&hi, data + 4, 4);
        if constexpr (std::endian::native == std::endian::big) {
            lo = __builtin_bswap32(lo);
            hi = __builtin_bswap32(hi);
        }
        lo ^= reg;
        reg = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
              t[3][hi & 0xFF] ^ t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
        data += 8;
        len -= 8;
    }
    while (len--) reg = t[0][(reg ^ *data++) & 0xFF] ^ (reg >> 8);
    return reg;
}

}  // namespace zip
