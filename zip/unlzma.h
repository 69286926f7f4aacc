// Unlzma: ZIP compression method 14, LZMA (APPNOTE 5.8), decoded by
// liblzma's raw LZMA1 decoder.
//
// The member's data start with a header of their own: the version of the
// LZMA SDK that wrote them (2 bytes, ignored), the size of the properties
// (2 bytes, little-endian: 5) and the properties (one byte of lc, lp and
// pb, then the dictionary size, 4 bytes little-endian). The LZMA stream
// follows. General purpose bit 1 tells that it ends with an end marker;
// without it, it ends after the member's uncompressed size, and a member
// whose sizes are not at hand then is refused (ZipNotSupported). An end
// marker right after the uncompressed size is accepted either way.
// Memory: the dictionary, at most the member's uncompressed size (a
// larger dictionary holds nothing more) or the frame's output limit; a
// member with neither may ask for at most kLzmaUnboundedDictionary
// (7-Zip's largest preset takes 64 MB), else it fails with ZipDataError.
//
// Stands behind the frame as librarystream.h says: ZipOk, ZipDataError
// (a header or properties not as above, damaged data), ZipReadError (the
// data end inside the header or the stream), ZipWriteError (also past the
// output limit, OutputOverrun set), ZipUserAbort, ZipNotSupported.
#pragma once

#include "zip/frame.h"

namespace zip {

// The header in front of the stream: version, properties size, properties.
constexpr size_t kLzmaHeaderSize = 4 + 5;

constexpr uint32_t kLzmaUnboundedDictionary = uint32_t{256} << 20;

ZipStatus Unlzma(ExtractFrame& frame);

}  // namespace zip
