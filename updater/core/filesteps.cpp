/*
 * Wraps single file system calls so that each announces itself through FileStep before it acts and
 * then turns errno into an error code. Because the hook runs first, a process ended inside it has
 * not yet done that step. New files share one path: CreateExclusive opens the name, the bytes are
 * written, and FinishNewFile syncs, closes or removes the file. The only shared state is the hook
 * pointer.
 */
#include "updater/core/filesteps.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "common/writeall.h"

namespace updater {
namespace fs = std::filesystem;

namespace {

FileStepHook g_fileStepHook = nullptr;

// Must run straight after the failing call, since a later close or unlink may overwrite errno.
std::error_code LastError() {
    return {errno, std::generic_category()};
}

// Writes all of bytes to fd; errno tells why when it cannot.
bool WriteAll(int fd, std::string_view bytes) {
    const int error = common::WriteAll(fd, bytes.data(), bytes.size());
    // Puts the returned error where write(2) would have left it, so that FinishNewFile can use
    // LastError for a failed write and a failed fsync alike.
    if (error != 0) errno = error;
    return error == 0;
}

// Creates path exclusively, without following a link; the descriptor or -1.
int CreateExclusive(const fs::path& path, unsigned mode) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    static_cast<mode_t>(mode));
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Writes, syncs when asked and closes fd, the new file at path; removes the
// file when any of it fails.
void FinishNewFile(int fd, const fs::path& path, std::string_view bytes, bool sync,
                   std::error_code& ec) {
    // A failed write skips the fsync, and ec is filled before close can change errno. A close that
    // fails counts only when all went well so far, so ec keeps the first cause.
    bool ok = WriteAll(fd, bytes) && (!sync || ::fsync(fd) == 0);
    if (!ok) ec = LastError();
    if (::close(fd) != 0 && ok) {
        ok = false;
        ec = LastError();
    }
    if (!ok) ::unlink(path.c_str());
}

}  // namespace

void SetFileStepHook(FileStepHook hook) {
    g_fileStepHook = hook;
}

void FileStep(std::string_view what, const fs::path& path) {
    if (g_fileStepHook != nullptr) g_fileStepHook(what, path);
}

fs::path MakeTempFolder(const fs::path& folder, std::string_view prefix, std::error_code& ec) {
    std::string pattern = (folder / (std::string(prefix) + "XXXXXX")).string();
    FileStep("mkdir", pattern);
    // mkdtemp replaces the six X in place, so pattern has to be a writable string and holds the
    // real name afterwards. The hook still saw the X form.
    if (::mkdtemp(pattern.data()) == nullptr) {
        ec = LastError();
        return {};
    }
    ec.clear();
    return pattern;
}

void MakeFolder(const fs::path& path, std::error_code& ec) {
    FileStep("mkdir", path);
    ec = ::mkdir(path.c_str(), 0700) == 0 ? std::error_code() : LastError();
}

void RenameFile(const fs::path& from, const fs::path& to, std::error_code& ec) {
    FileStep("rename", to);
    ec = ::rename(from.c_str(), to.c_str()) == 0 ? std::error_code() : LastError();
}

void RenameNoReplace(const fs::path& from, const fs::path& to, std::error_code& ec) {
    FileStep("rename-noreplace", to);
    ec = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0
             ? std::error_code()
             : LastError();
}

void LinkNoReplace(const fs::path& from, const fs::path& to, std::error_code& ec) {
    FileStep("link", to);
    ec = ::link(from.c_str(), to.c_str()) == 0 ? std::error_code() : LastError();
}

void RemoveFile(const fs::path& path, std::error_code& ec) {
    FileStep("unlink", path);
    ec = ::unlink(path.c_str()) == 0 ? std::error_code() : LastError();
}

void RemoveTree(const fs::path& path, std::error_code& ec) {
    FileStep("remove-tree", path);
    // Unlike RemoveFile, a path that does not exist is no error here: remove_all then just removes
    // nothing.
    fs::remove_all(path, ec);
}

void WriteNewFile(const fs::path& path, std::string_view bytes, bool sync, std::error_code& ec,
                  unsigned mode) {
    FileStep("create", path);
    const int fd = CreateExclusive(path, mode);
    if (fd < 0) {
        ec = LastError();
        return;
    }
    // FinishNewFile sets ec only on failure, so an old error must be cleared first.
    ec.clear();
    FinishNewFile(fd, path, bytes, sync, ec);
}

void CopyToNewFile(const fs::path& from, const fs::path& to, std::error_code& ec) {
    FileStep("copy", to);
    // O_NONBLOCK keeps the open from waiting for a writer when from is a FIFO; the file type check
    // below then turns it away.
    const int in = ::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) {
        ec = LastError();
        return;
    }
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ec = S_ISREG(st.st_mode) ? LastError() : std::make_error_code(std::errc::not_supported);
        ::close(in);
        return;
    }
    const int out = CreateExclusive(to, st.st_mode & 07777);
    if (out < 0) {
        ec = LastError();
        ::close(in);
        return;
    }
    ec.clear();
    bool ok = true;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        // Zero is the end of the file, a negative count a real error, as EINTR was retried above.
        if (got <= 0) {
            if (got < 0) {
                ok = false;
                ec = LastError();
            }
            break;
        }
        if (!WriteAll(out, std::string_view(buffer, static_cast<size_t>(got)))) {
            ok = false;
            ec = LastError();
            break;
        }
    }
    ::close(in);
    if (!ok) {
        ::close(out);
        ::unlink(to.c_str());
        return;
    }
    // All bytes are already written, so the empty text leaves only the sync, the close and the
    // removal on failure.
    FinishNewFile(out, to, {}, true, ec);
}

void SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace updater
