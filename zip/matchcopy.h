// Copying a match of an LZ77 decoder (inflate, explode) in whole blocks:
// the block moves of the fast loops, which may write past the match's end.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <emmintrin.h>
#endif

namespace zip {

inline void Copy16(uint8_t* dst, const uint8_t* src) {
    uint8_t chunk[16];
    std::memcpy(chunk, src, 16);
    std::memcpy(dst, chunk, 16);
}
inline void Copy8(uint8_t* dst, const uint8_t* src) {
    uint64_t chunk;
    std::memcpy(&chunk, src, 8);
    std::memcpy(dst, &chunk, 8);
}
inline void Copy4(uint8_t* dst, const uint8_t* src) {
    uint32_t chunk;
    std::memcpy(&chunk, src, 4);
    std::memcpy(dst, &chunk, 4);
}

#if defined(__x86_64__) && defined(__GNUC__)
// 32 bytes through a register of AVX (only in code run on processors with
// it), written as instructions so that the function around it needs no
// target of its own.
inline void Copy32(uint8_t* dst, const uint8_t* src) {
    asm("vmovdqu %1, %%ymm15\n\tvmovdqu %%ymm15, %0"
        : "=m"(*reinterpret_cast<uint8_t(*)[32]>(dst))
        : "m"(*reinterpret_cast<const uint8_t(*)[32]>(src))
        : "xmm15");
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
// The rest of a long match that reads only bytes from before it (below),
// from its 33rd byte on, in 32-byte blocks, the last one ending at the
// match's end; the registers' upper halves are cleared afterwards for the
// SSE code around it. Out of line: the decoders' loops that copy matches
// keep their registers, and were measured 2% to 7% faster with the copy
// apart than with it in them.
[[gnu::noinline]] inline void CopyLongWide(uint8_t* dst, const uint8_t* src, uint32_t length) {
    uint32_t i = 32;
    for (; i + 32 < length; i += 32)
        Copy32(dst + i, src + i);
    Copy32(dst + length - 32, src + length - 32);
    asm volatile("vzeroupper" ::: "xmm15");
}
#endif

// CopyMatchWithOverrun may write up to kCopyRoom - 1 bytes past the end of
// a match: a decoder keeps that much room after the bytes it may decode, and
// whatever lands there is overwritten by the output that follows before any
// of it is written out.
constexpr uint32_t kCopyRoom = 32;

// Short distances (1..15): the run repeats the last `distance` bytes. Its
// first 16 bytes are gathered from those bytes by a byte shuffle (index k
// takes byte k mod distance), then stored at steps that are a multiple of
// the distance, so that every store continues the run where the one before
// it started. Nothing is read back of what the copy writes: a load of bytes
// just stored by narrower or overlapping stores waits until they reach the
// cache.
// The patterns of the distances below W, for runs gathered W elements at a
// time.
template <uint32_t W>
struct DistancePatterns {
    alignas(16) uint8_t index[W][W];  // by distance: k mod distance
    uint8_t step[W];                  // by distance: the largest multiple of it up to W
};
template <uint32_t W>
constexpr DistancePatterns<W> MakeDistancePatterns() {
    DistancePatterns<W> p{};
    for (uint32_t d = 1; d < W; ++d) {
        for (uint32_t k = 0; k < W; ++k)
            p.index[d][k] = static_cast<uint8_t>(k % d);
        p.step[d] = static_cast<uint8_t>(W - W % d);
    }
    return p;
}
constexpr DistancePatterns<16> kRunPatterns = MakeDistancePatterns<16>();

// The first 16 bytes of a run of distance 1..15 that starts at dst.
// kSsse3: only in code run on processors with SSSE3 (the decoders' loops
// compiled for it), where the shuffle is one PSHUFB, written as an
// instruction so that the function around it needs no target of its own.
template <bool kSsse3>
[[gnu::always_inline]] inline void RunStart(const uint8_t* dst, uint32_t distance,
                                            uint8_t (&run)[16]) {
    const uint8_t* const last = dst - distance;
#if defined(__x86_64__) && defined(__GNUC__)
    if constexpr (kSsse3) {
        // Bytes of `last` from `distance` on are the ones being written:
        // the shuffle never takes them.
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(last));
        const __m128i index =
            _mm_load_si128(reinterpret_cast<const __m128i*>(kRunPatterns.index[distance]));
        asm("pshufb %1, %0" : "+x"(bytes) : "x"(index));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(run), bytes);
        return;
    }
#endif
    for (uint32_t k = 0; k < 16; ++k)
        run[k] = last[kRunPatterns.index[distance][k]];
}

// dst[i] = dst[i - distance] for i = 0 .. length-1, in increasing order (a
// distance shorter than the length repeats the last `distance` bytes), for
// 1 <= distance <= what lies before dst in its buffer; writes up to
// kCopyRoom - 1 bytes more after the match. kWide: only in code run on
// processors with AVX2 (inflate's loops for BMI2 and SSSE3 are chosen only
// where it is too): a match of 128 bytes or more that is no longer than
// its distance (zlib -1's runs of zeros: 258 bytes from 258 back) goes on
// through CopyLongWide. Its last block then reads nothing the copy itself
// has just written (the 16-byte blocks' last one read the match's first
// bytes, and a load overlapping a store still in flight waits for it), and
// half as many blocks move: sparse data at zlib -1 13% faster.
template <bool kSsse3, bool kWide = false>
[[gnu::always_inline]] inline void CopyMatchWithOverrun(uint8_t* dst, uint32_t distance,
                                                        uint32_t length) {
    const uint8_t* src = dst - distance;
    if (distance >= 16) [[likely]] {
        // 16-byte blocks never read what they write. The second is copied
        // whatever the length: most matches are done after two, without a
        // test that the processor might guess wrong.
        Copy16(dst, src);
        Copy16(dst + 16, src + 16);
        if (length <= 32) return;
#if defined(__x86_64__) && defined(__GNUC__)
        if constexpr (kWide) {
            if (length >= 128 && distance >= length) [[unlikely]] {
                CopyLongWide(dst, src, length);
                return;
            }
        }
#endif
        for (uint32_t i = 32; i < length; i += 16)
            Copy16(dst + i, src + i);
        return;
    }
    uint8_t run[16];
    RunStart<kSsse3>(dst, distance, run);
    const uint32_t step = kRunPatterns.step[distance];
    for (uint32_t i = 0; i < length; i += step)
        std::memcpy(dst + i, run, 16);
}

}  // namespace zip
