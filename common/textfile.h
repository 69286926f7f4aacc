// Text files as both programs read and write them: 8-bit text split into
// lines, and files replaced atomically.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace common {

// Splits text into lines. CR LF, a lone CR and a lone LF each end a line; the
// last line may lack a line end (and a final line end adds no empty line); a
// NUL byte ends the text.
std::vector<std::string> SplitLines(std::string_view text);

// The lines as a text file: each followed by CR LF, the last one too.
std::string JoinLines(const std::vector<std::string>& lines);

// The whole file, or nothing when it cannot be opened or read.
std::optional<std::string> ReadFileBytes(const std::filesystem::path& path);

// ReadFileBytes + SplitLines.
std::optional<std::vector<std::string>> ReadTextLines(const std::filesystem::path& path);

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

}  // namespace common
