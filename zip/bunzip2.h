// Bunzip2: ZIP compression method 12, bzip2 (APPNOTE 5.7; the stream as the
// bzip2 program writes it), decoded by libbz2.
//
// The member's data are one bzip2 stream or several one after the other (as
// parallel compressors write them): while the member's data go on after a
// stream's end, the next stream is decoded too. A member whose sizes follow
// its data in a descriptor ends with its first stream. Memory: libbz2's
// fast decoder, about 3.6 MB for the largest block size.
//
// Stands behind the frame as librarystream.h says: ZipOk, ZipDataError
// (not a bzip2 stream, or damaged: the library's own block checks fail),
// ZipReadError (the data end inside a stream), ZipWriteError (also past
// the output limit, OutputOverrun set), ZipUserAbort.
#pragma once

#include "zip/frame.h"

namespace zip {

ZipStatus Bunzip2(ExtractFrame& frame);

}  // namespace zip
