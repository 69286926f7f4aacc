#include "textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace common {

std::vector<std::string> SplitLines(std::string_view text) {
    if (const size_t nul = text.find('\0'); nul != std::string_view::npos) {
        text = text.substr(0, nul);
    }
    std::vector<std::string> lines;
    size_t start = 0;
    const size_t n = text.size();
    while (start < n) {
        size_t end = start;
        while (end < n && text[end] != '\r' && text[end] != '\n')
            ++end;
        lines.emplace_back(text.substr(start, end - start));
        if (end < n && text[end] == '\r' && end + 1 < n && text[end + 1] == '\n') ++end;
        start = end + 1;
    }
    return lines;
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

std::optional<std::string> ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

std::optional<std::vector<std::string>> ReadTextLines(const std::filesystem::path& path) {
    // A folder opens as a stream on Linux but is no text file.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return std::nullopt;
    auto bytes = ReadFileBytes(path);
    if (!bytes) return std::nullopt;
    return SplitLines(*bytes);
}

namespace {

// Closes a descriptor and removes a temporary file unless released.
class TempFile {
  public:
    explicit TempFile(std::string path) : path_(std::move(path)) {}
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() {
        if (fd >= 0) ::close(fd);
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    void Release() { path_.clear(); }
    const std::string& Path() const { return path_; }
    int fd = -1;

  private:
    std::string path_;
};

bool Fail(std::string* error, const std::string& what) {
    if (error) *error = what + ": " + std::strerror(errno);
    return false;
}

}  // namespace

bool SaveFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                        std::string* error) {
    const std::filesystem::path folder =
        path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::string pattern = (folder / ("." + path.filename().string() + ".tmp-XXXXXX")).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return Fail(error, "cannot create a temporary file in " + folder.string());
    TempFile temp(pattern);
    temp.fd = fd;

    // The new file gets the old file's mode, or the usual mode of a new file.
    struct stat old {};
    mode_t mode;
    if (::stat(path.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0) return Fail(error, "cannot set the mode of " + temp.Path());

    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, p, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return Fail(error, "cannot write " + temp.Path());
        }
        p += written;
        left -= static_cast<size_t>(written);
    }
    if (::fsync(fd) != 0) return Fail(error, "cannot sync " + temp.Path());
    if (::close(fd) != 0) {
        temp.fd = -1;
        return Fail(error, "cannot close " + temp.Path());
    }
    temp.fd = -1;
    if (::rename(temp.Path().c_str(), path.c_str()) != 0) {
        return Fail(error, "cannot replace " + path.string());
    }
    temp.Release();
    // Make the rename itself durable; a folder that cannot be synced (some
    // file systems refuse) does not undo the replacement.
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

std::string_view TrimControlAndSpace(std::string_view s) {
    size_t b = 0;
    size_t e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= 32)
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32)
        --e;
    return s.substr(b, e - b);
}

}  // namespace common
