// Unshrink on arbitrary bytes (fuzz_member.h: four set-up bytes, then data).
//   byte 0     bit 0: CompressedSize is SizeUnknown
//   bytes 1-3  CompressedSize, taken modulo twice the data's length + 64 (the
//              decoder reads until that budget is spent, stale bytes
//              included, so an unbounded size would only make runs long)
// Must never crash, hang or leak; any status is fine.
#include <cstddef>
#include <cstdint>

#include "fuzz_member.h"
#include "unshrink.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    zip::fuzz::FuzzMember member(data, size);
    member.frame.CompressedSize =
        member.setup & 1 ? zip::SizeUnknown : static_cast<int32_t>(member.value % (2 * size + 64));
    zip::Unshrink(member.frame);
    return 0;
}
