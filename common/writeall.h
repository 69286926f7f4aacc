// Writing a whole buffer to a file descriptor: write(2) and pwrite(2) may
// take fewer bytes than offered, or be interrupted by a signal; these keep
// at it until every byte is written or the system refuses.
#pragma once

#include <cstddef>
#include <cstdint>

namespace common {

// Writes all count bytes of data to fd at its file position. Returns 0, or
// the system's error number (errno) of the write that failed; EIO for a
// file that takes no more bytes without saying why.
int WriteAll(int fd, const void* data, size_t count);

// The same at an explicit offset (pwrite), leaving the file position alone;
// EINVAL for a negative offset.
int WriteAllAt(int fd, int64_t offset, const void* data, size_t count);

}  // namespace common
