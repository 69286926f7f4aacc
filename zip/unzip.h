// The ZIP reader: lists and extracts the members of an archive through its
// central directory.
//
//     zip::Reader reader({.Pump = [] { /* dispatch window messages */ }});
//     const zip::ExtractResult r =
//         reader.ExtractMatching("temp.zip", "/home/me/draws", "loto*.txt");
//     if (r.Status != zip::ZipOk) std::puts(zip::StatusName(r.Status));
//     zip::ListArchive("temp.zip", "*.*", [](int32_t, const zip::ReportRecord& record) {
//         if (record.Status == zip::ReportListed) std::puts(record.Name.c_str());
//     });
//
// Results. Every operation answers with a ZipStatus (ziptypes.h) or a small
// result struct that keeps counts apart from the status; nothing is shown or
// logged, and no archive and no file system failure makes an operation
// throw (a file that cannot be stamped or closed is ZipWriteError).
//
// State. Everything an extraction keeps beyond one call lives in a Reader:
// its hooks (message pump, abort key), its busy flag and its caches. Readers
// share nothing, so two of them may run on two threads at once. One reader
// runs one extraction at a time: a second one started on it meanwhile (for
// instance from a message its pump dispatches) is refused with ZipBusy.
//
// Names. Member names keep '\' between folders inside the reader ('/' in an
// archive becomes '\'); paths given to the reader may use either. They turn
// into native paths only where a file is opened or created.
//
// Safety. A member name that is absolute ("\x", "/x"), carries a drive
// ("C:x") or has a ".." component never reaches the file system: the member
// fails (ZipUnsafePath) and the run goes on. Below the destination folder no
// symlink is followed and no existing file is written through: a file or a
// link to a file at a member's name is replaced whole, and a link to a
// folder on a member's way fails it (folderwalk.h).
// What a member writes is bounded by its declared size, and a run's output
// by an optional cap; no byte of the archive is decoded twice in a run.
// Nothing here changes the process's current directory.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "zip/decrypt.h"
#include "zip/fileio.h"
#include "zip/frame.h"
#include "zip/names.h"
#include "zip/ziptypes.h"

namespace zip {

// --- Listing ---------------------------------------------------------------

// What a ReportRecord stands for.
enum class RecordKind : uint8_t {
    Member,  // one listed member
    Totals,  // the closing call: the totals of the listing
};

// What ListArchive hands its callback: one member, or (Kind Totals) the
// totals of the listing.
struct ReportRecord {
    std::string Name;             // member name ('\\' separators); the archive path for the totals
    std::string DisplayName;      // the name as text, separators as stored (DirCursor)
    std::string_view StoredName;  // the name as the archive stores it; valid during the call
    int32_t Time = 0;  // DOS time (low 16 bits) and date (high 16 bits); -1 for the totals
    int64_t Size = 0;  // uncompressed size; the sum over the listed members for the totals
    int64_t CompressedSize = 0;  // compressed size; the sum for the totals
    int32_t Attributes = 0;  // DOS attribute byte (0 unless written on MS-DOS); -1 for the totals
    uint16_t Method = 0;     // compression method of the data (an AES member's from its
                             // AES field); 0 for the totals
    int32_t Ratio = 0;       // CompressionRatio of the two sizes
    RecordKind Kind = RecordKind::Member;
    bool IsDirectory = false;  // false in every listing
};

// Called with 0 and the record for every listed member, then once more with
// the number of members listed and the closing record.
using ListCallback = std::function<void(int32_t count, const ReportRecord& record)>;

// What a listing did: ZipOk, or ZipMissingArgument (no path or no
// callback), ZipFileError (cannot be opened or read), ZipNotArchive,
// ZipDirectoryError, ZipSplitArchive, ZipSplitPart; and the members reported.
struct ListResult {
    ZipStatus Status = ZipOk;
    int32_t Listed = 0;
};

// Reports every member whose name matches mask, in directory order, the
// names read as text in codePage where they are neither UTF-8 nor say
// they are (names.h; CP437 for "" or a code page the system does not
// know). Keeps no state: any thread may list at any time.
ListResult ListArchive(std::string_view archivePath, std::string_view mask,
                       const ListCallback& callback, std::string_view codePage = {});

// --- Extraction by mask ------------------------------------------------------

// The most members ExtractMatching runs at once; more jobs are taken as this
// many.
constexpr unsigned kMaxJobs = 256;

// What an extraction by mask did.
struct ExtractResult {
    // ZipOk when every matching entry was tried. Otherwise what ended the run
    // early: ZipMissingArgument, ZipNotArchive, ZipDirectoryError, ZipSplitArchive, ZipSplitPart
    // before any member; ZipReadError, ZipFormatError, ZipUserAbort, ZipBusy, ZipOpenError or
    // ZipOutputLimit from a member (the members written before it stay).
    ZipStatus Status = ZipOk;
    int32_t Extracted = 0;          // members written (files and folders)
    int32_t Files = 0;              // of them, files written
    int32_t Failed = 0;             // members that failed alone, the run going on
    ZipStatus LastFailure = ZipOk;  // the status of the last of those
};

// True when the name would take a member outside the destination folder:
// absolute ('\' or '/' first), a drive ("X:"), or a ".." component.
bool IsUnsafeMemberName(std::string_view name);

// Whether a member's name can be extracted: ZipOk; ZipNoName when it is
// empty; ZipUnsafePath (IsUnsafeMemberName); ZipNameTooLong when a name
// between its separators is longer than the system's limit (NAME_MAX).
// Paths may be any number of folders deep.
ZipStatus CheckMemberName(std::string_view name);

// --- Finding the archive ---------------------------------------------------------

// Where an archive's central directory stands in a file, as its end records
// declare it.
//
// The end of central directory record is sought in the last 65,557 bytes of
// the file (the record and the longest comment), last position first; the
// first candidate whose directory really parses wins, so a comment that
// holds the record's signature is harmless, and of archives written one
// after the other the last is read. A ZIP64 locator just before the record
// leads to the ZIP64 end record, whose size, offset and count then hold.
// The directory must end where those records stand and hold exactly the
// declared number of entries, each whole, in exactly the declared size
// (a digital signature record may close it).
//
// Archives behind a lead-in (a self-extractor stub, or another file written
// in front of them) come in two layouts: offsets counted from the start of
// the file (the directory stands at its recorded offset), or from the
// archive's own start (the directory stands that many bytes further on,
// Shift, and so does every local header; the first one must be there).
struct DirectoryLocation {
    int64_t EndRecord = 0;  // position of the end of central directory record
    int64_t Start = 0;      // of the first entry in the file
    uint64_t Size = 0;      // of the entries, as declared
    uint64_t Entries = 0;   // as declared
    int64_t Shift = 0;      // added to every recorded offset
    bool Zip64 = false;     // the ZIP64 end record declared them
};

// Reads exactly count bytes at offset; false on an error or a short read.
using ReadAtFunction = std::function<bool(int64_t offset, uint8_t* buffer, size_t count)>;

// Finds the directory of the file of fileSize bytes and reads its entries
// into image. ZipOk; ZipNotArchive when no end record is there (a file that
// starts with a local header is ZipDirectoryError: an archive cut short);
// ZipSplitArchive when the end record that ends the file names other parts of
// a split set (zip -s: the parts must be joined first); ZipSplitPart when
// there is none and the file opens with the split signature (the first
// part of such a set); ZipDirectoryError
// when no candidate's directory parses, or when the image cannot be
// allocated; ZipFileError when a read fails. Nothing is allocated for a
// directory whose first bytes are not an entry, and the reads for all
// candidates together stay within twice the file's size.
ZipStatus LocateDirectory(int64_t fileSize, const ReadAtFunction& readAt,
                          DirectoryLocation& location, std::vector<uint8_t>& image);

// True when path is a file that holds an archive (an empty one too): its
// directory is found as above. leadIn is then the Shift of its offsets (0
// unless they count from the archive's own start behind a lead-in), else -1.
bool IsZipArchive(std::string_view path, int64_t& leadIn);

// --- Central directory cursor -----------------------------------------------

// A cursor over the central directory: the whole directory is read into
// memory once, entries are decoded from there.
struct DirCursor {
    std::vector<uint8_t> Image;  // the directory's entries; empty when closed
    size_t Position = 0;         // offset in Image of the next entry
    uint64_t EntriesLeft = 0;    // after the current one
    // The current entry.
    uint32_t Time = 0;  // DOS time (low 16 bits) and date (high 16 bits)
    uint64_t UncompressedSize = 0;
    uint64_t CompressedSize = 0;
    uint64_t HeaderOffset = 0;    // of the local header, as recorded
    std::string Name;             // its text (names.h), '\' separators
    std::string DisplayName;      // its text, separators as stored
    std::string_view StoredName;  // as the archive stores it (into Image)
    uint16_t Method = 0;          // as the entry gives it (99 for WinZip AES)
    uint16_t DataMethod = 0;      // of the data: an AES member's from its AES field, else Method
    uint16_t Flags = 0;           // general purpose bit flags
    uint8_t Attributes = 0;       // DOS attribute byte; 0 unless written on MS-DOS
    uint16_t UnixMode = 0;        // st_mode from the external attributes; 0 unless written on Unix
    std::optional<int64_t> ModifiedTime;  // Unix time of an extended timestamp field
    // A size or offset says it is in a ZIP64 extra field that is missing or
    // too short: the member cannot be extracted (ZipDirectoryError).
    bool Damaged = false;
    // The archive, open while the cursor is.
    UniqueFd Archive;
    DirectoryLocation Location;
    // Reads the names as text; its code page is the caller's to choose
    // (CP437 unless told), and outlasts DirClose.
    NameDecoder Names;

    bool IsOpen() const { return Archive.IsOpen(); }
};

// Opens the archive, finds and reads its central directory (LocateDirectory)
// and decodes the first entry. Returns ZipOk; ZipFileError when the file
// cannot be opened or read; LocateDirectory's ZipNotArchive,
// ZipDirectoryError, ZipSplitArchive or ZipSplitPart (also for a file named
// as a part before the last, ".z01", ".z02", ..., without an end record);
// ZipNoMoreEntries when the directory is empty. On failure the cursor is
// closed.
ZipStatus DirFindFirst(std::string_view path, DirCursor& cursor);
// Moves to the next entry; ZipNoMoreEntries at the end (the cursor is then
// closed) or on a closed cursor.
ZipStatus DirFindNext(DirCursor& cursor);
// Closes the archive and frees the image; nothing on a closed cursor.
void DirClose(DirCursor& cursor);
// Where the current entry's local header stands in the archive file.
int64_t LocalHeaderPosition(const DirCursor& cursor);

// --- Names and masks ---------------------------------------------------------

// Whether name matches mask. "*.*" and the empty mask match every name;
// otherwise the comparison ignores the case of a to z and runs on the first
// 255 characters of both.
bool MatchMask(std::string_view mask, std::string_view name);

// The whole name against the pattern: '*' matches any run of characters
// ('\' and '.' included), '?' exactly one. The pattern "*" alone matches
// every name (the empty one too); a pattern that ends in two or more '*'
// does not match once the name is used up. Takes time proportional to
// name length x pattern length, whatever the pattern.
bool WildcardMatch(std::string_view name, std::string_view pattern);

// --- The reader -------------------------------------------------------------

// The folders below a destination that members of a run were written into,
// kept open (as walked: without following a symlink) to spare the members
// after them the walk: a folder the cache holds is neither made nor opened
// again, and a new one is walked from its nearest ancestor the cache holds.
// Keyed by the folder's names below the destination, "." and empty ones
// left out, joined by '\' ("" is the destination itself). At most kMaxOpen;
// then emptied. One cache serves all the workers of a parallel run.
// A folder's descriptor is shared by the cache and the files waiting in
// that folder to be put in place; it closes with the last of them.
using SharedFd = std::shared_ptr<const UniqueFd>;
struct FolderCache {
    static constexpr size_t kMaxOpen = 128;
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    std::mutex Lock;  // over Open
    std::unordered_map<std::string, SharedFd, KeyHash, std::equal_to<>> Open;
};

// The cache's key of a member path's folders (the part before its last
// separator): `key` receives their names, "." and empty ones left out,
// joined by '\', and `ends` where the key of each level ends in it.
void FolderKeyOf(std::string_view folders, std::string& key, std::vector<size_t>& ends);

// The folder members are written into: made (following symlinks, as the
// caller chose it) and opened when the first member needs it.
struct DestinationFolder {
    std::string Path;  // reader path
    UniqueFd Fd;
    FolderCache Folders;  // of the run's members
    int Error = 0;        // the system's error when Open failed
    ZipStatus Open();
};

// A member's sizes as its central directory entry records them, and what
// else the entry says about its file.
struct DirectorySizes {
    uint64_t Compressed = 0;
    uint64_t Uncompressed = 0;
    uint16_t UnixMode = 0;   // st_mode of a member made on Unix, else 0
    uint8_t Attributes = 0;  // DOS attribute byte of a member made on MS-DOS, else 0
    std::optional<int64_t> ModifiedTime = {};  // from an extended timestamp field
};

// A member's file written under its temporary name, waiting to be put in
// place (extract.cpp); deleted with its file unless it was.
class OutputFile;
struct OutputFileDeleter {
    void operator()(OutputFile* file) const noexcept;
};
using PendingOutput = std::unique_ptr<OutputFile, OutputFileDeleter>;

// Extracts members. Owns what extractions keep between calls (hooks, busy
// flag, caches); see "State" above. Not copyable.
class Reader {
  public:
    Reader() = default;
    explicit Reader(ReaderHooks hooks) : hooks_(std::move(hooks)) {}
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // Replaces the hooks (not while an extraction runs on this reader).
    void SetHooks(ReaderHooks hooks) { hooks_ = std::move(hooks); }
    // Whether an extraction is running on this reader.
    bool Busy() const { return busy_; }
    // What the system said about the member that failed last on this
    // reader: during a MemberFailed call, the member told; after
    // ExtractMember, that member. FailureText turns it into words.
    const FailureDetail& MemberFailure() const { return failure_; }

    // Writes every member whose name matches mask (an empty mask matches all)
    // into destFolder, creating folders as needed and replacing existing
    // files (and links to files: the links themselves). A member that fails
    // its CRC check, cannot be written, uses an unknown method, is encrypted,
    // has an unsafe name, has invalid data in a way that spares the archive
    // (ZipDataError), or whose name cannot be extracted (CheckMemberName; a
    // damaged ZIP64 entry is ZipDirectoryError) only fails itself, and is
    // told to the MemberFailed hook; see ExtractResult for what stops the
    // run. An empty archive is extracted as one without members. Each new
    // file is created at its name when nothing is there (else written aside
    // and renamed over the old one), with its permission bits (a Unix mode's
    // rwx bits, also of a FIFO, socket or device, which become regular files;
    // DOS read-only) and its time (the extended timestamp's, else the DOS
    // time) set through its descriptor.
    //
    // Each byte of the archive is decoded at most once: a member whose local
    // header and data overlap those of a member met before it in the run
    // fails with ZipOverlapError (so that no archive multiplies its data by
    // pointing many entries at one member).
    //
    // maxOutputBytes limits the bytes the run writes, counted over every
    // member (failed ones too). A member that would pass it fails with
    // ZipOutputLimit, before anything is written when its declared size
    // already tells, else at the write that would pass it; the run stops
    // there.
    //
    // jobs > 1 extracts up to that many members (at most kMaxJobs) at once,
    // each on a worker thread with a reader of its own; the calling thread reads the
    // directory, makes the checks above in directory order and puts the
    // finished files in place in that order. The result, the files and the
    // failures are those of a serial run (jobs 1):
    //   * a member is put in place (renamed over an existing file, counted)
    //     only after every member before it was, and the run stops at the
    //     same member; the files later members had written by then (a new
    //     file is written at its name, and so may appear before) are
    //     deleted;
    //   * members whose paths meet (the same file name, or a file where
    //     another member needs a folder) run one after the other, in
    //     directory order; folder members are made, and their modes set, by
    //     the calling thread as it puts them in place, so that a folder
    //     entered more than once keeps the mode of its last entry;
    //   * the output cap holds each running member's declared size in
    //     reserve; a member that does not fit beside those waits until
    //     every member before it is done and is then judged on the bytes
    //     actually written, as in a serial run.
    // The one difference: a member that fails while its data are read
    // (ZipReadError, as when the archive shrinks during the run, or
    // ZipUserAbort) can leave the empty folders that members after it made.
    // The hooks run on the calling thread: the pump while it waits, the
    // abort key polled there and passed on to the workers.
    ExtractResult ExtractMatching(std::string_view archivePath, std::string_view destFolder,
                                  std::string_view mask,
                                  std::optional<uint64_t> maxOutputBytes = std::nullopt,
                                  unsigned jobs = 1);

    // Writes the member whose local header stands at headerOffset in the
    // archive to destPath. A destPath ending in '\' or '/' names a directory
    // member: its folders are created and no file is written. Returns ZipOk
    // or the failure; on any failure the output file is deleted. A name in
    // destPath longer than the system takes is ZipNameTooLong; ZipBusy
    // while this reader runs another one.
    //
    // Declared sizes rule: the output never passes the uncompressed size in
    // use (decoding stops at the first write that would pass it, nothing of
    // that write reaching the file), and data that give more or fewer bytes
    // fail with ZipSizeError. Compressed data said to run past the end of
    // the archive are ZipReadError before anything is created; decoders see
    // the end of the member's compressed data as the end of their input.
    ZipStatus ExtractMember(std::string_view archivePath, std::string_view destPath,
                            int64_t headerOffset);
    // The same on an archive that is already open for reading, with the
    // member's sizes from its central directory entry when they are at hand
    // (ExtractMatching always has them). Then they rule: a member whose local
    // header declares other sizes fails with ZipSizeError before decoding,
    // unless the sizes follow its data in a descriptor, where the
    // directory's are used. Without them, a stored member whose sizes follow
    // its data has no usable size: the copy runs to the end of the archive
    // and fails with ZipReadError.
    ZipStatus ExtractMember(int archiveFd, std::string_view destPath, int64_t headerOffset,
                            std::optional<DirectorySizes> directory = std::nullopt);

    // The bytes the current (or last) ExtractMatching has written so far,
    // kept or not, the member being written included; for a progress
    // display from the pump. Counts the members written on this reader's
    // thread: those of a serial run.
    uint64_t BytesWritten() const;

    // Stored members of 64 KB and more are copied by the kernel
    // (copy_file_range) where it can, else read and written; the CRC-32 is
    // always computed, from what the output file holds. false forces the
    // read/write copy (for tests and benchmarks).
    void SetKernelCopy(bool enabled) { kernelCopy_ = enabled; }

    // The code page ExtractMatching reads names in that are neither UTF-8
    // nor say they are (names.h); false, the choice unchanged, for one the
    // system does not know. CP437 until chosen.
    bool SetNameCodePage(std::string_view codePage) {
        if (!NameDecoder::IsKnownCodePage(codePage)) return false;
        codePage_ = codePage;
        return true;
    }

    // The password of encrypted members (decrypt.h), in place of asking
    // the AskPassword hook.
    void SetPassword(std::string_view password) {
        password_ = std::make_shared<const Password>(password);
    }

    // The first read of a member: its local header and whatever follows.
    static constexpr size_t kHeadSize = 4096;

  private:
    // Holds the busy flag for one call and clears it on every way out.
    class BusyGuard {
      public:
        explicit BusyGuard(bool& busy) : busy_(busy) { busy_ = true; }
        ~BusyGuard() { busy_ = false; }
        BusyGuard(const BusyGuard&) = delete;
        BusyGuard& operator=(const BusyGuard&) = delete;

      private:
        bool& busy_;
    };

    // What the checks made before anything is written found out about a
    // member (PlanMember).
    struct MemberPlan {
        int64_t HeaderOffset = 0;
        int64_t DataOffset = 0;
        int64_t HeadBytes = 0;  // read into Head
        uint32_t ExpectedCrc = 0;
        uint64_t CompressedSize = 0;
        uint64_t UncompressedSize = 0;
        uint32_t DosTime = 0;
        std::optional<int64_t> ModifiedTime;  // rules over DosTime
        uint32_t CreateMode = 0666;           // permission bits of a new file (under the umask)
        uint16_t FolderMode = 0;              // of a directory member made on Unix, else 0
        uint16_t Flags = 0;
        uint16_t Method = 0;                     // of the data (an AES member's: its AES field's)
        Encryption Encrypt;                      // how the data are encrypted
        std::shared_ptr<const Password> Secret;  // for encrypted data
        bool HasDescriptor = false;
        bool SizesKnown = true;
        bool FolderOnly = false;
        uint64_t OutputLimit = UINT64_MAX;  // the most the member may write
        uint8_t Head[kHeadSize];
    };
    class ParallelRun;

    // A member's extraction in three steps; ExtractOpenMember runs them in a
    // row. PlanMember reads the local header, makes every check that needs
    // no output (claiming the member's archive range and checking the
    // output cap) and opens the destination folder. WriteMember makes the
    // folders and writes, checks and stamps the file under its temporary
    // name (written: the bytes decoded, kept or not). PlaceOutput renames
    // it to its name.
    ZipStatus PlanMember(int archiveFd, DestinationFolder& dest, int64_t headerOffset,
                         const std::optional<DirectorySizes>& directory,
                         std::string_view relativePath, MemberPlan& plan);
    ZipStatus WriteMember(int archiveFd, int destFd, FolderCache& folders,
                          std::string_view relativePath, const MemberPlan& plan,
                          PendingOutput& output, uint64_t& written);
    static ZipStatus PlaceOutput(PendingOutput& output, FailureDetail& failure);
    ExtractResult ExtractInParallel(DirCursor& cursor, DestinationFolder& dest,
                                    std::string_view mask, unsigned jobs);

    ZipStatus ExtractToPath(int archiveFd, std::string_view destPath, int64_t headerOffset,
                            const std::optional<DirectorySizes>& directory);
    ZipStatus ExtractInto(int archiveFd, DestinationFolder& dest, std::string_view relativePath,
                          int64_t headerOffset, const std::optional<DirectorySizes>& directory);
    ZipStatus ExtractOpenMember(int archiveFd, DestinationFolder& dest,
                                std::string_view relativePath, int64_t headerOffset,
                                const std::optional<DirectorySizes>& directory);

    // The password for an encrypted member: the one set, else the hook's
    // answer (asked once); none when neither gives one.
    std::shared_ptr<const Password> PasswordForRun();

    ReaderHooks hooks_;
    bool busy_ = false;
    std::shared_ptr<const Password> password_;
    bool askedPassword_ = false;
    FailureDetail failure_;               // of the member planned, written or told last
    std::optional<uint64_t> outputLeft_;  // during an ExtractMatching with a limit
    // During an ExtractMatching: the archive ranges [first, second) of the
    // members met so far (local header to the end of the data), disjoint.
    std::map<int64_t, int64_t>* claimed_ = nullptr;
    // During an ExtractMatching: the archive's size, as the run started.
    std::optional<int64_t> archiveSize_;
    // BytesWritten: the members done, and the frame of the one being written.
    uint64_t runWritten_ = 0;
    const ExtractFrame* writing_ = nullptr;
    DecoderCache cache_;
    bool kernelCopy_ = true;
    // Threads a large deflated member is decoded on (parallelinflate.h):
    // the jobs of the ExtractMatching running; 1 decodes it on this thread.
    unsigned memberJobs_ = 1;
    // During a parallel ExtractMatching, shared by its workers: whether one
    // of them decodes a member on threads of its own now.
    std::shared_ptr<std::atomic<bool>> memberThreadsBusy_;
    std::string codePage_;  // of names (SetNameCodePage); "" is CP437
};

// Shorthands that run one call on a reader of their own, without hooks.
ExtractResult ExtractMatching(std::string_view archivePath, std::string_view destFolder,
                              std::string_view mask,
                              std::optional<uint64_t> maxOutputBytes = std::nullopt,
                              unsigned jobs = 1);
ZipStatus ExtractMember(std::string_view archivePath, std::string_view destPath,
                        int64_t headerOffset);

// --- Pieces of the extraction --------------------------------------------------

// Whether the reader decodes the given method (its row in methods.h has a
// decoder).
bool HasDecoder(uint16_t method);

// Creates every missing folder of path ('\' or '/' separators): ZipOk when
// path is a folder afterwards; ZipNameTooLong when a name in it is longer
// than the system takes; ZipWriteError otherwise or for an empty path.
ZipStatus MakeDirectories(std::string_view path);

// Method 0: copies CompressedSize bytes from the archive through Window to
// the output. ZipOk, ZipReadError (the archive ends early), ZipWriteError or
// ZipUserAbort.
ZipStatus CopyStored(ExtractFrame& frame);

// After a decoder, reads the CRC-32 of a data descriptor from where the
// decoder stopped (starting at the next byte boundary). The descriptor may
// start with the signature "PK\7\8": when the first four bytes are that
// signature and not the CRC of the data (computedCrc), the CRC is the next
// four bytes.
uint32_t ReadDescriptorCrc(ExtractFrame& frame, uint32_t computedCrc);

}  // namespace zip
