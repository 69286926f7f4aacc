// The run's messages: one text per way a run can fail, naming the URL or
// the file and what the user can do. A failed download keeps "Error" as its
// first line.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "updater/core/updaterun.h"

namespace updater {

// A size as a person reads it: "64 MiB", "1.5 MiB", "900 bytes".
std::string SizeText(int64_t bytes);

// A duration in whole minutes or seconds: "10 minutes", "1 minute", "45 seconds".
std::string DurationText(int64_t ms);

// Why the GET of url failed.
std::string DownloadMessage(const HttpReply& reply, const std::string& url, const Limits& limits);

// Whether a reply looks like a web page (the operator's "not found" page,
// a portal's login page) rather than an archive.
bool LooksLikeHtml(std::string_view body);

// A reply that is no ZIP archive: a web page is named as such.
std::string NotAnArchiveMessage(std::string_view body, const std::string& url);

// An archive whose directory cannot be read (truncated, damaged).
std::string ArchiveDamagedMessage(const std::string& url);

// Why the result member was not extracted. path is where it was to be
// written; diskFull tells a write error on a full disk from the others;
// method names the member's compression method for NotSupported ("PPMd":
// "... cannot be read: PPMd is not supported."), "" when it is not known.
std::string ExtractMessage(ReaderStatus status, const std::string& member, const std::string& path,
                           bool diskFull, const Limits& limits, const std::string& method = {});

// No member of the archive matches the mask:
//   "Error - no member matches the mask loto9*.txt; the archive holds: a.txt, b.txt"
// (at most the first 100 names; "the archive is empty" when it holds none).
std::string NoMatchingMemberMessage(const std::string& mask, const std::vector<std::string>& names);

// What became of a candidate that was not used (the run's other members
// that match the mask), for the note on the chosen one.
struct OtherCandidate {
    std::string name;
    std::optional<DrawStamp> newest;  // nothing: it holds no draw
    std::string problem;              // why it was not read ("could not be extracted", ...)
};

// Several members match the mask: which one is used, and the others.
//   "Note - 2 members match the mask loto9*.txt; loto9.txt, newest draw 200 of
//    05.05.2005, is used. Not used: loto9_old.txt (newest draw 3 of 01.01.2001)"
std::string OtherCandidatesNote(const std::string& mask, const std::string& chosen,
                                const DrawStamp& newest, const std::vector<OtherCandidate>& others);

// The new draw file takes the history back:
//   "The new newest draw 3 of 01.01.2001 is older than the replaced one,
//    5 of 05.05.2005 (kept as 6x52.txt.bak[2])"
std::string HistoryBackWarning(const DrawStamp& newest, const DrawStamp& replaced,
                               const std::string& backupName);

// The result converts to the draw file as it is:
//   "Already up to date: 6x52.txt holds the 200 draws of loto9.txt, newest 200 of
//    05.05.2005; nothing was changed."
std::string UpToDateNote(const std::string& drawFileName, const std::string& member,
                         const ConvertSummary& summary);

// Analyzers that did not answer the update notification in time:
//   "Note - 1 analyzer did not answer in 10 s"
std::string UnansweredNote(int unanswered, int64_t waitedMs);

// A file of the run that cannot be written.
std::string WriteMessage(const std::string& path, bool diskFull);

// A result member larger than the conversion accepts.
std::string MemberTooLargeMessage(const std::string& member, int64_t size, const Limits& limits);

// Another run of the folder held its lock for the whole wait:
// "Another update of this folder is running: <folder>" and what to do.
std::string BusyMessage(const std::filesystem::path& folder);

// The first line of BusyMessage, for the window's status line.
inline constexpr char kBusyText[] = "Another update of this folder is running";

// The folder's lock file cannot be made or locked.
std::string LockFailedMessage(const std::filesystem::path& lockFile, const std::string& why);

// The old draw file cannot be kept under its backup name.
std::string BackupFailedMessage(const std::filesystem::path& drawFile,
                                const std::filesystem::path& backup);

// The status line during a run: "Downloading: 1.5 MiB of 3 MiB",
// "Extracting: 900 bytes of 2 MiB", "Converting", ...
std::string ProgressText(RunStage stage, int64_t done, int64_t total);

// The status text of a stopped run.
inline constexpr char kStoppedMessage[] = "Stopped by the user: nothing was changed.";

}  // namespace updater
