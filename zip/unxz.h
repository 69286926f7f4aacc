// Unxz: ZIP compression method 95, XZ (APPNOTE 4.4.5), decoded by liblzma's
// .xz stream decoder.
//
// The member's data are an .xz stream, or several with their padding, as
// the xz program writes them: while the member's data go on after a
// stream's end, the next one is decoded too. A member whose sizes follow its
// data in a descriptor ends with its first stream. Each block's check (CRC-32,
// CRC-64 or SHA-256, as the stream names) is liblzma's to make, besides the
// member's CRC-32. Memory: at most kXzMemoryLimit, what a dictionary of
// kLzmaUnboundedDictionary (unlzma.h) and the filters around it take; a
// stream that asks for more fails with ZipDataError.
//
// Stands behind the frame as librarystream.h says: ZipOk, ZipDataError
// (not an .xz stream, damaged, a check that fails, a filter or check
// liblzma does not know), ZipReadError (the data end inside a stream),
// ZipWriteError (also past the output limit, OutputOverrun set),
// ZipUserAbort.
#pragma once

#include "zip/frame.h"
#include "zip/unlzma.h"

namespace zip {

constexpr uint64_t kXzMemoryLimit = uint64_t{kLzmaUnboundedDictionary} + (uint64_t{1} << 20);

ZipStatus Unxz(ExtractFrame& frame);

}  // namespace zip
