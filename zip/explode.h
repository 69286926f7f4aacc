// Explode: the decoder of ZIP compression method 6 (Implode), as PKWARE's
// APPNOTE describes it.
//
// Supports all four kinds of imploded data: a sliding dictionary of 4096 or
// 8192 bytes (general purpose flag bit 1), with or without a literal tree
// (flag bit 2), that is two or three Shannon-Fano trees. Each tree arrives as
// a byte-packed list of bit lengths and is decoded through the lookup tables
// of BuildHuffmanTable; the trees' codes are stored bit-inverted, plain
// literals (no literal tree) are not.
//
// Limits: imploded data have no end mark, so decoding stops once
// UncompressedSize bytes were produced (a final match is copied whole, even
// past that count). Nothing is decoded past the frame's OutputLimit: a
// literal or match that would pass it stops decoding before it is copied,
// with OutputOverrun set and ZipWriteError, as for a write WriteOutput refuses. A member whose
// sizes follow the data in a descriptor (UncompressedSize = SizeUnknown) therefore runs until its
// input is exhausted and fails with ZipReadError. A reference before the first output byte yields
// zero bytes until the window wraps for the first time.
#pragma once

#include <cstdint>
#include <span>

#include "zip/frame.h"

namespace zip {

// General purpose flag bits of an imploded member.
constexpr uint16_t ImplodeFlagLargeDictionary = 2;  // 8192-byte dictionary, else 4096
constexpr uint16_t ImplodeFlagLiteralTree = 4;      // three trees, else two

// Decodes the member the frame is positioned at to the output, through an
// output buffer of its own (the window is not used), in writes of 32768
// bytes and a last one. Returns ZipOk, ZipWriteError, ZipReadError,
// ZipFormatError or ZipUserAbort.
ZipStatus Explode(ExtractFrame& frame);

// The same decoder without its fast loop: every literal and match goes
// through NeedBits and DropBits one field at a time. Explode gives the same
// output, writes, status and reader position; tests and the fuzz target
// compare the two.
ZipStatus ExplodeWithoutFastLoop(ExtractFrame& frame);

// Reads one tree description with ReadByte: a byte holding the number of
// description bytes minus one, then per byte a bit length (low nibble + 1)
// repeated (high nibble + 1) times. Fills all of `lengths` (256 or 64
// entries) and returns ZipOk, or ZipFormatError when the description yields
// more or fewer lengths than that.
ZipStatus ReadExplodeLengths(ExtractFrame& frame, std::span<uint16_t> lengths);

}  // namespace zip
