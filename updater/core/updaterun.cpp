#include "updater/core/updaterun.h"

#include <stdlib.h>

#include <optional>

#include "common/textfile.h"
#include "updater/core/decisions.h"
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

// A private folder inside the program folder where the members are
// extracted and the new draw file is written before anything of the user's
// changes; removed with what is left in it on every way out.
class StagingFolder {
  public:
    explicit StagingFolder(const fs::path& folder) {
        std::string pattern = (folder / ".updater-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    ~StagingFolder() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    bool IsValid() const { return !path_.empty(); }
    const fs::path& Path() const { return path_; }

  private:
    fs::path path_;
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

// Moves the plain files of the staging folder (the other extracted members)
// into the folder, replacing files of the same names; a member that cannot
// be moved is dropped with the staging folder.
void MoveOtherMembers(const fs::path& staging, const fs::path& folder,
                      const RenameFunction& rename) {
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(staging, ec)) {
        std::error_code ignored;
        if (entry.is_regular_file(ignored) && !entry.is_symlink(ignored))
            rename(entry.path(), folder / entry.path().filename(), ignored);
    }
}

}  // namespace

void RenameFile(const fs::path& from, const fs::path& to, std::error_code& ec) {
    fs::rename(from, to, ec);
}

namespace {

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
    const fs::path member = staging.Path() / chosen;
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
        services.reader.ExtractMatching(archive.Path(), staging.Path(), mask, chosen, callbacks);
    if (extracted == ReaderStatus::Stopped || host.StopRequested()) return stopped();
    std::error_code ec;
    if (extracted == ReaderStatus::Ok && !fs::is_regular_file(fs::symlink_status(member, ec)))
        return fail(RunOutcome::MemberNotFound, notFound);
    if (extracted == ReaderStatus::NotFound) return fail(RunOutcome::MemberNotFound, notFound);
    if (extracted != ReaderStatus::Ok)
        return fail(RunOutcome::ExtractFailed,
                    ExtractMessage(extracted, chosen, (folder / chosen).string(),
                                   DiskFull(staging.Path(), memberSize), limits));

    // Convert, still in the staging folder.
    host.Progress(RunStage::Converting, 0, -1);
    const auto size = static_cast<int64_t>(fs::file_size(member, ec));
    if (ec || size > limits.maxResultBytes)
        return fail(RunOutcome::MemberTooLarge, MemberTooLargeMessage(chosen, size, limits));
    const auto source = common::ReadFileBytes(member);
    if (!source) return fail(RunOutcome::ExtractFailed, notFound);
    const bool format2 = host.Format2Checked();
    const std::string head = ReadHeadText(folder, target.gameIndex, format2, host);
    RunReport report{RunOutcome::Converted, {}};
    const std::string text = ConvertText(*source, target.gameIndex, format2, head, &report.summary);
    if (report.summary.sourceDraws == 0) return fail(RunOutcome::NoDraws, NoDrawsMessage(chosen));
    const fs::path drawFile = folder / target.drawFileName;
    const fs::path newDrawFile = staging.Path() / target.drawFileName;
    if (!common::SaveFileAtomically(newDrawFile, text))
        return fail(
            RunOutcome::ConvertFailed,
            WriteMessage(drawFile.string(), DiskFull(folder, static_cast<int64_t>(text.size()))));
    StampWithCurrentTime(newDrawFile);
    if (host.StopRequested()) return stopped();

    // From here on the user's files change; the run is no longer stopped.
    host.Progress(RunStage::Replacing, 0, -1);
    std::optional<fs::path> backup;
    if (Exists(drawFile)) {
        const auto name = BackupName(target.drawFileName, [&](const std::string& candidate) {
            return Exists(folder / candidate);
        });
        if (!name)
            return fail(RunOutcome::NoBackupName,
                        "Error - no free backup name for " + drawFile.string() + "!");
        services.rename(drawFile, folder / *name, ec);
        if (ec)
            return fail(RunOutcome::BackupFailed, RenameFailedMessage(drawFile, folder / *name));
        backup = folder / *name;
    }
    services.rename(newDrawFile, drawFile, ec);
    if (ec) {
        std::error_code ignored;
        if (backup) services.rename(*backup, drawFile, ignored);
        return fail(RunOutcome::ResultRenameFailed, RenameFailedMessage(newDrawFile, drawFile));
    }
    fs::remove(member, ec);  // it became the draw file
    MoveOtherMembers(staging.Path(), folder, services.rename);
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
