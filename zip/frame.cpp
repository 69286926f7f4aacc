#include "frame.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <cstring>
#include <utility>

namespace zip {

int64_t MemorySource::Read(uint8_t* buffer, size_t count) {
    const size_t n = std::min(count, size_ - pos_);
    if (n) std::memcpy(buffer, data_ + pos_, n);
    pos_ += n;
    return static_cast<int64_t>(n);
}

namespace {

PumpHook g_pumpHook;
AbortKeyHook g_abortKeyHook;
uint32_t g_lastPumpTick = 0;

}  // namespace

void SetPumpHook(PumpHook hook) { g_pumpHook = std::move(hook); }
void SetAbortKeyHook(AbortKeyHook hook) { g_abortKeyHook = std::move(hook); }

uint32_t TickCount() {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    return static_cast<uint32_t>(ms);
}

uint32_t LastPumpTick() { return g_lastPumpTick; }

void PumpMessages() {
    // 0 means "never pumped"; a clock that happens to read 0 counts as 1.
    const uint32_t now = TickCount();
    g_lastPumpTick = now ? now : 1;
    if (g_pumpHook) g_pumpHook();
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
    PumpMessages();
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
    AbortRequested = g_abortKeyHook && g_abortKeyHook();
}

}  // namespace zip
