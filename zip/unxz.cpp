#include "zip/unxz.h"

#include <lzma.h>

#include "zip/librarystream.h"

namespace zip {

ZipStatus Unxz(ExtractFrame& frame) {
    StartLibraryInput(frame);
    const auto piece = NewLibraryPiece();
    if (!piece) return ZipWriteError;
    // With the member's size known, the streams go on to its end (their
    // padding included) and the last is told by the input's end; without
    // it, the first stream's end is the member's.
    const bool toTheEnd = frame.CompressedSize != SizeUnknown;
    lzma_stream stream = LZMA_STREAM_INIT;
    struct Release {
        lzma_stream& s;
        ~Release() { lzma_end(&s); }
    } release{stream};
    switch (lzma_stream_decoder(&stream, kXzMemoryLimit, toTheEnd ? LZMA_CONCATENATED : 0)) {
        case LZMA_OK:
            break;
        case LZMA_MEM_ERROR:
            return ZipWriteError;
        default:
            return ZipDataError;
    }
    return RunLibraryStream(
        frame, piece.get(),
        [&stream](const uint8_t* in, size_t inSize, uint8_t* out, size_t room, size_t& consumed,
                  size_t& produced) {
            stream.next_in = in;
            stream.avail_in = inSize;
            stream.next_out = out;
            stream.avail_out = room;
            // No input left: the member's data end here.
            const lzma_ret rc = lzma_code(&stream, inSize == 0 ? LZMA_FINISH : LZMA_RUN);
            consumed = inSize - stream.avail_in;
            produced = room - stream.avail_out;
            if (rc == LZMA_STREAM_END) return LibraryStep::End;
            // LZMA_BUF_ERROR: no progress; the caller tells why.
            return rc == LZMA_OK || rc == LZMA_BUF_ERROR ? LibraryStep::More : LibraryStep::Error;
        });
}

}  // namespace zip
