// The reader's contact with the file system: an owned file descriptor,
// positional reads, the archive as a ByteSource, the output file as a
// ByteSink, and the one place where the reader's names (with '\' between
// folders) become native paths.
//
// Every read of the archive is a pread at an explicit offset, so the
// directory cursor and the member extraction can share one descriptor
// without seeking it back and forth.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include "zip/frame.h"

namespace zip {

// Owns a POSIX file descriptor; closes it when destroyed.
class UniqueFd {
  public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { Reset(); }

    int Get() const { return fd_; }
    bool IsOpen() const { return fd_ >= 0; }
    int Release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closes the descriptor; false when close reported an error.
    bool Reset();

  private:
    int fd_ = -1;
};

// The native path of a reader path: every '\' becomes the native separator.
std::filesystem::path NativePath(std::string_view readerPath);

// Opens a file for reading (others may read and write it meanwhile).
UniqueFd OpenForReading(const std::filesystem::path& path);

// Reads up to count bytes at offset, retrying short reads until the end of
// the file. Returns the number read, or -1 on an error or a negative offset.
int64_t ReadAt(int fd, int64_t offset, uint8_t* buffer, size_t count);

// The archive from a given offset on, read through pread. Bytes from that
// offset that were read already (with the local header in front of them)
// can be handed in: they are served first, which saves a read for a small
// member.
class FileSource final : public ByteSource {
  public:
    FileSource(int fd, int64_t offset, std::span<const uint8_t> ahead = {})
        : fd_(fd), offset_(offset + static_cast<int64_t>(ahead.size())), ahead_(ahead) {}
    int64_t Read(uint8_t* buffer, size_t count) override;

  private:
    int fd_;
    int64_t offset_;                  // of the first byte after ahead_
    std::span<const uint8_t> ahead_;  // read already, not yet delivered
};

// The output file: every write goes straight to the descriptor (all of it,
// common::WriteAll).
class FileSink final : public ByteSink {
  public:
    explicit FileSink(int fd) : fd_(fd) {}
    bool Write(const uint8_t* data, size_t count) override;
    // The system's error number of the write that failed; 0 while none did.
    int Error() const { return error_; }

  private:
    int fd_;
    int error_ = 0;
};

}  // namespace zip
