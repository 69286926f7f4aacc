// Arbitrary bytes as a raw deflate stream.
//
// Our Inflate must never crash, hang or leak, must agree with its own exact
// path (InflateWithoutFastLoop) in status, output, CRC and reader position,
// and so must each of its fast loops run on every block (InflateWith), and
// Inflate reading from a source that copies (as a file does, where stored
// bytes may be read straight into the output) instead of from memory,
// and whenever zlib's raw inflate accepts the bytes as a complete stream it
// must succeed with the same output, stopping in the same byte. Given an
// output limit below that output's size, both paths must stop alike at it
// (ZipWriteError, OutputOverrun), having written only whole buffers of the
// output before it; given exactly the size, they must succeed.
//
// Our decoder accepts more than zlib does (distances before the first byte,
// incomplete distance codes, a repeat code first, 286 declared lengths and
// more), so only zlib's successes are compared.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "zip/frame.h"
#include "zip/inflate.h"

namespace {

using Bytes = std::vector<uint8_t>;

// zlib's reading: the output and the input consumed, when the bytes hold a
// complete stream.
bool ZlibInflate(const uint8_t* data, size_t size, Bytes& out, size_t& consumed) {
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) std::abort();
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(size);
    uint8_t buffer[65536];
    int rc;
    do {
        z.next_out = buffer;
        z.avail_out = sizeof buffer;
        rc = inflate(&z, Z_NO_FLUSH);
        out.insert(out.end(), buffer, buffer + (sizeof buffer - z.avail_out));
    } while (rc == Z_OK);
    consumed = z.total_in;
    inflateEnd(&z);
    return rc == Z_STREAM_END;
}

// The bytes delivered by copies, as from a file: nothing in place.
class CopyingSource final : public zip::ByteSource {
  public:
    CopyingSource(const uint8_t* data, size_t size) : memory_(data, size) {}
    int64_t Read(uint8_t* buffer, size_t count) override { return memory_.Read(buffer, count); }

  private:
    zip::MemorySource memory_;
};

struct Result {
    int32_t status;
    Bytes bytes;
    uint32_t crc;
    int64_t bitPosition;  // bits of the input before the reader's position
    bool overrun;
    bool operator==(const Result&) const = default;
};

Result RunOurs(zip::InflateLoop loop, const Bytes& input, uint64_t outputLimit = UINT64_MAX,
               bool copying = false) {
    zip::MemorySource memory(input.data(), input.size());
    CopyingSource copies(input.data(), input.size());
    zip::VectorSink sink;
    zip::ExtractFrame frame(copying ? static_cast<zip::ByteSource&>(copies) : memory, sink);
    frame.CompressedSize = zip::SizeUnknown;
    frame.OutputLimit = outputLimit;
    Result r;
    r.status = zip::InflateWith(frame, loop);
    r.bytes = std::move(sink.bytes);
    r.crc = ~frame.CrcRegister;
    const int64_t bufferStart = int64_t{frame.BytesConsumed} - (frame.InputLast + 1);
    r.bitPosition = (bufferStart + frame.InputPos) * 8 - frame.BitCount;
    r.overrun = frame.OutputOverrun;
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    // What follows a member in an archive: the reader may look a few bytes
    // past the stream's end.
    Bytes input(data, data + size);
    input.insert(input.end(), 8, 0);

    const Result fast = RunOurs(zip::InflateLoop::PerBlock, input);
    const Result exact = RunOurs(zip::InflateLoop::None, input);
    if (!(fast == exact)) std::abort();
    if (!(RunOurs(zip::InflateLoop::PerBlock, input, UINT64_MAX, true) == exact)) std::abort();
    for (const zip::InflateLoop loop : {zip::InflateLoop::LiteralRuns, zip::InflateLoop::Uniform}) {
        if (!(RunOurs(loop, input) == exact)) std::abort();
    }

    Bytes expected;
    size_t consumed = 0;
    if (!ZlibInflate(data, size, expected, consumed)) return 0;
    if (fast.status != zip::ZipOk || fast.bytes != expected) std::abort();
    if (fast.crc != crc32(0, expected.data(), static_cast<uInt>(expected.size()))) std::abort();
    if (static_cast<size_t>((fast.bitPosition + 7) / 8) != consumed) std::abort();

    // The exact stop at a limit taken from the input's bytes.
    if (expected.empty()) return 0;
    uint64_t pick = 0;
    for (size_t i = 0; i < size; ++i)
        pick = pick * 31 + data[i];
    const uint64_t limit = pick % expected.size();
    const Result fastStop = RunOurs(zip::InflateLoop::PerBlock, input, limit);
    const Result exactStop = RunOurs(zip::InflateLoop::None, input, limit);
    if (!(fastStop == exactStop)) std::abort();
    if (!(RunOurs(zip::InflateLoop::PerBlock, input, limit, true) == exactStop)) std::abort();
    if (fastStop.status != zip::ZipWriteError || !fastStop.overrun) std::abort();
    const size_t written = limit / zip::kInflateFlushSize * zip::kInflateFlushSize;
    if (fastStop.bytes != Bytes(expected.begin(), expected.begin() + written)) std::abort();
    const Result whole = RunOurs(zip::InflateLoop::PerBlock, input, expected.size());
    if (whole.status != zip::ZipOk || whole.overrun || whole.bytes != expected) std::abort();
    return 0;
}
