#include "updater/core/updaterun.h"

#include <optional>
#include <utility>
#include <vector>

#include "common/importer.h"
#include "common/textfile.h"
#include "updater/core/decisions.h"
#include "updater/core/folderlock.h"
#include "updater/core/games.h"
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

// What the run has to say, kept until it has let go of the folder's lock
// and then handed to the host in the order it was said: a message box
// waiting for a click never holds the folder.
class RunMessages {
  public:
    void Message(std::string text) { items_.push_back({Kind::Message, std::move(text)}); }
    void Note(std::string text) { items_.push_back({Kind::Note, std::move(text)}); }
    void HeadFileNotFound(const fs::path& folder) {
        items_.push_back({Kind::HeadFileNotFound, folder.string()});
    }
    void DeliverTo(RunHost& host) {
        for (const Item& item : items_) {
            switch (item.kind) {
                case Kind::Message:
                    host.ShowMessage(item.text);
                    break;
                case Kind::Note:
                    host.ShowNote(item.text);
                    break;
                case Kind::HeadFileNotFound:
                    host.HeadFileNotFound(item.text);
                    break;
            }
        }
        items_.clear();
    }

  private:
    enum class Kind { Message, Note, HeadFileNotFound };
    struct Item {
        Kind kind;
        std::string text;
    };
    std::vector<Item> items_;
};

// A member of the archive that matches the mask, as the run found it once
// extracted into the staging folder.
struct Candidate {
    std::string name;
    int64_t size = 0;        // as the listing gives it
    bool extracted = false;  // written whole into the staging folder
    bool tooLarge = false;   // larger than a result may be: not read
    ResultCheck check;       // its lines as draws of the game
    std::optional<DrawStamp> newest;
};

// Reads an extracted candidate and finds its newest draw.
void ReadCandidate(Candidate& candidate, const fs::path& members, int gameIndex, bool format2,
                   const Limits& limits, const common::Game* importGame) {
    const fs::path path = members / candidate.name;
    std::error_code ec;
    candidate.extracted = fs::is_regular_file(fs::symlink_status(path, ec));
    if (!candidate.extracted) return;
    const auto size = static_cast<int64_t>(fs::file_size(path, ec));
    candidate.size = ec ? -1 : size;
    candidate.tooLarge = ec || size > limits.maxResultBytes;
    if (candidate.tooLarge) return;
    const auto source = common::ReadFileBytes(path);
    if (!source) {
        candidate.extracted = false;
        return;
    }
    if (importGame) {
        const common::ImportResult imported = common::ImportHistory(*source, *importGame, {});
        candidate.check.draws = static_cast<int64_t>(imported.draws.size());
        if (!imported.draws.empty())
            candidate.newest = DrawStamp{imported.draws.front().number,
                                         common::DateToken(imported.draws.front().date)};
        return;
    }
    candidate.check = CheckResult(*source, gameIndex, format2);
    if (candidate.check.draws == 0) return;
    ConvertSummary summary;
    ConvertResult(*source, gameIndex, format2, {}, &summary);
    candidate.newest = DrawStamp{summary.newestNumber, summary.newestDate};
}

// The note on the candidates that were not used; empty when there were none.
std::string OtherCandidatesText(const std::string& mask, const std::vector<Candidate>& candidates,
                                size_t chosen) {
    if (candidates.size() < 2 || !candidates[chosen].newest) return {};
    std::vector<OtherCandidate> others;
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (i == chosen) continue;
        const Candidate& c = candidates[i];
        others.push_back({c.name, c.newest,
                          !c.extracted ? "could not be extracted"
                          : c.tooLarge ? "too large to be a draw file"
                                       : ""});
    }
    return OtherCandidatesNote(mask, candidates[chosen].name, *candidates[chosen].newest, others);
}

RunReport RunSteps(const DrawFileTarget& target, RunServices& services, RunMessages& messages) {
    RunHost& host = services.host;
    const Limits& limits = services.limits;
    const fs::path& folder = target.folder;
    const auto fail = [&](RunOutcome outcome, const std::string& message) {
        messages.Message(message);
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

    std::vector<std::string> names;
    std::vector<Candidate> candidates;
    const std::string mask = host.MaskText();
    ReaderStatus extracted = ReaderStatus::Ok;
    std::optional<StagingFolder> stagingFolder;
    if (target.importGame && !LooksLikeZip(reply.body)) {
        // A source of the user's own that is the history file itself.
        stagingFolder.emplace(folder);
        const StagingFolder& staging = *stagingFolder;
        const std::string name = SourceFileName(url);
        std::error_code ec;
        if (staging.IsValid()) WriteNewFile(staging.Members() / name, reply.body, false, ec);
        if (!staging.IsValid() || ec)
            return fail(RunOutcome::ExtractFailed,
                        WriteMessage((folder / name).string(),
                                     DiskFull(folder, static_cast<int64_t>(reply.body.size()))));
        host.AddMemberName(name);
        candidates.push_back(Candidate{
            name, static_cast<int64_t>(reply.body.size()), false, false, {}, std::nullopt});
    } else {
        // List; the candidates are the members that match the mask.
        const ReaderStatus listed = services.reader.ListArchive(
            archive.Path(), "*.*", [&](const std::string& name, int64_t size) {
                names.push_back(name);
                host.AddMemberName(name);
                if (IsSafeMemberName(name) && services.reader.MatchMask(mask, name))
                    candidates.push_back(Candidate{name, size, false, false, {}, std::nullopt});
            });
        if (listed == ReaderStatus::NotArchive)
            return fail(RunOutcome::NotAnArchive, NotAnArchiveMessage(reply.body, url));
        if (listed != ReaderStatus::Ok)
            return fail(RunOutcome::ArchiveDamaged, ArchiveDamagedMessage(url));
        if (candidates.empty())
            return fail(RunOutcome::MemberNotFound, NoMatchingMemberMessage(mask, names));
        // Extract them into the staging folder: nothing of the user's changes yet.
        stagingFolder.emplace(folder);
        const StagingFolder& staging = *stagingFolder;
        if (!staging.IsValid())
            return fail(
                RunOutcome::ExtractFailed,
                WriteMessage((folder / candidates.front().name).string(), DiskFull(folder, 1)));
        std::vector<std::string> wanted;
        int64_t wantedSize = 0;
        for (const Candidate& c : candidates) {
            wanted.push_back(c.name);
            wantedSize += c.size;
        }
        ExtractCallbacks callbacks;
        callbacks.maxBytes = limits.maxExtractBytes;
        callbacks.pump = [&] { host.KeepResponsive(); };
        callbacks.stop = [&] { return host.StopRequested(); };
        callbacks.progress = [&](int64_t written, int64_t size) {
            host.Progress(RunStage::Extracting, written, size);
        };
        host.Progress(RunStage::Extracting, 0, wantedSize);
        extracted = services.reader.ExtractMatching(archive.Path(), staging.Members(), mask, wanted,
                                                    callbacks);
        if (extracted == ReaderStatus::Stopped || host.StopRequested()) return stopped();
    }
    const StagingFolder& staging = *stagingFolder;

    // Choose the result: the candidate whose newest draw is newest. It is
    // converted, still in the staging folder, keeping only the lines that
    // are draws of the game; a result with none, or with more lines that
    // are not than allowed, changes nothing.
    host.Progress(RunStage::Converting, 0, -1);
    const bool format2 = host.Format2Checked();
    for (Candidate& c : candidates)
        ReadCandidate(c, staging.Members(), target.gameIndex, format2, limits, target.importGame);
    std::vector<MemberCandidate> ranked;
    for (const Candidate& c : candidates)
        ranked.push_back({c.name, c.newest});
    size_t chosenIndex = *ChooseResultMember(ranked);
    // When none holds a draw, a member that could not be read tells more
    // than one that was read and holds none.
    if (!candidates[chosenIndex].newest) {
        for (size_t i = 0; i < candidates.size(); ++i) {
            if (!candidates[i].extracted || candidates[i].tooLarge) {
                chosenIndex = i;
                break;
            }
        }
    }
    const Candidate& chosen = candidates[chosenIndex];
    if (!chosen.extracted) {
        const ReaderStatus why = extracted == ReaderStatus::Ok ? ReaderStatus::NotFound : extracted;
        return fail(
            why == ReaderStatus::NotFound ? RunOutcome::MemberNotFound : RunOutcome::ExtractFailed,
            ExtractMessage(why, chosen.name, (folder / chosen.name).string(),
                           DiskFull(staging.Path(), chosen.size), limits,
                           services.reader.MethodOf(chosen.name)));
    }
    if (chosen.tooLarge)
        return fail(RunOutcome::MemberTooLarge,
                    MemberTooLargeMessage(chosen.name, chosen.size, limits));
    if (chosen.check.draws == 0) return fail(RunOutcome::NoDraws, NoDrawsMessage(chosen.name));
    const auto badLines = static_cast<int64_t>(chosen.check.badLines.Count());
    if (badLines > limits.maxBadLines)
        return fail(RunOutcome::NotDraws,
                    NotDrawsMessage(chosen.name, chosen.check, limits.maxBadLines));
    const auto source = common::ReadFileBytes(staging.Members() / chosen.name);
    if (!source)
        return fail(RunOutcome::ExtractFailed,
                    ExtractMessage(ReaderStatus::NotFound, chosen.name, {}, false, limits));
    if (std::string note = OtherCandidatesText(mask, candidates, chosenIndex); !note.empty())
        messages.Note(std::move(note));
    if (badLines > 0) messages.Note(LeftOutNote(chosen.name, chosen.check));

    // The head file of older draws (the 6-of-52 game): its lines that are
    // draws follow the result's.
    std::string head;
    if (target.gameIndex == kDravixGame) {
        const std::string headName = HeadFileName(format2);
        if (auto bytes = common::ReadFileBytes(folder / headName))
            head = std::move(*bytes);
        else
            messages.HeadFileNotFound(folder);
    }
    RunReport report{RunOutcome::Converted, {}};
    std::string text;
    if (target.importGame) {
        // The user's own source, read by the importer.
        const common::ImportResult imported =
            common::ImportHistory(*source, *target.importGame, {});
        if (imported.draws.empty() || !imported.hint.empty())
            return fail(RunOutcome::NotDraws,
                        "Error - " + chosen.name + " holds no draws of " + target.importGame->name +
                            ":\n" + common::ImportReport(imported, *target.importGame));
        text = common::DrawFileText(imported, *target.importGame);
        report.summary.draws = report.summary.sourceDraws =
            static_cast<int64_t>(imported.draws.size());
        report.summary.newestNumber = imported.draws.front().number;
        report.summary.newestDate = common::DateToken(imported.draws.front().date);
        if (imported.leftOutCount > 0) {
            std::string note = "Note - " + std::to_string(imported.leftOutCount) + " line" +
                               (imported.leftOutCount == 1 ? " of " : "s of ") + chosen.name +
                               (imported.leftOutCount == 1 ? " is" : " are") +
                               " no draw, left out:";
            for (const std::string& line : imported.leftOut)
                note += "\n" + line;
            if (imported.leftOutCount > imported.leftOut.size())
                note += "\n... and " +
                        std::to_string(imported.leftOutCount - imported.leftOut.size()) + " more";
            messages.Note(std::move(note));
        }
    } else {
        text = ConvertResult(*source, target.gameIndex, format2, head, &report.summary);
    }
    if (!report.summary.headBadLines.Empty())
        messages.Note(LeftOutNote(HeadFileName(format2), report.summary.headBadLines));
    const DrawStamp newest{report.summary.newestNumber, report.summary.newestDate};
    const fs::path drawFile = folder / target.drawFileName;
    const std::optional<std::string> old =
        Exists(drawFile) ? common::ReadFileBytes(drawFile) : std::nullopt;
    if (host.StopRequested()) return stopped();

    // A result that is the draw file as it is changes nothing (no backup of
    // the same bytes); the file is stamped and the analyzers told as after
    // any update.
    if (old == text) {
        StampWithCurrentTime(drawFile);
        messages.Note(UpToDateNote(target.drawFileName, chosen.name, report.summary));
        report.outcome = RunOutcome::UpToDate;
    } else {
        const fs::path newDrawFile = staging.Path() / target.drawFileName;
        std::error_code ec;
        WriteNewFile(newDrawFile, text, true, ec);
        if (ec)
            return fail(RunOutcome::ConvertFailed,
                        WriteMessage(drawFile.string(),
                                     DiskFull(folder, static_cast<int64_t>(text.size()))));
        StampWithCurrentTime(newDrawFile);
        if (host.StopRequested()) return stopped();

        // From here on the user's files change; the run is no longer
        // stopped. The old draw file first gets its backup name as a second
        // name, so that the one rename below leaves either file whole under
        // the draw file's name, and the old bytes under the backup's.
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
        // The history taken back is the user's to know (the old file is in
        // its backup).
        const std::optional<DrawStamp> replaced = !old ? std::nullopt
                                                  : target.importGame
                                                      ? NewestOfDrawFile(*old, *target.importGame)
                                                      : NewestOfDrawFile(*old, target.gameIndex);
        if (backup && replaced && CompareDraws(newest, *replaced) < 0)
            messages.Message(HistoryBackWarning(newest, *replaced, backup->filename().string()));
    }
    archive.Remove();

    host.Progress(RunStage::Notifying, 0, -1);
    host.NotifyAnalyzers();
    if (const int unanswered = host.UnansweredAnalyzers(); unanswered > 0)
        messages.Note(UnansweredNote(unanswered, kNotifyDeadlineMs));
    return report;
}

}  // namespace

RunReport RunUpdate(const DrawFileTarget& target, RunServices& services) {
    // Nothing escapes to the caller (a Qt slot, where an exception would end
    // the program): the steps' own objects clean up as it passes. What the
    // run has to say is said once it has let go of the folder.
    RunMessages messages;
    RunReport report{RunOutcome::Unexpected, {}};
    try {
        report = RunSteps(target, services, messages);
    } catch (const std::exception& e) {
        messages.Message(std::string("Error - the update stopped: ") + e.what());
    } catch (...) {
        messages.Message("Error - the update stopped.");
    }
    messages.DeliverTo(services.host);
    return report;
}

}  // namespace updater
