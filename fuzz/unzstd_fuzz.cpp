// Unzstd on arbitrary bytes (method_fuzz.h: four set-up bytes, then data).
// Besides method_fuzz.h's checks: whenever libzstd decodes the data as a
// whole in one streaming call (all of the input, room for all of the
// output, frame after frame), ours, fed a block at a time and writing in
// pieces, succeeds with the same bytes; unless a frame asks for a window
// beyond zstd's default of 2^27 bytes, which ours refuses for a member of
// unknown size. (The one-shot ZSTD_decompress is no reference: it takes
// blocks larger than the format allows, which the streaming decoder and
// the zstd program refuse.)
#define ZSTD_STATIC_LINKING_ONLY  // ZSTD_getFrameHeader
#include <zstd.h>

#include <cstdint>
#include <cstdlib>

#include "fuzz/method_fuzz.h"
#include "zip/unzstd.h"

namespace {

using zip::fuzz::Bytes;

// Whether every frame's window is within 2^27 bytes.
bool WindowsWithinDefault(const Bytes& data) {
    for (size_t at = 0; at < data.size();) {
        ZSTD_frameHeader header{};
        if (ZSTD_getFrameHeader(&header, data.data() + at, data.size() - at) != 0) return false;
        if (header.frameType == ZSTD_frame && header.windowSize > (uint64_t{1} << 27)) return false;
        const size_t n = ZSTD_findFrameCompressedSize(data.data() + at, data.size() - at);
        if (ZSTD_isError(n) || n == 0) return false;
        at += n;
    }
    return true;
}

bool Reference(const Bytes& data, Bytes& out) {
    if (!WindowsWithinDefault(data)) return false;
    ZSTD_DCtx* context = ZSTD_createDCtx();
    if (context == nullptr) std::abort();
    out.resize(1 << 22);
    ZSTD_inBuffer input{data.data(), data.size(), 0};
    ZSTD_outBuffer output{out.data(), out.size(), 0};
    size_t rc = 0;
    while (input.pos < input.size) {
        rc = ZSTD_decompressStream(context, &output, &input);
        if (ZSTD_isError(rc) || output.pos == output.size) break;
    }
    ZSTD_freeDCtx(context);
    out.resize(output.pos);
    return !ZSTD_isError(rc) && rc == 0 && input.pos == input.size;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > 65536) return 0;
    const zip::fuzz::MethodInput in(data, size);
    const zip::fuzz::MethodResult ours = zip::fuzz::RunMethod(zip::Unzstd, in);
    zip::fuzz::CheckLimits(zip::Unzstd, in, ours);
    Bytes expected;
    if (!(in.setup & 1) && !in.bytes.empty() && Reference(in.bytes, expected)) {
        if (ours.status != zip::ZipOk || ours.output != expected) std::abort();
    }
    return 0;
}
