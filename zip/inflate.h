// Inflate: ZIP compression method 8, Deflate (RFC 1951).
//
// Decodes one member's raw deflate stream from the frame's bit reader into
// its 32768-byte window. Supports stored, fixed-code and dynamic-code blocks;
// no preset dictionary (ZIP has none).
//
// What the decoder guarantees beyond RFC 1951:
//   * The window is flushed only when it holds 32768 bytes, and once at the
//     end (a member of exactly 32768 bytes gives one full flush and a final
//     flush of 0 bytes).
//   * A distance reaching before the first output byte copies the zeros the
//     window started with; it is not an error.
//   * Literal/length symbols 286 and 287 and distance symbols 30 and 31 may
//     be declared but are invalid when used; an incomplete distance code is
//     accepted, an incomplete literal/length or code-length code is not
//     (unless it is a single code of length 1).
//   * The flags AbortRequested and InputExhausted are looked at before each
//     symbol and each stored byte, never inside a match.
//   * On success the bit reader is left where the last block ended: the
//     caller can go on reading (a data descriptor) from there.
//
// Statuses: 0 (ZipOk); 1 when a repeat code 16 or 17 runs past the code
// lengths a dynamic block declares; 3 when the fixed code's table cannot be
// allocated; ZipWriteError, ZipReadError, ZipFormatError, ZipUserAbort.
#pragma once

#include <cstdint>

#include "frame.h"

namespace zip {

// Decodes the member whose data the frame's archive source is positioned at;
// the frame is prepared as for every decoder (window zero-filled, CRC preset,
// flags cleared, sizes set).
int32_t Inflate(ExtractFrame& frame);

// The same decoder without its fast loop: every symbol goes through
// NeedBits and DropBits one field at a time. Inflate gives the same output,
// status, flushes and reader position; tests and the fuzz target compare
// the two.
int32_t InflateWithoutFastLoop(ExtractFrame& frame);

}  // namespace zip
