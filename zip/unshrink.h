// Unshrink: the decoder of ZIP compression method 1 (Shrink), as PKWARE's
// APPNOTE describes it: LZW whose codes grow from 9 to 13 bits when the
// stream asks for it (code 256, subcode 1) and whose string table is partly
// cleared on request (code 256, subcode 2: every string that is no prefix of
// another is freed, and freed codes are reused lowest first).
//
// Supports every shrunk member whose compressed size is known, including a
// full table (strings are then no longer added until a partial clear).
// Limits: the data have no end mark, so decoding stops when fewer of the
// CompressedSize * 8 bits are left than the current code size; a member
// whose sizes follow the data in a descriptor is refused (ZipNotSupported).
// Damaged data whose strings chain into a loop longer than the 8193-byte
// reversal stack are refused with ZipFormatError.
// Nothing is decoded past the frame's OutputLimit: the byte that would pass
// it stops decoding, with OutputOverrun set and ZipWriteError, as for a write
// WriteOutput refuses.
#pragma once

#include <cstdint>

#include "zip/frame.h"

namespace zip {

// Decodes the member the frame is positioned at to the output, through an
// output buffer of its own (the window is not used), in writes of 32768
// bytes and a last one. Returns ZipOk, ZipWriteError, ZipFormatError,
// ZipReadError (the data end before their compressed size), ZipUserAbort or
// ZipNotSupported.
ZipStatus Unshrink(ExtractFrame& frame);

// The same decoder without its string cache and fast loop: every string is
// found by walking its chain, every code read through NeedBits. Unshrink
// gives the same output, writes, status and reader position; tests and the
// fuzz target compare the two.
ZipStatus UnshrinkWithoutFastLoop(ExtractFrame& frame);

}  // namespace zip
