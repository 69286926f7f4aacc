#include "zip/unshrink.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "zip/matchcopy.h"

// The string of a code is the string of its prefix (its parent) followed by
// its last byte: the exact path finds it by walking the chain of parents
// down to a byte, collecting the bytes on a stack. A string once written
// also stands in the output, though: the decoder keeps, per code, where its
// string was last written (the string cache) and copies it from there in
// blocks, as an LZ77 decoder copies a match. Only a code whose string is
// not at hand walks its chain.
//
// The cache must give exactly what the walk would. A code's entry is set
// only when its string is known to be its chain's: when it is assigned (the
// previous string, just written, and the first byte of the one written after
// it, which follow each other in the output), and when its string was
// written from a walk that ended at a byte. A chain through a free code
// (damaged data) therefore never has an entry. Between partial clears the
// chains of codes in use never change (only free codes are assigned), so an
// entry stays right until a clear frees a code on its chain. A clear keeps
// the prefix of every code it looks at (those below the head), so it can
// only break a chain at a code in use from the head on: a clear that leaves
// such a code with a freed prefix drops every entry (the shrinking archivers
// clear when the table is full, with nothing from the head on: never in
// their data). An entry also goes when its string leaves the buffer.
//
// The fast loop reads codes through the 64-bit FastReader while the input
// buffer holds enough, leaving control codes to the exact path.
// UnshrinkWithoutFastLoop walks every string and reads every code through
// NeedBits.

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

// --- The output buffer -----------------------------------------------------------
//
//   [ history, kHistory ][ kPieces pieces of kPiece ][ room for one string ]
//                        ^start
//
// Decoded bytes are written out in pieces of kPiece bytes (and a last one).
// When the last piece of the span is written, the kHistory bytes before its
// end, and whatever a string wrote past it, move to the front, and every
// cache entry moves with them (an entry whose string leaves the buffer is
// dropped). A larger history keeps more strings at hand; the span spreads
// the move over several pieces.
constexpr uint32_t kPiece = 32768;
constexpr uint32_t kPieces = 4;
constexpr uint32_t kHistory = 65536;
constexpr uint32_t kMaxString = kStackSize;
constexpr uint32_t kBufferSize = kHistory + kPieces * kPiece + kMaxString + kCopyRoom;

// A cache entry: the string's position in the buffer in bits 0..17, its
// length in bits 18..31; 0: no entry.
constexpr uint32_t kPositionBits = 18;
static_assert(kBufferSize <= (1u << kPositionBits) && kMaxString < (1u << (32 - kPositionBits)));

constexpr uint32_t CacheEntry(uint32_t position, uint32_t length) {
    return position | length << kPositionBits;
}

// Everything one member's decoding needs beside the frame.
struct UnshrinkWorkArea {
    // For a code in use: its prefix (a byte 0..255 or a code up to 8191).
    // For a free code: the negated number of the next free code.
    int32_t parent[kStringCodes];
    uint8_t suffix[kStringCodes];  // last byte of the code's string
    uint32_t cache[kStringCodes];  // where the string of a code in use stands
    // The bytes of one string, collected from its end: filled downward from
    // the last position.
    uint8_t stack[kStackSize];
    uint8_t buffer[kBufferSize];
    // The number of codes in use whose prefix a code is (and spare counts
    // for the prefixes that are bytes: eight, taken in turn, so that one
    // count's decrement need not wait for the one before).
    uint16_t children[kStringCodes + 8];
    // Work of the partial clear: a mark per code that is a prefix (and a
    // spare one), the codes freed.
    uint8_t isPrefix[kStringCodes + 1];
    uint16_t taken[kStringCodes];

    int32_t& Parent(int32_t code) { return parent[code - kFirstStringCode]; }
    uint8_t& Suffix(int32_t code) { return suffix[code - kFirstStringCode]; }
    uint32_t& Cache(int32_t code) { return cache[code - kFirstStringCode]; }
    uint16_t& Children(int32_t code) { return children[code - kFirstStringCode]; }
};

// Frees every code below the free-list head that is no prefix of another code
// below it; the freed codes (with any free ones among them) become the front
// of the free list, in ascending order, followed by the old head. A code from
// the head on is not looked at, and does not keep its prefix (as the
// shrinking archivers do).
//
// The passes run over up to 7935 codes at every clear (the shrinking
// archivers clear whenever the table is full, and a clear frees only the
// codes no other string extends: a few hundred, at times), so they are
// written without branches and without a value carried through memory from
// one code to the next: an unpredictable branch, or a load waiting for the
// store before it, per code would cost more than the work itself. The codes
// taken are gathered first and linked after. When the table is full every
// code is looked at, and the count of codes in use that extend a code
// (kept up to date as codes are assigned and freed) says which are
// prefixes; otherwise (and always for the exact path) a pass marks the
// prefixes of the codes below the head, in bytes of their own (a code
// outside that range marks a spare byte).
void UnshrinkPartialClear(UnshrinkWorkArea& area, int32_t& freeHead, bool counted) {
    const int32_t head = freeHead;  // 257..8192 (8192: the table is full)
    const auto examined = static_cast<uint32_t>(head - kFirstStringCode);
    uint32_t taken = 0;
    if (counted && head == kLastStringCode + 1) {
        for (int32_t code = kFirstStringCode; code < head; ++code) {
            area.taken[taken] = static_cast<uint16_t>(code);
            taken += static_cast<uint32_t>(area.Parent(code) < 0) |
                     static_cast<uint32_t>(area.Children(code) == 0);
        }
    } else {
        uint8_t* const isPrefix = area.isPrefix;
        std::memset(isPrefix, 0, examined);
        for (int32_t code = kFirstStringCode; code < head; ++code) {
            // Negative for a free code: no prefix then.
            const auto index = static_cast<uint32_t>(area.Parent(code) - kFirstStringCode);
            isPrefix[index < examined ? index : kStringCodes] = 1;
        }
        for (int32_t code = kFirstStringCode; code < head; ++code) {
            area.taken[taken] = static_cast<uint16_t>(code);
            taken += static_cast<uint32_t>(area.Parent(code) < 0) |
                     static_cast<uint32_t>(isPrefix[code - kFirstStringCode] == 0);
        }
    }
    // A code in use that goes no longer extends its prefix (a byte or a free
    // code: a spare count). Links are
    // negated codes, the last one leads on to the old head; none taken: the
    // head stays.
    for (uint32_t i = 0; i < taken; ++i) {
        const int32_t code = area.taken[i];
        const auto prefix = static_cast<uint32_t>(area.Parent(code) - kFirstStringCode);
        --area.children[prefix < kStringCodes ? prefix : kStringCodes + (i & 7)];
        area.Parent(code) = i + 1 < taken ? -int32_t{area.taken[i + 1]} : -head;
    }
    if (taken > 0) freeHead = area.taken[0];
}

// Whether a code from the head on, in use, lost its prefix to the clear
// just made with that head (the clear does not look at those codes).
bool LostAPrefix(UnshrinkWorkArea& area, int32_t head) {
    bool lost = false;
    for (int32_t code = head; code <= kLastStringCode; ++code) {
        const int32_t prefix = area.Parent(code);
        lost |= prefix >= kFirstStringCode && prefix < head && area.Parent(prefix) < 0;
    }
    return lost;
}

// Bytes that must remain unread in InputBuffer: one refill per round loads
// 8 bytes; what is left over covers the two bytes the exact path may have
// read ahead of the last code.
constexpr int32_t kUnshrinkInputMargin = 16;
// Codes per round: four of at most 13 bits fit in the 56 bits of a refill.
constexpr int kCodesPerRound = 4;

// Copies a string written before, which ends at or before `to`: 16-byte
// blocks (each loaded before it is stored) give it, writing up to 31 bytes
// more, which what follows overwrites. The second block is copied whatever
// the length: most strings are done after two, without a test that the
// processor might guess wrong.
[[gnu::always_inline]] inline void CopyString(uint8_t* to, const uint8_t* from, uint32_t length) {
    Copy16(to, from);
    Copy16(to + 16, from + 16);
    for (uint32_t i = 32; i < length; i += 16)
        Copy16(to + i, from + i);
}

class Unshrinker {
  public:
    Unshrinker(ExtractFrame& frame, bool cache)
        : frame_(frame),
          area_(new UnshrinkWorkArea),
          cacheOn_(cache),
          out_(area_->buffer + kHistory),
          pieceStart_(out_),
          room_(frame.BytesWritten < frame.OutputLimit ? frame.OutputLimit - frame.BytesWritten
                                                       : 0) {
        for (int32_t code = kFirstStringCode; code <= kLastStringCode; ++code)
            area_->Parent(code) = -(code + 1);
        // A walk through damaged chains may read the last byte of a code
        // never assigned: it is zero.
        std::memset(area_->suffix, 0, sizeof area_->suffix);
        std::memset(area_->cache, 0, sizeof area_->cache);
        std::memset(area_->children, 0, sizeof area_->children);
    }

    uint32_t codeSize = kFirstCodeSize;

    // The first code: its low byte is written, whatever the code.
    ZipStatus First(int32_t code) {
        previous_ = code;
        firstByte_ = static_cast<uint8_t>(code);
        written_ = out_;
        writtenLength_ = 1;
        // A code above 256 is free: its string is not the byte written.
        writtenIsString_ = code <= kControlCode;
        return PutByte(firstByte_);
    }

    // A code that is not the control code: writes its string and assigns
    // the next free code to the previous string plus this one's first byte.
    [[gnu::always_inline]] ZipStatus Code(int32_t code) {
        emission_ = out_;
        bool isString;  // the bytes written are the code's string (its chain's)
        if (code < kControlCode) {
            firstByte_ = static_cast<uint8_t>(code);
            if (const ZipStatus status = PutByte(firstByte_)) return status;
            isString = true;
        } else if (area_->Parent(code) >= 0) {
            const uint32_t entry = cacheOn_ ? area_->Cache(code) : 0;
            if (entry != 0) {
                const uint8_t* const from = area_->buffer + (entry & LowMask(kPositionBits));
                firstByte_ = *from;
                if (const ZipStatus status = Copy(from, entry >> kPositionBits)) return status;
                isString = true;
            } else {
                if (const ZipStatus status = Walk(code, kStackSize, isString)) return status;
            }
            if (cacheOn_ && isString) {
                area_->Cache(code) = CacheEntry(static_cast<uint32_t>(emission_ - area_->buffer),
                                                static_cast<uint32_t>(out_ - emission_));
            }
        } else {
            // Not in use yet (normally the code being assigned right now):
            // the previous string followed by its own first byte.
            const uint8_t last = firstByte_;
            bool previousWhole = false;
            if (cacheOn_ && writtenIsString_) {
                firstByte_ = *written_;
                if (const ZipStatus status = Copy(written_, writtenLength_)) return status;
                if (const ZipStatus status = PutByte(last)) return status;
                previousWhole = true;
            } else {
                area_->stack[kStackSize - 1] = last;
                if (const ZipStatus status = Walk(previous_, kStackSize - 1, previousWhole))
                    return status;
            }
            // It is the string of the code once assigned below, with this
            // previous string and first byte.
            isString = previousWhole && code == freeHead_ && last == firstByte_;
        }
        Assign();
        previous_ = code;
        written_ = emission_;
        writtenLength_ = static_cast<uint32_t>(out_ - emission_);
        writtenIsString_ = isString;
        return ZipOk;
    }

    // The fast loop (see the note at the top): reads codes through the
    // FastReader while the input buffer holds enough and the bit budget
    // covers a round, and stops before a control code. A literal, and a
    // code whose string is in the cache, are decoded here when they fit
    // before the piece's end and the output limit; any other code goes
    // through Code(). Returns the status of the last code (ZipOk when the
    // loop stopped for another reason).
    //
    // The decoder's state is held in locals here: a store of a decoded
    // byte may, as far as the compiler knows, change any member, which
    // would then be read again after every byte.
    ZipStatus FastLoop(ExtractFrame& f, int64_t& bitsLeft) {
        FastReader r(f, kUnshrinkInputMargin);
        uint8_t* const buffer = area_->buffer;
        uint8_t* out = out_;
        uint8_t* mark = out;  // room_ holds the bytes up to here
        const auto limitFrom = [this](uint8_t* at) {
            // The last byte the fast path may write: before the piece's end,
            // within the output limit.
            const auto toEnd = static_cast<uint64_t>(PieceEnd() - 1 - at);
            return at + std::min(toEnd, room_);
        };
        uint8_t* limit = limitFrom(out);
        int32_t previous = previous_;
        uint8_t firstByte = firstByte_;
        const uint8_t* written = written_;
        uint32_t writtenLength = writtenLength_;
        bool writtenIsString = writtenIsString_;
        int32_t freeHead = freeHead_;
        const uint32_t size = codeSize;
        const uint64_t mask = (uint64_t{1} << size) - 1;
        // The locals back into the members, and from them again.
        const auto handOver = [&] {
            room_ -= static_cast<uint64_t>(out - mark);
            out_ = out;
            previous_ = previous;
            firstByte_ = firstByte;
            written_ = written;
            writtenLength_ = writtenLength;
            writtenIsString_ = writtenIsString;
            freeHead_ = freeHead;
        };
        const auto takeBack = [&] {
            out = mark = out_;
            limit = limitFrom(out);
            previous = previous_;
            firstByte = firstByte_;
            written = written_;
            writtenLength = writtenLength_;
            writtenIsString = writtenIsString_;
            freeHead = freeHead_;
        };

        ZipStatus status = ZipOk;
        bool leave = false;
        while (!leave && r.HasInput() && bitsLeft >= kCodesPerRound * kLastCodeSize) {
            r.Refill();
            for (int k = 0; k < kCodesPerRound; ++k) {
                const auto code = static_cast<int32_t>(r.bits & mask);
                if (code == kControlCode) {
                    leave = true;
                    break;
                }
                r.Consume(size);
                bitsLeft -= size;
                uint8_t* const at = out;
                uint32_t entry;
                if (code < kControlCode && out < limit) {
                    firstByte = static_cast<uint8_t>(code);
                    *out++ = firstByte;
                } else if (code > kControlCode && area_->Parent(code) >= 0 &&
                           (entry = area_->Cache(code)) != 0 &&
                           (entry >> kPositionBits) <= static_cast<uint64_t>(limit - out)) {
                    const uint8_t* const from = buffer + (entry & LowMask(kPositionBits));
                    const uint32_t length = entry >> kPositionBits;
                    firstByte = *from;
                    CopyString(out, from, length);
                    out += length;
                    area_->Cache(code) = CacheEntry(static_cast<uint32_t>(at - buffer), length);
                } else {
                    // Through Code(), with the state handed over and back.
                    handOver();
                    status = Code(code);
                    takeBack();
                    if (status != ZipOk) {
                        leave = true;
                        break;
                    }
                    continue;
                }
                // As Assign() does.
                if (freeHead <= kLastStringCode) {
                    const int32_t assigned = freeHead;
                    freeHead = -area_->Parent(assigned);
                    area_->Parent(assigned) = previous;
                    area_->Suffix(assigned) = firstByte;
                    if (previous >= kFirstStringCode) ++area_->Children(previous);
                    area_->Cache(assigned) =
                        writtenIsString
                            ? CacheEntry(static_cast<uint32_t>(written - buffer), writtenLength + 1)
                            : 0;
                }
                previous = code;
                written = at;
                writtenLength = static_cast<uint32_t>(out - at);
                writtenIsString = true;
            }
        }
        handOver();
        r.GiveBack(f);
        return status;
    }

    // The control code's subcode.
    ZipStatus Control(int32_t subcode) {
        if (subcode == kSubcodeGrow) {
            if (++codeSize > kLastCodeSize) return ZipFormatError;
            return ZipOk;
        }
        if (subcode != kSubcodePartialClear) return ZipFormatError;
        const int32_t head = freeHead_;
        UnshrinkPartialClear(*area_, freeHead_, cacheOn_);
        if (cacheOn_) {
            if (LostAPrefix(*area_, head)) {
                std::memset(area_->cache, 0, sizeof area_->cache);
                writtenIsString_ = false;
            } else if (previous_ >= kFirstStringCode && area_->Parent(previous_) < 0) {
                writtenIsString_ = false;  // the previous code was freed
            }
        }
        return ZipOk;
    }

    // Writes the bytes of the last, partial piece.
    bool Finish() {
        return frame_.WriteOutput(pieceStart_, static_cast<size_t>(out_ - pieceStart_));
    }

  private:
    static constexpr uint32_t LowMask(uint32_t bits) { return (uint32_t{1} << bits) - 1; }

    // The string of `walk`'s chain, collected on the stack below `top` (the
    // bytes from `top` on, if any, end it), then written. `whole`: the walk
    // ended at a byte, so the bytes written are the chain's string.
    ZipStatus Walk(int32_t walk, uint32_t top, bool& whole) {
        while (walk > kControlCode) {
            // Only damaged data (a string chained to itself) fill the stack.
            if (top == 0) return ZipFormatError;
            area_->stack[--top] = area_->Suffix(walk);
            walk = area_->Parent(walk);
        }
        whole = walk >= 0;
        firstByte_ = static_cast<uint8_t>(walk);
        if (const ZipStatus status = PutByte(firstByte_)) return status;
        return PutBytes(area_->stack + top, kStackSize - top);
    }

    // The new string: the previous one followed by this one's first byte.
    // Its cache entry: the previous string, when it is that code's, and the
    // first byte of the one just written, which follows it.
    void Assign() {
        if (freeHead_ > kLastStringCode) return;
        const int32_t assigned = freeHead_;
        freeHead_ = -area_->Parent(assigned);
        area_->Parent(assigned) = previous_;
        area_->Suffix(assigned) = firstByte_;
        if (previous_ >= kFirstStringCode) ++area_->Children(previous_);
        area_->Cache(assigned) =
            writtenIsString_
                ? CacheEntry(static_cast<uint32_t>(written_ - area_->buffer), writtenLength_ + 1)
                : 0;
    }

    // Copies a string written earlier; the output limit and the pieces as
    // for every write.
    ZipStatus Copy(const uint8_t* from, uint32_t length) {
        if (length > room_) {
            // Byte by byte up to the limit, from the stack (the buffer may
            // move under a copy from itself).
            std::memcpy(area_->stack, from, length);
            return PutBytes(area_->stack, length);
        }
        room_ -= length;
        CopyString(out_, from, length);
        out_ += length;
        return out_ < PieceEnd() ? ZipOk : WritePieces();
    }

    // Writes one byte, as PutBytes does.
    ZipStatus PutByte(uint8_t byte) {
        if (room_ == 0) {
            frame_.OutputOverrun = true;
            return ZipWriteError;
        }
        --room_;
        *out_++ = byte;
        return out_ < PieceEnd() ? ZipOk : WritePieces();
    }

    // Writes bytes one piece at a time; stops at the first byte past the
    // output limit (OutputOverrun, ZipWriteError), or when writing a full
    // piece fails.
    ZipStatus PutBytes(const uint8_t* bytes, uint32_t count) {
        while (count > 0) {
            if (room_ == 0) {
                frame_.OutputOverrun = true;
                return ZipWriteError;
            }
            const auto n = static_cast<uint32_t>(
                std::min<uint64_t>({count, room_, static_cast<uint64_t>(PieceEnd() - out_)}));
            std::memmove(out_, bytes, n);
            out_ += n;
            bytes += n;
            count -= n;
            room_ -= n;
            if (out_ == PieceEnd()) {
                if (const ZipStatus status = WritePieces()) return status;
            }
        }
        return ZipOk;
    }

    uint8_t* PieceEnd() const { return pieceStart_ + kPiece; }

    // Writes the full piece (or pieces: a copy may pass the end of more than
    // one); at the end of the span, moves the history to the front.
    ZipStatus WritePieces() {
        while (out_ >= PieceEnd()) {
            const bool written = frame_.WriteOutput(pieceStart_, kPiece);
            pieceStart_ += kPiece;
            if (pieceStart_ == area_->buffer + kHistory + kPieces * kPiece) MoveHistory();
            if (!written) return ZipWriteError;
        }
        return ZipOk;
    }

    void MoveHistory() {
        uint8_t* const start = area_->buffer + kHistory;
        const auto shift = static_cast<uint32_t>(pieceStart_ - start);
        std::memmove(area_->buffer, pieceStart_ - kHistory,
                     kHistory + static_cast<size_t>(out_ - pieceStart_));
        out_ -= shift;
        pieceStart_ = start;
        // The previous string and the one being written are never that old.
        written_ -= shift;
        emission_ -= shift;
        // Entries move with their strings; those that were not kept go.
        for (uint32_t& entry : area_->cache) {
            const uint32_t position = entry & LowMask(kPositionBits);
            entry = position >= shift ? entry - shift : 0;
        }
    }

    ExtractFrame& frame_;
    const std::unique_ptr<UnshrinkWorkArea> area_;
    const bool cacheOn_;
    uint8_t* out_;
    uint8_t* pieceStart_;
    uint64_t room_;                        // bytes the member may still produce
    int32_t freeHead_ = kFirstStringCode;  // next code to assign; 8192 when the table is full
    int32_t previous_ = 0;
    uint8_t firstByte_ = 0;
    // Where the previous code's bytes were written, and whether they are its
    // string (its chain's); where the current code's bytes start.
    const uint8_t* written_ = nullptr;
    uint8_t* emission_ = nullptr;
    uint32_t writtenLength_ = 0;
    bool writtenIsString_ = false;
};

ZipStatus RunUnshrink(ExtractFrame& frame, bool fastLoop) {
    // Without the compressed size there is no telling where the data end.
    if (frame.CompressedSize == SizeUnknown) return ZipNotSupported;

    frame.InputPos = 0;
    frame.InputLast = -1;
    frame.BitBuffer = 0;
    frame.BitCount = 0;

    Unshrinker u(frame, fastLoop);
    const auto readCode = [&frame, &u] {
        frame.NeedBits(u.codeSize);
        const auto code = static_cast<int32_t>(frame.BitBuffer & ((1u << u.codeSize) - 1));
        frame.DropBits(u.codeSize);
        return code;
    };

    // The first code is read and written whatever the budget.
    if (const ZipStatus status = u.First(readCode())) return status;
    // 64 bits: CompressedSize * 8 passes int32 from 256 MB on.
    int64_t bitsLeft = int64_t{frame.CompressedSize} * 8 - kFirstCodeSize;

    while (!frame.AbortRequested && !frame.InputExhausted && bitsLeft >= u.codeSize) {
        if (fastLoop && frame.HasUnreadBytes(kUnshrinkInputMargin)) {
            // The flags it would test cannot change while it runs.
            if (const ZipStatus status = u.FastLoop(frame, bitsLeft)) return status;
            if (bitsLeft < u.codeSize) break;
        }
        const int32_t code = readCode();
        bitsLeft -= u.codeSize;

        if (code == kControlCode) {
            const int32_t subcode = readCode();
            bitsLeft -= u.codeSize;
            // The previous code and first byte stay.
            if (const ZipStatus status = u.Control(subcode)) return status;
            continue;
        }
        if (const ZipStatus status = u.Code(code)) return status;
    }

    if (frame.AbortRequested) return ZipUserAbort;
    // The data ended before their compressed size was spent.
    if (frame.InputExhausted) return ZipReadError;
    return u.Finish() ? ZipOk : ZipWriteError;
}

}  // namespace

ZipStatus Unshrink(ExtractFrame& frame) {
    return RunUnshrink(frame, true);
}

ZipStatus UnshrinkWithoutFastLoop(ExtractFrame& frame) {
    return RunUnshrink(frame, false);
}

}  // namespace zip
