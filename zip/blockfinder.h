// Deflate blocks found and decoded without what came before them, for the
// parallel member decoder (parallelinflate.h).
//
// FindBlockStart looks, bit by bit, for a place where a deflate block could
// start: a non-final block with dynamic codes whose whole header is valid
// (HLIT up to 286 codes, HDIST up to 30, a complete code-length code, code
// lengths that decode with no repeat past the declared count, a complete
// literal/length code that codes the end of block, a distance code that is
// not over-subscribed), or a non-final stored block (LEN the complement of
// NLEN at a byte boundary). Such a place may be a false find: what decides
// is decoding from the start of the stream, never the search.
//
// SymbolInflater decodes blocks from such a place with the 32768 bytes
// before it unknown: its output holds 16-bit symbols, a byte (0..255) or a
// placeholder (kWindowSymbol + i) for byte i of the unknown window (i =
// 32767 is the byte just before the start). It accepts no stream that
// Inflate rejects, and gives what Inflate gives on every block it accepts
// (the window's bytes put in for the placeholders); it may reject more
// (HLIT above 286, HDIST above 30, a literal/length code without the end of
// block, data past the end of its buffer), which only costs the parallel
// decoder a serial decode of that part.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zip {

// Where a block may start.
struct BlockStart {
    // The bit of the block's header; for a stored block, the bit of its LEN
    // field (a byte boundary: its three header bits and padding lie before
    // it, and are not known).
    uint64_t Bit = 0;
    bool Stored = false;
};

// The first place at or after fromBit and before toBit where a block may
// start (see the note above), in data; nothing when there is none.
std::optional<BlockStart> FindBlockStart(std::span<const uint8_t> data, uint64_t fromBit,
                                         uint64_t toBit);

// Whether a non-final dynamic block's whole header stands valid at bit.
bool IsDynamicHeader(std::span<const uint8_t> data, uint64_t bit);

// The first output symbol that stands for a byte of the unknown window.
constexpr uint16_t kWindowSymbol = 256;
constexpr uint32_t kUnknownWindow = 32768;

// Why SymbolInflater::Run stopped.
enum class SymbolStop {
    Boundary,  // at the first block boundary at or past stopBit, or past maxOutput
    Clean,     // at a block boundary where the last 32768 symbols are all bytes
    Final,     // after the last block
    Error,     // invalid data, or data past the end of the buffer
};

struct SymbolRun {
    SymbolStop Stop = SymbolStop::Error;
    uint64_t EndBit = 0;  // the boundary (or the end of the last block)
    uint32_t Blocks = 0;  // blocks decoded whole
};

class SymbolInflater {
  public:
    explicit SymbolInflater(std::span<const uint8_t> data) : data_(data) {}

    // Decodes blocks from `start` into `out` (appended) until one of the
    // SymbolStop reasons; Clean only once two blocks are decoded.
    SymbolRun Run(BlockStart start, uint64_t stopBit, size_t maxOutput, std::vector<uint16_t>& out);

  private:
    std::span<const uint8_t> data_;
};

}  // namespace zip
