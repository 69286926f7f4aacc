// The update run: download the game's archive, list it, extract the result
// member, convert it, keep the old draw file under its backup name, put the
// new one in its place and tell the analyzers. Plain C++ behind three small
// interfaces: the HTTP client, the archive reader and the host (a window, or
// the console of an unattended run).
//
// One run per folder at a time: the run locks the folder (folderlock.h)
// before it downloads anything and holds the lock to its end; a second
// run waits a bounded time and then fails with "Another update of this
// folder is running", changing nothing. Under the lock it first removes
// what runs that died left behind (staging folders, "temp.zip").
//
// A run that fails, or is stopped, changes nothing in the folder: the
// archive is saved as "temp.zip" and its members are extracted into a
// private staging folder inside the program folder; the draw file is
// converted there and checked, line by line, as draws of the game. Only
// then does the run touch the user's files, and at every instant the draw
// file is there, whole, the old one or the new one:
//   1. the old draw file gets its backup name as a hard link (a synced
//      copy where the file system has no links), made without replacing
//      anything, so a backup never replaces another;
//   2. the new draw file, synced, is renamed over the old one in one step,
//      and the folder is synced;
// A failed step 2 removes the backup of step 1 again. No other member of
// the archive ever leaves the staging folder. On every way out "temp.zip",
// the staging folder and the lock file go.
//
// The result member is the member matching the mask whose newest draw is
// newest (ChooseResultMember); a result that converts to the draw file as
// it is changes nothing and makes no backup ("Already up to date"); one
// whose newest draw is older than the replaced file's replaces it with a
// warning. The run's messages and notes are handed to the host once the
// run has let go of the folder's lock, so that no box waiting for a click
// holds up another run.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "updater/core/conversion.h"
#include "updater/core/filesteps.h"
#include "updater/core/settings.h"

namespace updater {

// --- HTTP --------------------------------------------------------------------

enum class DownloadError {
    None,
    BadUrl,             // not an http or https URL
    ConnectionRefused,  // nothing listens at the host's port
    HostNotFound,       // the host's name does not resolve
    Timeout,            // nothing received for the transfer timeout
    Deadline,           // the whole download took longer than allowed
    HttpStatus,         // the server answered with a status of 400 or more
    TooLarge,           // the reply is longer than allowed
    InsecureRedirect,   // redirected from https to http, or to another scheme
    NoNewAddress,       // a redirect (3xx) without a Location
    Encoded,            // the reply came packed (Content-Encoding), which was not asked for
    Stopped,            // the user stopped the run
    Network,            // any other network failure (detail says which)
};

struct HttpReply {
    DownloadError error = DownloadError::Network;
    int status = 0;      // the HTTP status, when the server answered
    std::string reason;  // its reason phrase
    std::string detail;  // the network layer's words for DownloadError::Network, the
                         // encoding for DownloadError::Encoded
    std::string body;    // the whole reply when Ok()
    bool Ok() const { return error == DownloadError::None; }
};

struct DownloadOptions {
    int64_t maxBytes = 64 * kMiB;
    int64_t deadlineMs = 600'000;
    std::function<bool()> stopRequested;
    // Bytes received so far, and the reply's length (-1 while unknown).
    std::function<void(int64_t received, int64_t total)> progress;
};

class HttpClient {
  public:
    virtual ~HttpClient() = default;
    // A GET of url with the given Referer; returns once the reply is in, or
    // once it failed or was stopped. The body is never longer than
    // options.maxBytes.
    virtual HttpReply Get(const std::string& url, const std::string& referer,
                          const DownloadOptions& options) = 0;
};

// --- Archive reader ------------------------------------------------------------

// What the reader says about an archive or one of its members.
enum class ReaderStatus {
    Ok,
    NotArchive,    // the file is no ZIP archive
    Damaged,       // its directory or a member's data cannot be read (truncated, corrupt)
    CrcError,      // the member's data fails its CRC-32 check
    WriteError,    // the member's file cannot be created or written
    Stopped,       // the user stopped the extraction
    TooLarge,      // the member grows beyond the extraction cap
    NotSupported,  // compression method not supported
    Encrypted,     // the member is encrypted
    NotFound,      // no such member was extracted
};

struct ExtractCallbacks {
    int64_t maxBytes = 256 * kMiB;  // no member is written beyond this
    std::function<void()> pump;     // called now and then during a long extraction
    std::function<bool()> stop;     // true: stop the extraction now
    // Bytes of the member being written so far, and its size.
    std::function<void(int64_t written, int64_t size)> progress;
};

class ArchiveReader {
  public:
    virtual ~ArchiveReader() = default;
    // Calls addMemberName with the name and size of every member that
    // matches mask, in the order of the archive's directory ('/' between
    // folders). Ok, NotArchive or Damaged.
    virtual ReaderStatus ListArchive(
        const std::filesystem::path& archive, const std::string& mask,
        const std::function<void(const std::string& name, int64_t size)>& addMemberName) = 0;
    // Writes every member that matches mask into folder (a member in
    // folders below it), replacing files of the same names; answers for
    // the members named wanted: Ok when each was written whole, else why
    // one was not (NotFound when mask does not select it). An archive that
    // cannot be read at all answers NotArchive or Damaged; a stop answers
    // Stopped.
    virtual ReaderStatus ExtractMatching(const std::filesystem::path& archive,
                                         const std::filesystem::path& folder,
                                         const std::string& mask,
                                         const std::vector<std::string>& wanted,
                                         const ExtractCallbacks& callbacks) = 0;
    // Whether mask selects the member name as ListArchive gives it (what
    // ExtractMatching extracts).
    virtual bool MatchMask(const std::string& mask, const std::string& name) = 0;
    // The name of the compression method of a member the last listing or
    // extraction saw ("PPMd", "compression method 77"), for telling why it
    // cannot be read; "" when the reader does not know it.
    virtual std::string MethodOf(const std::string& name) const {
        (void)name;
        return {};
    }
};

// --- The host ------------------------------------------------------------------

enum class RunStage {
    Waiting,      // for another run of the folder to end
    Downloading,  // progress: bytes received, reply length
    Extracting,   // progress: bytes written, member size
    Converting,
    Replacing,  // the user's files change: the run can no longer be stopped
    Notifying,
};

// What the run needs of its window (or console).
class RunHost : public ConvertHost {
  public:
    virtual void ClearMemberNames() = 0;
    virtual void AddMemberName(const std::string& name) = 0;
    // The texts of the URL and mask fields, which stay editable during a
    // run: read when the run needs them.
    virtual std::string UrlText() = 0;
    virtual std::string MaskText() = 0;
    virtual bool Format2Checked() = 0;
    // The run's progress; total is -1 while unknown.
    virtual void Progress(RunStage /*stage*/, int64_t /*done*/, int64_t /*total*/) {}
    // Whether the user asked to stop the run; asked often until the run
    // reaches RunStage::Replacing.
    virtual bool StopRequested() { return false; }
    // Called now and then while the reader works (the window processes its
    // events there).
    virtual void KeepResponsive() {}
    // How many analyzers gave no answer to the last NotifyAnalyzers before
    // its deadline (kNotifyDeadlineMs).
    virtual int UnansweredAnalyzers() { return 0; }
};

// How long NotifyAnalyzers waits for the analyzers' answers.
inline constexpr int kNotifyDeadlineMs = 10'000;

// --- The run -------------------------------------------------------------------

struct RunServices {
    HttpClient& http;
    ArchiveReader& reader;
    RunHost& host;
    // How files are renamed and backups linked (tests put in ones that
    // fail); filesteps.h.
    RenameFunction rename = RenameFile;
    Limits limits = {};
    LinkFunction link = LinkNoReplace;
    RenameFunction renameNoReplace = RenameNoReplace;
};

// The name the downloaded archive has for the length of a run.
inline constexpr char kTempArchiveName[] = "temp.zip";

enum class RunOutcome {
    Converted,           // draw file rewritten, analyzers notified
    UpToDate,            // the result is the draw file as it is: nothing changed but its
                         // time stamp, analyzers notified
    Stopped,             // the user stopped the run
    Busy,                // another run of the folder held its lock for the whole wait
    LockFailed,          // the folder's lock file cannot be made
    DownloadFailed,      // "Error" and why
    ArchiveNotSaved,     // temp.zip could not be written
    NotAnArchive,        // the reply is no ZIP archive (a web page, ...)
    ArchiveDamaged,      // the archive cannot be read
    MemberNotFound,      // no member of the archive is the result file
    ExtractFailed,       // the result member could not be extracted (CRC, disk, cap, ...)
    MemberTooLarge,      // the result member is too large to be a draw file
    NoDraws,             // the conversion yields no draw line
    NotDraws,            // more lines of the result than allowed are not draws
    NoBackupName,        // every backup name is taken
    BackupFailed,        // the old draw file could not be kept under its backup name
    ResultRenameFailed,  // the new draw file could not be put in place (backup removed)
    ConvertFailed,       // the conversion could not read or write the draw file
    Unexpected,          // an error no step foresaw (out of memory, ...)
};

// Whether the run went through: the draw file is the result's.
constexpr bool Succeeded(RunOutcome outcome) {
    return outcome == RunOutcome::Converted || outcome == RunOutcome::UpToDate;
}

struct RunReport {
    RunOutcome outcome = RunOutcome::DownloadFailed;
    ConvertSummary summary;  // of the new draw file, when Succeeded
};

// The whole run for the target's game. Stops at the first failing step,
// with a message; the folder is then as it was before the run. Throws
// nothing: an exception from a step or a service ends the run as
// RunOutcome::Unexpected, with its message.
RunReport RunUpdate(const DrawFileTarget& target, RunServices& services);

}  // namespace updater
