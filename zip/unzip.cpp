// The serial run of ExtractMatching, and what both runs share: which
// failures stop a run, and the counting of every member tried. The
// directory is in directory.cpp, masks in mask.cpp, the listing in
// listing.cpp, the parallel run in parallel.cpp and the extraction of one
// member in extract.cpp.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>

#include "zip/run.h"
#include "zip/unzip.h"
#include "zip/zipformat.h"

namespace zip {

namespace fmt = format;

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

bool Tally(ExtractResult& result, ZipStatus status, std::string_view name, bool isFile,
           const ReaderHooks& hooks) {
    if (status == ZipOk) {
        ++result.Extracted;
        if (isFile) ++result.Files;
        return true;
    }
    if (hooks.MemberFailed) hooks.MemberFailed(name, status);
    if (StopsTheRun(status)) {
        result.Status = status;
        return false;
    }
    ++result.Failed;
    result.LastFailure = status;
    return true;
}

DirectorySizes EntryOf(const DirCursor& cursor) {
    return {cursor.CompressedSize, cursor.UncompressedSize, cursor.UnixMode, cursor.Attributes,
            cursor.ModifiedTime};
}

ZipStatus CheckEntry(const DirCursor& cursor) {
    if (const ZipStatus status = CheckMemberName(cursor.Name); status != ZipOk) return status;
    return cursor.Damaged ? ZipDirectoryError : ZipOk;
}

bool IsFolderName(std::string_view name) {
    return name.ends_with('\\') || name.ends_with('/');
}

ExtractResult Reader::ExtractMatching(std::string_view archivePath, std::string_view destFolder,
                                      std::string_view mask, std::optional<uint64_t> maxOutputBytes,
                                      unsigned jobs) {
    if (busy_) return {ZipBusy, 0, 0, 0, ZipOk};
    // The limit, the claimed ranges and the archive's size hold for this run
    // only, whichever way it ends.
    std::map<int64_t, int64_t> claimed;
    struct RunScope {
        Reader& reader;
        ~RunScope() {
            reader.outputLeft_.reset();
            reader.claimed_ = nullptr;
            reader.archiveSize_.reset();
            reader.memberJobs_ = 1;
        }
    } runScope{*this};
    outputLeft_ = maxOutputBytes;
    claimed_ = &claimed;
    runWritten_ = 0;
    ExtractResult result;
    if (archivePath.empty() || destFolder.empty()) {
        result.Status = ZipMissingArgument;
        return result;
    }
    std::string folder(destFolder);
    SlashesToBackslashes(folder);
    if (!folder.ends_with('\\')) folder += '\\';
    DirCursor cursor;
    cursor.Names.SetCodePage(codePage_);
    const ZipStatus found = DirFindFirst(archivePath, cursor);
    if (found == ZipNoMoreEntries) return result;  // an empty archive
    if (found != ZipOk) {
        result.Status = found;
        return result;
    }
    struct stat st {};
    if (::fstat(cursor.Archive.Get(), &st) == 0) archiveSize_ = st.st_size;
    DestinationFolder dest{folder, {}, {}};
    memberJobs_ = std::clamp(jobs, 1u, kMaxJobs);
    if (jobs > 1) return ExtractInParallel(cursor, dest, mask, std::min(jobs, kMaxJobs));
    do {
        if (!MatchMask(mask, cursor.Name)) continue;
        // A name that cannot be extracted fails before any file system call.
        failure_ = {};
        ZipStatus status = CheckEntry(cursor);
        if (status == ZipOk) {
            status = ExtractInto(cursor.Archive.Get(), dest, cursor.Name,
                                 LocalHeaderPosition(cursor), EntryOf(cursor));
        }
        if (!Tally(result, status, cursor.DisplayName, !IsFolderName(cursor.Name), hooks_))
            return result;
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
