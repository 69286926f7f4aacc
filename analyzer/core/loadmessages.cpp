/*
 * Reads a draw file into 8-bit text or explains in one sentence why it could not. ReadDrawFileText
 * is the way in: a failed read goes through ReadErrorMessage, which picks the wording by the kind
 * of error and then by the system's error code.
 */
#include "analyzer/core/loadmessages.h"

#include <cerrno>
#include <cstring>

namespace analyzer {

std::string FileNotFoundMessage(const std::string& path) {
    return "Error - file " + path + " not found!";
}

std::string IncorrectLinesMessage(const std::string& badLines) {
    return "Error - incorrect lines: " + badLines;
}

// Works on the text of the path, so symbolic links are not resolved; if the absolute path cannot
// be found, the given one is used. From /home/ann, "data/../6x52.txt" becomes
// "/home/ann/6x52.txt".
std::string MessagePath(const std::filesystem::path& path) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    return (ec ? path : absolute).lexically_normal().string();
}

std::string ReadErrorMessage(const std::filesystem::path& path, const common::ReadError& error) {
    const std::string file = "Error - file " + MessagePath(path);
    switch (error.kind) {
        case common::ReadError::Kind::Missing:
            return FileNotFoundMessage(MessagePath(path));
        case common::ReadError::Kind::NotRegularFile:
            return file + " is not a regular file!";
        case common::ReadError::Kind::Unreadable:
            break;
    }
    if (error.code == EACCES || error.code == EPERM)
        return file + " cannot be read: permission denied!";
    std::string why = std::strerror(error.code);
    // The reason stands in mid-sentence, so "Input/output error" becomes "input/output error".
    if (!why.empty() && why[0] >= 'A' && why[0] <= 'Z')
        why[0] = static_cast<char>(why[0] - 'A' + 'a');
    return file + " cannot be read: " + why + "!";
}

std::optional<std::string> ReadDrawFileText(const std::filesystem::path& path,
                                            std::string* message) {
    common::ReadError error;
    std::optional<std::string> bytes = common::ReadFileBytes(path, &error);
    if (!bytes) {
        *message = ReadErrorMessage(path, error);
        return std::nullopt;
    }
    if (std::optional<std::string> text = common::FromUtf16Or32(*bytes)) return text;
    // Comes after the conversion, so that text already converted is not refused here.
    if (common::LooksLikeUtf16(*bytes)) {
        *message =
            "Error - file " + MessagePath(path) + " is UTF-16 text without a byte order mark!";
        return std::nullopt;
    }
    // Passed on as read: a UTF-8 byte order mark is left for LoadText to skip.
    return bytes;
}

}  // namespace analyzer
