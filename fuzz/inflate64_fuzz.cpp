// Inflate64 on arbitrary bytes (method_fuzz.h: four set-up bytes, then a
// raw Deflate64 stream). No library decodes Deflate64; besides
// method_fuzz.h's checks, a stream that succeeds decodes the same whether
// the member's compressed size is known or not.
#include <cstdint>
#include <cstdlib>

#include "fuzz/method_fuzz.h"
#include "zip/inflate64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > 65536) return 0;
    zip::fuzz::MethodInput in(data, size);
    const zip::fuzz::MethodResult ours = zip::fuzz::RunMethod(zip::Inflate64, in);
    zip::fuzz::CheckLimits(zip::Inflate64, in, ours);
    if (ours.status == zip::ZipOk) {
        in.setup ^= 1;
        const zip::fuzz::MethodResult other = zip::fuzz::RunMethod(zip::Inflate64, in);
        if (other.status != zip::ZipOk || other.output != ours.output) std::abort();
    }
    return 0;
}
