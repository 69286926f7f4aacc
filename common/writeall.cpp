#include "common/writeall.h"

#include <unistd.h>

#include <cerrno>

namespace common {

namespace {

// One loop for both calls: write(fd, p, n) or pwrite(fd, p, n, at).
template <typename Call>
int WriteLoop(const void* data, size_t count, Call call) {
    const auto* p = static_cast<const unsigned char*>(data);
    size_t done = 0;
    while (done < count) {
        const ssize_t n = call(p + done, count - done, done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;  // a device that takes nothing and says nothing
        done += static_cast<size_t>(n);
    }
    return 0;
}

}  // namespace

int WriteAll(int fd, const void* data, size_t count) {
    return WriteLoop(data, count,
                     [fd](const unsigned char* p, size_t n, size_t) { return ::write(fd, p, n); });
}

int WriteAllAt(int fd, int64_t offset, const void* data, size_t count) {
    if (offset < 0) return EINVAL;
    return WriteLoop(data, count, [fd, offset](const unsigned char* p, size_t n, size_t done) {
        return ::pwrite(fd, p, n, static_cast<off_t>(offset + static_cast<int64_t>(done)));
    });
}

}  // namespace common
