// The serial run of ExtractMatching, and what both runs share: which
// failures stop a run, and the counting of every member tried. The
// directory is in directory.cpp, masks in mask.cpp, the listing in
// listing.cpp, the parallel run in parallel.cpp and the extraction of one
// member in extract.cpp.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>

#include "run.h"
#include "unzip.h"
#include "zipformat.h"

namespace zip {

namespace fmt = format;

namespace {

// Gives an extracted member the entry's attributes. DOS knows only one that
// maps onto POSIX: read-only, which becomes "no write permission" for a
// file. Without it the file stays writable (it was created, or made
// writable before being replaced). A folder always stays writable by its
// owner: on DOS a read-only folder still takes new files, and a POSIX folder
// without write permission would refuse the members that follow it.
void ApplyAttributes(const std::string& target, uint8_t attributes) {
    const bool isFolder = target.ends_with('\\');
    if (!isFolder && (attributes & fmt::kDosReadOnly) == 0) return;
    const auto path = NativePath(target);
    // What was just written: a symlink there now was not made by us.
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) return;
    const mode_t mode = isFolder ? (st.st_mode | S_IWUSR) : (st.st_mode & ~mode_t{0222});
    if ((mode & 07777) != (st.st_mode & 07777))
        ::fchmodat(AT_FDCWD, path.c_str(), mode & 07777, AT_SYMLINK_NOFOLLOW);
}

}  // namespace

// Member failures that end the whole run: the archive itself cannot be read
// on, the user asked to stop, or another extraction holds the reader.
bool StopsTheRun(ZipStatus status) {
    switch (status) {
        case ZipReadError:
        case ZipFormatError:
        case ZipUserAbort:
        case ZipBusy:
        case ZipOpenError:
        case ZipOutputLimit:
            return true;
        default:
            return false;
    }
}

// The loop's bookkeeping for a member that was tried: counts it (an
// extracted one gets the entry's attributes first); false when its status
// ends the run, which result then reports.
bool Tally(ExtractResult& result, ZipStatus status, const std::string& target, uint8_t attributes) {
    if (status == ZipOk) {
        ApplyAttributes(target, attributes);
        ++result.Extracted;
    } else if (StopsTheRun(status)) {
        result.Status = status;
        return false;
    } else {
        ++result.Failed;
        result.LastFailure = status;
    }
    return true;
}

ExtractResult Reader::ExtractMatching(std::string_view archivePath, std::string_view destFolder,
                                      std::string_view mask, std::optional<uint64_t> maxOutputBytes,
                                      unsigned jobs) {
    if (busy_) return {ZipBusy, 0, 0, ZipOk};
    // The limit and the claimed ranges hold for this run only, whichever way
    // it ends.
    std::map<int64_t, int64_t> claimed;
    struct RunScope {
        Reader& reader;
        ~RunScope() {
            reader.outputLeft_.reset();
            reader.claimed_ = nullptr;
        }
    } runScope{*this};
    outputLeft_ = maxOutputBytes;
    claimed_ = &claimed;
    ExtractResult result;
    if (archivePath.empty() || destFolder.empty()) {
        result.Status = ZipMissingArgument;
        return result;
    }
    std::string folder(destFolder);
    SlashesToBackslashes(folder);
    if (!folder.ends_with('\\')) folder += '\\';
    int32_t leadIn = -1;
    if (!IsZipArchive(archivePath, leadIn)) {
        result.Status = ZipNotArchive;
        return result;
    }
    DirCursor cursor;
    if (DirFindFirst(archivePath, cursor, leadIn) != ZipOk) {
        result.Status = ZipDirectoryError;
        return result;
    }
    DestinationFolder dest{folder, {}, {}};
    if (jobs > 1) return ExtractInParallel(cursor, dest, mask, std::min(jobs, kMaxJobs));
    std::string target;
    do {
        if (!MatchMask(mask, cursor.Name)) continue;
        // A name that leads out of the folder fails before any file system call.
        if (IsUnsafeMemberName(cursor.Name)) {
            ++result.Failed;
            result.LastFailure = ZipUnsafePath;
            continue;
        }
        target.assign(folder).append(cursor.Name);
        const ZipStatus status =
            target.size() > kMaxPathLength
                ? ZipWriteError
                : ExtractInto(cursor.Archive.Get(), dest, cursor.Name, LocalHeaderPosition(cursor),
                              DirectorySizes{cursor.CompressedSize, cursor.UncompressedSize});
        if (!Tally(result, status, target, cursor.Attributes)) return result;
    } while (DirFindNext(cursor) == ZipOk);
    return result;
}

ExtractResult ExtractMatching(std::string_view archivePath, std::string_view destFolder,
                              std::string_view mask, std::optional<uint64_t> maxOutputBytes,
                              unsigned jobs) {
    Reader reader;
    return reader.ExtractMatching(archivePath, destFolder, mask, maxOutputBytes, jobs);
}

}  // namespace zip
