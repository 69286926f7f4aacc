/*
 * Decodes concatenated bzip2 streams by giving each one a fresh libbz2 state. RunLibraryStream
 * drives the decoding through a callback that only translates pointers, counts and return codes,
 * while one output piece is reused for all the streams.
 */
#include "zip/bunzip2.h"

#include <bzlib.h>

#include <algorithm>
#include <climits>

#include "zip/librarystream.h"

namespace zip {
namespace {

// One bzip2 stream, through a decoder state that is released on every way
// out.
ZipStatus DecodeStream(ExtractFrame& f, uint8_t* piece) {
    bz_stream stream{};
    // Release is set up only after this succeeds, so a failed init is never paired with an end
    // call.
    if (BZ2_bzDecompressInit(&stream, 0, 0) != BZ_OK) return ZipWriteError;
    struct Release {
        bz_stream& s;
        ~Release() { BZ2_bzDecompressEnd(&s); }
    } release{stream};
    return RunLibraryStream(
        f, piece,
        [&stream](const uint8_t* in, size_t inSize, uint8_t* out, size_t room, size_t& consumed,
                  size_t& produced) {
            // libbz2 counts in unsigned int.
            const auto inCount = static_cast<unsigned>(std::min<size_t>(inSize, UINT_MAX));
            stream.next_in = const_cast<char*>(reinterpret_cast<const char*>(in));
            stream.avail_in = inCount;
            stream.next_out = reinterpret_cast<char*>(out);
            stream.avail_out = static_cast<unsigned>(room);
            const int rc = BZ2_bzDecompress(&stream);
            // libbz2 counts both fields down, so the difference is what moved: 1000 bytes offered
            // and 300 left means 700 consumed.
            consumed = inCount - stream.avail_in;
            produced = room - stream.avail_out;
            if (rc == BZ_STREAM_END) return LibraryStep::End;
            return rc == BZ_OK ? LibraryStep::More : LibraryStep::Error;
        });
}

}  // namespace

ZipStatus Bunzip2(ExtractFrame& frame) {
    StartLibraryInput(frame);
    const auto piece = NewLibraryPiece();
    if (!piece) return ZipWriteError;
    for (;;) {
        if (const ZipStatus status = DecodeStream(frame, piece.get()); status != ZipOk)
            return status;
        // With an unknown size, the bytes that follow could be the descriptor, so they are not
        // tried as another stream.
        if (frame.CompressedSize == SizeUnknown || !HasMoreInput(frame)) return ZipOk;
    }
}

}  // namespace zip
