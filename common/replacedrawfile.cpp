/*
 * Replaces a draw file's content while keeping the old file beside it under a free backup name.
 * ReplaceDrawFile settles the backup first, through BackupName, and only then lets
 * SaveFileAtomically rename the new bytes over the path. A path where nothing exists skips the
 * backup, so Written can come with an empty backup. Early returns leave the status at its default,
 * Failed.
 */
#include "common/replacedrawfile.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "common/textfile.h"

namespace common {

namespace fs = std::filesystem;

std::optional<std::string> BackupName(std::string_view drawFileName,
                                      const std::function<bool(const std::string&)>& exists) {
    const std::string base = std::string(drawFileName) + ".bak";
    if (!exists(base)) return base;
    for (int n = 1; n <= kMaxBackupNumber; ++n) {
        // With "6x52.txt.bak" and "6x52.txt.bak[1]" taken, n = 2 gives "6x52.txt.bak[2]".
        std::string name = base + "[" + std::to_string(n) + "]";
        if (!exists(name)) return name;
    }
    return std::nullopt;
}

ReplaceOutcome ReplaceDrawFile(const fs::path& path, std::string_view bytes) {
    ReplaceOutcome outcome;
    std::error_code ec;
    // Does not follow a symbolic link, so a link at path is refused below even when it points to a
    // regular file.
    const fs::file_status status = fs::symlink_status(path, ec);
    if (fs::exists(status)) {
        if (!fs::is_regular_file(status)) {
            outcome.error = "Error - " + path.string() + " is not a regular file!";
            return outcome;
        }
        const std::optional<std::string> old = ReadFileBytes(path);
        // An old file that cannot be read counts as different and goes on to the backup.
        if (old && *old == bytes) {
            outcome.status = ReplaceOutcome::Status::Unchanged;
            return outcome;
        }
        const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
        const std::string fileName = path.filename().string();
        // A name taken between the look and the link moves on to the next.
        for (int tries = 0; tries <= kMaxBackupNumber + 1 && outcome.backup.empty(); ++tries) {
            const std::optional<std::string> name = BackupName(fileName, [&](const std::string& n) {
                std::error_code e;
                // A dangling symbolic link also counts as a taken name.
                return fs::exists(fs::symlink_status(folder / n, e));
            });
            if (!name) {
                outcome.error = "Error - no free backup name for " + path.string() + "!";
                return outcome;
            }
            const fs::path target = folder / *name;
            // Both names now share one inode; the later rename redirects only path, so the backup
            // keeps the old bytes.
            if (::link(path.c_str(), target.c_str()) == 0) {
                outcome.backup = target;
            } else if (errno != EEXIST) {
                // No links here: a copy made under the name, never over a file.
                fs::copy_file(path, target, fs::copy_options::none, ec);
                // On file_exists the backup stays empty, and the loop looks for another name.
                if (ec && ec != std::errc::file_exists) {
                    outcome.error = "Error - " + path.string() + " cannot be kept as " +
                                    target.string() + ": " + ec.message() + "!";
                    return outcome;
                }
                if (!ec) outcome.backup = target;
            }
        }
        if (outcome.backup.empty()) {
            outcome.error = "Error - no free backup name for " + path.string() + "!";
            return outcome;
        }
    }
    std::string error;
    if (!SaveFileAtomically(path, bytes, &error)) {
        // The old file is still there whole: its new backup goes again.
        if (!outcome.backup.empty()) fs::remove(outcome.backup, ec);
        outcome.backup.clear();
        outcome.error = "Error - " + path.string() + " cannot be written: " + error + "!";
        return outcome;
    }
    outcome.status = ReplaceOutcome::Status::Written;
    return outcome;
}

}  // namespace common
