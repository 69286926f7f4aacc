// Helpers of the inflate tests: deterministic test data, zlib's raw deflate,
// a bit writer for hand-built streams, and a runner that decodes a stream
// through an ExtractFrame and records everything observable.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "zip/frame.h"

namespace zip::test {

using Bytes = std::vector<uint8_t>;

// --- Test data (deterministic) -----------------------------------------------

class Rng {
  public:
    explicit Rng(uint64_t seed) : state_(seed * 2862933555777941757ull + 3037000493ull) {}
    uint32_t Next() {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state_ >> 33);
    }
    uint32_t Below(uint32_t n) { return Next() % n; }

  private:
    uint64_t state_;
};

// English-like prose: words of a small vocabulary, punctuation, line breaks.
inline Bytes TextData(size_t size, uint64_t seed = 1) {
    static const char* const kWords[] = {
        "the",     "draw",   "number", "of",      "lottery", "and",     "a",       "to",
        "archive", "member", "window", "history", "in",      "is",      "that",    "for",
        "result",  "file",   "update", "six",     "fifty",   "two",     "game",    "week",
        "with",    "which",  "was",    "not",     "table",   "measure", "average", "spread",
        "even",    "odd",    "sum",    "state",   "run",     "count",   "above",   "below"};
    Rng rng(seed);
    Bytes out;
    out.reserve(size + 16);
    size_t sentence = 0;
    while (out.size() < size) {
        const std::string w = kWords[rng.Below(sizeof kWords / sizeof *kWords)];
        out.insert(out.end(), w.begin(), w.end());
        if (++sentence % (5 + rng.Below(9)) == 0) {
            out.push_back(rng.Below(4) ? '.' : ',');
            if (rng.Below(3) == 0) out.push_back('\n');
        }
        out.push_back(' ');
    }
    out.resize(size);
    return out;
}

// Binary records: counters, small deltas, fixed tags, a little noise.
inline Bytes BinaryData(size_t size, uint64_t seed = 2) {
    Rng rng(seed);
    Bytes out;
    out.reserve(size + 16);
    uint32_t counter = 1000;
    while (out.size() < size) {
        counter += rng.Below(5);
        const uint32_t fields[4] = {counter, 0x00400000u + 16 * rng.Below(64), rng.Below(3),
                                    rng.Below(16) == 0 ? rng.Next() : 0xFFFFFFFFu};
        for (uint32_t f : fields) {
            for (int i = 0; i < 4; ++i)
                out.push_back(static_cast<uint8_t>(f >> (8 * i)));
        }
    }
    out.resize(size);
    return out;
}

inline Bytes RandomData(size_t size, uint64_t seed = 3) {
    Rng rng(seed);
    Bytes out(size);
    for (auto& b : out)
        b = static_cast<uint8_t>(rng.Next());
    return out;
}

// A draw history in the draw file's shape, newest first, CR LF:
// "1234 12.03.2005 5 17 23 34 41 50". Few distinct literals with short
// codes, and short matches: what the updater unpacks.
inline Bytes HistoryData(size_t size, uint64_t seed = 6) {
    Rng rng(seed);
    Bytes out;
    out.reserve(size + 64);
    uint32_t draw = 9000 + rng.Below(1000);
    uint32_t day = 1 + rng.Below(28), month = 1 + rng.Below(12), year = 2026;
    while (out.size() < size && draw > 0) {
        bool taken[53] = {};
        for (int k = 0; k < 6;) {
            const uint32_t n = 1 + rng.Below(52);
            if (!taken[n]) taken[n] = true, ++k;
        }
        char line[64];
        int at = std::snprintf(line, sizeof line, "%u %02u.%02u.%04u", draw--, day, month, year);
        for (uint32_t n = 1; n <= 52; ++n) {
            if (taken[n]) at += std::snprintf(line + at, sizeof line - at, " %u", n);
        }
        out.insert(out.end(), line, line + at);
        out.push_back('\r');
        out.push_back('\n');
        // Two draws a week, going back.
        day = day > 4 ? day - 3 - rng.Below(2) : 28;
        if (day == 28 && --month == 0) month = 12, --year;
    }
    out.resize(size);
    return out;
}

// Runs of one byte and short repeated patterns (periods 2..20): matches
// whose distance is below their length, below 8 and below 16.
inline Bytes RunsData(size_t size, uint64_t seed = 4) {
    Rng rng(seed);
    Bytes out;
    out.reserve(size + 600);
    while (out.size() < size) {
        const uint32_t period = 1 + rng.Below(20);
        const uint32_t count = 1 + rng.Below(300);
        Bytes pattern(period);
        for (auto& b : pattern)
            b = static_cast<uint8_t>(rng.Next());
        for (uint32_t i = 0; i < count; ++i)
            out.push_back(pattern[i % period]);
    }
    out.resize(size);
    return out;
}

// --- zlib as the encoder --------------------------------------------------------

inline Bytes RawDeflate(const Bytes& data, int level, int windowBits = 15,
                        int strategy = Z_DEFAULT_STRATEGY, int memLevel = 8) {
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, -windowBits, memLevel, strategy) != Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    Bytes out(deflateBound(&z, data.size()) + 16);
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    if (rc != Z_STREAM_END) throw std::runtime_error("deflate did not finish");
    return out;
}

// Already-compressed data: zlib's own output on text.
inline Bytes CompressedData(size_t size, uint64_t seed = 5) {
    Bytes out;
    while (out.size() < size) {
        const Bytes part = RawDeflate(TextData(size * 3, seed++), 9);
        out.insert(out.end(), part.begin(), part.end());
    }
    out.resize(size);
    return out;
}

inline uint32_t ZlibCrc(const Bytes& data) {
    return static_cast<uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size())));
}

// --- Hand-built streams ----------------------------------------------------------

class BitWriter {
  public:
    // A field of n bits, least significant bit first (header fields, extra bits).
    BitWriter& Put(uint32_t value, int n) {
        for (int i = 0; i < n; ++i)
            PutBit((value >> i) & 1u);
        return *this;
    }
    // A Huffman code of n bits, most significant bit first.
    BitWriter& Code(uint32_t code, int n) {
        for (int i = n - 1; i >= 0; --i)
            PutBit((code >> i) & 1u);
        return *this;
    }
    BitWriter& Byte(uint8_t b) { return Put(b, 8); }
    // Pads to a byte boundary with zero bits.
    BitWriter& Align() {
        while (bit_ != 0)
            PutBit(0);
        return *this;
    }
    size_t BitCount() const { return bytes_.size() * 8 - (bit_ ? 8 - bit_ : 0); }
    Bytes Finish() {
        Align();
        return bytes_;
    }

  private:
    void PutBit(uint32_t b) {
        if (bit_ == 0) bytes_.push_back(0);
        bytes_.back() = static_cast<uint8_t>(bytes_.back() | (b << bit_));
        bit_ = (bit_ + 1) % 8;
    }
    Bytes bytes_;
    int bit_ = 0;
};

// The fixed code of RFC 1951, 3.2.6.
inline BitWriter& FixedSymbol(BitWriter& w, int symbol) {
    if (symbol < 144) return w.Code(0x30 + symbol, 8);
    if (symbol < 256) return w.Code(0x190 + symbol - 144, 9);
    if (symbol < 280) return w.Code(symbol - 256, 7);
    return w.Code(0xC0 + symbol - 280, 8);
}

// Length 3..258 as symbol + extra bits; distance 1..32768 likewise.
struct SymbolAndExtra {
    int symbol;
    uint32_t extra;
    int extraBits;
};
inline SymbolAndExtra LengthSymbol(int length) {
    static const int kBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const int kExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    int i = 28;
    while (kBase[i] > length)
        --i;
    return {257 + i, static_cast<uint32_t>(length - kBase[i]), kExtra[i]};
}
inline SymbolAndExtra DistanceSymbol(int distance) {
    int i = 29;
    auto base = [](int s) { return s < 4 ? s + 1 : ((2 + (s & 1)) << ((s >> 1) - 1)) + 1; };
    while (base(i) > distance)
        --i;
    return {i, static_cast<uint32_t>(distance - base(i)), i < 4 ? 0 : (i >> 1) - 1};
}

inline BitWriter& FixedLiteral(BitWriter& w, uint8_t b) {
    return FixedSymbol(w, b);
}
inline BitWriter& FixedMatch(BitWriter& w, int length, int distance) {
    const auto l = LengthSymbol(length);
    FixedSymbol(w, l.symbol).Put(l.extra, l.extraBits);
    const auto d = DistanceSymbol(distance);
    return w.Code(static_cast<uint32_t>(d.symbol), 5).Put(d.extra, d.extraBits);
}

// --- Running a decoder -------------------------------------------------------------

// Delivers 1..maxChunk bytes per read, of varying size, so that buffer edges
// fall everywhere (maxChunk 1: every byte is a refill of its own).
class ChunkedSource final : public ByteSource {
  public:
    ChunkedSource(const Bytes& data, uint64_t seed, uint32_t maxChunk)
        : data_(data), rng_(seed), maxChunk_(maxChunk) {}
    int64_t Read(uint8_t* buffer, size_t count) override {
        const size_t n = std::min({count, data_.size() - pos_, size_t{1} + rng_.Below(maxChunk_)});
        std::copy_n(data_.begin() + static_cast<std::ptrdiff_t>(pos_), n, buffer);
        pos_ += n;
        return static_cast<int64_t>(n);
    }

  private:
    const Bytes& data_;
    size_t pos_ = 0;
    Rng rng_;
    uint32_t maxChunk_;
};

// Delivers every read whole, copied as from a file: nothing in place, so a
// stored block's bytes may be read straight into the decoder's output.
// Counts the reads that went elsewhere than the frame's own input buffer.
class CopyingSource final : public ByteSource {
  public:
    explicit CopyingSource(const Bytes& data) : memory_(data.data(), data.size()) {}
    int64_t Read(uint8_t* buffer, size_t count) override {
        if (frame != nullptr && buffer != frame->OwnInput) ++readsElsewhere;
        return memory_.Read(buffer, count);
    }
    const ExtractFrame* frame = nullptr;
    int readsElsewhere = 0;

  private:
    MemorySource memory_;
};

// Records each write; fails every write once `failAfter` bytes were taken.
class RecordingSink final : public ByteSink {
  public:
    bool Write(const uint8_t* data, size_t count) override {
        writes.push_back(count);
        if (bytes.size() + count > failAfter) return false;
        bytes.insert(bytes.end(), data, data + count);
        return true;
    }
    Bytes bytes;
    std::vector<size_t> writes;
    size_t failAfter = SIZE_MAX;
};

using Decoder = ZipStatus (*)(ExtractFrame&);

struct RunOptions {
    int64_t compressedSize = SizeUnknown;
    uint64_t chunkSeed = 0;  // nonzero: a ChunkedSource
    uint32_t maxChunk = 70;
    // With chunkSeed 0: a CopyingSource instead of a MemorySource, which
    // hands its bytes over in place.
    bool copying = false;
    int* readsElsewhere = nullptr;  // the CopyingSource's count, if wanted
    size_t failAfter = SIZE_MAX;
    uint64_t outputLimit = UINT64_MAX;  // the frame's OutputLimit
    std::function<bool()> abortKey;     // installed as the abort-key hook
    // Runs on the frame after the decoder returned (to read on, say).
    std::function<void(ExtractFrame&)> after;
};

struct Outcome {
    int32_t status = 0;
    Bytes bytes;
    std::vector<size_t> writes;
    uint32_t crc = 0;  // finished CRC-32 of everything flushed
    bool exhausted = false;
    bool aborted = false;
    bool overrun = false;  // the frame's OutputOverrun
    // Where the reader stands: refills made, and the bit position inside
    // the current buffer (InputPos * 8 - BitCount), with the pending bits
    // below the next byte boundary.
    int32_t bytesConsumed = 0;
    int32_t inputLast = 0;
    int64_t bitInBuffer = 0;
    uint32_t partialBits = 0;

    // Bits of the stream before the reader's position.
    int64_t BitsConsumed() const {
        return (int64_t{bytesConsumed} - (inputLast + 1)) * 8 + bitInBuffer;
    }
    bool operator==(const Outcome&) const = default;
};

inline Outcome DecodeStream(Decoder decoder, const Bytes& stream, const RunOptions& options = {}) {
    MemorySource memory(stream.data(), stream.size());
    ChunkedSource chunked(stream, options.chunkSeed, options.maxChunk);
    CopyingSource copying(stream);
    ByteSource& source = options.chunkSeed ? static_cast<ByteSource&>(chunked)
                         : options.copying ? static_cast<ByteSource&>(copying)
                                           : memory;
    RecordingSink sink;
    sink.failAfter = options.failAfter;
    ExtractFrame frame(source, sink);
    copying.frame = &frame;
    frame.CompressedSize = options.compressedSize;
    frame.OutputLimit = options.outputLimit;
    const ReaderHooks hooks{{}, options.abortKey};
    frame.Hooks = &hooks;
    Outcome o;
    o.status = decoder(frame);
    o.bytes = sink.bytes;
    o.writes = sink.writes;
    o.crc = ~frame.CrcRegister;
    o.exhausted = frame.InputExhausted;
    o.aborted = frame.AbortRequested;
    o.overrun = frame.OutputOverrun;
    o.bytesConsumed = frame.BytesConsumed;
    o.inputLast = frame.InputLast;
    o.bitInBuffer = int64_t{frame.InputPos} * 8 - frame.BitCount;
    o.partialBits = frame.BitBuffer & ((1u << (frame.BitCount % 8)) - 1);
    if (options.readsElsewhere != nullptr) *options.readsElsewhere += copying.readsElsewhere;
    if (options.after) options.after(frame);
    return o;
}

}  // namespace zip::test
