#include "zip/unzstd.h"

#include <zstd.h>

#include <algorithm>
#include <bit>

#include "zip/librarystream.h"

namespace zip {
namespace {

// The largest window a frame of a member may ask for, as a power of two:
// zstd's default of 2^27, or more for a member whose output may reach
// further (its declared size, or the output limit), up to zstd's 64-bit
// limit of 2^31. A member whose output nothing bounds keeps the default.
int WindowLogLimit(const ExtractFrame& f) {
    constexpr int kDefault = 27;
    uint64_t most = f.OutputLimit;
    if (f.UncompressedSize != SizeUnknown)
        most = std::min(most, static_cast<uint64_t>(f.UncompressedSize));
    if (most == UINT64_MAX) return kDefault;
    return std::clamp(static_cast<int>(std::bit_width(most)), kDefault, 31);
}

}  // namespace

ZipStatus Unzstd(ExtractFrame& frame) {
    StartLibraryInput(frame);
    const auto piece = NewLibraryPiece();
    if (!piece) return ZipWriteError;
    const std::unique_ptr<ZSTD_DCtx, size_t (*)(ZSTD_DCtx*)> context(ZSTD_createDCtx(),
                                                                     ZSTD_freeDCtx);
    if (!context) return ZipWriteError;
    ZSTD_DCtx_setParameter(context.get(), ZSTD_d_windowLogMax, WindowLogLimit(frame));
    const auto step = [&context](const uint8_t* in, size_t inSize, uint8_t* out, size_t room,
                                 size_t& consumed, size_t& produced) {
        ZSTD_inBuffer input{in, inSize, 0};
        ZSTD_outBuffer output{out, room, 0};
        const size_t rc = ZSTD_decompressStream(context.get(), &output, &input);
        consumed = input.pos;
        produced = output.pos;
        if (ZSTD_isError(rc)) return LibraryStep::Error;
        return rc == 0 ? LibraryStep::End : LibraryStep::More;  // 0: a frame done and flushed
    };
    for (;;) {
        if (const ZipStatus status = RunLibraryStream(frame, piece.get(), step); status != ZipOk)
            return status;
        if (frame.CompressedSize == SizeUnknown || !HasMoreInput(frame)) return ZipOk;
    }
}

}  // namespace zip
