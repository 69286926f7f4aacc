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

std::optional<std::span<const uint8_t>> MemorySource::ReadInPlace(size_t count) {
    const size_t n = std::min(count, size_ - pos_);
    const std::span<const uint8_t> bytes(data_ + pos_, n);
    pos_ += n;
    return bytes;
}

ExtractFrame::ExtractFrame(ByteSource& archive, ByteSink& output)
    : Archive(archive), Output(output) {}

size_t ExtractFrame::RefillInto(uint8_t* dest, size_t room) {
    InputPos = 0;
    if (!InputEnded) {
        Pump();
        CheckAbort();
        size_t want = kInputBufferSize;
        if (CompressedSize != SizeUnknown) {
            want = static_cast<size_t>(
                std::clamp<int64_t>(CompressedSize - BytesConsumed, 0, kInputBufferSize));
        }
        int64_t count = 0;
        if (want > 0) {
            if (const auto bytes = Archive.ReadInPlace(want)) {
                InputBuffer = bytes->data();
                count = static_cast<int64_t>(bytes->size());
            } else if (want <= room && !AbortRequested) {
                count = Archive.Read(dest, want);
                if (count > 0) {
                    BytesConsumed += count;
                    InputLast = static_cast<int32_t>(count) - 1;
                    InputPos = InputLast + 1;
                    return static_cast<size_t>(count);
                }
            } else {
                InputBuffer = OwnInput;
                count = Archive.Read(OwnInput, want);
            }
        }
        if (count > 0) {
            BytesConsumed += count;
            InputLast = static_cast<int32_t>(count) - 1;
            return 0;
        }
        // The end: a little look-ahead is served as zeros.
        InputEnded = true;
        InputBuffer = OwnInput;
        std::memset(OwnInput, 0, kInputEndSlack);
        InputLast = kInputEndSlack - 1;
        return 0;
    }
    // Past the end and its slack: zeros, and the decoder is told.
    InputExhausted = true;
    InputBuffer = OwnInput;
    std::memset(OwnInput, 0, sizeof OwnInput);
    InputLast = kInputBufferSize - 1;
    return 0;
}

bool ExtractFrame::WriteOutput(const uint8_t* data, size_t n, size_t fed, uint32_t fedRegister) {
    if (n > OutputLimit - BytesWritten) {
        OutputOverrun = true;
        return false;
    }
    const bool written = n == 0 || Output.Write(data, n);
    CrcRegister = zip::CrcUpdate(fedRegister, data + fed, n - fed);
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
    // Each poll overwrites the flag, so it has to be tested before a later refill polls again.
    AbortRequested = Hooks != nullptr && Hooks->AbortKey && Hooks->AbortKey();
}

}  // namespace zip
