// Unzstd: ZIP compression method 93 (and 20, its number before), Zstandard
// (RFC 8878), decoded by libzstd.
//
// The member's data are one Zstandard frame or several one after the other
// (skippable frames among them); while the member's data go on after a
// frame's end, the next frame is decoded too. A member whose sizes follow
// its data in a descriptor ends with its first frame. Memory: the frame's
// window, refused above the member's uncompressed size (or the output
// limit) rounded up to a power of two, at least 128 MB (zstd's default; a
// member with neither keeps it) and at most 2 GB.
//
// Stands behind the frame as librarystream.h says: ZipOk, ZipDataError
// (not a frame, damaged, a checksum of the frame that fails, a window too
// large), ZipReadError (the data end inside a frame), ZipWriteError (also
// past the output limit, OutputOverrun set), ZipUserAbort.
#pragma once

#include "zip/frame.h"

namespace zip {

ZipStatus Unzstd(ExtractFrame& frame);

}  // namespace zip
