// The archive side of the reader: the archive test, the end record search,
// the central directory cursor, name matching, and the two entry points
// ListArchive and ExtractMatching. The extraction of one member is in
// extract.cpp.
#include "unzip.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <limits>
#include <mutex>
#include <new>
#include <thread>
#include <unordered_map>

#include "zipformat.h"

namespace zip {
namespace {

namespace fmt = format;

constexpr size_t kEndSearchBlock = 4096;  // the end record is sought back in blocks of this size
constexpr size_t kMaxNameLength = 259;    // longer entry names are cut
constexpr size_t kMaxPathLength = 259;    // longer destination paths are refused
constexpr size_t kMaxMaskLength = 255;
constexpr unsigned kMaxJobs = 256;  // more jobs are taken as this many    // masks and names are
                                    // matched on this many characters
// FindFirstLocalHeader looks at three quarters of this many first bytes.
constexpr int64_t kLeadInSearchSpan = 262143;

int64_t FileSize(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return -1;
    return st.st_size;
}

bool SignatureAt(int fd, int64_t offset, uint32_t signature) {
    uint8_t bytes[4];
    return ReadAt(fd, offset, bytes, sizeof bytes) == 4 && fmt::HasSignature(bytes, signature);
}

// The first local header signature in the first three quarters of the
// file's first 256 KB, or -1.
int32_t FindLocalHeaderIn(int fd) {
    const int64_t size = FileSize(fd);
    if (size <= 4) return -1;
    int64_t span = std::min(size, kLeadInSearchSpan);
    span -= span / 4;
    std::vector<uint8_t> head(static_cast<size_t>(span));
    const int64_t got = ReadAt(fd, 0, head.data(), head.size());
    if (got < 4) return -1;
    const uint8_t* const begin = head.data();
    const uint8_t* const last = begin + got - 4;  // the last position a whole signature fits
    for (const uint8_t* p = begin; p <= last; ++p) {
        p = static_cast<const uint8_t*>(std::memchr(p, 'P', static_cast<size_t>(last - p) + 1));
        if (p == nullptr) break;
        if (fmt::HasSignature(p, fmt::kLocalHeaderSignature))
            return static_cast<int32_t>(p - begin);
    }
    return -1;
}

// Whether a directory (an entry, or the end record of an empty one) starts
// at offset.
bool DirectoryStartsAt(int fd, int64_t offset) {
    return SignatureAt(fd, offset, fmt::kCentralHeaderSignature) ||
           SignatureAt(fd, offset, fmt::kEndRecordSignature);
}

// The ratio of two sizes of any magnitude: CompressionRatio works on int32,
// so sizes beyond it lose two digits at a time first.
int32_t Ratio(int64_t compressed, int64_t uncompressed) {
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    while (compressed > kMax || uncompressed > kMax) {
        compressed /= 100;
        uncompressed /= 100;
    }
    return CompressionRatio(static_cast<int32_t>(compressed), static_cast<int32_t>(uncompressed));
}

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
void ApplyAttributes(const std::string& target, uint8_t attributes);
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

// Copies at most kMaxMaskLength characters of text into buffer, upper-casing
// a to z only.
std::string_view UpperCopy(std::string_view text, std::array<char, kMaxMaskLength>& buffer) {
    const size_t n = std::min(text.size(), buffer.size());
    for (size_t i = 0; i < n; ++i) {
        const char c = text[i];
        buffer[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return {buffer.data(), n};
}

}  // namespace

// --- Archive test ------------------------------------------------------------

int32_t FindFirstLocalHeader(std::string_view path) {
    const UniqueFd file = OpenForReading(NativePath(path));
    return file.IsOpen() ? FindLocalHeaderIn(file.Get()) : -1;
}

bool IsZipArchive(std::string_view path, int32_t& leadIn) {
    leadIn = -1;
    std::string own(path);
    SlashesToBackslashes(own);
    if (own.ends_with('\\')) own.pop_back();
    const UniqueFd file = OpenForReading(NativePath(own));
    if (!file.IsOpen()) return false;
    struct stat st {};
    if (::fstat(file.Get(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    uint8_t head[4];
    const int64_t got = ReadAt(file.Get(), 0, head, sizeof head);
    if (got < 0) return false;
    if (got == 4 && fmt::HasSignature(head, fmt::kLocalHeaderSignature)) {
        leadIn = 0;
        return true;
    }
    leadIn = FindLocalHeaderIn(file.Get());
    return leadIn > 0;
}

// --- End record and directory cursor ----------------------------------------

std::optional<EndRecord> FindEndRecord(int64_t fileSize, const ReadAtFunction& readAt) {
    if (fileSize <= 0) return std::nullopt;
    const auto block = static_cast<int64_t>(std::min<uint64_t>(fileSize, kEndSearchBlock));
    std::array<uint8_t, kEndSearchBlock> buffer;
    int64_t start = fileSize - block;
    for (;;) {
        if (!readAt(start, buffer.data(), static_cast<size_t>(block))) return std::nullopt;
        // Highest position first: a whole 22-byte record must fit in the block.
        for (int64_t i = block - static_cast<int64_t>(fmt::kEndRecordSize); i >= 0; --i) {
            const uint8_t* record = buffer.data() + i;
            if (fmt::HasSignature(record, fmt::kEndRecordSignature)) {
                return EndRecord{start + i, fmt::Load32(record + fmt::kEndDirectoryOffset),
                                 fmt::Load32(record + fmt::kEndDirectorySize)};
            }
        }
        if (start == 0) return std::nullopt;
        // The next block overlaps this one by 22 bytes, so a record that
        // straddles the boundary is still seen whole.
        start = std::max<int64_t>(0, start - (block - static_cast<int64_t>(fmt::kEndRecordSize)));
    }
}

ZipStatus DirFindFirst(std::string_view path, DirCursor& cursor, int32_t leadIn) {
    DirClose(cursor);
    cursor.Archive = OpenForReading(NativePath(path));
    if (!cursor.IsOpen()) return ZipFileError;
    const int fd = cursor.Archive.Get();
    const int64_t size = FileSize(fd);
    if (size <= 0) {
        DirClose(cursor);
        return ZipFileError;
    }
    const auto end = FindEndRecord(size, [fd](int64_t offset, uint8_t* buffer, size_t count) {
        return ReadAt(fd, offset, buffer, count) == static_cast<int64_t>(count);
    });
    if (!end) {
        DirClose(cursor);
        return ZipFileError;
    }
    if (end->Position < static_cast<int64_t>(fmt::kCentralHeaderSize)) {  // no room for an entry
        DirClose(cursor);
        return ZipDirectoryError;
    }
    int64_t offset = end->DirectoryOffset;
    if (leadIn > 0 && !DirectoryStartsAt(fd, offset) && DirectoryStartsAt(fd, offset + leadIn)) {
        offset += leadIn;  // offsets count from the archive's own start
    }
    // A directory said to start after its end record is damaged; refuse it
    // before sizing anything by it.
    if (offset > end->Position) {
        DirClose(cursor);
        return ZipDirectoryError;
    }
    // Nothing is allocated for a directory that does not start like one.
    if (!DirectoryStartsAt(fd, offset)) {
        DirClose(cursor);
        return ZipNoMoreEntries;
    }
    // A directory said to be larger than the file is damaged too. (One that
    // starts at the end record is empty, whatever its size says.)
    if (offset < end->Position && offset + int64_t{end->DirectorySize} > size) {
        DirClose(cursor);
        return ZipDirectoryError;
    }
    // The image ends with the end record's signature, which marks the end of
    // the entries.
    const auto imageSize = static_cast<size_t>(end->Position - offset + 4);
    try {
        cursor.Image.resize(imageSize);
    } catch (const std::bad_alloc&) {
        DirClose(cursor);
        return ZipDirectoryError;
    }
    if (ReadAt(fd, offset, cursor.Image.data(), imageSize) != static_cast<int64_t>(imageSize)) {
        DirClose(cursor);
        return ZipFileError;
    }
    cursor.LeadIn = std::max(leadIn, 0);
    cursor.Position = 0;
    const ZipStatus status = ReadDirEntry(cursor);
    if (status != ZipOk) DirClose(cursor);
    return status;
}

ZipStatus ReadDirEntry(DirCursor& cursor) {
    const size_t remaining = cursor.Image.size() - std::min(cursor.Position, cursor.Image.size());
    const uint8_t* const entry = cursor.Image.data() + (cursor.Image.size() - remaining);
    if (remaining >= 4 && fmt::HasSignature(entry, fmt::kEndRecordSignature))
        return ZipNoMoreEntries;
    if (remaining < fmt::kCentralHeaderSize) return ZipNoMoreEntries;
    const size_t nameLength = fmt::Load16(entry + fmt::kCentralNameLength);
    const size_t entrySize = fmt::kCentralHeaderSize + nameLength +
                             fmt::Load16(entry + fmt::kCentralExtraLength) +
                             fmt::Load16(entry + fmt::kCentralCommentLength);
    if (entrySize > remaining) return ZipNoMoreEntries;
    if (!fmt::HasSignature(entry, fmt::kCentralHeaderSignature)) return ZipNoMoreEntries;

    cursor.Method = fmt::Load16(entry + fmt::kCentralMethod);
    cursor.Time = fmt::Load32(entry + fmt::kCentralDosTime);
    cursor.CompressedSize = fmt::Load32(entry + fmt::kCentralCompressedSize);
    cursor.UncompressedSize = fmt::Load32(entry + fmt::kCentralUncompressedSize);
    cursor.HeaderOffset = fmt::Load32(entry + fmt::kCentralLocalHeaderOffset);
    cursor.Attributes = entry[fmt::kCentralHostSystem] == fmt::kHostMsDos
                            ? entry[fmt::kCentralExternalAttributes]
                            : uint8_t{0};
    const char* const name = reinterpret_cast<const char*>(entry + fmt::kCentralHeaderSize);
    const size_t kept = std::min(nameLength, kMaxNameLength);
    cursor.Name.assign(name, std::find(name, name + kept, '\0'));
    SlashesToBackslashes(cursor.Name);
    cursor.Position += entrySize;
    return ZipOk;
}

ZipStatus DirFindNext(DirCursor& cursor) {
    if (!cursor.IsOpen()) return ZipNoMoreEntries;
    const ZipStatus status = ReadDirEntry(cursor);
    if (status != ZipOk) DirClose(cursor);
    return status;
}

void DirClose(DirCursor& cursor) {
    cursor.Archive.Reset();
    std::vector<uint8_t>().swap(cursor.Image);
    cursor.Position = 0;
}

int64_t LocalHeaderPosition(const DirCursor& cursor) {
    const int64_t recorded = cursor.HeaderOffset;
    if (cursor.LeadIn <= 0 ||
        SignatureAt(cursor.Archive.Get(), recorded, fmt::kLocalHeaderSignature)) {
        return recorded;
    }
    return recorded + cursor.LeadIn;
}

// --- Names and masks ---------------------------------------------------------

bool WildcardMatch(std::string_view name, std::string_view pattern) {
    // match(i, j): does name[i..] match pattern[j..]? The rule, tried in order:
    //   1. pattern[j..] is exactly "*"                       -> true
    //   2. the name is used up (i == N)                      -> j == P
    //   3. pattern[j] is '*'   -> match(i, j + 1) or match(i + 1, j)
    //   4. pattern[j] is '?' or equals name[i]              -> match(i + 1, j + 1)
    //   5. otherwise                                         -> false
    // Each answer needs only answers of the same or the next i, so the table
    // is filled one row of i at a time, from the end of the name backwards.
    const size_t nameLength = name.size();
    const size_t patternLength = pattern.size();
    const auto isLoneStar = [&](size_t j) { return j + 1 == patternLength && pattern[j] == '*'; };
    std::vector<uint8_t> next(patternLength + 1);  // row i + 1
    std::vector<uint8_t> row(patternLength + 1);   // row i
    for (size_t j = 0; j <= patternLength; ++j)
        next[j] = isLoneStar(j) || j == patternLength;
    for (size_t i = nameLength; i-- > 0;) {
        row[patternLength] = false;
        for (size_t j = patternLength; j-- > 0;) {
            if (isLoneStar(j)) {
                row[j] = true;
            } else if (pattern[j] == '*') {
                row[j] = row[j + 1] || next[j];
            } else if (pattern[j] == '?' || pattern[j] == name[i]) {
                row[j] = next[j + 1];
            } else {
                row[j] = false;
            }
        }
        std::swap(row, next);
    }
    return next[0] != 0;
}

bool MatchMask(std::string_view mask, std::string_view name) {
    mask = mask.substr(0, kMaxMaskLength);
    if (mask.empty() || mask == "*.*") return true;
    std::array<char, kMaxMaskLength> nameBuffer;
    std::array<char, kMaxMaskLength> maskBuffer;
    return WildcardMatch(UpperCopy(name, nameBuffer), UpperCopy(mask, maskBuffer));
}

bool IsUnsafeMemberName(std::string_view name) {
    if (name.empty()) return false;
    if (name[0] == '\\' || name[0] == '/') return true;
    const auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (name.size() >= 2 && name[1] == ':' && isLetter(name[0])) return true;
    size_t start = 0;
    while (start <= name.size()) {
        const size_t stop = std::min(name.find_first_of("\\/", start), name.size());
        if (name.substr(start, stop - start) == "..") return true;
        start = stop + 1;
    }
    return false;
}

// --- Entry points ------------------------------------------------------------

ListResult ListArchive(std::string_view archivePath, std::string_view mask,
                       const ListCallback& callback) {
    if (archivePath.empty() || !callback) return {ZipMissingArgument, 0};
    int32_t leadIn = -1;
    if (!IsZipArchive(archivePath, leadIn)) return {ZipNotArchive, 0};
    ReportRecord record;
    DirCursor cursor;
    if (DirFindFirst(archivePath, cursor, leadIn) != ZipOk) return {ZipDirectoryError, 0};
    int32_t count = 0;
    int64_t totalSize = 0;
    int64_t totalCompressed = 0;
    do {
        if (!MatchMask(mask, cursor.Name)) continue;
        ++count;
        totalSize += cursor.UncompressedSize;
        totalCompressed += cursor.CompressedSize;
        record.Name = cursor.Name;
        record.Time = static_cast<int32_t>(cursor.Time);
        record.Size = cursor.UncompressedSize;
        record.CompressedSize = cursor.CompressedSize;
        record.Attributes = cursor.Attributes;
        record.Method = cursor.Method;
        record.Ratio = Ratio(cursor.CompressedSize, cursor.UncompressedSize);
        record.Status = ReportListed;
        callback(0, record);
    } while (DirFindNext(cursor) == ZipOk);
    DirClose(cursor);

    record.Name = archivePath;
    record.Time = -1;
    record.Size = totalSize;
    record.CompressedSize = totalCompressed;
    record.Attributes = -1;
    record.Method = 0;
    record.Ratio = Ratio(totalCompressed, totalSize);
    record.Status = ReportFinished;
    callback(count, record);
    return {ZipOk, count};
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

// --- The parallel run ----------------------------------------------------------
//
// The calling thread walks the directory and plans each matching member in
// order (PlanMember: the checks, the claim, the output cap), then hands it
// to a worker, which writes it under its temporary name (WriteMember). The
// members in flight form a queue in directory order; the calling thread
// takes them from its front as they finish, puts them in place and counts
// them exactly as the serial loop does. The queue is at most
// kTasksPerWorker x jobs (and kMaxWindow) long, which bounds the memory
// (each planned member holds its first read of the archive, 4 KB).

namespace {

constexpr size_t kTasksPerWorker = 16;
constexpr size_t kMaxWindow = 1024;  // tasks in flight, each with its first read
constexpr size_t kBatch = 8;         // tasks handed to the workers at once

// The folders and the file a member's path makes, as the file system sees
// them: '\' and '/' separate, empty and "." names are skipped (WalkFolders).
struct PathKeys {
    std::vector<std::string> Folders;  // "a", "a/b", ...
    std::string File;                  // "a/b/c"; empty for a folder member
};

PathKeys KeysOf(std::string_view name) {
    PathKeys keys;
    std::string path;
    for (;;) {
        const size_t stop = name.find_first_of("\\/");
        const std::string_view part = name.substr(0, stop);
        if (stop == std::string_view::npos) {
            if (!part.empty() && part != "." && part != "..")
                keys.File = path.empty() ? std::string(part) : path + '/' + std::string(part);
            return keys;
        }
        name.remove_prefix(stop + 1);
        if (part.empty() || part == ".") continue;
        if (!path.empty()) path += '/';
        path.append(part);
        keys.Folders.push_back(path);
    }
}

}  // namespace

struct Reader::ParallelRun {
    struct Task {
        int64_t Index = 0;  // in the run, from 0
        std::string Target;
        std::string Name;
        uint8_t Attributes = 0;
        ZipStatus Status = ZipOk;  // the planning's, then the writing's
        bool Done = false;         // nothing left for a worker
        uint64_t Reserved = 0;     // of the output cap, until placed
        uint64_t Written = 0;
        MemberPlan Plan;
        PendingOutput Output;
        std::exception_ptr Error;  // what the writing threw, thrown again in order
    };

    std::mutex Mutex;
    std::condition_variable WorkReady;
    std::condition_variable TaskDone;
    std::deque<Task*> Waiting;      // planned, for the workers
    const Task* Awaited = nullptr;  // the task the calling thread waits for
    bool Closing = false;
    std::atomic<bool> Abort{false};
};

ExtractResult Reader::ExtractInParallel(DirCursor& cursor, DestinationFolder& dest,
                                        std::string_view mask, unsigned jobs) {
    using Task = ParallelRun::Task;
    const BusyGuard busy(busy_);
    ExtractResult result;
    // The cursor closes the archive at the end of the directory; the workers
    // read on through their own descriptor.
    const UniqueFd archive(::fcntl(cursor.Archive.Get(), F_DUPFD_CLOEXEC, 0));
    if (!archive.IsOpen()) {
        result.Status = ZipOpenError;
        return result;
    }
    ParallelRun run;
    std::deque<std::unique_ptr<Task>> queue;  // in directory order
    std::vector<std::thread> threads;
    std::vector<std::unique_ptr<Reader>> workers;  // one per thread, each thread's own
    threads.reserve(jobs);  // so that starting a thread is the last thing that can fail
    workers.reserve(jobs);

    const auto work = [&run, &archive, &dest](Reader& worker) {
        FolderCache folders;
        std::unique_lock lock(run.Mutex);
        for (;;) {
            run.WorkReady.wait(lock, [&run] { return run.Closing || !run.Waiting.empty(); });
            if (run.Waiting.empty()) return;
            Task* const task = run.Waiting.front();
            run.Waiting.pop_front();
            lock.unlock();
            try {
                task->Status = worker.WriteMember(archive.Get(), dest.Fd.Get(), folders, task->Name,
                                                  task->Plan, task->Output, task->Written);
            } catch (...) {
                task->Error = std::current_exception();
            }
            lock.lock();
            task->Done = true;
            if (task == run.Awaited) run.TaskDone.notify_one();
        }
    };
    // Stops and joins the workers, whichever way the run ends; the tasks
    // still queued go with their temporary files.
    struct Shutdown {
        ParallelRun& run;
        std::vector<std::thread>& threads;
        ~Shutdown() {
            {
                const std::lock_guard lock(run.Mutex);
                run.Closing = true;
                run.Waiting.clear();
                run.Abort = true;
            }
            run.WorkReady.notify_all();
            for (std::thread& thread : threads)
                thread.join();
        }
    } shutdown{run, threads};

    // Planned tasks go to the workers kBatch at a time (and whenever the
    // calling thread is about to wait): a worker then wakes once per batch,
    // not once per member.
    std::vector<Task*> batch;
    const auto handOver = [&]() {
        if (batch.empty()) return;
        {
            const std::lock_guard lock(run.Mutex);
            run.Waiting.insert(run.Waiting.end(), batch.begin(), batch.end());
        }
        if (batch.size() > 1)
            run.WorkReady.notify_all();
        else
            run.WorkReady.notify_one();
        batch.clear();
    };
    // Hands a planned task to the workers, starting one more while there are
    // fewer than jobs; without any, the task runs here.
    const auto dispatch = [&](Task& task) {
        if (threads.size() < jobs) {
            try {
                auto worker =
                    std::make_unique<Reader>(ReaderHooks{{}, [&run] { return run.Abort.load(); }});
                worker->kernelCopy_ = kernelCopy_;
                workers.push_back(std::move(worker));
                threads.emplace_back(work, std::ref(*workers.back()));
            } catch (const std::exception&) {
                // No more threads: the ones there are take the work.
            }
        }
        if (threads.empty()) {
            task.Status = WriteMember(archive.Get(), dest.Fd.Get(), dest.Folders, task.Name,
                                      task.Plan, task.Output, task.Written);
            task.Done = true;
            return;
        }
        batch.push_back(&task);
        if (batch.size() >= kBatch) handOver();
    };

    bool stopped = false;
    // Waits for the front task, puts it in place and counts it; false once
    // the run stops.
    const auto finishFront = [&]() {
        Task& task = *queue.front();
        handOver();
        {
            std::unique_lock lock(run.Mutex);
            run.Awaited = &task;
            while (!task.Done) {
                if (hooks_.Pump || hooks_.AbortKey) {
                    lock.unlock();
                    if (hooks_.Pump) hooks_.Pump();
                    if (hooks_.AbortKey && hooks_.AbortKey()) run.Abort = true;
                    lock.lock();
                    if (task.Done) break;
                    run.TaskDone.wait_for(lock, std::chrono::milliseconds(50));
                } else {
                    run.TaskDone.wait(lock);
                }
            }
            run.Awaited = nullptr;
        }
        if (task.Error) std::rethrow_exception(task.Error);
        if (outputLeft_) *outputLeft_ += task.Reserved - task.Written;
        const ZipStatus status = task.Status == ZipOk ? PlaceOutput(task.Output) : task.Status;
        if (!Tally(result, status, task.Target, task.Attributes)) stopped = true;
        queue.pop_front();
        return !stopped;
    };
    const auto finishUpTo = [&](int64_t index) {
        while (!stopped && !queue.empty() && queue.front()->Index <= index)
            finishFront();
        return !stopped;
    };

    // The last member in flight that made each file and needed each folder.
    std::unordered_map<std::string, int64_t> fileBy;
    std::unordered_map<std::string, int64_t> folderBy;
    const std::string& folder = dest.Path;
    const size_t window = std::min<size_t>(kTasksPerWorker * jobs, kMaxWindow);
    int64_t next = 0;
    do {
        if (!MatchMask(mask, cursor.Name)) continue;
        auto task = std::make_unique<Task>();
        task->Index = next++;
        task->Name = cursor.Name;
        task->Target.assign(folder).append(cursor.Name);
        task->Attributes = cursor.Attributes;
        task->Done = true;  // unless it goes to a worker
        if (IsUnsafeMemberName(cursor.Name)) {
            task->Status = ZipUnsafePath;
        } else if (task->Target.size() > kMaxPathLength) {
            task->Status = ZipWriteError;
        } else {
            const DirectorySizes sizes{cursor.CompressedSize, cursor.UncompressedSize};
            const int64_t at = LocalHeaderPosition(cursor);
            task->Status =
                PlanMember(cursor.Archive.Get(), dest, at, sizes, cursor.Name, task->Plan);
            if (task->Status == ZipOutputLimit && !queue.empty()) {
                // Judged on what the members before it actually wrote.
                if (!finishUpTo(task->Index)) break;
                task->Status =
                    PlanMember(cursor.Archive.Get(), dest, at, sizes, cursor.Name, task->Plan);
            }
        }
        if (task->Status == ZipOk) {
            // A member whose path meets one in flight waits until it is placed.
            PathKeys keys = KeysOf(cursor.Name);
            int64_t after = -1;
            const auto last = [](const auto& map, const std::string& key) {
                const auto found = map.find(key);
                return found == map.end() ? int64_t{-1} : found->second;
            };
            for (const std::string& key : keys.Folders)
                after = std::max(after, last(fileBy, key));
            if (!keys.File.empty())
                after = std::max({after, last(fileBy, keys.File), last(folderBy, keys.File)});
            if (after >= 0 && !finishUpTo(after)) break;
            for (std::string& key : keys.Folders)
                folderBy[std::move(key)] = task->Index;
            if (!keys.File.empty()) fileBy[std::move(keys.File)] = task->Index;
            if (outputLeft_) {
                task->Reserved = task->Plan.SizesKnown ? task->Plan.UncompressedSize : 0;
                *outputLeft_ -= task->Reserved;
            }
            task->Done = false;
            queue.push_back(std::move(task));
            dispatch(*queue.back());
        } else {
            const bool stops = StopsTheRun(task->Status);
            queue.push_back(std::move(task));
            if (stops) break;  // nothing after it is planned
        }
        // A full queue is taken down to half at once: the calling thread then
        // sleeps once per many members, not once per member.
        if (queue.size() >= window) {
            while (!stopped && queue.size() > window / 2)
                finishFront();
        }
        if (stopped) break;
    } while (DirFindNext(cursor) == ZipOk);
    while (!stopped && !queue.empty())
        finishFront();
    return result;
}

ExtractResult ExtractMatching(std::string_view archivePath, std::string_view destFolder,
                              std::string_view mask, std::optional<uint64_t> maxOutputBytes,
                              unsigned jobs) {
    Reader reader;
    return reader.ExtractMatching(archivePath, destFolder, mask, maxOutputBytes, jobs);
}

}  // namespace zip
