#include "updater/core/updaterun.h"

#include <optional>
#include <utility>
#include <vector>

#include "common/textfile.h"
#include "updater/core/decisions.h"
#include "updater/core/folderlock.h"
#include "updater/core/messages.h"

namespace updater {
namespace fs = std::filesystem;

namespace {

bool Exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// Whether the folder's file system has less room left than a file of the
// given size needs: how a failed write tells a full disk from the rest.
bool DiskFull(const fs::path& folder, int64_t needed) {
    std::error_code ec;
    const fs::space_info space = fs::space(folder, ec);
    return !ec && static_cast<int64_t>(space.available) < std::max<int64_t>(needed, 1);
}

// The downloaded archive, removed on every way out of the run once saved.
// It is created anew (never through a name that is there: the leftovers of
// earlier runs are gone by then).
class TempArchive {
  public:
    explicit TempArchive(fs::path path) : path_(std::move(path)) {}
    TempArchive(const TempArchive&) = delete;
    TempArchive& operator=(const TempArchive&) = delete;
    ~TempArchive() { Remove(); }

    bool Save(const std::string& bytes) {
        std::error_code ec;
        WriteNewFile(path_, bytes, false, ec, 0600);
        saved_ = !ec;
        return saved_;
    }
    void Remove() {
        if (!saved_) return;
        std::error_code ec;
        RemoveFile(path_, ec);
        saved_ = false;
    }
    const fs::path& Path() const { return path_; }

  private:
    fs::path path_;
    bool saved_ = false;
};

// A private folder inside the program folder where the members are
// extracted (its "members" folder) and the new draw file is written before
// anything of the user's changes; removed with what is left in it on every
// way out.
class StagingFolder {
  public:
    explicit StagingFolder(const fs::path& folder) {
        std::error_code ec;
        path_ = MakeTempFolder(folder, ".updater-", ec);
        if (path_.empty()) return;
        MakeFolder(Members(), ec);
        if (ec) Remove();
    }
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    ~StagingFolder() { Remove(); }
    bool IsValid() const { return !path_.empty(); }
    const fs::path& Path() const { return path_; }
    fs::path Members() const { return path_ / "members"; }

  private:
    void Remove() {
        std::error_code ec;
        if (!path_.empty()) RemoveTree(path_, ec);
        path_.clear();
    }
    fs::path path_;
};

// Removes what runs of the folder that died left behind (IsLeftoverName):
// their staging folders and downloads. Called under the folder's lock, so
// that no living run's files are among them.
void RemoveLeftovers(const fs::path& folder) {
    std::vector<std::pair<fs::path, bool>> leftovers;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        std::error_code ignored;
        const fs::file_status status = entry.symlink_status(ignored);
        const bool isFolder = fs::is_directory(status);
        if ((isFolder || fs::is_regular_file(status)) &&
            IsLeftoverName(entry.path().filename().string(), isFolder))
            leftovers.emplace_back(entry.path(), isFolder);
    }
    for (const auto& [path, isFolder] : leftovers) {
        std::error_code ignored;
        if (isFolder)
            RemoveTree(path, ignored);
        else
            RemoveFile(path, ignored);
    }
}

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

// Moves the plain files of the staging folder's members but the result
// member (it became the draw file) into the folder, replacing files of the
// same names but never a draw file, a backup or a file of the run's own
// (MemberMayReplace); a member that cannot be moved is dropped with the
// staging folder.
void MoveOtherMembers(const fs::path& members, const std::string& chosen, const fs::path& folder,
                      const RenameFunction& rename) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(members, ec)) {
        std::error_code ignored;
        std::string name = entry.path().filename().string();
        if (entry.is_regular_file(ignored) && !entry.is_symlink(ignored) && name != chosen &&
            MemberMayReplace(name))
            names.push_back(std::move(name));
    }
    for (const std::string& name : names) {
        std::error_code ignored;
        rename(members / name, folder / name, ignored);
    }
}

// Whether a link(2) failed because the file system makes no hard links
// (or no more of them to this file).
bool NoHardLinks(const std::error_code& ec) {
    return ec == std::errc::operation_not_permitted || ec == std::errc::operation_not_supported ||
           ec == std::errc::not_supported || ec == std::errc::too_many_links ||
           ec == std::errc::function_not_supported;
}

// Whether a no-replace rename failed because the file system cannot do it.
bool NoNoReplaceRename(const std::error_code& ec) {
    return ec == std::errc::invalid_argument || ec == std::errc::function_not_supported ||
           ec == std::errc::operation_not_supported || ec == std::errc::not_supported;
}

// The old draw file kept under a backup name, or why it could not be.
struct Backup {
    fs::path path;  // empty: failed
    RunOutcome failure = RunOutcome::BackupFailed;
    std::string message;
};

// Keeps the draw file under its first free backup name, without replacing
// anything: a hard link to it; where the file system has none, a synced
// copy in the staging folder renamed to the name without replacing, or, where
// no rename can do that, a copy made under the name itself (created
// exclusively). A name taken meanwhile moves on to the next free one.
Backup KeepBackup(const fs::path& folder, const std::string& drawFileName, const fs::path& staging,
                  RunServices& services) {
    const fs::path drawFile = folder / drawFileName;
    Backup backup;
    for (int tries = 0; tries <= kMaxBackupNumber + 1; ++tries) {
        const auto name = BackupName(
            drawFileName, [&](const std::string& candidate) { return Exists(folder / candidate); });
        if (!name) {
            backup.failure = RunOutcome::NoBackupName;
            backup.message = "Error - no free backup name for " + drawFile.string() + "!";
            return backup;
        }
        const fs::path target = folder / *name;
        backup.message = BackupFailedMessage(drawFile, target);
        std::error_code ec;
        services.link(drawFile, target, ec);
        if (!ec) {
            backup.path = target;
            return backup;
        }
        if (ec == std::errc::file_exists) continue;
        if (!NoHardLinks(ec)) return backup;

        const fs::path copy = staging / "backup";
        CopyToNewFile(drawFile, copy, ec);
        if (ec) return backup;
        services.renameNoReplace(copy, target, ec);
        if (ec) {
            std::error_code ignored;
            RemoveFile(copy, ignored);
            if (NoNoReplaceRename(ec)) CopyToNewFile(drawFile, target, ec);
        }
        if (!ec) {
            backup.path = target;
            return backup;
        }
        if (ec != std::errc::file_exists) return backup;
    }
    return backup;
}

RunReport RunSteps(const DrawFileTarget& target, RunServices& services) {
    RunHost& host = services.host;
    const Limits& limits = services.limits;
    const fs::path& folder = target.folder;
    const auto fail = [&](RunOutcome outcome, const std::string& message) {
        host.ShowMessage(message);
        return RunReport{outcome, {}};
    };
    const auto stopped = [&] { return RunReport{RunOutcome::Stopped, {}}; };
    host.ClearMemberNames();

    // One run of the folder at a time, from before the download to the end
    // (the lock is the last thing let go).
    FolderLock lock;
    bool waitShown = false;
    const fs::path lockFile = folder / kLockFileName;
    switch (lock.Lock(lockFile, limits.lockWaitMs, [&] {
        if (!waitShown) host.Progress(RunStage::Waiting, 0, -1);
        waitShown = true;
        host.KeepResponsive();
        return !host.StopRequested();
    })) {
        case FolderLock::Status::Locked:
            break;
        case FolderLock::Status::Busy:
            return fail(RunOutcome::Busy, BusyMessage(folder));
        case FolderLock::Status::Stopped:
            return stopped();
        case FolderLock::Status::Failed:
            return fail(RunOutcome::LockFailed, LockFailedMessage(lockFile, lock.Error()));
    }
    RemoveLeftovers(folder);

    // Download. A failed GET touches nothing.
    const std::string url = host.UrlText();
    DownloadOptions options;
    options.maxBytes = limits.maxDownloadBytes;
    options.deadlineMs = limits.downloadDeadlineMs;
    options.stopRequested = [&] { return host.StopRequested(); };
    options.progress = [&](int64_t received, int64_t total) {
        host.Progress(RunStage::Downloading, received, total);
    };
    host.Progress(RunStage::Downloading, 0, -1);
    const HttpReply reply = services.http.Get(url, RefererFor(url), options);
    if (reply.error == DownloadError::Stopped || host.StopRequested()) return stopped();
    if (!reply.Ok()) return fail(RunOutcome::DownloadFailed, DownloadMessage(reply, url, limits));

    TempArchive archive(folder / kTempArchiveName);
    if (!archive.Save(reply.body))
        return fail(RunOutcome::ArchiveNotSaved,
                    WriteMessage(archive.Path().string(),
                                 DiskFull(folder, static_cast<int64_t>(reply.body.size()))));

    // List and choose the result member.
    std::vector<std::string> names;
    std::vector<int64_t> sizes;
    const ReaderStatus listed = services.reader.ListArchive(
        archive.Path(), "*.*", [&](const std::string& name, int64_t size) {
            names.push_back(name);
            sizes.push_back(size);
            host.AddMemberName(name);
        });
    if (listed == ReaderStatus::NotArchive)
        return fail(RunOutcome::NotAnArchive, NotAnArchiveMessage(reply.body, url));
    if (listed != ReaderStatus::Ok)
        return fail(RunOutcome::ArchiveDamaged, ArchiveDamagedMessage(url));
    const std::string chosen = ChooseMember(names);
    const std::string mask = host.MaskText();
    const std::string notFound = "Error - file " + chosen + " not found in archive!";
    if (!IsPlainMemberName(chosen) || !services.reader.MatchMask(mask, chosen))
        return fail(RunOutcome::MemberNotFound, notFound);

    // Extract into the staging folder: nothing of the user's changes yet.
    const StagingFolder staging(folder);
    if (!staging.IsValid())
        return fail(RunOutcome::ExtractFailed,
                    WriteMessage((folder / chosen).string(), DiskFull(folder, 1)));
    const fs::path member = staging.Members() / chosen;
    int64_t memberSize = 0;
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == chosen) memberSize = sizes[i];
    ExtractCallbacks callbacks;
    callbacks.maxBytes = limits.maxExtractBytes;
    callbacks.pump = [&] { host.KeepResponsive(); };
    callbacks.stop = [&] { return host.StopRequested(); };
    callbacks.progress = [&](int64_t written, int64_t size) {
        host.Progress(RunStage::Extracting, written, size);
    };
    host.Progress(RunStage::Extracting, 0, memberSize);
    const ReaderStatus extracted =
        services.reader.ExtractMatching(archive.Path(), staging.Members(), mask, chosen, callbacks);
    if (extracted == ReaderStatus::Stopped || host.StopRequested()) return stopped();
    std::error_code ec;
    if (extracted == ReaderStatus::Ok && !fs::is_regular_file(fs::symlink_status(member, ec)))
        return fail(RunOutcome::MemberNotFound, notFound);
    if (extracted == ReaderStatus::NotFound) return fail(RunOutcome::MemberNotFound, notFound);
    if (extracted != ReaderStatus::Ok)
        return fail(RunOutcome::ExtractFailed,
                    ExtractMessage(extracted, chosen, (folder / chosen).string(),
                                   DiskFull(staging.Path(), memberSize), limits));

    // Convert, still in the staging folder, keeping only the lines that are
    // draws of the game; a result with none, or with more lines that are
    // not than allowed, changes nothing.
    host.Progress(RunStage::Converting, 0, -1);
    const auto size = static_cast<int64_t>(fs::file_size(member, ec));
    if (ec || size > limits.maxResultBytes)
        return fail(RunOutcome::MemberTooLarge, MemberTooLargeMessage(chosen, size, limits));
    const auto source = common::ReadFileBytes(member);
    if (!source) return fail(RunOutcome::ExtractFailed, notFound);
    const bool format2 = host.Format2Checked();
    const ResultCheck check = CheckResult(*source, target.gameIndex, format2);
    if (check.draws == 0) return fail(RunOutcome::NoDraws, NoDrawsMessage(chosen));
    const auto badLines = static_cast<int64_t>(check.badLines.Count());
    if (badLines > limits.maxBadLines)
        return fail(RunOutcome::NotDraws, NotDrawsMessage(chosen, check, limits.maxBadLines));
    if (badLines > 0) host.ShowNote(LeftOutNote(chosen, check));
    const std::string head = ReadHeadText(folder, target.gameIndex, format2, host);
    RunReport report{RunOutcome::Converted, {}};
    const std::string text =
        ConvertResult(*source, target.gameIndex, format2, head, &report.summary);
    const fs::path drawFile = folder / target.drawFileName;
    const fs::path newDrawFile = staging.Path() / target.drawFileName;
    WriteNewFile(newDrawFile, text, true, ec);
    if (ec)
        return fail(
            RunOutcome::ConvertFailed,
            WriteMessage(drawFile.string(), DiskFull(folder, static_cast<int64_t>(text.size()))));
    StampWithCurrentTime(newDrawFile);
    if (host.StopRequested()) return stopped();

    // From here on the user's files change; the run is no longer stopped.
    // The old draw file first gets its backup name as a second name, so
    // that the one rename below leaves either file whole under the draw
    // file's name, and the old bytes under the backup's.
    host.Progress(RunStage::Replacing, 0, -1);
    std::optional<fs::path> backup;
    if (Exists(drawFile)) {
        Backup kept = KeepBackup(folder, target.drawFileName, staging.Path(), services);
        if (kept.path.empty()) return fail(kept.failure, kept.message);
        backup = kept.path;
        SyncFolder(folder);
    }
    services.rename(newDrawFile, drawFile, ec);
    if (ec) {
        std::error_code ignored;
        if (backup) RemoveFile(*backup, ignored);  // the draw file is still the old one
        return fail(RunOutcome::ResultRenameFailed, RenameFailedMessage(newDrawFile, drawFile));
    }
    SyncFolder(folder);
    MoveOtherMembers(staging.Members(), chosen, folder, services.rename);
    archive.Remove();

    host.Progress(RunStage::Notifying, 0, -1);
    host.NotifyAnalyzers();
    return report;
}

}  // namespace

RunReport RunUpdate(const DrawFileTarget& target, RunServices& services) {
    // Nothing escapes to the caller (a Qt slot, where an exception would end
    // the program): the steps' own objects clean up as it passes.
    try {
        return RunSteps(target, services);
    } catch (const std::exception& e) {
        services.host.ShowMessage(std::string("Error - the update stopped: ") + e.what());
    } catch (...) {
        services.host.ShowMessage("Error - the update stopped.");
    }
    return {RunOutcome::Unexpected, {}};
}

}  // namespace updater
