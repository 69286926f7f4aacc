// Arbitrary bytes as a raw deflate stream, decoded by the parallel member
// decoder in tiny chunks (their size, and how many the calling thread
// takes at the frontier, taken from the bytes) and by Inflate:
// the same status, bytes written, flags and, on success, the same output
// and CRC-32; given an output limit below the output's size, both stop
// alike at it. Whatever the block search finds in the bytes, only what
// decoding from the start reaches may count.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "zip/frame.h"
#include "zip/inflate.h"
#include "zip/parallelinflate.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Result {
    int32_t status;
    Bytes bytes;
    uint32_t crc;
    uint64_t written;
    bool overrun;
    bool exhausted;
};

Result Decode(const Bytes& input, bool parallel, uint64_t chunk, unsigned frontier,
              uint64_t limit) {
    zip::MemorySource source(input.data(), input.size());
    zip::VectorSink sink;
    zip::ExtractFrame frame(source, sink);
    frame.CompressedSize = static_cast<int64_t>(input.size());
    frame.OutputLimit = limit;
    Result r{};
    if (parallel) {
        const zip::MemberReadAt readAt = [&input](uint64_t offset, uint8_t* buffer,
                                                  size_t count) -> int64_t {
            if (offset >= input.size()) return 0;
            const size_t n = std::min<size_t>(count, input.size() - offset);
            if (n != 0) std::memcpy(buffer, input.data() + offset, n);
            return static_cast<int64_t>(n);
        };
        zip::ParallelInflateOptions options;
        options.Threads = 2;
        options.ChunkSize = chunk;
        options.ChunkOutputLimit = 1 << 20;
        options.FrontierChunks = frontier;
        r.status = zip::ParallelInflate(frame, readAt, options);
    } else {
        r.status = zip::Inflate(frame);
    }
    r.bytes = std::move(sink.bytes);
    r.crc = ~frame.CrcRegister;
    r.written = frame.BytesWritten;
    r.overrun = frame.OutputOverrun;
    r.exhausted = frame.InputExhausted;
    return r;
}

void Compare(const Result& serial, const Result& parallel) {
    if (parallel.status != serial.status || parallel.written != serial.written ||
        parallel.overrun != serial.overrun || parallel.exhausted != serial.exhausted) {
        std::abort();
    }
    if (serial.status == zip::ZipOk &&
        (parallel.bytes != serial.bytes || parallel.crc != serial.crc)) {
        std::abort();
    }
    // Before a failure both agree as far as both wrote.
    const size_t common = std::min(parallel.bytes.size(), serial.bytes.size());
    if (common != 0 && std::memcmp(parallel.bytes.data(), serial.bytes.data(), common) != 0)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    const Bytes input(data, data + size);
    uint64_t pick = 0;
    for (size_t i = 0; i < size; ++i)
        pick = pick * 31 + data[i];
    const uint64_t chunk = 1 + pick % 97;
    const auto frontier = static_cast<unsigned>((pick >> 32) % 4);
    const Result serial = Decode(input, false, chunk, frontier, UINT64_MAX);
    Compare(serial, Decode(input, true, chunk, frontier, UINT64_MAX));
    if (serial.status == zip::ZipOk && !serial.bytes.empty()) {
        const uint64_t limit = (pick >> 8) % serial.bytes.size();
        Compare(Decode(input, false, chunk, frontier, limit),
                Decode(input, true, chunk, frontier, limit));
    }
    return 0;
}
