// The parallel member decoder (parallelinflate.h) run on a stream in memory,
// and held to Inflate on it: the same status, output, CRC-32, bytes written
// and flags.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "tests/zip/inflate_support.h"
#include "zip/inflate.h"
#include "zip/parallelinflate.h"

namespace zip::test {

struct ParallelOutcome {
    int32_t status = 0;
    Bytes bytes;
    uint32_t crc = 0;
    uint64_t written = 0;  // the frame's BytesWritten
    bool exhausted = false;
    bool overrun = false;
    bool aborted = false;
    ParallelInflateStats stats;
};

struct ParallelRunOptions {
    ParallelInflateOptions decoder;
    uint64_t outputLimit = UINT64_MAX;
    std::function<bool()> abortKey;
    bool serial = false;  // Inflate instead, on the same frame
};

inline ParallelOutcome DecodeInParallel(const Bytes& stream, const ParallelRunOptions& options) {
    MemorySource source(stream.data(), stream.size());
    RecordingSink sink;
    ExtractFrame frame(source, sink);
    frame.CompressedSize = static_cast<int64_t>(stream.size());
    frame.OutputLimit = options.outputLimit;
    const ReaderHooks hooks{{}, options.abortKey, {}};
    frame.Hooks = &hooks;
    ParallelOutcome o;
    if (options.serial) {
        o.status = Inflate(frame);
    } else {
        const MemberReadAt readAt = [&stream](uint64_t offset, uint8_t* buffer,
                                              size_t count) -> int64_t {
            if (offset >= stream.size()) return 0;
            const size_t n = std::min<size_t>(count, stream.size() - offset);
            std::memcpy(buffer, stream.data() + offset, n);
            return static_cast<int64_t>(n);
        };
        o.status = ParallelInflate(frame, readAt, options.decoder, &o.stats);
    }
    o.bytes = sink.bytes;
    o.crc = ~frame.CrcRegister;
    o.written = frame.BytesWritten;
    o.exhausted = frame.InputExhausted;
    o.overrun = frame.OutputOverrun;
    o.aborted = frame.AbortRequested;
    return o;
}

// Checks the parallel decoder's outcome against Inflate's: on success the
// bytes must be equal; on a failure the bytes written before it may be cut
// elsewhere (the file goes), but agree as far as both go, and their count
// is Inflate's.
inline void ExpectSameAsSerial(const ParallelOutcome& serial, const ParallelOutcome& parallel) {
    EXPECT_EQ(parallel.status, serial.status);
    EXPECT_EQ(parallel.written, serial.written);
    EXPECT_EQ(parallel.exhausted, serial.exhausted);
    EXPECT_EQ(parallel.overrun, serial.overrun);
    EXPECT_EQ(parallel.aborted, serial.aborted);
    if (serial.status == ZipOk) {
        EXPECT_EQ(parallel.bytes.size(), serial.bytes.size());
        EXPECT_TRUE(parallel.bytes == serial.bytes) << "output differs from Inflate's";
        EXPECT_EQ(parallel.crc, serial.crc);
    } else {
        const size_t common = std::min(parallel.bytes.size(), serial.bytes.size());
        EXPECT_TRUE(std::equal(parallel.bytes.begin(), parallel.bytes.begin() + common,
                               serial.bytes.begin()))
            << "output differs from Inflate's before the failure";
    }
}

// Decodes the stream both ways and checks they agree; returns the parallel
// decoder's outcome. With no chunk left to the calling thread (as the
// options have it), decodes it again with the default number left to it,
// held to Inflate alike.
inline ParallelOutcome ExpectParallelLikeSerial(const Bytes& stream, ParallelRunOptions options) {
    options.serial = true;
    const ParallelOutcome serial = DecodeInParallel(stream, options);
    options.serial = false;
    const ParallelOutcome parallel = DecodeInParallel(stream, options);
    ExpectSameAsSerial(serial, parallel);
    if (options.decoder.FrontierChunks == 0) {
        SCOPED_TRACE("chunks at the frontier decoded by the calling thread");
        options.decoder.FrontierChunks = kParallelFrontierChunks;
        ExpectSameAsSerial(serial, DecodeInParallel(stream, options));
    }
    return parallel;
}

}  // namespace zip::test
