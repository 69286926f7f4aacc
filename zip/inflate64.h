// Inflate64: ZIP compression method 9, Deflate64 ("enhanced deflating"),
// PKWARE's extension of Deflate (RFC 1951). The block structure, the codes
// and their headers are Deflate's; three things differ:
//   * the window is 65536 bytes, not 32768;
//   * length symbol 285 has 16 extra bits and base 3 (lengths 3 to 65538),
//     where Deflate gives it the single length 258;
//   * distance symbols 30 and 31 are used, with 14 extra bits and bases
//     32769 and 49153 (distances up to 65536).
//
// A decoder of its own on the frame's bit reader and the Huffman code
// checks of huffman.h, one symbol at a time (Deflate64 is rarer than
// Deflate, and inflate's fast loops stay Deflate's alone). It follows
// inflate's rules where Deflate leaves room: symbols 286 and 287 may be
// declared but not used, an incomplete distance code is accepted, an
// incomplete literal/length or code-length code is not (unless it is a
// single code of length 1), and a distance that reaches before the first
// output byte copies zeros.
//
// Output is written in pieces of kInflate64FlushSize bytes and once at the
// end, the host's pump running after each piece. Decoding stops at the
// first byte that would pass the frame's OutputLimit: it is never decoded,
// OutputOverrun is set and the status is ZipWriteError. AbortRequested and
// InputExhausted are tested before each symbol and each stored byte. On
// success the bit reader is left where the last block ended (a data
// descriptor may follow).
//
// Statuses: ZipOk; ZipDataError for invalid data (a block type 3, a stored
// length whose complement does not match, a code that cannot be, a symbol
// that is not one); ZipReadError (the data end first), ZipWriteError,
// ZipUserAbort.
#pragma once

#include <cstdint>

#include "zip/frame.h"

namespace zip {

constexpr uint32_t kInflate64FlushSize = 1u << 18;

ZipStatus Inflate64(ExtractFrame& frame);

}  // namespace zip
