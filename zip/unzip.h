// The ZIP reader: lists and extracts the members of an archive through its
// central directory.
//
//     int32_t n = zip::ListArchive("temp.zip", "*.*", [](int32_t, const zip::ReportRecord& r) {
//         if (r.Status == zip::ReportListed) std::puts(r.Name.c_str());
//     });
//     int32_t extracted = zip::ExtractMatching("temp.zip", "/home/me/draws", "loto*.txt");
//
// Every operation answers with a count (>= 0) or one of the status codes of
// ziptypes.h; nothing is shown or logged, and no archive, however damaged,
// makes an operation throw. The one exception raised is std::system_error,
// when the file system refuses to set the time of a finished file or to
// close it.
//
// Names. Member names keep '\' between folders inside the reader ('/' in an
// archive becomes '\'); paths given to the reader may use either. They turn
// into native paths only where a file is opened or created.
//
// Safety. A member name that is absolute ("\x", "/x"), carries a drive
// ("C:x") or has a ".." component never reaches the file system: the member
// is skipped as failed and the run goes on. Nothing here changes the
// process's current directory.
//
// One extraction at a time. ExtractMember refuses to start (ZipBusy) while
// another one runs, for instance when the host's message pump (frame.h)
// starts a second extraction in the middle of the first.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fileio.h"
#include "frame.h"
#include "ziptypes.h"

namespace zip {

// --- Listing ---------------------------------------------------------------

// ReportRecord::Status of a listed member, and of the closing call.
constexpr int32_t ReportListed = -1001;
constexpr int32_t ReportFinished = -1005;

// What ListArchive hands its callback: one member, or (Status ReportFinished)
// the totals of the listing.
struct ReportRecord {
    std::string Name;            // member name ('\' separators); the archive path when finished
    int32_t Time = 0;            // DOS time (low 16 bits) and date (high 16 bits); -1 when finished
    int64_t Size = 0;            // uncompressed size; the sum over the listed members when finished
    int64_t CompressedSize = 0;  // compressed size; the sum when finished
    int32_t Attributes = 0;    // DOS attribute byte (0 unless written on MS-DOS); -1 when finished
    uint16_t Method = 0;       // compression method; 0 when finished
    int32_t Ratio = 0;         // CompressionRatio of the two sizes
    int32_t Status = 0;        // ReportListed or ReportFinished
    bool IsDirectory = false;  // false in every listing
};

// Called with 0 and the record for every listed member, then once more with
// the number of members listed and the closing record.
using ListCallback = std::function<void(int32_t count, const ReportRecord& record)>;

// Reports every member whose name matches mask, in directory order. Returns
// the number reported, or ZipMissingArgument (no path or no callback),
// ZipNotArchive, ZipDirectoryError.
int32_t ListArchive(std::string_view archivePath, std::string_view mask,
                    const ListCallback& callback);

// --- Extraction by mask ------------------------------------------------------

// Writes every member whose name matches mask (an empty mask matches all)
// into destFolder, creating folders as needed and replacing existing files.
// Returns the number of members extracted, or ZipMissingArgument,
// ZipNotArchive, ZipDirectoryError, or the status that stopped the run
// (ZipReadError, ZipFormatError, ZipUserAbort, ZipBusy, ZipOpenError); the
// members written before a stop stay. A member that fails its CRC check,
// cannot be written, uses an unknown method, is encrypted, has an unsafe
// name, or whose destination path would exceed 259 characters only fails
// itself.
int32_t ExtractMatching(std::string_view archivePath, std::string_view destFolder,
                        std::string_view mask);

// True when the name would take a member outside the destination folder:
// absolute ('\' or '/' first), a drive ("X:"), or a ".." component.
bool IsUnsafeMemberName(std::string_view name);

// --- Archive test ------------------------------------------------------------

// True when path is a file that starts with a local header (leadIn 0) or has
// one within its first 196,608 bytes (leadIn = its position: a lead-in such
// as a self-extractor stub). leadIn is -1 when the result is false.
bool IsZipArchive(std::string_view path, int32_t& leadIn);

// Position of the first local header signature within the first three
// quarters of the file's first 256 KB, or -1.
int32_t FindFirstLocalHeader(std::string_view path);

// --- Central directory cursor -----------------------------------------------

// A cursor over the central directory: the whole directory is read into
// memory once, entries are decoded from there.
struct DirCursor {
    std::vector<uint8_t> Image;  // the directory + the end record's signature; empty when closed
    size_t Position = 0;         // offset in Image of the next entry
    // The current entry.
    uint32_t Time = 0;  // DOS time (low 16 bits) and date (high 16 bits)
    uint32_t UncompressedSize = 0;
    uint32_t CompressedSize = 0;
    uint32_t HeaderOffset = 0;  // of the local header, as recorded
    std::string Name;           // at most 259 bytes, '\' separators
    uint16_t Method = 0;
    uint8_t Attributes = 0;  // DOS attribute byte; 0 unless written on MS-DOS
    // The archive, open while the cursor is.
    UniqueFd Archive;
    // Where the first local header of an archive with a lead-in stands (see
    // DirFindFirst); 0 without one.
    int32_t LeadIn = 0;

    bool IsOpen() const { return Archive.IsOpen(); }
};

// Opens the archive, reads its central directory and the first entry.
// Returns ZipOk; ZipFileError when the file cannot be opened or read, is
// empty or has no end record; ZipDirectoryError when the end record leaves no
// room for an entry or the directory offset lies after the end record;
// ZipNoMoreEntries when there is no readable first entry. On failure the
// cursor is closed.
//
// Archives with a lead-in (leadIn > 0, from IsZipArchive) come in two
// layouts: offsets counted from the start of the file, or from the first
// local header. The directory is read at the recorded offset when an entry
// (or the end record) stands there, else at that offset plus leadIn; local
// header offsets are resolved the same way (LocalHeaderPosition).
int32_t DirFindFirst(std::string_view path, DirCursor& cursor, int32_t leadIn = 0);
// Moves to the next entry; ZipNoMoreEntries at the end (the cursor is then
// closed) or on a closed cursor.
int32_t DirFindNext(DirCursor& cursor);
// Closes the archive and frees the image; nothing on a closed cursor.
void DirClose(DirCursor& cursor);
// Decodes the entry at cursor.Position (used by DirFindFirst and
// DirFindNext): ZipOk, or ZipNoMoreEntries at the end of the directory or
// when the entry does not fit in the image or lacks its signature.
int32_t ReadDirEntry(DirCursor& cursor);
// Where the current entry's local header stands in the archive file.
int64_t LocalHeaderPosition(const DirCursor& cursor);

// Reads exactly count bytes at offset; false on an error or a short read.
using ReadAtFunction = std::function<bool(int64_t offset, uint8_t* buffer, size_t count)>;

struct EndRecord {
    int64_t Position = 0;          // of the record in the file
    uint32_t DirectoryOffset = 0;  // as recorded: where the first directory entry starts
};
// The end of central directory record of a file of fileSize bytes, sought
// backwards in 4096-byte blocks that overlap by 22 bytes (one read when the
// archive comment is short); the last record in the file wins. Nothing when
// there is none or a read fails.
std::optional<EndRecord> FindEndRecord(int64_t fileSize, const ReadAtFunction& readAt);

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

// --- One member --------------------------------------------------------------

// Writes the member whose local header stands at headerOffset in the archive
// to destPath. A destPath ending in '\' or '/' names a directory member:
// its folders are created and no file is written. Returns ZipOk, a negative
// status, or a positive value passed through from a decoder; on any failure
// the output file is deleted. A destPath longer than 259 characters is
// refused with ZipWriteError before anything is created.
int32_t ExtractMember(std::string_view archivePath, std::string_view destPath,
                      int64_t headerOffset);
// The same on an archive that is already open for reading. directorySize is
// the member's compressed size as the central directory records it: a
// stored member whose local header leaves its sizes to a data descriptor is
// copied by it. Without it (SizeUnknown) such a member has no usable size:
// the copy runs to the end of the archive and fails with ZipReadError.
int32_t ExtractMember(int archiveFd, std::string_view destPath, int64_t headerOffset,
                      uint32_t directorySize = SizeUnknown);

// Whether this build decodes the given method (stored always; shrunk,
// imploded and deflated once their decoders are linked in).
bool HasDecoder(uint16_t method);

// Creates every missing folder of path ('\' or '/' separators); 0 when path
// is a folder afterwards, -1 otherwise or for an empty path.
int32_t MakeDirectories(std::string_view path);

// Method 0: copies CompressedSize bytes from the archive through Window to
// the output. ZipOk, ZipReadError (the archive ends early), ZipWriteError or
// ZipUserAbort.
int32_t CopyStored(ExtractFrame& frame);

// After a decoder, reads the CRC-32 of a data descriptor from where the
// decoder stopped (starting at the next byte boundary). The descriptor may
// start with the signature "PK\7\8": when the first four bytes are that
// signature and not the CRC of the data (computedCrc), the CRC is the next
// four bytes.
uint32_t ReadDescriptorCrc(ExtractFrame& frame, uint32_t computedCrc);

}  // namespace zip
