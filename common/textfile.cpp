#include "common/textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "common/writeall.h"

namespace common {

std::string_view UpToNul(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

std::string_view SkipUtf8Bom(std::string_view text) {
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    if (text.substr(0, kBom.size()) == kBom) text.remove_prefix(kBom.size());
    return text;
}

namespace {

// Appends the character c in UTF-8.
void AppendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

constexpr uint32_t kReplacement = 0xFFFD;

// The code unit of `width` bytes at text[i].
uint32_t CodeUnit(std::string_view text, size_t i, size_t width, bool bigEndian) {
    uint32_t unit = 0;
    for (size_t b = 0; b < width; ++b) {
        const auto byte = static_cast<unsigned char>(text[i + (bigEndian ? b : width - 1 - b)]);
        unit = unit << 8 | byte;
    }
    return unit;
}

}  // namespace

std::optional<std::string> FromUtf16Or32(std::string_view text) {
    size_t width = 0;
    bool bigEndian = false;
    // The UTF-32 marks first: the little-endian one begins as UTF-16's does.
    if (text.starts_with(std::string_view("\xFF\xFE\0\0", 4))) {
        width = 4;
    } else if (text.starts_with(std::string_view("\0\0\xFE\xFF", 4))) {
        width = 4;
        bigEndian = true;
    } else if (text.starts_with("\xFF\xFE")) {
        width = 2;
    } else if (text.starts_with("\xFE\xFF")) {
        width = 2;
        bigEndian = true;
    } else {
        return std::nullopt;
    }
    std::string out;
    out.reserve(text.size() / width);
    size_t i = width;
    for (; i + width <= text.size(); i += width) {
        uint32_t c = CodeUnit(text, i, width, bigEndian);
        if (width == 2 && c >= 0xD800 && c < 0xDC00 && i + 4 <= text.size()) {
            const uint32_t low = CodeUnit(text, i + 2, 2, bigEndian);
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        if ((c >= 0xD800 && c < 0xE000) || c > 0x10FFFF) c = kReplacement;
        AppendUtf8(out, c);
    }
    if (i < text.size()) AppendUtf8(out, kReplacement);
    return out;
}

bool LooksLikeUtf16(std::string_view text) {
    if (text.size() < 4) return false;
    const auto ascii = [](char c) { return c != '\0' && static_cast<unsigned char>(c) < 0x80; };
    const bool little = ascii(text[0]) && text[1] == '\0' && ascii(text[2]) && text[3] == '\0';
    const bool big = text[0] == '\0' && ascii(text[1]) && text[2] == '\0' && ascii(text[3]);
    return little || big;
}

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    ForEachLine(text, [&](std::string_view line) { lines.emplace_back(line); });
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

namespace {

// An open descriptor, closed on every way out.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int Get() const { return fd_; }

  private:
    int fd_;
};

// Sets *error, when given.
void Tell(ReadError* error, ReadError::Kind kind, int code = 0) {
    if (error) *error = {kind, code};
}

// Opens a regular file for reading. O_NONBLOCK keeps the open of a FIFO from
// waiting for a writer; it is refused right after, as is every file that is
// not regular.
int OpenRegularFile(const std::filesystem::path& path, off_t& size, ReadError* error = nullptr) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (fd < 0) {
        const int code = errno;
        if (code == ENOENT || code == ENOTDIR) {
            Tell(error, ReadError::Kind::Missing);
        } else if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            Tell(error, ReadError::Kind::NotRegularFile);  // a socket, an unreadable folder
        } else {
            Tell(error, ReadError::Kind::Unreadable, code);
        }
        return -1;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        Tell(error, ReadError::Kind::NotRegularFile);
        ::close(fd);
        return -1;
    }
    size = st.st_size;
    return fd;
}

// Reads up to bytes bytes more into out; the count read, 0 at the end, -1 on
// an error.
ssize_t ReadSome(int fd, std::string& out, size_t bytes) {
    const size_t old = out.size();
    out.resize(old + bytes);
    ssize_t got;
    do {
        got = ::read(fd, out.data() + old, bytes);
    } while (got < 0 && errno == EINTR);
    out.resize(old + static_cast<size_t>(std::max<ssize_t>(got, 0)));
    return got;
}

}  // namespace

std::optional<std::string> ReadFileBytes(const std::filesystem::path& path, ReadError* error) {
    off_t size = 0;
    const Descriptor fd(OpenRegularFile(path, size, error));
    if (fd.Get() < 0) return std::nullopt;
    std::string bytes;
    // The size known at the open, then whatever the file grew by since.
    bytes.reserve(static_cast<size_t>(size) + 1);
    for (;;) {
        const size_t spare = bytes.capacity() - bytes.size();
        const size_t room = spare > 0 ? spare : size_t{1} << 16;
        const ssize_t got = ReadSome(fd.Get(), bytes, room);
        if (got < 0) {
            Tell(error, ReadError::Kind::Unreadable, errno);
            return std::nullopt;
        }
        if (got == 0) break;
    }
    return bytes;
}

std::optional<std::vector<std::string>> ReadTextLines(const std::filesystem::path& path,
                                                      size_t maxLines) {
    if (maxLines == std::numeric_limits<size_t>::max()) {
        auto bytes = ReadFileBytes(path);
        if (!bytes) return std::nullopt;
        return SplitLines(SkipUtf8Bom(*bytes));
    }
    // Bounded: read in blocks until the text holds maxLines line ends (a CR
    // at the end of a block may still be the start of a CR LF, so one more
    // than needed is waited for), a NUL or the end of the file.
    off_t size = 0;
    const Descriptor fd(OpenRegularFile(path, size));
    if (fd.Get() < 0) return std::nullopt;
    std::string bytes;
    size_t lineEnds = 0;
    size_t scanned = 0;
    while (lineEnds <= maxLines) {
        const ssize_t got = ReadSome(fd.Get(), bytes, 1 << 12);
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        const size_t nul = bytes.find('\0', scanned);
        for (; scanned < std::min(bytes.size(), nul); ++scanned)
            lineEnds += bytes[scanned] == '\r' || bytes[scanned] == '\n';
        if (nul != std::string::npos) break;
    }
    std::vector<std::string> lines;
    ForEachLine(SkipUtf8Bom(bytes), [&](std::string_view line) {
        lines.emplace_back(line);
        return lines.size() < maxLines;
    });
    return lines;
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
    std::string pattern =
        (folder / std::string(".").append(path.filename().string()).append(".tmp-XXXXXX")).string();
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

    if (common::WriteAll(fd, bytes.data(), bytes.size()) != 0)
        return Fail(error, "cannot write " + temp.Path());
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

void BoundedList::Add(std::string_view item) {
    ++count_;
    if (listedCount_ == kListedItems) return;
    ++listedCount_;
    listed_ += item;
    listed_ += ' ';
}

std::string BoundedList::Text() const {
    if (count_ == listedCount_) return listed_;
    // The list ends in a space already: one space before the ellipsis.
    return listed_ + "... and " + std::to_string(count_ - listedCount_) + " more";
}

}  // namespace common
