// Unshrink on arbitrary bytes (fuzz_member.h: four set-up bytes, then data).
//   byte 0     bit 0: CompressedSize is SizeUnknown
//   bytes 1-3  CompressedSize, 0..16 MB, mostly far more than the data: the
//              decoder must stop soon after the data end, not when the
//              budget is spent
// Must never crash, hang or leak; any status is fine, but Unshrink must
// agree with its exact path (UnshrinkWithoutFastLoop: every string walked)
// in status, writes, CRC, overrun and reader position.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_member.h"
#include "zip/unshrink.h"

namespace {

zip::fuzz::Observed Run(zip::ZipStatus (*decoder)(zip::ExtractFrame&), const uint8_t* data,
                        size_t size) {
    zip::fuzz::FuzzMember member(data, size);
    member.frame.CompressedSize =
        member.setup & 1 ? zip::SizeUnknown : static_cast<int32_t>(member.value);
    const zip::ZipStatus status = decoder(member.frame);
    return zip::fuzz::Observe(member, status);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    if (!(Run(zip::Unshrink, data, size) == Run(zip::UnshrinkWithoutFastLoop, data, size)))
        std::abort();
    return 0;
}
