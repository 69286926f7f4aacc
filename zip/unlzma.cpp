#include "zip/unlzma.h"

#include <lzma.h>

#include <algorithm>
#include <cstdlib>

#include "zip/librarystream.h"
#include "zip/zipformat.h"

namespace zip {
namespace {

namespace fmt = format;

// The LZMA1 options of the 5 property bytes; false when they are invalid.
bool DecodeProperties(const uint8_t* properties, lzma_options_lzma& options) {
    lzma_filter filter{LZMA_FILTER_LZMA1, nullptr};
    if (lzma_properties_decode(&filter, nullptr, properties, 5) != LZMA_OK) return false;
    options = *static_cast<const lzma_options_lzma*>(filter.options);
    std::free(filter.options);  // allocated by liblzma's default allocator
    return true;
}

}  // namespace

ZipStatus Unlzma(ExtractFrame& frame) {
    StartLibraryInput(frame);
    uint8_t header[kLzmaHeaderSize];
    if (!TakeInput(frame, header, sizeof header)) return ZipReadError;
    if (fmt::Load16(header + 2) != 5) return ZipDataError;
    lzma_options_lzma options{};
    if (!DecodeProperties(header + 4, options)) return ZipDataError;

    const bool endMarker = (frame.GeneralFlags & fmt::kFlagLzmaEndMarker) != 0;
    const bool sizeKnown = frame.UncompressedSize != SizeUnknown;
    if (!endMarker && !sizeKnown) return ZipNotSupported;  // nothing would tell its end
    const uint64_t size = sizeKnown ? static_cast<uint64_t>(frame.UncompressedSize) : UINT64_MAX;
    options.ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
    options.ext_size_low = static_cast<uint32_t>(size);
    options.ext_size_high = static_cast<uint32_t>(size >> 32);
    // A dictionary larger than the output holds nothing more: it is cut to
    // the size, or else to what the output limit lets through. With neither,
    // a dictionary beyond kLzmaUnboundedDictionary is refused.
    const uint64_t bound = std::min(size, frame.OutputLimit);
    if (bound != UINT64_MAX) {
        options.dict_size = static_cast<uint32_t>(std::clamp<uint64_t>(
            bound, LZMA_DICT_SIZE_MIN, std::max(options.dict_size, LZMA_DICT_SIZE_MIN)));
    } else if (options.dict_size > kLzmaUnboundedDictionary) {
        return ZipDataError;
    }
    const lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};

    const auto piece = NewLibraryPiece();
    if (!piece) return ZipWriteError;
    lzma_stream stream = LZMA_STREAM_INIT;
    struct Release {
        lzma_stream& s;
        ~Release() { lzma_end(&s); }
    } release{stream};
    switch (lzma_raw_decoder(&stream, filters)) {
        case LZMA_OK:
            break;
        case LZMA_MEM_ERROR:
            return ZipWriteError;
        default:
            return ZipDataError;  // options liblzma does not take
    }
    return RunLibraryStream(frame, piece.get(),
                            [&stream](const uint8_t* in, size_t inSize, uint8_t* out, size_t room,
                                      size_t& consumed, size_t& produced) {
                                stream.next_in = in;
                                stream.avail_in = inSize;
                                stream.next_out = out;
                                stream.avail_out = room;
                                const lzma_ret rc = lzma_code(&stream, LZMA_RUN);
                                consumed = inSize - stream.avail_in;
                                produced = room - stream.avail_out;
                                if (rc == LZMA_STREAM_END) return LibraryStep::End;
                                // LZMA_BUF_ERROR: no progress; the caller tells why.
                                return rc == LZMA_OK || rc == LZMA_BUF_ERROR ? LibraryStep::More
                                                                             : LibraryStep::Error;
                            });
}

}  // namespace zip
