/*
 * Puts the outcome of an update run into words: failures, notes, warnings and progress. The
 * functions keep no state and build their text from the arguments alone, so they can be called in
 * any order. Failure texts name the URL, file or folder concerned and mostly end with a hint on
 * what to do. Sizes, durations and draws go through SizeText, DurationText and DrawText, which
 * keeps their wording the same throughout.
 */
#include "updater/core/messages.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "common/textfile.h"

namespace updater {
namespace {

// Takes the part between "://" and the next '/', ':', '?' or '#', so "mirror:8080/list" after the
// scheme gives "mirror". A text without "://" comes back whole.
std::string HostOf(const std::string& url) {
    const size_t start = url.find("://");
    if (start == std::string::npos) return url;
    const size_t hostStart = start + 3;
    // The search starts behind "://", as the scheme's own ':' would otherwise match first.
    const size_t end = url.find_first_of("/:?#", hostStart);
    return url.substr(hostStart, end == std::string::npos ? std::string::npos : end - hostStart);
}

std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](char c) {
        // The cast matters because the reply may hold any bytes: tolower is undefined for a
        // negative char other than EOF.
        return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    });
    return out;
}

}  // namespace

// Below one MiB the exact byte count is given, whole MiB go without decimals, and the rest is
// rounded to one: 1572864 gives "1.5 MiB", 67108864 gives "64 MiB". Limits set in whole MiB thus
// read as they were set.
std::string SizeText(int64_t bytes) {
    if (bytes < kMiB) return std::to_string(bytes) + " bytes";
    if (bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / kMiB);
    return text;
}

// Minutes are used only when they come out even: 120000 gives "2 minutes", but 90000 gives "90
// seconds". Parts of a second are cut off, and anything shorter than a second still reads "1
// second" rather than zero.
std::string DurationText(int64_t ms) {
    if (ms >= 60'000 && ms % 60'000 == 0) {
        const int64_t minutes = ms / 60'000;
        return std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes");
    }
    const int64_t seconds = std::max<int64_t>(1, ms / 1000);
    return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

// Each error returns its own text from the switch; only Network leaves it, for the general text at
// the end, which carries reply.detail. No error gives an empty string. The switch has no default,
// so a compiler can warn when a new DownloadError has no case.
std::string DownloadMessage(const HttpReply& reply, const std::string& url, const Limits& limits) {
    std::string text = "Error\n";
    switch (reply.error) {
        case DownloadError::None:
            return {};
        case DownloadError::BadUrl:
            return text + url + " is not an http or https URL. Check the URL.";
        case DownloadError::ConnectionRefused:
            return text + "The connection to " + HostOf(url) + " was refused: " + url +
                   "\nCheck the URL, or try again later.";
        case DownloadError::HostNotFound:
            return text + "The host " + HostOf(url) + " was not found: " + url +
                   "\nCheck the URL and the network connection.";
        case DownloadError::Timeout:
            return text + "The server stopped sending: " + url + "\nTry again later.";
        case DownloadError::Deadline:
            // This is the limit from the settings, not the time measured.
            return text + "The download took longer than " +
                   DurationText(limits.downloadDeadlineMs) + " and was stopped: " + url +
                   "\nTry again later, or allow more time in the settings.";
        case DownloadError::HttpStatus: {
            text += "The server answered " + std::to_string(reply.status);
            // The reason may be empty; the space is added along with it, so the status is then
            // followed directly by the colon.
            if (!reply.reason.empty()) text += " " + reply.reason;
            text += ": " + url + "\n";
            // 404 gets its own hint, 500 and above blame the server, and what remains, such as
            // 403, gets the plain hint to check the URL.
            if (reply.status == 404)
                return text + "The operator may have moved the archive; check the URL.";
            if (reply.status >= 500) return text + "The server has a problem; try again later.";
            return text + "Check the URL.";
        }
        case DownloadError::TooLarge:
            return text + "The reply is larger than " + SizeText(limits.maxDownloadBytes) +
                   " and was refused: " + url +
                   "\nCheck the URL, or allow larger downloads in the settings.";
        case DownloadError::InsecureRedirect:
            return text + "The server redirected " + url +
                   " to a less safe address (https to http, or not a web address); the updater "
                   "does not follow it.\nCheck the URL.";
        case DownloadError::NoNewAddress:
            return text + "The server answered " + std::to_string(reply.status) +
                   " without a new address: " + url + "\nCheck the URL.";
        case DownloadError::Encoded:
            return text + "The server sent the reply packed (" + reply.detail +
                   "), which the updater did not ask for and does not unpack: " + url +
                   "\nCheck the URL.";
        case DownloadError::Stopped:
            // A stop is not worded as a failure, so the "Error" line in text is left out.
            return kStoppedMessage;
        case DownloadError::Network:
            break;
    }
    return text + "The download failed (" + reply.detail + "): " + url + "\nTry again later.";
}

// Only the first 1024 bytes are lowered and searched, which keeps the cost small for a large
// reply. A shorter body is taken whole, an empty one is not HTML, and lowering lets "<!DOCTYPE
// HTML" match too.
bool LooksLikeHtml(std::string_view body) {
    const std::string head = Lower(body.substr(0, 1024));
    return head.find("<!doctype html") != std::string::npos ||
           head.find("<html") != std::string::npos || head.find("<head") != std::string::npos ||
           head.find("<body") != std::string::npos;
}

std::string NotAnArchiveMessage(std::string_view body, const std::string& url) {
    if (LooksLikeHtml(body))
        return "Error - the reply from " + url +
               " is a web page, not a ZIP archive.\nThe operator may have moved the archive; "
               "check the URL.";
    // The size helps to tell an empty reply ("0 bytes") from a cut or foreign one.
    return "Error - the reply from " + url + " is not a ZIP archive (" +
           SizeText(static_cast<int64_t>(body.size())) + ").\nCheck the URL.";
}

std::string ArchiveDamagedMessage(const std::string& url) {
    return "Error - the archive from " + url +
           " is damaged or incomplete.\nThe download was damaged: try again.";
}

std::string WriteMessage(const std::string& path, bool diskFull) {
    if (diskFull)
        return "Error - file " + path +
               " cannot be written: the disk is full.\nFree some space and try again.";
    return "Error - file " + path + " cannot be written!";
}

// Most texts name the member inside the archive. A write error concerns the file on disk instead,
// so it goes to WriteMessage with path and diskFull, which the other cases do not use. Call this
// only for a status that is a failure, as Ok has no text of its own.
std::string ExtractMessage(ReaderStatus status, const std::string& member, const std::string& path,
                           bool diskFull, const Limits& limits, const std::string& method) {
    const std::string file = "Error - file " + member;
    switch (status) {
        case ReaderStatus::CrcError:
            return file +
                   " in the archive is damaged (its CRC check failed).\n"
                   "The download was damaged: try again.";
        case ReaderStatus::WriteError:
            return WriteMessage(path, diskFull);
        case ReaderStatus::Stopped:
            return kStoppedMessage;
        case ReaderStatus::TooLarge:
            return file + " in the archive is larger than " + SizeText(limits.maxExtractBytes) +
                   " once extracted and was refused.\nCheck the URL, or allow larger members in "
                   "the settings.";
        case ReaderStatus::NotSupported:
            // The method is named only when the caller knows it; an empty one gets the general
            // wording below.
            if (!method.empty())
                return file + " in the archive cannot be read: " + method + " is not supported.";
            return file + " in the archive uses a compression method the updater cannot read.";
        case ReaderStatus::Encrypted:
            return file + " in the archive is encrypted and cannot be read.";
        case ReaderStatus::Damaged:
        case ReaderStatus::NotArchive:
            return file + " in the archive is damaged.\nThe download was damaged: try again.";
        case ReaderStatus::Ok:
        case ReaderStatus::NotFound:
            break;
    }
    return file + " not found in archive!";
}

std::string NoMatchingMemberMessage(const std::string& mask,
                                    const std::vector<std::string>& names) {
    std::string text = "Error - no member matches the mask " + mask + "; ";
    if (names.empty()) return text + "the archive is empty";
    text += "the archive holds: ";
    // At most kListedItems names are written, so an archive with very many members still gives a
    // readable message. With two names beyond that, the text ends in " ... and 2 more".
    for (size_t i = 0; i < names.size() && i < common::BoundedList::kListedItems; ++i)
        text += (i == 0 ? "" : ", ") + names[i];
    if (names.size() > common::BoundedList::kListedItems)
        text += " ... and " + std::to_string(names.size() - common::BoundedList::kListedItems) +
                " more";
    return text;
}

namespace {

// A draw without a date is given by its number alone, without the " of ".
std::string DrawText(const DrawStamp& draw) {
    return draw.date.empty() ? draw.number : draw.number + " of " + draw.date;
}

}  // namespace

std::string OtherCandidatesNote(const std::string& mask, const std::string& chosen,
                                const DrawStamp& newest,
                                const std::vector<OtherCandidate>& others) {
    // others leaves out the chosen member, so one is added: with two others the note says that 3
    // members match.
    std::string text = "Note - " + std::to_string(others.size() + 1) + " members match the mask " +
                       mask + "; " + chosen + ", newest draw " + DrawText(newest) +
                       ", is used. Not used:";
    for (size_t i = 0; i < others.size(); ++i) {
        // At this point exactly i members have been listed, so size minus i is the number left
        // over.
        if (i == common::BoundedList::kListedItems) {
            text += " ... and " + std::to_string(others.size() - i) + " more";
            break;
        }
        const OtherCandidate& other = others[i];
        text += (i == 0 ? " " : ", ") + other.name + " (";
        // A problem goes before the newest draw, and newest is read only after the test that it is
        // set; a member with neither is listed as having no draws.
        if (!other.problem.empty())
            text += other.problem;
        else if (other.newest)
            text += "newest draw " + DrawText(*other.newest);
        else
            text += "no draws";
        text += ")";
    }
    return text;
}

// Only words the warning: the draws are not compared here, so the caller must already have found
// that the new one is older.
std::string HistoryBackWarning(const DrawStamp& newest, const DrawStamp& replaced,
                               const std::string& backupName) {
    return "The new newest draw " + DrawText(newest) + " is older than the replaced one, " +
           DrawText(replaced) + " (kept as " + backupName + ")";
}

std::string UpToDateNote(const std::string& drawFileName, const std::string& member,
                         const ConvertSummary& summary) {
    std::string text = "Already up to date: " + drawFileName + " holds the " +
                       std::to_string(summary.sourceDraws) +
                       (summary.sourceDraws == 1 ? " draw" : " draws") + " of " + member;
    // Without a newest number the whole part is dropped, as there is no draw to name.
    if (!summary.newestNumber.empty())
        text += ", newest " + DrawText({summary.newestNumber, summary.newestDate});
    return text + "; nothing was changed.";
}

std::string UnansweredNote(int unanswered, int64_t waitedMs) {
    // The wait is rounded up to full seconds: 2000 ms gives 2 s, 2001 ms gives 3 s, and only a
    // wait of zero gives 0 s.
    return "Note - " + std::to_string(unanswered) +
           (unanswered == 1 ? " analyzer did not answer in " : " analyzers did not answer in ") +
           std::to_string((waitedMs + 999) / 1000) + " s";
}

// Both sizes are rounded on their own, so a member one byte over a 64 MiB limit reads "64.0 MiB,
// larger than the 64 MiB".
std::string MemberTooLargeMessage(const std::string& member, int64_t size, const Limits& limits) {
    return "Error - file " + member + " is " + SizeText(size) + ", larger than the " +
           SizeText(limits.maxResultBytes) +
           " a draw file may have; it was not converted.\nCheck the URL and the mask, or allow "
           "larger draw files in the settings.";
}

std::string BusyMessage(const std::filesystem::path& folder) {
    return std::string(kBusyText) + ": " + folder.string() +
           "\nThis update changed nothing; try again when the other one has ended.";
}

// why is put in brackets as it is, so it should be a short phrase without a full stop, like the
// "not a regular file" that FolderLock::Error() can give.
std::string LockFailedMessage(const std::filesystem::path& lockFile, const std::string& why) {
    return "Error - file " + lockFile.string() + " cannot be made or locked (" + why +
           "), so the folder cannot be updated.\nCheck the folder, or remove the file.";
}

std::string BackupFailedMessage(const std::filesystem::path& drawFile,
                                const std::filesystem::path& backup) {
    return "Error - file " + drawFile.string() + " cannot be kept as " + backup.string() + "!";
}

// done and total count only while downloading and extracting; the other stages have fixed texts.
// With 1572864 of 67108864 bytes the first gives "Downloading: 1.5 MiB of 64 MiB".
std::string ProgressText(RunStage stage, int64_t done, int64_t total) {
    const auto amount = [&](const char* what) {
        std::string text = std::string(what) + ": " + SizeText(done);
        // A negative total means that the full size is not known, and then only the amount so far
        // is shown. Zero is a real total.
        if (total >= 0) text += " of " + SizeText(total);
        return text;
    };
    switch (stage) {
        case RunStage::Waiting:
            return "Waiting for another update of this folder to end";
        case RunStage::Downloading:
            return amount("Downloading");
        case RunStage::Extracting:
            return amount("Extracting");
        case RunStage::Converting:
            return "Converting";
        case RunStage::Replacing:
            return "Writing the draw file";
        case RunStage::Notifying:
            // Leaves the switch for the return below, so that the function ends in a return
            // whatever the stage.
            break;
    }
    return "Telling running analyzers";
}

}  // namespace updater
