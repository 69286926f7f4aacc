// Text files as both programs read and write them: 8-bit text split into
// lines, and files replaced atomically.
//
// Reading costs the file's bytes and nothing per line: ForEachLine hands out
// each line as a view into the text. Only regular files are read; a device,
// a FIFO or a folder is never opened for reading.
#pragma once

#include <cstddef>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace common {

// The text up to its first NUL byte (a NUL ends the text).
std::string_view UpToNul(std::string_view text);

// The text without a UTF-8 byte order mark at its start, as Windows editors
// write one.
std::string_view SkipUtf8Bom(std::string_view text);

// A text that a byte order mark says is UTF-16 or UTF-32 (little or big
// endian), as UTF-8 without the mark; nothing for any other text. A code
// unit that encodes no character (a lone surrogate, an odd byte at the end)
// becomes U+FFFD.
std::optional<std::string> FromUtf16Or32(std::string_view text);

// Whether a text without a byte order mark looks like UTF-16: its first two
// characters are ASCII, each with a NUL byte beside it.
bool LooksLikeUtf16(std::string_view text);

// Calls line(std::string_view) for each line of text, in order. CR LF, a
// lone CR and a lone LF each end a line; the last line may lack a line end
// (and a final line end adds no empty line); a NUL byte ends the text. The
// views point into text. line may return false to stop early (any other
// result, or none, goes on).
template <typename Line>
void ForEachLine(std::string_view text, Line&& line) {
    text = UpToNul(text);
    const size_t n = text.size();
    size_t start = 0;
    while (start < n) {
        size_t end = start;
        while (end < n && text[end] != '\r' && text[end] != '\n')
            ++end;
        if constexpr (std::is_same_v<decltype(line(text)), bool>) {
            if (!line(text.substr(start, end - start))) return;
        } else {
            line(text.substr(start, end - start));
        }
        if (end < n && text[end] == '\r' && end + 1 < n && text[end + 1] == '\n') ++end;
        start = end + 1;
    }
}

// The lines of text (ForEachLine) as strings.
std::vector<std::string> SplitLines(std::string_view text);

// The lines as a text file: each followed by CR LF, the last one too.
std::string JoinLines(const std::vector<std::string>& lines);

// Why a file was not read.
struct ReadError {
    enum class Kind {
        Missing,         // nothing of that name (or a folder on the way is missing)
        NotRegularFile,  // a folder, a FIFO, a device, a socket
        Unreadable,      // it cannot be opened or read: code says why
    };
    Kind kind = Kind::Missing;
    int code = 0;  // the errno value, for Unreadable
};

// The whole file, or nothing when it cannot be opened or read or is not a
// regular file; then *error (when given) says why.
std::optional<std::string> ReadFileBytes(const std::filesystem::path& path,
                                         ReadError* error = nullptr);

// The file's lines (ForEachLine), without a UTF-8 byte order mark at the
// start; at most maxLines of them, and then only as much of the file is read
// as those lines need. Nothing when ReadFileBytes would give nothing.
std::optional<std::vector<std::string>> ReadTextLines(
    const std::filesystem::path& path, size_t maxLines = std::numeric_limits<size_t>::max());

// Replaces the file with the given bytes so that the file is, at every
// moment, either the old one whole or the new one whole: the bytes go to a
// temporary file in the same folder, are synced, and the temporary file is
// renamed over the target. An existing file's permissions are kept. On
// failure the target is untouched, no temporary file is left, and *error
// (when given) says why.
bool SaveFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                        std::string* error = nullptr);

// Characters with codes 0 to 32 removed from both ends.
std::string_view TrimControlAndSpace(std::string_view s);

// A list of items for a message, bounded whatever the count: the first
// kListedItems items, each followed by one space ("10 7 3 "), then, when
// there were more, "... and N more" (N: the items not listed), so the
// list reads "10 7 3 ... and 5 more".
class BoundedList {
  public:
    static constexpr size_t kListedItems = 100;

    void Add(std::string_view item);
    // Counts n items more that are not listed, whatever the room left.
    void AddUnlisted(size_t n) { count_ += n; }
    bool Empty() const { return count_ == 0; }
    size_t Count() const { return count_; }
    std::string Text() const;

  private:
    std::string listed_;
    size_t listedCount_ = 0;
    size_t count_ = 0;
};

}  // namespace common
