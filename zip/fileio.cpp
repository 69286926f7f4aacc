#include "zip/fileio.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "common/writeall.h"

namespace zip {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        Reset();
        fd_ = other.Release();
    }
    return *this;
}

bool UniqueFd::Reset() {
    if (fd_ < 0) return true;
    const int result = ::close(fd_);
    // Cleared even when close fails, so the destructor cannot later close a number the system has
    // given to another file.
    fd_ = -1;
    return result == 0;
}

std::filesystem::path NativePath(std::string_view readerPath) {
    std::string native(readerPath);
    for (char& c : native) {
        if (c == '\\') c = '/';
    }
    return native;
}

UniqueFd OpenForReading(const std::filesystem::path& path) {
    return UniqueFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
}

int64_t ReadAt(int fd, int64_t offset, uint8_t* buffer, size_t count) {
    if (offset < 0) return -1;
    size_t done = 0;
    while (done < count) {
        const ssize_t n =
            ::pread(fd, buffer + done, count - done, offset + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;  // end of file
        done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
}

// With offset 100 and 30 bytes ahead, offset_ starts at 130; a Read of 50 copies the 30, then
// reads 20 at 130 and leaves offset_ at 150.
int64_t FileSource::Read(uint8_t* buffer, size_t count) {
    const size_t early = std::min(count, ahead_.size());
    if (early > 0) {
        std::memcpy(buffer, ahead_.data(), early);
        ahead_ = ahead_.subspan(early);
    }
    if (early == count) return static_cast<int64_t>(count);
    const int64_t n = ReadAt(fd_, offset_, buffer + early, count - early);
    // Bytes already copied count as a success; offset_ has not moved, so the next call tries the
    // same place again.
    if (n < 0) return early > 0 ? static_cast<int64_t>(early) : -1;
    offset_ += n;
    return static_cast<int64_t>(early) + n;
}

bool FileSink::Write(const uint8_t* data, size_t count) {
    error_ = common::WriteAll(fd_, data, count);
    return error_ == 0;
}

}  // namespace zip
