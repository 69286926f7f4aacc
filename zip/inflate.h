// Inflate: ZIP compression method 8, Deflate (RFC 1951).
//
// Decodes one member's raw deflate stream from the frame's bit reader
// straight into an output buffer of its own (kept in the reader's cache
// between members) and writes it out through the frame's WriteOutput.
// Supports stored, fixed-code and dynamic-code blocks; no preset dictionary
// (ZIP has none).
//
// What the decoder guarantees beyond RFC 1951:
//   * Output is written in pieces of kInflateFlushSize bytes, and once at the
//     end (a member of exactly kInflateFlushSize bytes gives one full write
//     and a final write of 0 bytes). The host's pump runs after each full
//     piece, as well as at each refill of the input.
//   * Decoding stops at the first byte that would take the member past the
//     frame's OutputLimit (its declared size): that byte is never decoded,
//     OutputOverrun is set and the status is ZipWriteError, as for a write
//     that WriteOutput refuses.
//   * A distance reaching before the first output byte copies zeros; it is
//     not an error.
//   * Literal/length symbols 286 and 287 and distance symbols 30 and 31 may
//     be declared but are invalid when used; an incomplete distance code is
//     accepted, an incomplete literal/length or code-length code is not
//     (unless it is a single code of length 1).
//   * The flags AbortRequested and InputExhausted are looked at before each
//     symbol and each stored byte, never inside a match.
//   * On success the bit reader is left where the last block ended: the
//     caller can go on reading (a data descriptor) from there.
//
// Statuses: ZipOk; ZipDataError when a repeat code 16 or 17 runs past the
// code lengths a dynamic block declares (it spares the archive);
// ZipWriteError, ZipReadError, ZipFormatError, ZipUserAbort. No table is
// allocated: a block cannot fail for want of memory.
#pragma once

#include <cstdint>
#include <span>

#include "zip/frame.h"

namespace zip {

// Bytes of output per write; the reader's memory for inflate is this plus the
// 32768 bytes of history and the tables.
constexpr uint32_t kInflateFlushSize = 1u << 18;

// Decodes the member whose data the frame's archive source is positioned at;
// the frame is prepared as for every decoder (window zero-filled, CRC preset,
// flags cleared, sizes set).
ZipStatus Inflate(ExtractFrame& frame);

// The same decoder without its fast loops: every symbol goes through
// NeedBits and DropBits one field at a time. Inflate gives the same output,
// status, flushes and reader position; tests and the fuzz target compare
// the two.
ZipStatus InflateWithoutFastLoop(ExtractFrame& frame);

// Inflate has two fast loops: one for blocks with many literals, one for
// blocks of mostly matches; each block's code chooses. Tests and the fuzz
// target hold each loop to the exact path on every block.
enum class InflateLoop {
    PerBlock,     // the loop the block's code suits: Inflate
    LiteralRuns,  // the literal-run loop for every block
    Uniform,      // the uniform loop for every block
    None,         // the exact path alone: InflateWithoutFastLoop
};
ZipStatus InflateWith(ExtractFrame& frame, InflateLoop loop);

// A piece of a deflate stream, for the parallel member decoder
// (parallelinflate.h): the frame's input starts at the byte that holds the
// piece's first block header, and its output is what the blocks from there
// give. Decoding runs as Inflate does (the same statuses, flushes and
// limits), from that header with the history the blocks before it left,
// and stops before the first block that starts at or past StopBit (unless
// the input's end was reached: then the blocks go on as in Inflate), or
// after the last block.
struct InflatePart {
    // In: the bits of the first byte before the first block header (0..7),
    // the bytes output before the piece (the last 32768 count; fewer: the
    // stream's start, zeros before it), and where to stop, in bits from the
    // frame's first byte.
    uint32_t SkipBits = 0;
    std::span<const uint8_t> Window;
    uint64_t StopBit = UINT64_MAX;
    // Out: where decoding stopped, in bits from the frame's first byte (a
    // block boundary, or past the last block), on failure too; whether the
    // last block was decoded; the bytes decoded, written or not.
    uint64_t EndBit = 0;
    bool LastBlock = false;
    uint64_t Decoded = 0;
};
ZipStatus InflatePartOf(ExtractFrame& frame, InflatePart& part);

}  // namespace zip
