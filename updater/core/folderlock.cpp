#include "updater/core/folderlock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "updater/core/filesteps.h"

namespace updater {
namespace {

// How often a waiting run tries the lock again.
constexpr std::chrono::milliseconds kRetryPause{20};

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

FolderLock::Status FolderLock::Lock(const std::filesystem::path& file, int64_t waitMs,
                                    const std::function<bool()>& waiting) {
    Unlock();
    error_.clear();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        FileStep("lock", file);
        // O_NONBLOCK: a FIFO or a device under the name never holds the
        // open; it is refused right after.
        const int fd =
            ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EINTR) continue;
            error_ = std::strerror(errno);
            return Status::Failed;
        }
        struct stat locked {};
        if (::fstat(fd, &locked) != 0 || !S_ISREG(locked.st_mode)) {
            error_ = "not a regular file";
            ::close(fd);
            return Status::Failed;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // The holder before may have removed the file between the open
            // and the lock: then the lock is on a file nobody else sees.
            struct stat named {};
            if (::lstat(file.c_str(), &named) == 0 && SameFile(named, locked)) {
                file_ = file;
                fd_ = fd;
                return Status::Locked;
            }
            ::close(fd);
            continue;
        }
        const int lockError = errno;
        ::close(fd);
        if (lockError == EINTR) continue;
        if (lockError != EWOULDBLOCK) {
            error_ = std::strerror(lockError);
            return Status::Failed;
        }
        if (std::chrono::steady_clock::now() >= deadline) return Status::Busy;
        if (waiting && !waiting()) return Status::Stopped;
        std::this_thread::sleep_for(kRetryPause);
    }
}

void FolderLock::Unlock() {
    if (fd_ < 0) return;
    // Removed while still locked, so that nobody locks the name in between.
    struct stat named {
    }, locked{};
    if (::fstat(fd_, &locked) == 0 && ::lstat(file_.c_str(), &named) == 0 &&
        SameFile(named, locked)) {
        std::error_code ignored;
        RemoveFile(file_, ignored);
    }
    ::close(fd_);
    fd_ = -1;
}

}  // namespace updater
