// The frame shared by every decoder: CRC-32, bit reader, input refill rules,
// window flush, abort polling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "zip/crc32.h"
#include "zip/frame.h"

namespace zip {
namespace {

std::vector<uint8_t> Bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

// Byte-at-a-time CRC straight from the definition, as the reference.
uint32_t BitwiseCrc32(const std::vector<uint8_t>& data) {
    uint32_t r = 0xFFFFFFFFu;
    for (uint8_t b : data) {
        r ^= b;
        for (int i = 0; i < 8; ++i)
            r = (r >> 1) ^ ((r & 1u) ? 0xEDB88320u : 0u);
    }
    return ~r;
}

TEST(Crc32, KnownValues) {
    const auto check = Bytes("123456789");
    EXPECT_EQ(Crc32(check.data(), check.size()), 0xCBF43926u);
    EXPECT_EQ(Crc32(nullptr, 0), 0u);  // an empty member
    const auto fox = Bytes("The quick brown fox jumps over the lazy dog");
    EXPECT_EQ(Crc32(fox.data(), fox.size()), 0x414FA339u);
}

TEST(Crc32, InPiecesEqualsWholeForEverySplit) {
    std::vector<uint8_t> data(1000);
    uint32_t x = 12345;
    for (auto& b : data)
        b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 16);
    const uint32_t whole = BitwiseCrc32(data);
    EXPECT_EQ(Crc32(data.data(), data.size()), whole);
    // Every split point and every misalignment of the 8-byte steps.
    for (size_t cut = 0; cut <= 40; ++cut) {
        uint32_t reg = CrcUpdate(CrcPreset, data.data(), cut);
        reg = CrcUpdate(reg, data.data() + cut, data.size() - cut);
        EXPECT_EQ(~reg, whole) << "cut at " << cut;
    }
}

TEST(Crc32, EveryMethodGivesTheSameRegister) {
    // Lengths around the 256- and 64-byte folding steps and the 16-byte tail, at every
    // alignment, from arbitrary registers: CrcUpdate (folding where the
    // processor can) equals the tables and the bitwise definition.
    std::vector<uint8_t> data(4200);
    uint32_t x = 777;
    for (auto& b : data)
        b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 16);
    const auto bitwise = [](uint32_t r, const uint8_t* p, size_t n) {
        while (n--) {
            r ^= *p++;
            for (int i = 0; i < 8; ++i)
                r = (r >> 1) ^ ((r & 1u) ? 0xEDB88320u : 0u);
        }
        return r;
    };
    std::vector<size_t> lengths = {0,   1,   15,  16,  17,   63,   64,   65,  79,
                                   80,  127, 128, 129, 255,  256,  257,  319, 320,
                                   511, 512, 513, 767, 1023, 1024, 1025, 4096};
    for (size_t n = 130; n < 600; n += 7)
        lengths.push_back(n);
    for (const size_t len : lengths) {
        for (size_t offset = 0; offset < 16; ++offset) {
            const uint32_t reg = 0x9E3779B9u * static_cast<uint32_t>(len + offset);
            const uint8_t* p = data.data() + offset;
            const uint32_t expected = bitwise(reg, p, len);
            ASSERT_EQ(CrcUpdateTables(reg, p, len), expected) << len << " at " << offset;
            ASSERT_EQ(CrcUpdate(reg, p, len), expected) << len << " at " << offset;
            // The copy that folds as it goes: the same register, the bytes
            // copied exactly, nothing written around them.
            std::vector<uint8_t> copy(len + 32, 0xEE);
            ASSERT_EQ(CrcCopy(reg, copy.data() + 16, p, len), expected) << len << " at " << offset;
            ASSERT_TRUE(std::equal(p, p + len, copy.begin() + 16)) << len << " at " << offset;
            ASSERT_TRUE(
                std::all_of(copy.begin(), copy.begin() + 16, [](uint8_t b) { return b == 0xEE; }));
            ASSERT_TRUE(
                std::all_of(copy.end() - 16, copy.end(), [](uint8_t b) { return b == 0xEE; }));
        }
    }
}

struct FrameFixture : ::testing::Test {
    std::vector<uint8_t> archive;
    VectorSink sink;
    std::unique_ptr<MemorySource> source;
    std::unique_ptr<ExtractFrame> frame;

    void Open(std::vector<uint8_t> bytes, int64_t compressedSize) {
        archive = std::move(bytes);
        source = std::make_unique<MemorySource>(archive.data(), archive.size());
        frame = std::make_unique<ExtractFrame>(*source, sink);
        frame->CompressedSize = compressedSize;
        frame->Hooks = &hooks;
    }
    ReaderHooks hooks;
};

TEST_F(FrameFixture, BitsComeLeastSignificantFirstInWholeBytes) {
    Open({0xA5, 0x3C, 0xFF, 0x01}, 4);
    frame->NeedBits(3);
    EXPECT_EQ(frame->BitCount, 8);
    EXPECT_EQ(frame->BitBuffer & 7u, 0x5u);  // low three bits of 0xA5
    frame->DropBits(1);                      // 7 bits held
    frame->NeedBits(16);                     // loads two more bytes
    EXPECT_EQ(frame->BitCount, 23);
    EXPECT_EQ(frame->BitBuffer, (0xA5u >> 1) | (0x3Cu << 7) | (0xFFu << 15));
    frame->DropBits(16);
    EXPECT_EQ(frame->BitCount, 7);
    EXPECT_EQ(frame->BitBuffer, 0xFFu >> 1);
}

TEST_F(FrameFixture, InputEndsWithTheMembersDataThenTwoZerosThenIsExhausted) {
    // A 100-byte member inside 5000 bytes of archive, and a member without a
    // size in 3 bytes of archive: nothing past the member (or the archive)
    // is read, a look-ahead of two bytes gets zeros, and whatever is asked
    // for after that is zeros too, with InputExhausted set.
    std::vector<uint8_t> bytes(5000);
    std::iota(bytes.begin(), bytes.end(), 1);
    struct Case {
        const char* what;
        std::vector<uint8_t> archive;
        int64_t compressedSize;
        int32_t dataBytes;
    };
    const Case cases[] = {{"member's end", bytes, 100, 100},
                          {"archive's end", {1, 2, 3}, SizeUnknown, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(c.archive, c.compressedSize);
        for (int32_t i = 0; i < c.dataBytes; ++i)
            ASSERT_EQ(frame->ReadByte(), c.archive[static_cast<size_t>(i)]) << i;
        EXPECT_EQ(frame->BytesConsumed, c.dataBytes);
        EXPECT_FALSE(frame->InputExhausted);
        for (int32_t i = 0; i < ExtractFrame::kInputEndSlack; ++i)
            EXPECT_EQ(frame->ReadByte(), 0);
        EXPECT_FALSE(frame->InputExhausted);
        for (int i = 0; i < 5000; ++i)
            ASSERT_EQ(frame->ReadByte(), 0) << i;
        EXPECT_TRUE(frame->InputExhausted);
        EXPECT_EQ(frame->BytesConsumed, c.dataBytes);
    }
}

TEST_F(FrameFixture, WritesStopShortOfTheOutputLimit) {
    Open({}, 0);
    frame->OutputLimit = 10;
    std::memcpy(frame->Window.get(), "0123456789ABC", 13);
    EXPECT_TRUE(frame->FlushWindow(6));
    EXPECT_FALSE(frame->FlushWindow(5));  // 11 bytes: refused whole
    EXPECT_TRUE(frame->OutputOverrun);
    EXPECT_EQ(sink.bytes, Bytes("012345"));
    EXPECT_TRUE(frame->FlushWindow(4));  // exactly up to the limit
    EXPECT_EQ(frame->BytesWritten, 10u);
    EXPECT_EQ(~frame->CrcRegister, Crc32(sink.bytes.data(), sink.bytes.size()));
}

TEST_F(FrameFixture, FlushWritesAndChecksumsEvenWhenTheWriteFails) {
    struct FailingSink : ByteSink {
        bool Write(const uint8_t*, size_t) override { return false; }
    } failing;
    Open({}, 0);
    ExtractFrame f(*source, failing);
    std::memcpy(f.Window.get(), "123456789", 9);
    EXPECT_FALSE(f.FlushWindow(9));
    EXPECT_EQ(~f.CrcRegister, 0xCBF43926u);

    std::memcpy(frame->Window.get(), "123456789", 9);
    EXPECT_TRUE(frame->FlushWindow(9));
    EXPECT_EQ(sink.bytes, Bytes("123456789"));
    EXPECT_EQ(frame->WindowPos, 0u);  // the decoders move it, not the flush
}

TEST_F(FrameFixture, WindowStartsZeroFilled) {
    Open({}, 0);
    for (uint32_t i = 0; i < ExtractFrame::kWindowSize; ++i)
        ASSERT_EQ(frame->Window[i], 0) << i;
}

TEST_F(FrameFixture, AbortKeyIsPolledOnlyWhenThePercentageChanges) {
    int polls = 0;
    bool held = true;
    hooks.AbortKey = [&] {
        ++polls;
        return held;
    };
    Open({}, 1000);
    frame->BytesConsumed = 0;
    frame->CheckAbort();  // 0 % == LastPercent: no poll
    EXPECT_EQ(polls, 0);
    EXPECT_FALSE(frame->AbortRequested);
    frame->BytesConsumed = 10;  // 1 %
    frame->CheckAbort();
    EXPECT_EQ(polls, 1);
    EXPECT_TRUE(frame->AbortRequested);
    held = false;                 // released: the next poll replaces the flag
    frame->BytesConsumed = 5000;  // capped at 100 %
    frame->CheckAbort();
    EXPECT_EQ(frame->LastPercent, 100);
    EXPECT_FALSE(frame->AbortRequested);
    frame->CheckAbort();
    EXPECT_EQ(polls, 2);

    frame->CompressedSize = 0;  // no size: never polled
    frame->LastPercent = 7;
    frame->CheckAbort();
    EXPECT_EQ(polls, 2);
}

// A source that copies, as a file does: it hands nothing over in place.
class CopyingSource final : public ByteSource {
  public:
    explicit CopyingSource(const std::vector<uint8_t>& data) : inner_(data.data(), data.size()) {}
    int64_t Read(uint8_t* buffer, size_t count) override {
        buffers.push_back(buffer);
        return inner_.Read(buffer, count);
    }
    std::vector<const uint8_t*> buffers;  // where each read went

  private:
    MemorySource inner_;
};

TEST_F(FrameFixture, MemoryIsReadInPlaceAndOtherSourcesIntoTheFrame) {
    std::vector<uint8_t> bytes(50000);
    std::iota(bytes.begin(), bytes.end(), 0);
    Open(bytes, 40000);
    // The member's data where the source holds them, a block at a time.
    EXPECT_EQ(frame->ReadByte(), 0);
    EXPECT_EQ(frame->InputBuffer, archive.data());
    EXPECT_EQ(frame->InputLast, ExtractFrame::kInputBufferSize - 1);
    frame->InputPos = frame->InputLast + 1;
    EXPECT_EQ(frame->ReadByte(), static_cast<uint8_t>(ExtractFrame::kInputBufferSize));
    EXPECT_EQ(frame->InputBuffer, archive.data() + ExtractFrame::kInputBufferSize);
    EXPECT_EQ(frame->InputLast, 40000 - ExtractFrame::kInputBufferSize - 1);
    // Past the end: the slack zeros are the frame's own.
    frame->InputPos = frame->InputLast + 1;
    EXPECT_EQ(frame->ReadByte(), 0);
    EXPECT_TRUE(frame->InputEnded);
    EXPECT_EQ(frame->InputBuffer, frame->OwnInput);
    EXPECT_EQ(frame->BytesConsumed, 40000);

    CopyingSource copying(bytes);
    ExtractFrame f(copying, sink);
    f.CompressedSize = 40000;
    EXPECT_EQ(f.ReadByte(), 0);
    EXPECT_EQ(f.InputBuffer, f.OwnInput);
    ASSERT_EQ(copying.buffers.size(), 1u);
    EXPECT_EQ(copying.buffers[0], f.OwnInput);
}

TEST_F(FrameFixture, RefillIntoADestinationMakesTheSameReadAndState) {
    std::vector<uint8_t> bytes(70000);
    std::iota(bytes.begin(), bytes.end(), 3);
    constexpr size_t kBlock = ExtractFrame::kInputBufferSize;
    std::vector<uint8_t> dest(kBlock + 8, 0xEE);
    // The whole refill fits: read into dest, counted as delivered.
    {
        CopyingSource copying(bytes);
        ExtractFrame f(copying, sink);
        f.CompressedSize = 70000;
        int pumps = 0;
        ReaderHooks counting;
        counting.Pump = [&] { ++pumps; };
        f.Hooks = &counting;
        EXPECT_EQ(f.RefillInto(dest.data(), kBlock), kBlock);
        EXPECT_EQ(pumps, 1);
        EXPECT_EQ(copying.buffers.back(), dest.data());
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + kBlock, dest.begin()));
        EXPECT_EQ(dest[kBlock], 0xEE);
        EXPECT_EQ(f.BytesConsumed, static_cast<int64_t>(kBlock));
        EXPECT_EQ(f.InputLast, static_cast<int32_t>(kBlock) - 1);
        EXPECT_EQ(f.InputPos, f.InputLast + 1);
        // The next byte comes from the next block, through the frame.
        EXPECT_EQ(f.ReadByte(), bytes[kBlock]);
        EXPECT_EQ(copying.buffers.back(), f.OwnInput);
    }
    // Too little room for the read the refill makes: it goes to the frame
    // (the block's 32768 bytes are asked for whatever the room).
    {
        CopyingSource copying(bytes);
        ExtractFrame f(copying, sink);
        f.CompressedSize = 70000;
        EXPECT_EQ(f.RefillInto(dest.data(), kBlock - 1), 0u);
        EXPECT_EQ(copying.buffers.back(), f.OwnInput);
        EXPECT_EQ(f.InputPos, 0);
        EXPECT_EQ(f.InputLast, static_cast<int32_t>(kBlock) - 1);
        // The member's last 4464 bytes: a read of that many fits.
        f.InputPos = f.InputLast + 1;
        f.ReadByte();
        f.InputPos = f.InputLast + 1;
        EXPECT_EQ(f.RefillInto(dest.data(), 70000 - 2 * kBlock), 70000 - 2 * kBlock);
        EXPECT_EQ(copying.buffers.back(), dest.data());
        EXPECT_EQ(f.BytesConsumed, 70000);
        // Then the end, as RefillInput gives it.
        EXPECT_EQ(f.RefillInto(dest.data(), kBlock), 0u);
        EXPECT_TRUE(f.InputEnded);
        EXPECT_EQ(f.InputLast, ExtractFrame::kInputEndSlack - 1);
        EXPECT_EQ(f.ReadByte(), 0);
    }
    // The abort key pressed at the poll of this refill: into the frame, so
    // that a decoder can go on to its next check as after any refill.
    {
        CopyingSource copying(bytes);
        ExtractFrame f(copying, sink);
        f.CompressedSize = 70000;
        f.BytesConsumed = 0;
        ReaderHooks abort;
        abort.AbortKey = [] { return true; };
        f.Hooks = &abort;
        f.LastPercent = 50;  // the poll sees a new percentage
        EXPECT_EQ(f.RefillInto(dest.data(), kBlock), 0u);
        EXPECT_TRUE(f.AbortRequested);
        EXPECT_EQ(copying.buffers.back(), f.OwnInput);
        EXPECT_EQ(f.InputLast, static_cast<int32_t>(kBlock) - 1);
    }
    // A source that hands its bytes over in place is never copied.
    Open(bytes, 70000);
    EXPECT_EQ(frame->RefillInto(dest.data(), kBlock), 0u);
    EXPECT_EQ(frame->InputBuffer, archive.data());
}

TEST_F(FrameFixture, RefillPumpsMessages) {
    int pumps = 0;
    hooks.Pump = [&] { ++pumps; };
    Open({9, 9}, 2);
    frame->ReadByte();
    EXPECT_EQ(pumps, 1);
    frame->Hooks = nullptr;  // a frame without hooks pumps nothing
    frame->InputPos = frame->InputLast + 1;
    frame->ReadByte();
    EXPECT_EQ(pumps, 1);
}

}  // namespace
}  // namespace zip
