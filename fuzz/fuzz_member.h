// The member of one fuzz input: the first four bytes set it up (each target
// says how), the rest is its data, after which the archive ends. Byte 0's
// bit 3 makes the output fail once 40000 bytes were written, to reach the
// write-error paths; otherwise the output is discarded.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame.h"

namespace zip::fuzz {

class LimitedSink final : public ByteSink {
  public:
    explicit LimitedSink(size_t limit) : left_(limit) {}
    bool Write(const uint8_t*, size_t count) override {
        if (count > left_) return false;
        left_ -= count;
        return true;
    }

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

}  // namespace zip::fuzz
