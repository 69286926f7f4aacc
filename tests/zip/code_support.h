// Helpers of the Huffman and inflate tests: canonical codes worked out from
// RFC 1951's definition.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zip::test {

// The canonical code of each symbol (RFC 1951, 3.2.2), most significant bit
// first; 0 for a symbol of length 0.
template <class Length>
std::vector<uint32_t> CanonicalCodes(const std::vector<Length>& lengths) {
    uint32_t count[17] = {};
    for (const Length l : lengths)
        ++count[l];
    count[0] = 0;
    uint32_t next[17] = {};
    uint32_t code = 0;
    for (int bits = 1; bits <= 16; ++bits) {
        code = (code + count[bits - 1]) << 1;
        next[bits] = code;
    }
    std::vector<uint32_t> codes(lengths.size());
    for (std::size_t s = 0; s < lengths.size(); ++s) {
        if (lengths[s]) codes[s] = next[lengths[s]]++;
    }
    return codes;
}

// A code of `length` bits reversed into stream order (first bit lowest).
inline uint32_t StreamOrder(uint32_t code, uint32_t length) {
    uint32_t reversed = 0;
    for (uint32_t i = 0; i < length; ++i)
        reversed |= ((code >> i) & 1u) << (length - 1 - i);
    return reversed;
}

}  // namespace zip::test
