// The no-follow walk of the folders below a destination (folderwalk.h).
#include "zip/folderwalk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace zip {

bool IsSymlinkAt(int folder, const std::string& name) {
    struct stat st {};
    return ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

ZipStatus JudgeLink(int dest, int folder, const std::string& name) {
    // Where the link leads, opened only to be looked at: nothing is made or
    // written through this descriptor.
    UniqueFd at(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC));
    if (!at.IsOpen()) return ZipOk;  // a link to a file, or to nothing
    struct stat destination {};
    if (::fstat(dest, &destination) != 0) return ZipUnsafePath;
    // Up from the link's folder to the root: inside the destination when
    // the destination is on the way.
    constexpr int kMaxDepth = 4096;
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        struct stat here {};
        if (::fstat(at.Get(), &here) != 0) return ZipUnsafePath;
        if (here.st_dev == destination.st_dev && here.st_ino == destination.st_ino)
            return ZipLinkToFolder;
        UniqueFd up(::openat(at.Get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        struct stat above {};
        if (!up.IsOpen() || ::fstat(up.Get(), &above) != 0) return ZipUnsafePath;
        if (above.st_dev == here.st_dev && above.st_ino == here.st_ino) break;  // the root
        at = std::move(up);
    }
    return ZipUnsafePath;
}

std::string ShownPath(std::string_view readerPath) {
    std::string path(readerPath);
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    return path;
}

namespace {

// Opens (making it when missing) the folder `name` inside `parent`, without
// following a symlink. A symlink there is judged (JudgeLink; one to no
// folder is a file in the way); ZipNameTooLong or ZipWriteError, with the
// system's error, for anything else that fails.
ZipStatus EnterFolder(int dest, const UniqueFd& parent, const std::string& name, UniqueFd& folder,
                      int& error) {
    if (::mkdirat(parent.Get(), name.c_str(), 0777) != 0 && errno != EEXIST) {
        error = errno;
        return errno == ENAMETOOLONG ? ZipNameTooLong : ZipWriteError;
    }
    folder = UniqueFd(
        ::openat(parent.Get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.IsOpen()) return ZipOk;
    error = errno;
    if (!IsSymlinkAt(parent.Get(), name)) return ZipWriteError;
    const ZipStatus link = JudgeLink(dest, parent.Get(), name);
    if (link != ZipOk) {
        error = 0;
        return link;
    }
    error = ENOTDIR;
    return ZipWriteError;
}

}  // namespace

void FolderKeyOf(std::string_view folders, std::string& key, std::vector<size_t>& ends) {
    key.clear();
    ends.clear();
    while (!folders.empty()) {
        const size_t stop = folders.find_first_of("\\/");
        const std::string_view name = folders.substr(0, stop);
        folders.remove_prefix(stop == std::string_view::npos ? folders.size() : stop + 1);
        if (name.empty() || name == ".") continue;
        if (!key.empty()) key += '\\';
        key.append(name);
        ends.push_back(key.size());
    }
}

ZipStatus WalkFolders(int base, FolderCache& cache, std::string_view relative, SharedFd& folder,
                      std::string& leaf, FailureDetail& failure) {
    const size_t cut = relative.find_last_of("\\/");
    leaf.assign(cut == std::string_view::npos ? relative : relative.substr(cut + 1));
    // The cache's key of the folder, and where the key of each level ends.
    std::string key;
    std::vector<size_t> ends;
    FolderKeyOf(cut == std::string_view::npos ? std::string_view() : relative.substr(0, cut), key,
                ends);
    // The levels open already: the destination's own (0), or more.
    size_t level = ends.size();
    SharedFd walked;
    {
        const std::lock_guard lock(cache.Lock);
        for (;;) {
            const auto found =
                cache.Open.find(std::string_view(key).substr(0, level == 0 ? 0 : ends[level - 1]));
            if (found != cache.Open.end()) {
                walked = found->second;
                break;
            }
            if (level == 0) break;
            --level;
        }
    }
    const auto keep = [&cache](std::string_view levelKey, const SharedFd& fd) {
        const std::lock_guard lock(cache.Lock);
        if (cache.Open.size() >= FolderCache::kMaxOpen) cache.Open.clear();
        cache.Open.emplace(levelKey, fd);
    };
    if (!walked) {
        auto destination = std::make_shared<UniqueFd>(::fcntl(base, F_DUPFD_CLOEXEC, 0));
        if (!destination->IsOpen()) {
            failure.Error = errno;
            return ZipWriteError;
        }
        walked = std::move(destination);
        keep({}, walked);
    }
    for (; level < ends.size(); ++level) {
        const size_t from = level == 0 ? 0 : ends[level - 1] + 1;
        const std::string name = key.substr(from, ends[level] - from);
        UniqueFd next;
        if (const ZipStatus status = EnterFolder(base, *walked, name, next, failure.Error);
            status != ZipOk) {
            failure.Path = ShownPath(std::string_view(key).substr(0, ends[level]));
            return status;
        }
        walked = std::make_shared<UniqueFd>(std::move(next));
        keep(std::string_view(key).substr(0, ends[level]), walked);
    }
    folder = std::move(walked);
    return ZipOk;
}

}  // namespace zip
