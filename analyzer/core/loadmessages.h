// What a load tells when a draw file cannot be used, and the text of one
// that can: each cause has its own message, and every message names the
// file by its absolute path.
//
//     "Error - file /home/ann/6x52.txt not found!"
//     "Error - file /home/ann/6x52.txt is not a regular file!"      a folder, FIFO, device
//     "Error - file /home/ann/6x52.txt cannot be read: permission denied!"
//     "Error - file /home/ann/6x52.txt is UTF-16 text without a byte order mark!"
//
// A text in UTF-16 or UTF-32 with its byte order mark, as Windows editors
// save "Unicode", is read as the same text in UTF-8.
//
// Plain C++.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "common/textfile.h"

namespace analyzer {

// The two messages of a load. badLines: the bad line numbers as listed,
// each followed by one space ("10 7 3 ").
std::string FileNotFoundMessage(const std::string& path);
std::string IncorrectLinesMessage(const std::string& badLines);

// The path as messages show it: absolute, without "." and ".." parts.
std::string MessagePath(const std::filesystem::path& path);

// The message for a file that was not read (common::ReadFileBytes).
std::string ReadErrorMessage(const std::filesystem::path& path, const common::ReadError& error);

// The text of the draw file at path, in 8 bits (UTF-8 where the file was
// UTF-16 or UTF-32), or nothing with *message set.
std::optional<std::string> ReadDrawFileText(const std::filesystem::path& path,
                                            std::string* message);

}  // namespace analyzer
