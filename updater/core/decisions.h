// The update run's decisions, as plain functions of their inputs: the
// Referer sent with the download, the member chosen as the new draw file,
// the backup name of the old draw file, and the time stamp.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/replacedrawfile.h"

namespace updater {

// The base URL of the operator's archives: "http://" + host + "/main/".
std::string DefaultBaseUrl();

// The Referer sent with the GET: the URL cut before the first "/" after its
// host ("http://host/main/x.zip" gives "http://host"). The search starts at
// the 8th character, the first after "http://" (after "https://" for an
// https URL). A URL shorter than 8 characters, or with no "/" there, is sent
// whole.
std::string RefererFor(std::string_view url);

// The newest draw of a file: its number and date as the file gives them.
struct DrawStamp {
    std::string number;
    std::string date;
};

// Which of two draws is newer: by date where both dates read as DD.MM.YYYY
// (a real day), and by draw number (digits, leading zeros ignored) where
// the dates are equal or either does not read so. Negative when a is older
// than b, 0 when neither is, positive when a is newer.
int CompareDraws(const DrawStamp& a, const DrawStamp& b);

// A member of the archive that matches the mask, and its newest draw
// (nothing when it holds no draw, a readme, or could not be read).
struct MemberCandidate {
    std::string name;
    std::optional<DrawStamp> newest;
};

// The member that becomes the draw file: among the candidates that hold a
// draw, the one whose newest draw is newest (CompareDraws; of equals, the
// last listed). When none holds a draw, the last candidate (its check then
// says why it is none); nothing when there is no candidate.
std::optional<size_t> ChooseResultMember(const std::vector<MemberCandidate>& candidates);

// Whether a member name (folders separated by '/' or '\') stays inside the
// folder it is extracted into: not empty, relative, no empty, "." or ".."
// part, no NUL.
bool IsSafeMemberName(std::string_view name);

// The most numbered backups a draw file keeps: name.bak, then name.bak[1] up
// to name.bak[kMaxBackupNumber].
inline constexpr int kMaxBackupNumber = common::kMaxBackupNumber;

// The first free backup name of a draw file: drawFileName + ".bak", else
// drawFileName + ".bak[n]" for the smallest n from 1 to 9999 that is free
// (the higher the number, the newer the backup). Nothing when all are taken:
// a backup never replaces an older one.
std::optional<std::string> BackupName(std::string_view drawFileName,
                                      const std::function<bool(const std::string&)>& exists);

// Whether a download is a ZIP archive (it starts with one of the archive's
// signatures) rather than the history file itself.
bool LooksLikeZip(std::string_view body);

// The name a source that is the history file itself goes by in the run's
// messages and its staging folder: the URL's last path segment (without a
// query), when it is a safe member name; else "source.txt".
std::string SourceFileName(std::string_view url);

// Whether a name in the data folder is a leftover of an update run that
// died: a staging folder ".updater-" + six characters of mkdtemp's
// alphabet (letters and digits) when isFolder, or, when a regular file,
// the downloaded archive "temp.zip" or a temporary file of an earlier save
// of it (".temp.zip.tmp-" + six such characters). Nothing else is the
// run's.
bool IsLeftoverName(std::string_view name, bool isFolder);

// Whether a name in the settings folder is a temporary file of a save of
// the settings file that died: "." + fileName + ".tmp-" + six letters or
// digits (how common::SaveFileAtomically names its temporary file).
bool IsSaveLeftoverName(std::string_view name, std::string_view fileName);

// The game named on the command line: its index "0" to "3", or its draw
// file's stem ("5x42", "6x52", "3x10", "20x80"). Nothing for any other text.
std::optional<int> GameFromText(std::string_view text);

// A moment at the two-second resolution of a DOS date and time (seconds
// rounded down to even).
std::chrono::system_clock::time_point AtDosResolution(std::chrono::system_clock::time_point t);

}  // namespace updater
