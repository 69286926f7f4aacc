// CRC-32 as ZIP uses it (ISO-HDLC / IEEE 802.3): reflected polynomial
// 0xEDB88320, register preset to 0xFFFFFFFF, result complemented.
//
// The classic method takes one byte per step through one 256-entry table:
//     reg = table[(reg ^ b) & 0xFF] ^ (reg >> 8)
// CrcUpdate gives exactly the same register values but folds eight bytes per
// step through eight tables ("slicing"): table k maps a byte to the effect it
// has on the register after k further zero bytes, so eight independent
// lookups XORed together replace eight dependent one-byte steps.
//
// On x86 processors with a carry-less multiply (PCLMULQDQ, checked at run
// time), CrcUpdate folds longer inputs 64 bytes per step instead: the CRC is
// the remainder of the message polynomial modulo P, so a 128-bit block can be
// moved further along the message by multiplying it by x^n mod P, and four
// blocks in flight are folded into the next four by two carry-less products
// each. Where the processor also has VPCLMULQDQ with AVX-512, four such
// lanes share each 64-byte register and 256 bytes are folded per step. The
// register values are the same as the tables give.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zip {

constexpr uint32_t CrcPreset = 0xFFFFFFFFu;

// Feeds len bytes into the (preset, not yet complemented) register.
uint32_t CrcUpdate(uint32_t reg, const uint8_t* data, size_t len);

// Copies len bytes from src to dst (which do not overlap) and feeds them
// into the register, as CrcUpdate(reg, dst, len) after a memcpy, but where
// the processor folds 256 bytes at a time (above) in one pass over the
// bytes: each block is folded as it is copied.
uint32_t CrcCopy(uint32_t reg, uint8_t* dst, const uint8_t* src, size_t len);

// The same with the tables alone, on every processor.
uint32_t CrcUpdateTables(uint32_t reg, const uint8_t* data, size_t len);

// The finished CRC-32 of A followed by B, from the finished CRC-32s of A
// and B and the length of B: the CRC is the remainder modulo P, so A's
// part moves past B's bytes by a multiplication by x^(8 lengthB) mod P
// (made of the precomputed powers x^(2^k) mod P).
uint32_t CrcCombine(uint32_t crcA, uint32_t crcB, uint64_t lengthB);

// The finished CRC-32 of a whole buffer.
inline uint32_t Crc32(const uint8_t* data, size_t len) {
    return ~CrcUpdate(CrcPreset, data, len);
}

}  // namespace zip
