// One update of a data folder at a time: an advisory lock (flock(2)) on a
// lock file, taken before a run downloads anything and held until it ends.
// A second updater (a cron run beside the window, two cron lines) waits a
// bounded time for it and then gives up, changing nothing.
//
// The lock file exists only while a run holds it: the holder removes it
// before it lets go, and whoever locked a file checks that the name still
// leads to the file it locked (else it was removed meanwhile, and the
// locker tries again on the new one). A file left by a run that was killed
// holds no lock and is taken over by the next run. The lock file is opened
// without following a link and must be a regular file; waits are bounded
// and never block in the kernel.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace updater {

// The lock file of a data folder: a dot file, hidden in listings.
inline constexpr char kLockFileName[] = ".updater.lock";

class FolderLock {
  public:
    enum class Status {
        Locked,   // this object holds the lock
        Busy,     // another process held it for the whole wait
        Stopped,  // the wait was ended by the caller
        Failed,   // the lock file cannot be made or is not a regular file (Error() says why)
    };

    FolderLock() = default;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock() { Unlock(); }

    // Locks file, creating it when missing. While another process holds it,
    // tries again every few milliseconds for waitMs in all, and calls
    // waiting() before each pause: false from it ends the wait (Stopped).
    Status Lock(const std::filesystem::path& file, int64_t waitMs,
                const std::function<bool()>& waiting = {});

    // Removes the lock file and lets go of the lock; nothing when not held.
    void Unlock();

    bool Held() const { return fd_ >= 0; }
    // Why Lock failed, in the system's words.
    const std::string& Error() const { return error_; }

  private:
    std::filesystem::path file_;
    int fd_ = -1;
    std::string error_;
};

}  // namespace updater
