// Explode on arbitrary bytes (fuzz_member.h: four set-up bytes, then data).
//   byte 0     bits 1 and 2: the general purpose flags (8 KB dictionary,
//              literal tree); bit 0: CompressedSize 200001 (8-bit distance
//              lookups), else the data's length
//   bytes 1-3  UncompressedSize, 0..0x7FFFFF; 0xFFFFFF: SizeUnknown
// Must never crash, hang or leak; any status is fine, but Explode must agree
// with its exact path (ExplodeWithoutFastLoop) in status, writes, CRC,
// overrun and reader position.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_member.h"
#include "zip/explode.h"

namespace {

zip::fuzz::Observed Run(zip::ZipStatus (*decoder)(zip::ExtractFrame&), const uint8_t* data,
                        size_t size) {
    zip::fuzz::FuzzMember member(data, size);
    member.frame.GeneralFlags = member.setup & 6;
    member.frame.CompressedSize = member.setup & 1 ? 200001 : static_cast<int32_t>(size - 4);
    member.frame.UncompressedSize =
        member.value == 0xFFFFFF ? zip::SizeUnknown : static_cast<int32_t>(member.value & 0x7FFFFF);
    const zip::ZipStatus status = decoder(member.frame);
    return zip::fuzz::Observe(member, status);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    if (!(Run(zip::Explode, data, size) == Run(zip::ExplodeWithoutFastLoop, data, size)))
        std::abort();
    return 0;
}
