// TEST-ONLY: see legacy_testkit.h.
#include "tests/zip/legacy_testkit.h"

#include <algorithm>
#include <array>
#include <deque>
#include <queue>
#include <stdexcept>

#include <gtest/gtest.h>

#include "zip/crc32.h"

namespace zip::testkit {

// --- Sample data ---------------------------------------------------------------

namespace {

// Xorshift step on the caller's state, so equal seeds give equal data. A zero state would stay
// zero for good, which is why the callers start from seed | 1; seeds 2 and 3 therefore produce the
// same sample.
uint32_t NextRandom(uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

}  // namespace

std::vector<uint8_t> SampleText(size_t size, uint32_t seed) {
    static const char* const kWords[] = {"draw", "number", "lottery", "archive", "the",   "of",
                                         "and",  "member", "window",  "code",    "table", "string",
                                         "byte", "older",  "history", "result",  "6x52",  "state",
                                         "run",  "above",  "below",   "sum",     "even",  "odd"};
    uint32_t state = seed | 1u;
    std::string text;
    while (text.size() < size) {
        text += kWords[NextRandom(state) % std::size(kWords)];
        const uint32_t r = NextRandom(state) % 16;
        text += r == 0 ? "\r\n" : r == 1 ? ", " : " ";
        // A number has no separator after it, so the next word sticks to it, as in "draw 42the".
        if (r == 2) text += std::to_string(NextRandom(state) % 100);
    }
    // The loop stops at or past the wanted size, so the last word may be cut short here.
    text.resize(size);
    return {text.begin(), text.end()};
}

std::vector<uint8_t> SampleBinary(size_t size, uint32_t seed) {
    uint32_t state = seed | 1u;
    std::vector<uint8_t> bytes;
    bytes.reserve(size);
    while (bytes.size() < size) {
        const uint32_t kind = NextRandom(state) % 8;
        if (kind == 0) {  // a run of zeros, as in padding
            bytes.insert(bytes.end(), NextRandom(state) % 300, 0);
        } else if (kind < 4 && bytes.size() > 64) {  // a repeat of an earlier piece
            // The piece starts 1 to 10000 bytes before the end, so some repeats lie farther back
            // than the 8192 byte dictionary and cannot be coded as a match to that piece.
            const size_t from =
                bytes.size() - 1 - NextRandom(state) % std::min<size_t>(bytes.size() - 1, 10000);
            const size_t length = 4 + NextRandom(state) % 40;
            // The length may exceed the distance. The copy then reads bytes it has just appended,
            // which gives short repeating patterns such as a distance of 1 repeating one byte.
            for (size_t i = 0; i < length; ++i) {
                const uint8_t earlier = bytes[from + i];
                bytes.push_back(earlier);
            }
        } else {  // a few "instructions": an opcode byte and small operands
            for (uint32_t i = NextRandom(state) % 12; i-- > 0;) {
                bytes.push_back(static_cast<uint8_t>(0x80 + NextRandom(state) % 16));
                bytes.push_back(static_cast<uint8_t>(NextRandom(state) % 8));
                bytes.push_back(static_cast<uint8_t>(NextRandom(state)));
            }
        }
    }
    bytes.resize(size);
    return bytes;
}

// --- Bits -------------------------------------------------------------------

void BitWriter::Put(uint32_t value, unsigned bits) {
    // Bits go in from the lowest one up, and each byte fills from its bit 0. A new zero byte is
    // appended only when a bit needs it, so the unused top bits of the last byte stay zero.
    for (unsigned i = 0; i < bits; ++i, ++bitCount_) {
        if (bitCount_ % 8 == 0) bytes_.push_back(0);
        if ((value >> i) & 1u) bytes_.back() |= static_cast<uint8_t>(1u << (bitCount_ % 8));
    }
}

// Sends the code's highest bit first, the reverse of Put, so that a reader can walk the prefix
// code bit by bit. For example, the 3-bit code 110 inverted enters the stream as 0, 0, 1 and makes
// the first byte 0x04.
void BitWriter::PutCode(uint32_t code, unsigned bits, bool inverted) {
    for (unsigned i = bits; i-- > 0;)
        Put(((code >> i) & 1u) ^ (inverted ? 1u : 0u), 1);
}

std::vector<uint8_t> BitWriter::Finish() const {
    return bytes_;
}

// Gives out codes by rising length and, within a length, by rising symbol. Lengths {2, 1, 3, 3}
// yield 10, 0, 110 and 111. A symbol whose length is 0 or above 16 keeps code 0.
std::vector<uint32_t> CanonicalCodes(std::span<const uint16_t> lengths) {
    std::vector<uint32_t> codes(lengths.size());
    uint32_t code = 0;
    for (uint16_t length = 1; length <= 16; ++length) {
        for (size_t symbol = 0; symbol < lengths.size(); ++symbol) {
            if (lengths[symbol] == length) codes[symbol] = code++;
        }
        // Appending a zero bit moves on to the next length and keeps shorter codes from being
        // prefixes of the longer ones.
        code <<= 1;
    }
    return codes;
}

// Packs the lengths as runs, with the run minus one in the high four bits and the length minus one
// in the low four. Lengths must be 1 to 16 and the list not empty. Sixty-four lengths of 6 become
// 03 F5 F5 F5 F5.
std::vector<uint8_t> DescribeTree(std::span<const uint16_t> lengths) {
    std::vector<uint8_t> description(1);  // the count byte, set at the end
    for (size_t i = 0; i < lengths.size();) {
        size_t run = 1;
        while (run < 16 && i + run < lengths.size() && lengths[i + run] == lengths[i])
            ++run;
        description.push_back(static_cast<uint8_t>((run - 1) << 4 | (lengths[i] - 1u)));
        i += run;
    }
    // Holds the number of run bytes minus one; the other 1 subtracted is this byte itself. Even
    // 256 runs of one symbol fit, as 255.
    description[0] = static_cast<uint8_t>(description.size() - 2);
    return description;
}

// --- Implode ----------------------------------------------------------------

namespace {

// Huffman code lengths for every symbol (each counted at least once), no
// longer than 16 bits: frequencies are halved until the tree fits.
std::vector<uint16_t> CodeLengths(std::vector<uint64_t> frequency) {
    const size_t n = frequency.size();
    // An unused symbol still needs a length, because DescribeTree has no way to write 0. Counts
    // {0, 0, 3} become {1, 1, 4} and give lengths 2, 2 and 1.
    for (auto& f : frequency)
        f = f + 1;
    for (;;) {
        // Leaves take indexes 0 to n - 1 and merged nodes follow from n, at most n - 1 of them.
        // The root keeps -1, which ends the depth walk below.
        std::vector<int> parent(2 * n, -1);
        using Node = std::pair<uint64_t, int>;
        // The smallest weight comes out first and ties go to the lower index, so the same counts
        // always build the same tree.
        std::priority_queue<Node, std::vector<Node>, std::greater<>> queue;
        for (size_t s = 0; s < n; ++s)
            queue.emplace(frequency[s], static_cast<int>(s));
        int next = static_cast<int>(n);
        while (queue.size() > 1) {
            const Node a = queue.top();
            queue.pop();
            const Node b = queue.top();
            queue.pop();
            parent[static_cast<size_t>(a.second)] = parent[static_cast<size_t>(b.second)] = next;
            queue.emplace(a.first + b.first, next++);
        }
        std::vector<uint16_t> lengths(n);
        bool fits = true;
        for (size_t s = 0; s < n; ++s) {
            uint16_t depth = 0;
            for (int p = parent[s]; p >= 0; p = parent[static_cast<size_t>(p)])
                ++depth;
            lengths[s] = depth;
            fits = fits && depth <= 16;
        }
        if (fits) return lengths;
        // Rounding up keeps every weight at 1 or more. Repeated halving evens the weights out, and
        // equal weights give a depth of 8 for 256 symbols, so the loop ends.
        for (auto& f : frequency)
            f = (f + 1) / 2;
    }
}

struct Token {
    uint32_t length;    // 0: a literal
    uint32_t distance;  // or the literal byte
};

// Greedy parse that takes the longest match found at each position. Positions are chained by their
// first two bytes: head holds the newest one and previous leads to older ones. "aaaaa" with a
// minimum of 2 becomes the literal a and a match of length 4 at distance 1.
std::vector<Token> ParseLz77(std::span<const uint8_t> input, uint32_t dictionary,
                             uint32_t minLength, uint32_t maxLength) {
    constexpr uint32_t kMaxChain = 48;
    std::vector<int64_t> head(1u << 16, -1);
    std::vector<int64_t> previous(input.size(), -1);
    const auto key = [&](size_t i) { return uint32_t{input[i]} << 8 | input[i + 1]; };
    const auto insert = [&](size_t i) {
        // The last byte has no pair to form a key from, so it is not indexed.
        if (i + 1 >= input.size()) return;
        previous[i] = head[key(i)];
        head[key(i)] = static_cast<int64_t>(i);
    };
    std::vector<Token> tokens;
    for (size_t i = 0; i < input.size();) {
        uint32_t bestLength = 0, bestDistance = 0;
        if (i + 1 < input.size()) {
            const size_t limit = std::min<size_t>(maxLength, input.size() - i);
            int64_t candidate = head[key(i)];
            for (uint32_t chain = 0; candidate >= 0 && chain < kMaxChain; ++chain) {
                const size_t distance = i - static_cast<size_t>(candidate);
                // The chain only leads farther back, so no later candidate can be in reach either.
                if (distance > dictionary) break;
                uint32_t length = 0;
                // The comparison may run past i into the bytes being matched, as the decoder's
                // byte by byte copy can do. The limit keeps it inside the input.
                while (length < limit &&
                       input[static_cast<size_t>(candidate) + length] == input[i + length])
                    ++length;
                // On equal lengths the nearer candidate stays, since it was seen first.
                if (length > bestLength) {
                    bestLength = length;
                    bestDistance = static_cast<uint32_t>(distance);
                }
                candidate = previous[static_cast<size_t>(candidate)];
            }
        }
        if (bestLength >= minLength) {
            tokens.push_back({bestLength, bestDistance});
            // Positions inside the match are indexed too, so later matches can start in the middle
            // of it.
            for (uint32_t k = 0; k < bestLength; ++k)
                insert(i + k);
            i += bestLength;
        } else {
            tokens.push_back({0, input[i]});
            insert(i++);
        }
    }
    return tokens;
}

}  // namespace

// Parses first, counts symbols to build the trees, then writes the trees and the token bits. The
// counting and the writing must split lengths and distances in the same way. Empty input yields
// just the trees, with no token bits after them.
Imploded ImplodeForTest(std::span<const uint8_t> input, ImplodeOptions options) {
    const uint32_t lowBits = options.largeDictionary ? 7 : 6;
    const uint32_t minLength = options.literalTree ? 3 : 2;
    const uint32_t maxLength = minLength + 63 + 255;
    // The low bits plus a 6-bit high part span the dictionary: 4096 with 6 low bits, 8192 with 7.
    // This bound keeps the high part below 64, the size of the distance tree.
    const std::vector<Token> tokens = ParseLz77(input, 1u << (lowBits + 6), minLength, maxLength);

    std::vector<uint64_t> literalCount(256), lengthCount(64), distanceCount(64);
    for (const Token& t : tokens) {
        if (t.length == 0) {
            ++literalCount[t.distance];
        } else {
            ++lengthCount[std::min(t.length - minLength, 63u)];
            ++distanceCount[(t.distance - 1) >> lowBits];
        }
    }
    const std::vector<uint16_t> literalLengths = CodeLengths(literalCount);
    const std::vector<uint16_t> lengthLengths = CodeLengths(lengthCount);
    const std::vector<uint16_t> distanceLengths = CodeLengths(distanceCount);
    const std::vector<uint32_t> literalCodes = CanonicalCodes(literalLengths);
    const std::vector<uint32_t> lengthCodes = CanonicalCodes(lengthLengths);
    const std::vector<uint32_t> distanceCodes = CanonicalCodes(distanceLengths);

    Imploded out;
    out.flags =
        static_cast<uint16_t>((options.largeDictionary ? 2 : 0) | (options.literalTree ? 4 : 0));
    const auto append = [&out](const std::vector<uint8_t>& bytes) {
        out.data.insert(out.data.end(), bytes.begin(), bytes.end());
    };
    // The literal tree comes first and only when its flag is set; the length and distance trees
    // follow. They are whole bytes, so the token bits start on a byte boundary.
    if (options.literalTree) append(DescribeTree(literalLengths));
    append(DescribeTree(lengthLengths));
    append(DescribeTree(distanceLengths));

    BitWriter bits;
    for (const Token& t : tokens) {
        if (t.length == 0) {
            bits.Put(1, 1);
            if (options.literalTree) {
                bits.PutCode(literalCodes[t.distance], literalLengths[t.distance], true);
            } else {
                bits.Put(t.distance, 8);
            }
            continue;
        }
        bits.Put(0, 1);
        const uint32_t distance = t.distance - 1;
        // Distances are stored minus one. With 6 low bits, 300 is stored as 299: low part 43 sent
        // plain, then high part 4 as a tree code.
        bits.Put(distance, lowBits);
        const uint32_t high = distance >> lowBits;
        bits.PutCode(distanceCodes[high], distanceLengths[high], true);
        const uint32_t symbol = std::min(t.length - minLength, 63u);
        bits.PutCode(lengthCodes[symbol], lengthLengths[symbol], true);
        // Symbol 63 is always followed by a byte, even when it is 0. With a minimum of 2, length
        // 65 sends 63 and 0, and length 70 sends 63 and 5.
        if (symbol == 63) bits.Put(t.length - minLength - 63, 8);
    }
    append(bits.Finish());
    return out;
}

// --- Shrink -----------------------------------------------------------------

namespace {

// The encoder's string table: codes 257 to 8191 with a prefix code and a last
// byte each, and an ordered free list (freed codes first, lowest first).
class ShrinkTable {
  public:
    static constexpr int32_t kFirst = 257;
    static constexpr int32_t kLast = 8191;

    ShrinkTable() : child_((kLast + 1) * 256, 0), prefix_(kLast + 1), last_(kLast + 1) {
        for (int32_t code = kFirst; code <= kLast; ++code)
            free_.push_back(code);
    }

    bool Full() const { return free_.empty(); }

    // The code of string(prefix) + byte, or 0.
    int32_t Find(int32_t prefix, uint8_t byte) const {
        return child_[static_cast<size_t>(prefix) * 256 + byte];
    }

    // When no code is free the string is dropped and the table stays as it was. Prefix and last
    // byte must be stored before Key is used, since Key reads them.
    void Add(int32_t prefix, uint8_t byte) {
        if (free_.empty()) return;
        const int32_t code = free_.front();
        free_.pop_front();
        inUse_[static_cast<size_t>(code)] = true;
        prefix_[static_cast<size_t>(code)] = prefix;
        last_[static_cast<size_t>(code)] = byte;
        child_[Key(code)] = static_cast<uint16_t>(code);
    }

    // Every code below the head that is free, or in use but the prefix of no
    // code in use below the head, goes to the front of the free list.
    void PartialClear() {
        const int32_t head = free_.empty() ? kLast + 1 : free_.front();
        // Prefixes are marked in a full pass before anything is freed, so one clear removes only
        // the ends of chains. If 258 extends 257 and 259 extends 258, with the head at 260, just
        // 259 is freed.
        std::vector<bool> isPrefix(kLast + 1);
        for (int32_t code = kFirst; code < head; ++code) {
            if (inUse_[static_cast<size_t>(code)])
                isPrefix[static_cast<size_t>(prefix_[static_cast<size_t>(code)])] = true;
        }
        std::vector<int32_t> freed;
        for (int32_t code = kFirst; code < head; ++code) {
            const auto c = static_cast<size_t>(code);
            if (inUse_[c] && isPrefix[c]) continue;
            // The link is cut only if it still points to this code; otherwise Find would go on
            // returning a freed code.
            if (inUse_[c] && child_[Key(code)] == code) child_[Key(code)] = 0;
            inUse_[c] = false;
            freed.push_back(code);
        }
        free_.insert(free_.begin(), freed.begin(), freed.end());
    }

  private:
    size_t Key(int32_t code) const {
        const auto c = static_cast<size_t>(code);
        return static_cast<size_t>(prefix_[c]) * 256 + last_[c];
    }

    std::vector<uint16_t> child_;
    std::vector<int32_t> prefix_;
    std::vector<uint8_t> last_;
    std::array<bool, kLast + 1> inUse_{};
    std::deque<int32_t> free_;
};

}  // namespace

// Grows the current string while the table knows it, then sends its code and adds the string plus
// the next byte. "ababa" is sent as a, b, 257, a, where 257 stands for "ab".
Shrunk ShrinkForTest(std::span<const uint8_t> input, ShrinkOptions options) {
    if (input.empty()) throw std::invalid_argument("a shrunk stream needs one byte at least");
    Shrunk out;
    BitWriter bits;
    ShrinkTable table;
    uint32_t sinceClear = 0;
    const auto send = [&](int32_t code) {
        // A code too wide for the current size is announced by 256 and 1, both in the old size,
        // once per added bit. At size 9, code 512 needs one such pair and then goes out in 10
        // bits. The size does not shrink again, even after a clear.
        while (code >> out.codeSize) {
            bits.Put(256, out.codeSize);
            bits.Put(1, out.codeSize);
            ++out.codeSize;
        }
        bits.Put(static_cast<uint32_t>(code), out.codeSize);
        ++sinceClear;
        if (table.Full()) ++out.fullCodes;
    };

    int32_t current = input[0];
    for (size_t i = 1; i < input.size(); ++i) {
        const uint8_t byte = input[i];
        if (const int32_t longer = table.Find(current, byte)) {
            current = longer;
            continue;
        }
        send(current);
        const bool wantClear = (options.clearWhenFull && table.Full()) ||
                               (options.clearInterval && sinceClear >= options.clearInterval);
        // A clear waits until the code just sent is a plain byte. A table code could be freed by
        // the clear, and Add would then use it as the prefix of the new string.
        if (current < 256 && wantClear) {
            bits.Put(256, out.codeSize);
            bits.Put(2, out.codeSize);
            table.PartialClear();
            sinceClear = 0;
            ++out.clears;
        }
        // Adding after the clear lets the new string take the lowest freed code.
        table.Add(current, byte);
        current = byte;
    }
    send(current);
    out.data = bits.Finish();
    return out;
}

bool RecordingSink::Write(const uint8_t* data, size_t count) {
    // A write that would pass the limit is refused whole, with nothing recorded. Subtracting from
    // the limit avoids the overflow that adding count to the size could cause.
    if (count > limit_ - bytes.size()) return false;
    bytes.insert(bytes.end(), data, data + count);
    writes.push_back(count);
    return true;
}

DecodeResult DecodeWith(Decoder decoder, std::span<const uint8_t> data, MemberSizes sizes,
                        ByteSink& sink, bool abortKeyHeld) {
    MemorySource source(data.data(), data.size());
    ExtractFrame frame(source, sink);
    frame.GeneralFlags = sizes.flags;
    frame.CompressedSize = sizes.compressedSize;
    frame.UncompressedSize = sizes.uncompressedSize;
    frame.OutputLimit = sizes.outputLimit;
    frame.CrcRegister = CrcPreset;
    const ReaderHooks hooks{{}, [abortKeyHeld] { return abortKeyHeld; }};
    // The frame keeps a pointer to this local object, so it must outlive the decoder call below.
    frame.Hooks = &hooks;
    DecodeResult result;
    result.status = decoder(frame);
    result.crc = ~frame.CrcRegister;
    result.overrun = frame.OutputOverrun;
    // Takes the bytes still unread in the input buffer and the bits still held off the total
    // fetched. With 10 bytes fetched, InputLast 9, InputPos 7 and BitCount 3, this gives 7 * 8 - 3
    // = 53.
    result.bitsConsumed =
        (int64_t{frame.BytesConsumed} - (frame.InputLast + 1) + frame.InputPos) * 8 -
        frame.BitCount;
    return result;
}

DecodeOutcome DecodeInto(Decoder decoder, std::span<const uint8_t> data, MemberSizes sizes,
                         size_t sinkLimit, bool abortKeyHeld) {
    RecordingSink sink(sinkLimit);
    const DecodeResult result = DecodeWith(decoder, data, sizes, sink, abortKeyHeld);
    return {result.status, sink.bytes,     sink.writes,
            result.crc,    result.overrun, result.bitsConsumed};
}

// Each decoder gets its own frame and sink over the same data. Comparing the write sizes as well
// means both must hand over output in the same pieces, not just the same bytes. The expectations
// do not stop the test, so the fast result is returned even after a mismatch.
DecodeOutcome DecodeBoth(Decoder fast, Decoder exact, std::span<const uint8_t> data,
                         MemberSizes sizes, size_t sinkLimit, bool abortKeyHeld) {
    const DecodeOutcome quick = DecodeInto(fast, data, sizes, sinkLimit, abortKeyHeld);
    const DecodeOutcome slow = DecodeInto(exact, data, sizes, sinkLimit, abortKeyHeld);
    EXPECT_EQ(quick.status, slow.status);
    EXPECT_EQ(quick.writes, slow.writes);
    EXPECT_TRUE(quick == slow) << "the fast loop and the exact path differ";
    return quick;
}

}  // namespace zip::testkit
