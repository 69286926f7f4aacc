#include "updaterun.h"

#include <chrono>
#include <optional>

#include "decisions.h"
#include "textfile.h"

namespace updater {
namespace fs = std::filesystem;

namespace {

bool Exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// The downloaded archive, removed on every way out of the run once saved.
class TempArchive {
  public:
    explicit TempArchive(fs::path path) : path_(std::move(path)) {}
    TempArchive(const TempArchive&) = delete;
    TempArchive& operator=(const TempArchive&) = delete;
    ~TempArchive() { Remove(); }

    bool Save(const std::string& bytes) {
        saved_ = common::SaveFileAtomically(path_, bytes);
        return saved_;
    }
    void Remove() {
        if (!saved_) return;
        std::error_code ec;
        fs::remove(path_, ec);
        saved_ = false;
    }
    const fs::path& Path() const { return path_; }

  private:
    fs::path path_;
    bool saved_ = false;
};

std::string RenameFailedMessage(const fs::path& from, const fs::path& to) {
    return "Error - file " + from.string() + " cannot be renamed to " + to.string() + "!";
}

// Sets the file's last-write time to now, at the resolution of a DOS date
// and time. A file that cannot be stamped keeps its time.
void StampWithCurrentTime(const fs::path& path) {
    const auto now = AtDosResolution(std::chrono::system_clock::now());
    std::error_code ec;
    fs::last_write_time(path, std::chrono::file_clock::from_sys(now), ec);
}

}  // namespace

void RenameFile(const fs::path& from, const fs::path& to, std::error_code& ec) {
    fs::rename(from, to, ec);
}

RunOutcome RunUpdate(const DrawFileTarget& target, RunServices& services) {
    RunHost& host = services.host;
    const fs::path& folder = target.folder;
    host.ClearMemberNames();

    // Download. A failed GET touches nothing.
    const std::string url = host.UrlText();
    const HttpReply reply = services.http.Get(url, RefererFor(url));
    if (!reply.ok) {
        host.ShowMessage("Error");
        return RunOutcome::DownloadFailed;
    }
    TempArchive archive(folder / kTempArchiveName);
    if (!archive.Save(reply.body)) {
        host.ShowMessage("Error - file " + archive.Path().string() + " cannot be written!");
        return RunOutcome::ArchiveNotSaved;
    }

    // List, choose the result member, extract. The member must come out of
    // this archive as a plain file of the folder before anything else moves.
    std::vector<std::string> names;
    services.reader.ListArchive(archive.Path(), "*.*", [&](const std::string& name) {
        names.push_back(name);
        host.AddMemberName(name);
    });
    const std::string chosen = ChooseMember(names);
    const std::string mask = host.MaskText();
    const fs::path member = folder / chosen;
    const bool extractable = IsPlainMemberName(chosen) && services.reader.MatchMask(mask, chosen);
    if (extractable) {
        // An older file of that name must not pass for the member.
        std::error_code ec;
        fs::remove(member, ec);
        services.reader.ExtractMatching(archive.Path(), folder, mask);
    }
    std::error_code ec;
    if (!extractable || !fs::is_regular_file(fs::symlink_status(member, ec))) {
        host.ShowMessage("Error - file " + chosen + " not found in archive!");
        return RunOutcome::MemberNotFound;
    }

    // Keep the old draw file under its first free backup name.
    const fs::path drawFile = folder / target.drawFileName;
    std::optional<fs::path> backup;
    if (Exists(drawFile)) {
        const auto name = BackupName(target.drawFileName, [&](const std::string& candidate) {
            return Exists(folder / candidate);
        });
        if (!name) {
            host.ShowMessage("Error - no free backup name for " + drawFile.string() + "!");
            return RunOutcome::NoBackupName;
        }
        services.rename(drawFile, folder / *name, ec);
        if (ec) {
            host.ShowMessage(RenameFailedMessage(drawFile, folder / *name));
            return RunOutcome::BackupFailed;
        }
        backup = folder / *name;
    }

    // Undoes what of the two renames was done: the member under its own name
    // again, the old draw file back in its place.
    const auto restore = [&] {
        std::error_code ignored;
        services.rename(drawFile, member, ignored);
        if (backup) services.rename(*backup, drawFile, ignored);
    };

    services.rename(member, drawFile, ec);
    if (ec) {
        restore();
        host.ShowMessage(RenameFailedMessage(member, drawFile));
        return RunOutcome::ResultRenameFailed;
    }
    archive.Remove();
    StampWithCurrentTime(drawFile);

    if (!ConvertDrawFile(target, host.Format2Checked(), host)) {
        restore();
        return RunOutcome::ConvertFailed;
    }
    return RunOutcome::Converted;
}

}  // namespace updater
