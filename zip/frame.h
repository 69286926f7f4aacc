// The extraction frame: everything one member's extraction works through.
//
//   archive --RefillInput--> InputBuffer --ReadByte/NeedBits--> BitBuffer
//                                                                   |
//                                         decoder (stored, inflate, explode,
//                                                  unshrink)        |
//                                                                   v
//   output file <--FlushWindow (+ CRC-32)-- Window <----------------+
//
// A frame belongs to one member's extraction: the Reader (unzip.h) creates it
// for each member and hands it to the decoder it dispatches to. Nothing in it
// is shared between frames, so readers on different threads never meet.
//
// The bit reader
// --------------
// Bits are consumed least significant bit first, as Deflate (and Implode and
// Shrink) store them. BitBuffer holds BitCount valid bits at its low end; new
// bytes enter above them.
//   * NeedBits(n), 1 <= n <= 16, loads whole bytes until BitCount >= n, so
//     afterwards up to n + 7 bits are held (never more than 32).
//   * A decoder reads a field as the low n bits of BitBuffer, masked by
//     itself, then DropBits(n).
//   * Nothing is ever pushed back: bits and bytes loaded ahead stay in
//     BitBuffer and InputBuffer, so after a decoder returns, the caller can
//     go on reading from exactly where the decoder stopped (the data
//     descriptor after a deflated member, for instance).
// A source that holds its bytes in memory (MemorySource) is read in place:
// InputBuffer then points at the source's bytes instead of the frame's own
// OwnInput, the blocks and the state being the same, and nothing is copied.
// A decoder that copies bytes out unchanged (a stored block) may have a
// refill read straight into its output instead (RefillInto).
// End of input: the input ends where the member's data end (after
// CompressedSize bytes; with SizeUnknown, at the end of the archive) or where
// a read fails. Nothing past that end is read, and no byte is ever delivered
// twice. A decoder that looks ahead past the end (a Huffman lookup wider
// than the codes left) first gets kInputEndSlack zero bytes; asking for more
// sets InputExhausted, and from then on it gets zeros. Decoders test
// InputExhausted at their own checkpoints (before each symbol) and return
// ZipReadError; what they decode from the zeros in between is discarded
// with the output.
//
// The window
// ----------
// Explode and the stored copy write output into Window[WindowPos++] and call
// FlushWindow when it is full (32768 bytes) and once at the end; inflate and
// unshrink have output buffers of their own and call WriteOutput.
// FlushWindow writes the bytes to the output and feeds them to the CRC-32,
// whether the write succeeded or not; it never moves WindowPos. Every write
// of decoded bytes goes through WriteOutput, which counts them and refuses
// (OutputOverrun, nothing written) a write that would take the member past
// OutputLimit: its declared size, or what the reader's output cap leaves.
// The decoders themselves stop at the first byte that would pass it, before
// decoding further, and set OutputOverrun the same way.
//
// The fast reader
// ---------------
// A decoder's fast loop reads through a FastReader instead: 56..63 bits in a
// 64-bit accumulator, filled by 8-byte loads straight from InputBuffer. It
// is usable only while at least `margin` unread bytes remain there (the
// decoder's margin covers the loads of one step of its loop), so it never
// refills the buffer and the frame's flags cannot change under it. On
// leaving, GiveBack hands the whole unread bytes back to InputBuffer, so
// that NeedBits continues from the same bit; what the fast reader read
// ahead then is read again by ReadByte, never past the input's end.
//
// Hooks
// -----
// The frame points at the hooks of the reader that runs it: a message pump
// (keeps the host's window responsive during long extractions) and an
// abort-key query (is Escape held down right now?). Without hooks, or with
// empty ones, nothing is pumped and the key is never down.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zip/crc32.h"
#include "zip/ziptypes.h"

namespace zip {

// Where a member's raw bytes come from (the archive file, or memory in tests
// and benchmarks).
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // Reads up to count bytes; returns the number read, 0 at the end, -1 on
    // an error.
    virtual int64_t Read(uint8_t* buffer, size_t count) = 0;
    // A source that holds its bytes in memory hands them over where they
    // are instead of copying them: the bytes Read would deliver (none at
    // the end), consumed as by Read, valid while the source lives. Others
    // give nothing, and are read through Read.
    virtual std::optional<std::span<const uint8_t>> ReadInPlace(size_t /*count*/) {
        return std::nullopt;
    }
};

// Where decoded bytes go (the output file, or memory).
class ByteSink {
  public:
    virtual ~ByteSink() = default;
    // Writes all count bytes; false on any error.
    virtual bool Write(const uint8_t* data, size_t count) = 0;
};

class MemorySource final : public ByteSource {
  public:
    MemorySource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    int64_t Read(uint8_t* buffer, size_t count) override;
    std::optional<std::span<const uint8_t>> ReadInPlace(size_t count) override;

  private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

class VectorSink final : public ByteSink {
  public:
    bool Write(const uint8_t* data, size_t count) override {
        bytes.insert(bytes.end(), data, data + count);
        return true;
    }
    std::vector<uint8_t> bytes;
};

// --- Hooks and the per-reader cache -----------------------------------------

// What the host program runs during an extraction. Either may be empty.
struct ReaderHooks {
    std::function<void()> Pump;      // dispatches the host's pending messages
    std::function<bool()> AbortKey;  // whether the abort key (Escape) is down now
    // Told of each member of an ExtractMatching run that failed, in directory
    // order, on the calling thread: its name as text (as listed, names.h),
    // and why (the member that stopped the run too); the reader's
    // MemberFailure tells what the system said meanwhile.
    std::function<void(std::string_view name, ZipStatus status)> MemberFailed = {};
    // Asked on the calling thread, once per reader, for the password when
    // the first encrypted member needs one and none was set; nothing: the
    // encrypted members fail with ZipEncrypted.
    std::function<std::optional<std::string>()> AskPassword = {};
};

// The packed tables of inflate's dynamic blocks (inflate.cpp).
struct InflateTables;
struct InflateTablesDeleter {
    void operator()(InflateTables* tables) const noexcept;
};

// What a reader keeps from one member to the next, to save work; owned by
// the reader, used by one extraction at a time.
struct DecoderCache {
    // One set of inflate's tables, handed to each deflated member and given
    // back afterwards (allocating them per member costs more than small
    // members take to decode).
    std::unique_ptr<InflateTables, InflateTablesDeleter> SpareInflateTables;
    // The last DOS date/time turned into a time stamp: mktime reads the time
    // zone file on every call, and the members of an archive share a few.
    uint32_t LastDosTime = 0;
    int64_t LastUnixTime = -1;
};

// --- The frame -------------------------------------------------------------

struct ExtractFrame {
    // Large enough that the decoders' fast loops seldom stop for a refill.
    static constexpr int32_t kInputBufferSize = 32768;
    // Zero bytes a decoder may look ahead past the end of its input before
    // the input counts as exhausted: two, the most a 16-bit NeedBits loads.
    static constexpr int32_t kInputEndSlack = 2;
    static constexpr uint32_t kWindowSize = 32768;

    ExtractFrame(ByteSource& archive, ByteSink& output);
    // InputBuffer may point into the frame itself.
    ExtractFrame(const ExtractFrame&) = delete;
    ExtractFrame& operator=(const ExtractFrame&) = delete;

    // Input: raw member bytes, block by block, in OwnInput or, from a source
    // that hands its bytes over in place, where the source holds them. Only
    // [0, InputLast] is ever read, so it needs no clearing.
    uint8_t OwnInput[kInputBufferSize];
    const uint8_t* InputBuffer = OwnInput;
    int32_t InputPos = 0;    // next byte to deliver
    int32_t InputLast = -1;  // last valid byte; -1: empty, the next read refills
    int64_t BytesConsumed = 0;
    int64_t CompressedSize = 0;    // or SizeUnknown
    int64_t UncompressedSize = 0;  // or SizeUnknown
    uint16_t GeneralFlags = 0;
    bool InputEnded = false;      // the input's end was reached; slack zeros were served
    bool InputExhausted = false;  // a decoder asked for more than the input and its slack
    bool AbortRequested = false;

    // Bit reader.
    uint32_t BitBuffer = 0;
    uint8_t BitCount = 0;

    // Output window, kWindowSize bytes, zero-filled for every member; made
    // on first use (inflate decodes into a buffer of its own and never
    // touches it).
    class LazyWindow {
      public:
        uint8_t* get() {
            if (!bytes_) bytes_.reset(new uint8_t[kWindowSize]());
            return bytes_.get();
        }
        uint8_t& operator[](size_t i) { return get()[i]; }

      private:
        std::unique_ptr<uint8_t[]> bytes_;
    };
    LazyWindow Window;
    uint32_t WindowPos = 0;  // 0..32767 between symbols; 32768 means "flush now"

    uint32_t CrcRegister = CrcPreset;
    uint64_t BytesWritten = 0;          // decoded bytes written to the output so far
    uint64_t OutputLimit = UINT64_MAX;  // WriteOutput never passes it
    bool OutputOverrun = false;         // a write was refused for passing OutputLimit
    int32_t LastPercent = 0;

    ByteSource& Archive;
    ByteSink& Output;
    const ReaderHooks* Hooks = nullptr;  // the reader's; none: no pump, no abort key
    DecoderCache* Cache = nullptr;       // the reader's; none: nothing is kept

    // Runs the host's message pump, if any.
    void Pump() const {
        if (Hooks != nullptr && Hooks->Pump) Hooks->Pump();
    }

    // Loads the next block of the member's data into InputBuffer (at most
    // what is left of CompressedSize); past the end, zeros (see above).
    void RefillInput() { RefillInto(nullptr, 0); }

    // The same refill (the same pump, abort poll and read, InputPos and
    // InputLast set alike), with the bytes read into dest instead of
    // InputBuffer when all of them fit in `room` bytes, the source does not
    // hand them over in place and the poll requested no abort: they count
    // as delivered (InputPos past InputLast), and their number is returned.
    // Otherwise 0: the refill went to InputBuffer. For a decoder that
    // copies the bytes out unchanged (a stored block), the copy saved.
    size_t RefillInto(uint8_t* dest, size_t room);

    // Whether at least n bytes of InputBuffer are still unread.
    bool HasUnreadBytes(int32_t n) const { return InputLast + 1 - InputPos >= n; }

    uint8_t ReadByte() {
        if (InputPos > InputLast) RefillInput();
        return InputBuffer[InputPos++];
    }

    void NeedBits(unsigned n) {
        while (BitCount < n) {
            BitBuffer |= uint32_t{ReadByte()} << BitCount;
            BitCount = static_cast<uint8_t>(BitCount + 8);
        }
    }

    void DropBits(unsigned n) {
        BitBuffer = n < 32 ? BitBuffer >> n : 0;
        BitCount = static_cast<uint8_t>(BitCount - n);
    }

    // Writes Window[0, n) to the output and feeds it to the CRC-32; true when
    // every byte was written.
    bool FlushWindow(size_t n) { return WriteOutput(Window.get(), n); }

    // Writes n decoded bytes to the output and feeds them to the CRC-32 (even
    // when the write fails). False when a byte was not written; a write that
    // would pass OutputLimit writes nothing and sets OutputOverrun.
    bool WriteOutput(const uint8_t* data, size_t n) { return WriteOutput(data, n, 0, CrcRegister); }
    // The same for bytes whose first `fed` a decoder has fed to the CRC-32
    // already (while they were at hand), from CrcRegister as it stands, to
    // `fedRegister`: the register goes on from there, once the write is
    // made (a refused write leaves it as it was).
    bool WriteOutput(const uint8_t* data, size_t n, size_t fed, uint32_t fedRegister);

    void CrcUpdate(const uint8_t* data, size_t len) {
        CrcRegister = zip::CrcUpdate(CrcRegister, data, len);
    }

    // Progress percentage; when it changed, polls the abort key.
    void CheckAbort();
};

// An 8-byte little-endian load.
inline uint64_t Load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    return v;
}

// The fast reader (see the note at the top). HasInput() must hold at the
// start of every step of a loop, whose loads the margin covers. Bits above
// the count are either zero or the true next stream bits, so OR-ing a
// reload over them is harmless. Only the low byte of `bitsLeft` counts: a
// decoder may subtract whole table entries from it whose low byte is the
// number of bits they take (never more than are held).
struct FastReader {
    FastReader(const ExtractFrame& f, int32_t margin)
        : in(f.InputBuffer + f.InputPos),
          start(in),
          limit(f.InputBuffer + (f.InputLast + 1 - margin)),
          bits(f.BitBuffer),
          bitsLeft(f.BitCount) {}

    bool HasInput() const { return in <= limit; }
    void Refill() {
        bits |= Load64(in) << (bitsLeft & 63);
        in += (~bitsLeft >> 3) & 7;  // whole bytes that fit below 64 bits
        bitsLeft |= 56;
    }
    void Consume(uint32_t entry) {
        bits >>= entry & 63;
        bitsLeft -= entry;
    }
    // A refill in the middle of a symbol, made while its next part is looked
    // up: `after` is bits shifted past `entry`, the part decoded so far.
    // Nothing changes until Take, once the next part is known (its entry).
    struct Refilled {
        uint64_t bits;
        const uint8_t* in;
        uint32_t bitsLeft;
    };
    Refilled RefillAfter(uint64_t after, uint32_t entry) const {
        const uint32_t left = bitsLeft - entry;
        return {after | Load64(in) << (left & 63), in + ((~left >> 3) & 7), left | 56};
    }
    void Take(const Refilled& refilled, uint32_t entry) {
        bits = refilled.bits >> (entry & 63);
        in = refilled.in;
        bitsLeft = refilled.bitsLeft - entry;
    }
    // Hands whole unread bytes back to the input buffer, so the frame's
    // reader continues from the same bit with as little read ahead as it can.
    void GiveBack(ExtractFrame& f) const {
        uint32_t held = bitsLeft & 0xFF;
        const uint32_t back = std::min(held / 8, static_cast<uint32_t>(in - start));
        held -= 8 * back;
        f.InputPos = static_cast<int32_t>(in - f.InputBuffer) - static_cast<int32_t>(back);
        f.BitBuffer = static_cast<uint32_t>(bits & ((uint64_t{1} << held) - 1));
        f.BitCount = static_cast<uint8_t>(held);
    }

    const uint8_t* in;
    const uint8_t* const start;
    const uint8_t* const limit;
    uint64_t bits;
    uint32_t bitsLeft;
};

}  // namespace zip
