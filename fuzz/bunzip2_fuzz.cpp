// Bunzip2 on arbitrary bytes (method_fuzz.h: four set-up bytes, then data).
// Besides method_fuzz.h's checks: whenever libbz2's own decoding of the
// data as a whole (one call, streams one after the other) succeeds, ours
// succeeds with the same bytes.
#include <bzlib.h>

#include <cstdint>
#include <cstdlib>

#include "fuzz/method_fuzz.h"
#include "zip/bunzip2.h"

namespace {

using zip::fuzz::Bytes;

// libbz2 over the whole data at once: every stream up to the data's end.
bool Reference(const Bytes& data, Bytes& out) {
    size_t at = 0;
    do {
        bz_stream s{};
        if (BZ2_bzDecompressInit(&s, 0, 0) != BZ_OK) std::abort();
        Bytes piece(1 << 20);
        s.next_in = const_cast<char*>(reinterpret_cast<const char*>(data.data() + at));
        s.avail_in = static_cast<unsigned>(data.size() - at);
        int rc = BZ_OK;
        while (rc == BZ_OK) {
            s.next_out = reinterpret_cast<char*>(piece.data());
            s.avail_out = static_cast<unsigned>(piece.size());
            rc = BZ2_bzDecompress(&s);
            out.insert(out.end(), piece.data(), piece.data() + (piece.size() - s.avail_out));
            if (rc == BZ_OK && s.avail_in == 0 && s.avail_out != 0) break;
            if (out.size() > (64u << 20)) break;
        }
        at = data.size() - s.avail_in;
        BZ2_bzDecompressEnd(&s);
        if (rc != BZ_STREAM_END) return false;
    } while (at < data.size());
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > 65536) return 0;
    const zip::fuzz::MethodInput in(data, size);
    const zip::fuzz::MethodResult ours = zip::fuzz::RunMethod(zip::Bunzip2, in);
    zip::fuzz::CheckLimits(zip::Bunzip2, in, ours);
    Bytes expected;
    if (!(in.setup & 1) && !in.bytes.empty() && Reference(in.bytes, expected)) {
        if (ours.status != zip::ZipOk || ours.output != expected) std::abort();
    }
    return 0;
}
