// Unlzma on arbitrary bytes (method_fuzz.h: four set-up bytes, then data:
// the ZIP LZMA header and the stream). Besides method_fuzz.h's checks:
// whenever liblzma's .lzma decoder accepts the same stream behind a header
// of its own (the properties and the size: -1 for an end marker) as a
// whole, ours succeeds with the same bytes.
#include <lzma.h>

#include <cstdint>
#include <cstdlib>

#include "fuzz/method_fuzz.h"
#include "zip/unlzma.h"

namespace {

using zip::fuzz::Bytes;

bool Reference(const zip::fuzz::MethodInput& in, Bytes& out) {
    const Bytes& data = in.bytes;
    if (data.size() < zip::kLzmaHeaderSize || data[2] != 5 || data[3] != 0) return false;
    const bool endMarker = (in.setup & 2) != 0;
    const uint64_t size = in.setup & 4 ? in.value : UINT64_MAX;
    if (!endMarker && size == UINT64_MAX) return false;
    // The .lzma header: properties, then the size (all ones: an end marker).
    // The .lzma decoder takes an end marker after a known size as well.
    Bytes alone(data.begin() + 4, data.begin() + 9);
    for (int i = 0; i < 8; ++i)
        alone.push_back(static_cast<uint8_t>(size >> (8 * i)));
    alone.insert(alone.end(), data.begin() + zip::kLzmaHeaderSize, data.end());
    lzma_stream s = LZMA_STREAM_INIT;
    if (lzma_alone_decoder(&s, 256u << 20) != LZMA_OK) std::abort();
    out.resize(1 << 22);
    s.next_in = alone.data();
    s.avail_in = alone.size();
    s.next_out = out.data();
    s.avail_out = out.size();
    const lzma_ret rc = lzma_code(&s, LZMA_FINISH);
    out.resize(s.total_out);
    lzma_end(&s);
    return rc == LZMA_STREAM_END;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > 65536) return 0;
    const zip::fuzz::MethodInput in(data, size);
    const zip::fuzz::MethodResult ours = zip::fuzz::RunMethod(zip::Unlzma, in);
    zip::fuzz::CheckLimits(zip::Unlzma, in, ours);
    Bytes expected;
    if (Reference(in, expected)) {
        if (ours.status != zip::ZipOk || ours.output != expected) std::abort();
    }
    return 0;
}
