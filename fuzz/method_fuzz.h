// What the fuzz targets of the methods share (bunzip2, unlzma, unxz,
// unzstd, inflate64): arbitrary bytes as one member's data, decoded through a
// frame into memory, and the checks every decoder must pass.
//   byte 0     bit 0: CompressedSize is SizeUnknown (else the data's size)
//              bit 1: general purpose bit 1 (LZMA: an end marker)
//              bit 2: UncompressedSize is bytes 1-3 (else SizeUnknown)
//   bytes 1-3  that size, least significant first
// Then the data, after which the input ends.
//
// Checks: never a crash, a hang or a leak; a decoder that succeeds again
// with an output limit below its output's size stops with ZipWriteError
// and OutputOverrun, having written only a prefix of it, and succeeds
// alike with the limit at exactly that size.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "zip/frame.h"

namespace zip::fuzz {

using Bytes = std::vector<uint8_t>;

struct MethodInput {
    MethodInput(const uint8_t* data, size_t size)
        : setup(data[0]),
          value(data[1] | data[2] << 8 | uint32_t{data[3]} << 16),
          bytes(data + 4, data + size) {}
    uint8_t setup;
    uint32_t value;
    Bytes bytes;
};

struct MethodResult {
    ZipStatus status;
    Bytes output;
    uint32_t crc;
    bool overrun;
};

inline MethodResult RunMethod(ZipStatus (*decoder)(ExtractFrame&), const MethodInput& in,
                              uint64_t outputLimit = UINT64_MAX) {
    MemorySource source(in.bytes.data(), in.bytes.size());
    VectorSink sink;
    ExtractFrame frame(source, sink);
    frame.CompressedSize = in.setup & 1 ? SizeUnknown : static_cast<int64_t>(in.bytes.size());
    frame.GeneralFlags = in.setup & 2 ? 2 : 0;
    frame.UncompressedSize = in.setup & 4 ? static_cast<int64_t>(in.value) : SizeUnknown;
    frame.OutputLimit = outputLimit;
    const ZipStatus status = decoder(frame);
    if (frame.BytesWritten != sink.bytes.size()) std::abort();
    if (~frame.CrcRegister != ~CrcUpdate(CrcPreset, sink.bytes.data(), sink.bytes.size()))
        std::abort();
    return {status, std::move(sink.bytes), ~frame.CrcRegister, frame.OutputOverrun};
}

// The limit checks on a run that succeeded; the limit below the output's
// size is taken from the data.
inline void CheckLimits(ZipStatus (*decoder)(ExtractFrame&), const MethodInput& in,
                        const MethodResult& full) {
    if (full.status != ZipOk || full.output.empty()) return;
    uint64_t pick = 0;
    for (const uint8_t b : in.bytes)
        pick = pick * 31 + b;
    const uint64_t limit = pick % full.output.size();
    const MethodResult stopped = RunMethod(decoder, in, limit);
    if (stopped.status != ZipWriteError || !stopped.overrun) std::abort();
    if (stopped.output.size() > limit) std::abort();
    if (!std::equal(stopped.output.begin(), stopped.output.end(), full.output.begin()))
        std::abort();
    const MethodResult exact = RunMethod(decoder, in, full.output.size());
    if (exact.status != ZipOk || exact.overrun || exact.output != full.output) std::abort();
}

}  // namespace zip::fuzz
