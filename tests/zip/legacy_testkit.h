// TEST-ONLY tools for the legacy decoders (explode, unshrink). Nothing here is
// part of the ZIP reader; tests and the legacy benchmark link it.
//
//   BitWriter        a bit stream written least significant bit first, for
//                    hand-built streams
//   SampleText/SampleBinary  repeatable input data
//   ImplodeForTest   an implode encoder: 4096/8192-byte dictionary, with or
//                    without a literal tree
//   ShrinkForTest    an LZW shrink encoder: 9..13-bit codes, code 256 with
//                    subcode 1 (grow) and 2 (partial clear)
//   RecordingSink    keeps the output and the size of every write; can fail
//   DecodeWith       runs one decoder over a member's bytes through a frame
//   DecodeBoth       runs a decoder and its path without the fast loop, and
//                    checks they agree in everything observable
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "zip/frame.h"

namespace zip::testkit {

// Writes fields least significant bit first, as the decoders read them.
class BitWriter {
  public:
    // The low `bits` bits of value, lowest first (bits 0..32).
    void Put(uint32_t value, unsigned bits);
    // A prefix code given most significant bit first (as a code tree is
    // read from its root), optionally bit-inverted as implode stores them.
    void PutCode(uint32_t code, unsigned bits, bool inverted);
    // The bytes written so far, the last one padded with zero bits.
    std::vector<uint8_t> Finish() const;
    size_t BitCount() const { return bitCount_; }

  private:
    std::vector<uint8_t> bytes_;
    size_t bitCount_ = 0;
};

// Repeatable sample data: words and lines of a small vocabulary (text), and
// bytes of a little machine-code-like structure with runs (binary).
std::vector<uint8_t> SampleText(size_t size, uint32_t seed);
std::vector<uint8_t> SampleBinary(size_t size, uint32_t seed);

// Canonical codes (shortest first, then by symbol; most significant bit
// first) of a set of code lengths, as BuildHuffmanTable orders them.
std::vector<uint32_t> CanonicalCodes(std::span<const uint16_t> lengths);

// The byte-packed description of a list of code lengths: a count byte, then
// (repeat - 1) << 4 | (length - 1) per run of at most 16 equal lengths.
std::vector<uint8_t> DescribeTree(std::span<const uint16_t> lengths);

struct ImplodeOptions {
    bool largeDictionary = false;  // 8192 bytes, else 4096
    bool literalTree = false;      // three trees, else two
};
struct Imploded {
    std::vector<uint8_t> data;
    uint16_t flags = 0;  // general purpose flags that describe the data
};
// Greedy LZ77 parse, Huffman trees (every symbol coded, lengths <= 16).
Imploded ImplodeForTest(std::span<const uint8_t> input, ImplodeOptions options);

struct ShrinkOptions {
    // Partial clears are sent only right after a literal code (a code that a
    // clear can never free, since its pending string is added after the
    // clear): when the table is full and clearWhenFull is set, or when
    // clearInterval (> 0) codes were sent since the last clear. A clear sent
    // before the freed codes of the previous one were all reused leaves codes
    // in use above the head; our decoder examines only the codes below the
    // head, 7-Zip examines them all, so such members decode differently there.
    bool clearWhenFull = true;
    uint32_t clearInterval = 0;
};
struct Shrunk {
    std::vector<uint8_t> data;
    uint32_t codeSize = 9;   // the code size reached
    uint32_t clears = 0;     // partial clears sent
    uint32_t fullCodes = 0;  // codes sent while the table was full
};
// The input must not be empty (a shrunk stream always holds a first code).
Shrunk ShrinkForTest(std::span<const uint8_t> input, ShrinkOptions options = {});

// Keeps every write (its size and bytes); fails every write once more than
// `limit` bytes would have been accepted.
class RecordingSink final : public ByteSink {
  public:
    explicit RecordingSink(size_t limit = SIZE_MAX) : limit_(limit) {}
    bool Write(const uint8_t* data, size_t count) override;
    std::vector<uint8_t> bytes;
    std::vector<size_t> writes;

  private:
    size_t limit_;
};

using Decoder = ZipStatus (*)(ExtractFrame&);
struct MemberSizes {
    uint16_t flags = 0;
    int64_t compressedSize = 0;
    int64_t uncompressedSize = 0;
    uint64_t outputLimit = UINT64_MAX;  // the frame's OutputLimit
};
struct DecodeResult {
    int32_t status = 0;
    uint32_t crc = 0;          // finished CRC-32 of what the decoder wrote
    bool overrun = false;      // the frame's OutputOverrun
    int64_t bitsConsumed = 0;  // bits of the data the decoder's reader stands after
};
// Prepares a frame as the member extraction does (window zero-filled, CRC
// preset, flags cleared) over `data` and runs the decoder into `sink`. With
// abortKeyHeld, the abort key reads as held down at every poll.
DecodeResult DecodeWith(Decoder decoder, std::span<const uint8_t> data, MemberSizes sizes,
                        ByteSink& sink, bool abortKeyHeld = false);

// Everything observable of one decoding.
struct DecodeOutcome {
    int32_t status;
    std::vector<uint8_t> bytes;
    std::vector<size_t> writes;
    uint32_t crc;
    bool overrun;
    int64_t bitsConsumed;
    bool operator==(const DecodeOutcome&) const = default;
};
DecodeOutcome DecodeInto(Decoder decoder, std::span<const uint8_t> data, MemberSizes sizes,
                         size_t sinkLimit = SIZE_MAX, bool abortKeyHeld = false);
// Runs fast and exact (the same decoder without its fast loop) over the
// same data: they must agree in everything observable (a test failure says
// where not). Returns the fast one's outcome.
DecodeOutcome DecodeBoth(Decoder fast, Decoder exact, std::span<const uint8_t> data,
                         MemberSizes sizes, size_t sinkLimit = SIZE_MAX, bool abortKeyHeld = false);

}  // namespace zip::testkit
