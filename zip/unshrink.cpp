#include "unshrink.h"

#include <memory>

namespace zip {
namespace {

constexpr int32_t kControlCode = 256;  // the next code is a subcode
constexpr int32_t kSubcodeGrow = 1;    // the code size grows by one bit
constexpr int32_t kSubcodePartialClear = 2;
constexpr uint32_t kFirstCodeSize = 9;
constexpr uint32_t kLastCodeSize = 13;

// The string table holds codes 257 to 8191, the largest a 13-bit code can
// name, as the shrinking archivers' tables do. (A slot for 8192 would take one
// string more than the encoder made once its table is full, and that string
// would keep its prefix from being freed by the next partial clear: from
// there on, every code assigned would differ from the encoder's.)
constexpr int32_t kFirstStringCode = 257;
constexpr int32_t kLastStringCode = 8191;
constexpr int32_t kStringCodes = kLastStringCode - kFirstStringCode + 1;
constexpr uint32_t kStackSize = 8193;
// Decoded bytes are written in blocks of this size.
constexpr uint32_t kOutputSize = 32768;

// Bits of a parent entry during a partial clear: bit 15 marks a candidate for
// freeing; a free code's entry (a negated code number) has bits 14 and 15 set.
constexpr int32_t kCandidateBit = 0x8000;
constexpr int32_t kFreeOrCandidateBits = 0xC000;

// Everything one member's decoding needs beside the frame; zero-filled.
struct UnshrinkWorkArea {
    // For a code in use: its prefix (a byte 0..255 or a code up to 8191).
    // For a free code: the negated number of the next free code.
    int32_t parent[kStringCodes];
    uint8_t suffix[kStringCodes];  // last byte of the code's string
    // The bytes of one string, collected from its end: filled downward from
    // the last position.
    uint8_t stack[kStackSize];
    uint8_t output[kOutputSize];  // decoded bytes waiting to be written
    uint32_t outputCount;
    // Bytes the member may still produce before its output limit.
    uint64_t room;
    int32_t freeHead;  // next code to assign; 8192 when the table is full

    int32_t& Parent(int32_t code) { return parent[code - kFirstStringCode]; }
    uint8_t& Suffix(int32_t code) { return suffix[code - kFirstStringCode]; }
};

// Writes the waiting bytes to the output and feeds them to the CRC-32 (even
// when the write fails, as FlushWindow does). True when all were written.
bool UnshrinkFlush(ExtractFrame& frame, UnshrinkWorkArea& area) {
    return frame.WriteOutput(area.output, area.outputCount);
}

// False when the flush of a full output buffer failed, or when the byte
// would take the member past its output limit: decoding stops there, with
// OutputOverrun set, as for a write that WriteOutput refuses.
inline bool UnshrinkPutByte(ExtractFrame& frame, UnshrinkWorkArea& area, uint8_t byte) {
    if (area.room == 0) {
        frame.OutputOverrun = true;
        return false;
    }
    --area.room;
    area.output[area.outputCount++] = byte;
    if (area.outputCount < kOutputSize) return true;
    const bool written = UnshrinkFlush(frame, area);
    area.outputCount = 0;
    return written;
}

// Frees every code below the free-list head that is no prefix of another code
// below it; the freed codes (with any free ones among them) become the front
// of the free list, in ascending order, followed by the old head.
//
// The three passes run over up to 7935 codes at every clear (real archivers
// clear every few thousand codes), so the two data-dependent ones are
// written without branches: an unpredictable branch per code would cost more
// than the work itself.
void UnshrinkPartialClear(UnshrinkWorkArea& area) {
    const int32_t head = area.freeHead;  // 257..8192 (8192: the table is full)

    // Mark every examined code as a candidate.
    for (int32_t code = kFirstStringCode; code < head; ++code)
        area.Parent(code) |= kCandidateBit;

    // Unmark the prefix of every examined code in use. Only examined codes
    // were marked: a code from the head on is left alone (when damaged data
    // made a free one of them a prefix, clearing its bit 15 would break its
    // free-list link and send the head outside the table). A code whose
    // prefix is not examined ANDs its own entry with all ones instead.
    for (int32_t code = kFirstStringCode; code < head; ++code) {
        const int32_t prefix = area.Parent(code) & ~kCandidateBit;  // negative when free
        const bool examined = static_cast<uint32_t>(prefix - kFirstStringCode) <
                              static_cast<uint32_t>(head - kFirstStringCode);
        const int32_t select = -static_cast<int32_t>(examined);  // all ones when examined
        area.Parent((prefix & select) | (code & ~select)) &= ~(kCandidateBit & select);
    }

    // Link the candidates left and the free codes, lowest first, in front of
    // the old head. `link` is the entry that receives the next code taken;
    // the first one goes to `first`, the later ones into the entry of the
    // code taken before (negated, as a free code's entry is).
    int32_t first = 0;
    int32_t* link = &first;
    for (int32_t code = kFirstStringCode; code < head; ++code) {
        const bool taken = area.Parent(code) & kFreeOrCandidateBits;
        const int32_t unchanged = *link;
        *link = taken ? -code : unchanged;
        link = taken ? &area.Parent(code) : link;
    }
    // The last code taken leads on to the old head; none taken: the head
    // stays. Links are therefore always negated codes 258..8192.
    *link = -head;
    area.freeHead = -first;
}

}  // namespace

ZipStatus Unshrink(ExtractFrame& frame) {
    // Without the compressed size there is no telling where the data end.
    if (frame.CompressedSize == SizeUnknown) return ZipNotSupported;

    frame.InputPos = 0;
    frame.InputLast = -1;
    frame.BitBuffer = 0;
    frame.BitCount = 0;

    const auto area = std::make_unique<UnshrinkWorkArea>();
    for (int32_t code = kFirstStringCode; code <= kLastStringCode; ++code)
        area->Parent(code) = -(code + 1);
    area->freeHead = kFirstStringCode;
    area->room =
        frame.BytesWritten < frame.OutputLimit ? frame.OutputLimit - frame.BytesWritten : 0;
    uint32_t codeSize = kFirstCodeSize;

    const auto readCode = [&frame, &codeSize] {
        frame.NeedBits(codeSize);
        const auto code = static_cast<int32_t>(frame.BitBuffer & ((1u << codeSize) - 1));
        frame.DropBits(codeSize);
        return code;
    };

    // The first code is read and written whatever the budget.
    int32_t previous = readCode();
    auto firstByte = static_cast<uint8_t>(previous);
    if (!UnshrinkPutByte(frame, *area, firstByte)) return ZipWriteError;
    // 64 bits: CompressedSize * 8 passes int32 from 256 MB on.
    int64_t bitsLeft = int64_t{frame.CompressedSize} * 8 - kFirstCodeSize;

    while (!frame.AbortRequested && !frame.InputExhausted && bitsLeft >= codeSize) {
        const int32_t code = readCode();
        bitsLeft -= codeSize;

        if (code == kControlCode) {
            const int32_t subcode = readCode();
            bitsLeft -= codeSize;
            if (subcode == kSubcodeGrow) {
                if (++codeSize > kLastCodeSize) return ZipFormatError;
            } else if (subcode == kSubcodePartialClear) {
                UnshrinkPartialClear(*area);
            } else {
                return ZipFormatError;
            }
            continue;  // previous code and first byte stay
        }

        if (code < kControlCode) {
            firstByte = static_cast<uint8_t>(code);
            if (!UnshrinkPutByte(frame, *area, firstByte)) return ZipWriteError;
        } else {
            uint32_t top = kStackSize;  // the stack is empty
            int32_t walk = code;
            if (area->Parent(code) < 0) {
                // Not in use yet (normally the code being assigned right now):
                // the previous string followed by its own first byte.
                area->stack[--top] = firstByte;
                walk = previous;
            }
            while (walk > kControlCode) {
                // Only damaged data (a string chained to itself) fill the stack.
                if (top == 0) return ZipFormatError;
                area->stack[--top] = area->Suffix(walk);
                walk = area->Parent(walk);
            }
            firstByte = static_cast<uint8_t>(walk);
            if (!UnshrinkPutByte(frame, *area, firstByte)) return ZipWriteError;
            for (; top < kStackSize; ++top) {
                if (!UnshrinkPutByte(frame, *area, area->stack[top])) return ZipWriteError;
            }
        }

        // The new string: the previous one followed by this one's first byte.
        if (area->freeHead <= kLastStringCode) {
            const int32_t assigned = area->freeHead;
            area->freeHead = -area->Parent(assigned);
            area->Parent(assigned) = previous;
            area->Suffix(assigned) = firstByte;
        }
        previous = code;
    }

    if (frame.AbortRequested) return ZipUserAbort;
    // The data ended before their compressed size was spent.
    if (frame.InputExhausted) return ZipReadError;
    return UnshrinkFlush(frame, *area) ? ZipOk : ZipWriteError;
}

}  // namespace zip
