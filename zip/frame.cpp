#include "zip/frame.h"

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
                std::clamp<int64_t>(CompressedSize - BytesConsumed, 0, kInputBufferSize));
        }
        const int64_t count = want > 0 ? Archive.Read(InputBuffer, want) : 0;
        if (count > 0) {
            BytesConsumed += count;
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
    if (CompressedSize <= 0) return;
    // Without a size, every 2 MB read counts as a step.
    int64_t percent = CompressedSize == SizeUnknown      ? (BytesConsumed >> 21) % 100
                      : CompressedSize > INT64_MAX / 100 ? BytesConsumed / (CompressedSize / 100)
                                                         : BytesConsumed * 100 / CompressedSize;
    if (percent > 100) percent = 100;
    if (percent == LastPercent) return;
    LastPercent = static_cast<int32_t>(percent);
    AbortRequested = Hooks != nullptr && Hooks->AbortKey && Hooks->AbortKey();
}

}  // namespace zip
