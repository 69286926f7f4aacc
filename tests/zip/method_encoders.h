// Test-only encoders for the methods read through libraries: a member's
// data as ZIP stores them, made with libbz2, liblzma (LZMA and XZ) and
// libzstd.
#pragma once

#include <bzlib.h>
#include <gtest/gtest.h>
#include <lzma.h>
#include <zstd.h>

#include <climits>
#include <cstdint>
#include <vector>

namespace zip::testing {

// One bzip2 stream, block size 100k x level.
inline std::vector<uint8_t> Bzip2(const std::vector<uint8_t>& data, int level = 9) {
    std::vector<uint8_t> out(data.size() + data.size() / 100 + 600);
    auto size = static_cast<unsigned>(out.size());
    EXPECT_EQ(
        BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(out.data()), &size,
                                 const_cast<char*>(reinterpret_cast<const char*>(data.data())),
                                 static_cast<unsigned>(data.size()), level, 0, 0),
        BZ_OK);
    out.resize(size);
    return out;
}

// An LZMA member's data: the ZIP LZMA header (SDK version 9.20, properties
// size 5, the properties) and a raw LZMA1 stream, with an end marker or
// without (its end is then the uncompressed size).
inline std::vector<uint8_t> Lzma(const std::vector<uint8_t>& data, bool endMarker,
                                 uint32_t preset = 6) {
    lzma_options_lzma options{};
    EXPECT_FALSE(lzma_lzma_preset(&options, preset));
    options.ext_flags = endMarker ? LZMA_LZMA1EXT_ALLOW_EOPM : 0;
    const lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    std::vector<uint8_t> out = {9, 20, 5, 0};
    uint8_t properties[5];
    lzma_filter lzma1{LZMA_FILTER_LZMA1, &options};
    EXPECT_EQ(lzma_properties_encode(&lzma1, properties), LZMA_OK);
    out.insert(out.end(), properties, properties + 5);
    lzma_stream stream = LZMA_STREAM_INIT;
    EXPECT_EQ(lzma_raw_encoder(&stream, filters), LZMA_OK);
    std::vector<uint8_t> body(data.size() + data.size() / 2 + 1024);
    stream.next_in = data.data();
    stream.avail_in = data.size();
    stream.next_out = body.data();
    stream.avail_out = body.size();
    EXPECT_EQ(lzma_code(&stream, LZMA_FINISH), LZMA_STREAM_END);
    body.resize(stream.total_out);
    lzma_end(&stream);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// One .xz stream of the xz program's preset, with the check named.
inline std::vector<uint8_t> Xz(const std::vector<uint8_t>& data, uint32_t preset = 6,
                               lzma_check check = LZMA_CHECK_CRC64) {
    std::vector<uint8_t> out(lzma_stream_buffer_bound(data.size()));
    size_t size = 0;
    EXPECT_EQ(lzma_easy_buffer_encode(preset, check, nullptr, data.data(), data.size(), out.data(),
                                      &size, out.size()),
              LZMA_OK);
    out.resize(size);
    return out;
}

// One Zstandard frame.
inline std::vector<uint8_t> Zstd(const std::vector<uint8_t>& data, int level = 3) {
    std::vector<uint8_t> out(ZSTD_compressBound(data.size()));
    const size_t size = ZSTD_compress(out.data(), out.size(), data.data(), data.size(), level);
    EXPECT_FALSE(ZSTD_isError(size));
    out.resize(size);
    return out;
}

}  // namespace zip::testing
