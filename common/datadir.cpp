/*
 * Picks one data folder for a run and reports problems as text instead of throwing them as its own
 * errors. TakeDataDirOption strips the folder option from the arguments, and its result can be
 * passed to OpenDataFolder as the named folder, beside the environment that
 * UserEnvironment::FromProcess reads. OpenDataFolder tries the named folder first, then the
 * installed layout, then the program's own folder. Only the installed case creates folders and
 * copies samples, and it does so in that order, since a copy needs its target folder. An error
 * ends the work early, while a failed sample copy only adds to the warning.
 */
#include "common/datadir.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "common/writeall.h"

namespace common {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kOption = "--data-dir";

std::string FolderError(const fs::path& folder, const std::string& what) {
    return "Error - data folder " + folder.string() + " " + what + "!";
}

// An absolute path without "." and ".." parts and without a trailing
// separator, so that messages show the folder plainly.
fs::path Absolute(const fs::path& path) {
    std::error_code ec;
    // On failure the call yields an empty path and sets ec, so the next line falls back to the
    // path as given.
    fs::path result = fs::absolute(path, ec).lexically_normal();
    if (ec) result = path.lexically_normal();
    // Normalising keeps a trailing separator: "/a/b/" has an empty filename, and its parent path
    // is "/a/b". The root has no relative part and is left as it is.
    if (result.has_relative_path() && !result.has_filename()) result = result.parent_path();
    return result;
}

// Empty when the existing folder can hold the programs' files.
std::string CheckFolder(const fs::path& folder) {
    struct stat st {};
    // stat follows symbolic links, so a link to a folder passes as a folder.
    if (::stat(folder.c_str(), &st) != 0) {
        return FolderError(folder, errno == ENOENT
                                       ? "does not exist"
                                       : std::string("cannot be used: ") + std::strerror(errno));
    }
    if (!S_ISDIR(st.st_mode)) return FolderError(folder, "is not a folder");
    // Creating or renaming a file in a folder needs both write and search permission on it.
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return FolderError(folder, "is not writable");
    return {};
}

// Creates every missing folder on the path with mode 0700; folders that
// exist keep their mode.
std::string CreateFolders(const fs::path& folder) {
    fs::path prefix;
    for (const fs::path& part : folder) {
        prefix /= part;
        // EEXIST is the normal answer for parts already there, starting with "/". It also comes
        // back for a plain file at the end of the path, which is why OpenDataFolder runs
        // CheckFolder afterwards.
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
            return FolderError(folder, std::string("cannot be created: ") + std::strerror(errno));
        }
    }
    return {};
}

// Copies source to target unless target exists, also when it appears while
// the copy is written: the bytes go to a temporary file that is then linked
// under the target's name, which fails rather than replace a file.
std::string CopyIfAbsent(const fs::path& source, const fs::path& target) {
    const auto failed = [&](const std::string& why) {
        return "Error - file " + source.string() + " cannot be copied to " + target.string() +
               ": " + why + "!";
    };
    std::error_code ec;
    // symlink_status does not follow links, so even a dangling link under the target's name counts
    // as present and is left alone.
    if (fs::exists(fs::symlink_status(target, ec))) return {};

    std::ifstream in(source, std::ios::binary);
    if (!in) return failed("it cannot be read");
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return failed("it cannot be read");

    // The temporary file sits beside the target because a hard link cannot cross file systems.
    // mkstemp fills in the X's and opens the file with mode 0600, which the linked target keeps.
    std::string temp = target.string() + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return failed(std::strerror(errno));
    int writeError = common::WriteAll(fd, bytes.data(), bytes.size());
    // The bytes are flushed before the link gives them their final name. The first error is the
    // one kept, and close runs in either case.
    if (writeError == 0 && ::fsync(fd) != 0) writeError = errno;
    if (::close(fd) != 0 && writeError == 0) writeError = errno;
    std::string error;
    if (writeError != 0) {
        error = failed(std::strerror(writeError));
    } else if (::link(temp.c_str(), target.c_str()) != 0 && errno != EEXIST) {
        error = failed(std::strerror(errno));
    }
    ::unlink(temp.c_str());
    return error;
}

}  // namespace

UserEnvironment UserEnvironment::FromProcess() {
    UserEnvironment env;
    if (const char* v = std::getenv("XDG_DATA_HOME")) env.xdgDataHome = v;
    if (const char* v = std::getenv("HOME")) env.home = v;
    // An empty HOME is treated like an unset one. If the lookup fails too, home stays empty.
    if (env.home.empty()) {
        passwd entry{};
        passwd* found = nullptr;
        std::vector<char> buffer(16384);
        if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
            found != nullptr && found->pw_dir != nullptr) {
            // pw_dir points into buffer, so the text is copied into the string before buffer goes
            // away.
            env.home = found->pw_dir;
        }
    }
    return env;
}

DataDirOption TakeDataDirOption(std::vector<std::string>& args) {
    DataDirOption result;
    for (auto it = args.begin(); it != args.end();) {
        if (*it == "--") break;
        std::optional<std::string> value;
        // The last argument to erase: the option itself for "--data-dir=DIR", the one after it for
        // "--data-dir DIR".
        auto last = it;
        if (*it == kOption) {
            if (std::next(it) == args.end() || std::next(it)->empty()) {
                result.error = "Error - --data-dir needs a folder!";
                return result;
            }
            last = std::next(it);
            value = *last;
        } else if (it->starts_with(std::string(kOption) + "=")) {
            value = it->substr(kOption.size() + 1);
            if (value->empty()) {
                result.error = "Error - --data-dir needs a folder!";
                return result;
            }
        }
        if (!value) {
            ++it;
            continue;
        }
        if (result.dir) {
            // The first option has already been erased from args by now, so after an error args
            // may be partly stripped.
            result.error = "Error - --data-dir is given twice!";
            return result;
        }
        result.dir = fs::path(*value);
        // erase invalidates it, so the loop goes on from the iterator returned, which is the
        // argument after the removed ones.
        it = args.erase(it, std::next(last));
    }
    return result;
}

std::optional<fs::path> InstalledShareFolder(const fs::path& programFolder) {
    fs::path bin = programFolder.lexically_normal();
    if (bin.has_relative_path() && !bin.has_filename()) bin = bin.parent_path();
    if (bin.filename() != "bin") return std::nullopt;
    // For "/usr/bin" this is "/usr/share/dravix".
    const fs::path share = bin.parent_path() / "share" / kDataFolderName;
    std::error_code ec;
    if (!fs::is_directory(share, ec)) return std::nullopt;
    return share;
}

std::optional<fs::path> UserDataFolder(const UserEnvironment& env) {
    if (!env.xdgDataHome.empty() && fs::path(env.xdgDataHome).is_absolute())
        return Absolute(fs::path(env.xdgDataHome) / kDataFolderName);
    if (!env.home.empty() && fs::path(env.home).is_absolute())
        return Absolute(fs::path(env.home) / ".local" / "share" / kDataFolderName);
    return std::nullopt;
}

DataFolder OpenDataFolder(const fs::path& programFolder, const std::optional<fs::path>& named,
                          const UserEnvironment& env, const std::vector<std::string>& samples) {
    DataFolder folder;
    if (named) {
        folder.kind = DataFolder::Kind::Named;
        folder.path = Absolute(*named);
        folder.error = CheckFolder(folder.path);
        return folder;
    }
    const std::optional<fs::path> share = InstalledShareFolder(programFolder);
    if (!share) {
        folder.kind = DataFolder::Kind::Beside;
        folder.path = Absolute(programFolder);
        return folder;
    }

    folder.kind = DataFolder::Kind::PerUser;
    const std::optional<fs::path> user = UserDataFolder(env);
    if (!user) {
        folder.error = "Error - no data folder: neither XDG_DATA_HOME nor HOME is set!";
        return folder;
    }
    folder.path = *user;
    folder.error = CreateFolders(folder.path);
    // Existing folders pass CreateFolders untouched, so their type and permissions are tested
    // here.
    if (folder.error.empty()) folder.error = CheckFolder(folder.path);
    if (!folder.error.empty()) return folder;
    for (const std::string& sample : samples) {
        const std::string error = CopyIfAbsent(*share / sample, folder.path / sample);
        // Each failure takes its own line in the warning, and the remaining samples are still
        // tried.
        if (!error.empty()) folder.warning += (folder.warning.empty() ? "" : "\n") + error;
    }
    return folder;
}

}  // namespace common
