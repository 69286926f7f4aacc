// Replacing a draw file the way the updater does, for any writer of one:
// the old file is kept under its first free backup name ("6x52.txt.bak",
// then "6x52.txt.bak[1]" ... "[9999]") as a hard link made without
// replacing anything (a backup never replaces another), then the new bytes
// replace the file atomically (textfile.h: SaveFileAtomically). A file that
// already holds exactly those bytes is left alone and gets no backup.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace common {

inline constexpr int kMaxBackupNumber = 9999;

// The first backup name of drawFileName that exists() says is free; nothing
// when all of them are taken.
std::optional<std::string> BackupName(std::string_view drawFileName,
                                      const std::function<bool(const std::string&)>& exists);

struct ReplaceOutcome {
    enum class Status { Unchanged, Written, Failed } status = Status::Failed;
    std::filesystem::path backup;  // the old file's backup; empty when none was made
    std::string error;             // for Failed: "Error - ...!"
};

ReplaceOutcome ReplaceDrawFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace common
