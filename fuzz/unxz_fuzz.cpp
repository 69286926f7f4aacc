// Unxz on arbitrary bytes (method_fuzz.h: four set-up bytes, then data: one
// or more .xz streams). Besides method_fuzz.h's checks: whenever liblzma's
// one-shot .xz decoder, under the same memory limit, decodes all of the
// data (stream after stream, with their padding, for a member of known
// size; the first stream alone for one whose size follows it), ours, fed a
// block at a time and writing in pieces, succeeds with the same bytes.
#include <lzma.h>

#include <cstdint>
#include <cstdlib>

#include "fuzz/method_fuzz.h"
#include "zip/unxz.h"

namespace {

using zip::fuzz::Bytes;

bool Reference(const zip::fuzz::MethodInput& in, Bytes& out) {
    const bool toTheEnd = (in.setup & 1) == 0;
    uint64_t memlimit = zip::kXzMemoryLimit;
    size_t inPos = 0;
    size_t outPos = 0;
    out.resize(1 << 22);
    const lzma_ret rc = lzma_stream_buffer_decode(&memlimit, toTheEnd ? LZMA_CONCATENATED : 0,
                                                  nullptr, in.bytes.data(), &inPos, in.bytes.size(),
                                                  out.data(), &outPos, out.size());
    out.resize(outPos);
    return rc == LZMA_OK && (!toTheEnd || inPos == in.bytes.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > 65536) return 0;
    const zip::fuzz::MethodInput in(data, size);
    const zip::fuzz::MethodResult ours = zip::fuzz::RunMethod(zip::Unxz, in);
    zip::fuzz::CheckLimits(zip::Unxz, in, ours);
    Bytes expected;
    if (!in.bytes.empty() && Reference(in, expected)) {
        if (ours.status != zip::ZipOk || ours.output != expected) std::abort();
    }
    return 0;
}
