// The member of one fuzz input: the first four bytes set it up (each target
// says how), the rest is its data, after which the archive ends. Byte 0's
// bit 3 makes the output fail once 40000 bytes were written, to reach the
// write-error paths; otherwise the output is discarded (its CRC-32 and the
// sizes of the writes are what a run shows).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "zip/frame.h"

namespace zip::fuzz {

class LimitedSink final : public ByteSink {
  public:
    explicit LimitedSink(size_t limit) : left_(limit) {}
    bool Write(const uint8_t*, size_t count) override {
        writes.push_back(count);
        if (count > left_) return false;
        left_ -= count;
        return true;
    }
    std::vector<size_t> writes;

  private:
    size_t left_;
};

// Needs size >= 4.
struct FuzzMember {
    FuzzMember(const uint8_t* data, size_t size)
        : setup(data[0]),
          value(data[1] | data[2] << 8 | uint32_t{data[3]} << 16),
          source(data + 4, size - 4),
          sink(setup & 8 ? 40000 : SIZE_MAX),
          frame(source, sink) {}

    const uint8_t setup;   // byte 0
    const uint32_t value;  // bytes 1 to 3, least significant first
    MemorySource source;
    LimitedSink sink;
    ExtractFrame frame;
};

// Everything observable of one decoder's run over a member, for the targets
// that hold a decoder's fast loop to its exact path.
struct Observed {
    int32_t status;
    std::vector<size_t> writes;
    uint32_t crc;
    bool overrun;
    int64_t bitPosition;  // bits of the data before the reader's position
    bool operator==(const Observed&) const = default;
};

inline Observed Observe(const FuzzMember& member, ZipStatus status) {
    const ExtractFrame& f = member.frame;
    const int64_t bufferStart = f.BytesConsumed - (f.InputLast + 1);
    return {status, member.sink.writes, ~f.CrcRegister, f.OutputOverrun,
            (bufferStart + f.InputPos) * 8 - f.BitCount};
}

}  // namespace zip::fuzz
