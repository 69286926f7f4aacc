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
    : Archive(archive), Output(output) {}

void ExtractFrame::RefillInput() {
    InputPos = 0;
    if (!InputEnded) {
        Pump();
        CheckAbort();
        size_t want = kInputBufferSize;
        if (CompressedSize != SizeUnknown) {
            want = static_cast<size_t>(
                std::clamp<int64_t>(int64_t{CompressedSize} - BytesConsumed, 0, kInputBufferSize));
        }
        const int64_t count = want > 0 ? Archive.Read(InputBuffer, want) : 0;
        if (count > 0) {
            // Saturates instead of wrapping: a member without a size limit may
            // run on to the end of an archive larger than int32 can count.
            BytesConsumed = static_cast<int32_t>(std::min<int64_t>(
                int64_t{BytesConsumed} + count, std::numeric_limits<int32_t>::max()));
            InputLast = static_cast<int32_t>(count) - 1;
            return;
        }
        // The end: a little look-ahead is served as zeros.
        InputEnded = true;
        std::memset(InputBuffer, 0, kInputEndSlack);
        InputLast = kInputEndSlack - 1;
        return;
    }
    // Past the end and its slack: zeros, and the decoder is told.
    InputExhausted = true;
    std::memset(InputBuffer, 0, sizeof InputBuffer);
    InputLast = kInputBufferSize - 1;
}

bool ExtractFrame::WriteOutput(const uint8_t* data, size_t n) {
    if (n > OutputLimit - BytesWritten) {
        OutputOverrun = true;
        return false;
    }
    const bool written = n == 0 || Output.Write(data, n);
    CrcUpdate(data, n);
    BytesWritten += n;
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
