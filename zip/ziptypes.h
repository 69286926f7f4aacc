// Small shared vocabulary of the ZIP reader: status codes, the marker for
// sizes that a local header does not carry, and two helpers on texts and
// numbers that the directory walk and the extraction both use.
#pragma once

#include <cstdint>
#include <string>

namespace zip {

// The outcome of a reader operation. A distinct type: counts travel apart
// from it (unzip.h's result structs), and no number turns into a status
// unnoticed. The values are the ones scripts have always seen (zipx prints
// them); -13 is not used.
enum ZipStatus : int32_t {
    ZipOk = 0,
    ZipCrcError = -1,           // extracted data fails the CRC-32 check
    ZipWriteError = -2,         // output file cannot be created, written, stamped or closed
    ZipReadError = -3,          // archive cannot be positioned, read, or ends early
    ZipFormatError = -4,        // bad local header, or invalid compressed data
    ZipUserAbort = -5,          // the abort key was held down
    ZipNotSupported = -6,       // compression method not supported
    ZipEncrypted = -7,          // member is encrypted
    ZipBusy = -8,               // another extraction is in progress on this reader
    ZipDirectoryError = -9,     // central directory cannot be read
    ZipNoMoreEntries = -10,     // end of the central directory (or a bad entry)
    ZipFileError = -11,         // archive cannot be opened/read, no end record
    ZipNotArchive = -12,        // not a ZIP archive
    ZipOpenError = -14,         // archive cannot be opened for extraction
    ZipDataError = -15,         // compressed data invalid in a way that fails only this member
    ZipUnsafePath = -16,        // the member's path would lead out of the destination folder
    ZipOutputLimit = -18,       // the extraction would write more than its limit allows
    ZipOverlapError = -19,      // the member's data overlap an earlier member's (or its header)
    ZipSizeError = -17,         // the data give more or fewer bytes than declared, or the
                                // local header's sizes disagree with the directory's
    ZipNameTooLong = -20,       // a name in the member's path is longer than the system allows
    ZipNoName = -21,            // the member's name is empty
    ZipLinkToFolder = -22,      // a symlink to a folder stands where the member needs a folder
                                // or its file
    ZipSplitArchive = -23,      // the file is the last part of a split (multi-disk) archive
    ZipBadPassword = -24,       // the password is not the encrypted member's
    ZipAuthError = -25,         // an AES member's authentication code does not match its data
    ZipStrongEncryption = -26,  // the member is under PKWARE's strong encryption (not read)
    ZipSplitPart = -27,         // the file is a part of a split archive other than the last
    ZipMissingArgument = -500   // a required argument is empty or missing
};

// The name of a status ("ZipCrcError"), or "" for a value that is none.
const char* StatusName(ZipStatus status);

// What a status means, in words for people ("CRC-32 mismatch"); "" for a
// value that is none.
const char* StatusText(ZipStatus status);

// What the system said when a member failed, beyond its status: the error
// number of the call that failed (0 when none did, or none tells more), and
// the path below the destination folder ('/' separators) it concerns when
// that is not the member's own ("" for the member's own, or for none).
// And the member's compression method, as its local header gives it (0
// until that is read), for a member refused for its method.
struct FailureDetail {
    int Error = 0;
    std::string Path;
    uint16_t Method = 0;
};

// The words for a member's failure: StatusText, then for ZipWriteError the
// system's reason ("cannot write the file: No space left on device"), or
// the path in the way for a link to a folder ("a link to a folder stands in
// the way: docs/old"); for ZipNotSupported the method named instead ("PPMd
// is not supported", "compression method 77 is not supported": methods.h).
std::string FailureText(ZipStatus status, const FailureDetail& detail);

// CompressedSize / UncompressedSize hold this when the local header has no
// sizes (general purpose flag bit 3: they follow the data in a descriptor).
constexpr int64_t SizeUnknown = INT64_MAX;

// Every '/' of the text becomes '\', in place.
void SlashesToBackslashes(std::string& path);

// 100 - compressed * 100 / uncompressed; 0 for an empty member; negative
// when the member grew. Sizes beyond int32 lose two digits at a time until
// they fit, and a compressed size above 21474836 loses two more, so that
// compressed * 100 stays within int32 as the ratio has always been taken.
int32_t CompressionRatio(int64_t compressed, int64_t uncompressed);

}  // namespace zip
