// common::WriteAll and WriteAllAt: every byte, or the system's reason.
#include "common/writeall.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace common {
namespace {

namespace fs = std::filesystem;

// Writes known bytes through WriteAll and WriteAllAt to files, pipes and a device, then compares
// what ReadAll gets back, or the errno value returned, 0 meaning success. Each test works in a
// fresh directory that the fixture makes and removes.
std::string Pattern(size_t size) {
    std::string bytes(size, '\0');
    // 7 and 26 share no factor, so the letters repeat after 26 bytes. 4096 is no multiple of 26,
    // so swapped blocks of that size would show.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>('a' + (i * 7) % 26);
    return bytes;
}

std::string ReadAll(int fd) {
    std::string got;
    char buffer[4096];
    // Ends at end of file and on an error alike; an error shows up as missing bytes in the
    // caller's comparison.
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        got.append(buffer, static_cast<size_t>(n));
    return got;
}

class WriteAllTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "dravix-writeall-XXXXXX").string();
        // mkdtemp replaces the X's in place, so root_ is taken from the string afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
    }
    void TearDown() override { fs::remove_all(root_); }
    fs::path root_;
};

TEST_F(WriteAllTest, EveryByteReachesAFileAndAPipe) {
    const std::string bytes = Pattern(3 << 20);
    const std::string path = (root_ / "f").string();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(WriteAll(fd, bytes.data(), bytes.size()), 0);
    EXPECT_EQ(WriteAll(fd, bytes.data(), 0), 0);
    ASSERT_EQ(::lseek(fd, 0, SEEK_SET), 0);
    EXPECT_EQ(ReadAll(fd), bytes);
    ::close(fd);

    // A pipe takes a little at a time while its reader drains it.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::string drained;
    // The reader must run before the write: 3 MiB exceed a pipe's default capacity, and WriteAll
    // would block. ReadAll returns once the write end is closed, hence close before join.
    std::thread reader([&] { drained = ReadAll(ends[0]); });
    EXPECT_EQ(WriteAll(ends[1], bytes.data(), bytes.size()), 0);
    ::close(ends[1]);
    reader.join();
    ::close(ends[0]);
    EXPECT_EQ(drained, bytes);
}

TEST_F(WriteAllTest, AtAnOffsetLeavesThePositionAlone) {
    const std::string path = (root_ / "f").string();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(WriteAll(fd, "0123456789", 10), 0);
    EXPECT_EQ(WriteAllAt(fd, 2, "ab", 2), 0);
    EXPECT_EQ(WriteAllAt(fd, 12, "xy", 2), 0);  // past the end: a hole of zeros
    // Still 10, where WriteAll left it, after writes at 2 and 12.
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 10);
    EXPECT_EQ(WriteAllAt(fd, -1, "z", 1), EINVAL);
    ASSERT_EQ(::lseek(fd, 0, SEEK_SET), 0);
    EXPECT_EQ(ReadAll(fd), std::string("01ab456789\0\0xy", 14));
    ::close(fd);
}

TEST_F(WriteAllTest, AFailureIsTheSystemsErrorNumber) {
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (full >= 0) {
        EXPECT_EQ(WriteAll(full, "x", 1), ENOSPC);
        EXPECT_EQ(WriteAllAt(full, 0, "x", 1), ENOSPC);
        ::close(full);
    }
    const std::string path = (root_ / "read-only").string();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(WriteAll(fd, "x", 1), EBADF);
    ::close(fd);
    // A pipe that takes no more without waiting.
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_NONBLOCK), 0);
    const std::string bytes = Pattern(1 << 20);
    // Nobody drains the pipe, so it fills partway through. The read end stays open until
    // afterwards, or the error would be EPIPE.
    EXPECT_EQ(WriteAll(ends[1], bytes.data(), bytes.size()), EAGAIN);
    ::close(ends[0]);
    ::close(ends[1]);
}

}  // namespace
}  // namespace common
