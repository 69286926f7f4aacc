#include "frame.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace zip {

int64_t MemorySource::Read(uint8_t* buffer, size_t count) {
    const size_t n = std::min(count, size_ - pos_);
    if (n) std::memcpy(buffer, data_ + pos_, n);
    pos_ += n;
    return static_cast<int64_t>(n);
}

ExtractFrame::ExtractFrame(ByteSource& archive, ByteSink& output)
    : Window(new uint8_t[kWindowSize]()), Archive(archive), Output(output) {}

void ExtractFrame::RefillInput() {
    if (CompressedSize != SizeUnknown && BytesConsumed > CompressedSize + int64_t{2}) {
        // Past the member (and the two bytes of slack): nothing more to read.
        // The buffer keeps its old bytes and counts as full.
        InputExhausted = true;
        InputLast = kInputBufferSize - 1;
        InputPos = 0;
        return;
    }
    Pump();
    CheckAbort();
    int64_t count = Archive.Read(InputBuffer, kInputBufferSize);
    if (count <= 0) {
        InputExhausted = true;
        count = kInputBufferSize;
    }
    // Saturates instead of wrapping: a member without a size limit may run
    // on to the end of an archive larger than int32 can count.
    BytesConsumed = static_cast<int32_t>(
        std::min<int64_t>(int64_t{BytesConsumed} + count, std::numeric_limits<int32_t>::max()));
    InputLast = static_cast<int32_t>(count) - 1;
    InputPos = 0;
}

bool ExtractFrame::FlushWindow(size_t n) {
    const bool written = n == 0 || Output.Write(Window.get(), n);
    CrcUpdate(Window.get(), n);
    return written;
}

void ExtractFrame::CheckAbort() {
    if (CompressedSize == 0) return;
    int64_t percent = int64_t{BytesConsumed} * 100 / CompressedSize;
    if (percent > 100) percent = 100;
    if (percent == LastPercent) return;
    LastPercent = static_cast<int32_t>(percent);
    AbortRequested = Hooks != nullptr && Hooks->AbortKey && Hooks->AbortKey();
}

}  // namespace zip
