// What the decoders over a compression library (bunzip2, unlzma, unzstd)
// share: the member's data handed to the library straight from the frame's
// InputBuffer, a block at a time, and the library's output taken in pieces
// through the frame's WriteOutput, so that every such decoder stands behind
// the same limits as our own decoders.
//
//   * Input ends where the member's data end (InputEnded): the library is
//     never handed the slack zeros. A library that wants more then makes
//     the decoder set InputExhausted and return ZipReadError.
//   * The library is offered at most one byte more room than the output
//     limit leaves: it decodes no further than the first byte past the
//     limit, and that piece is refused by WriteOutput (OutputOverrun,
//     ZipWriteError), nothing of it reaching the output.
//   * AbortRequested is tested before each step, the host's pump runs
//     after each piece written (and at each refill of the input).
//   * Bytes the library did not take stay in InputBuffer: after the decoder
//     returns, the frame's reader goes on from the first byte after the
//     compressed stream (a data descriptor).
//
// Statuses: ZipDataError for data the library rejects (they spare the
// rest of the archive); ZipReadError, ZipWriteError (also when the
// decoder's memory cannot be had), ZipUserAbort.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "zip/frame.h"

namespace zip {

// Bytes of output per step and per write.
constexpr size_t kLibraryPieceSize = size_t{1} << 18;

// The unread bytes of the member's data in InputBuffer, refilled when all
// were read; size 0 at the end of the member's data.
struct InputBytes {
    const uint8_t* Data = nullptr;
    size_t Size = 0;
};

inline InputBytes PeekInput(ExtractFrame& f) {
    if (f.InputPos > f.InputLast && !f.InputEnded) f.RefillInput();
    if (f.InputEnded) return {};
    return {f.InputBuffer + f.InputPos, static_cast<size_t>(f.InputLast + 1 - f.InputPos)};
}

inline void ConsumeInput(ExtractFrame& f, size_t n) {
    f.InputPos += static_cast<int32_t>(n);
}

// Whether any byte of the member's data is left unread.
inline bool HasMoreInput(ExtractFrame& f) {
    return PeekInput(f).Size > 0;
}

// Copies the next n bytes of the member's data (a header in front of the
// compressed stream); false, with InputExhausted set, when they end first.
inline bool TakeInput(ExtractFrame& f, uint8_t* out, size_t n) {
    while (n > 0) {
        const InputBytes in = PeekInput(f);
        if (in.Size == 0) {
            f.InputExhausted = true;
            return false;
        }
        const size_t take = in.Size < n ? in.Size : n;
        for (size_t i = 0; i < take; ++i)
            out[i] = in.Data[i];
        ConsumeInput(f, take);
        out += take;
        n -= take;
    }
    return true;
}

// What one call into the library did.
enum class LibraryStep {
    More,   // it goes on: call again
    End,    // the end of its stream (or frame)
    Error,  // the data are invalid
};

// One step of a library: decodes from in (inSize bytes) into out (room
// bytes), tells how many it consumed and produced.
//   LibraryStep step(const uint8_t* in, size_t inSize, uint8_t* out,
//                    size_t room, size_t& consumed, size_t& produced)
//
// Runs the library's steps until the end of its stream, feeding it the
// member's data and writing what it produces through WriteOutput.
template <class Step>
ZipStatus RunLibraryStream(ExtractFrame& f, uint8_t* piece, Step&& step) {
    for (;;) {
        if (f.AbortRequested) return ZipUserAbort;
        const InputBytes in = PeekInput(f);
        // One byte more than the limit leaves, so that passing it shows.
        const uint64_t left = f.OutputLimit - f.BytesWritten;
        const size_t room =
            left < kLibraryPieceSize ? static_cast<size_t>(left) + 1 : kLibraryPieceSize;
        size_t consumed = 0;
        size_t produced = 0;
        const LibraryStep result = step(in.Data, in.Size, piece, room, consumed, produced);
        ConsumeInput(f, consumed);
        if (produced > 0) {
            if (!f.WriteOutput(piece, produced)) return ZipWriteError;
            f.Pump();
        }
        switch (result) {
            case LibraryStep::End:
                return ZipOk;
            case LibraryStep::Error:
                return ZipDataError;
            case LibraryStep::More:
                break;
        }
        if (consumed == 0 && produced == 0) {
            if (in.Size > 0) return ZipDataError;  // no progress on the data it has
            f.InputExhausted = true;               // it needs more than the member holds
            return ZipReadError;
        }
    }
}

// The output piece of a library decoder; nullptr when it cannot be had.
inline std::unique_ptr<uint8_t[]> NewLibraryPiece() {
    return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[kLibraryPieceSize]);
}

// Sets the frame up for a library decoder, which reads the member's bytes
// as they stand: from the start of its data, no bits held.
inline void StartLibraryInput(ExtractFrame& frame) {
    frame.InputPos = 0;
    frame.InputLast = -1;
    frame.BitBuffer = 0;
    frame.BitCount = 0;
}

}  // namespace zip
