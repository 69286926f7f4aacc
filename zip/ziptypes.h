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
    ZipCrcError = -1,          // extracted data fails the CRC-32 check
    ZipWriteError = -2,        // output file cannot be created, written, stamped or closed
    ZipReadError = -3,         // archive cannot be positioned, read, or ends early
    ZipFormatError = -4,       // bad local header, or invalid compressed data
    ZipUserAbort = -5,         // the abort key was held down
    ZipNotSupported = -6,      // compression method not supported
    ZipEncrypted = -7,         // member is encrypted
    ZipBusy = -8,              // another extraction is in progress on this reader
    ZipDirectoryError = -9,    // central directory cannot be read
    ZipNoMoreEntries = -10,    // end of the central directory (or a bad entry)
    ZipFileError = -11,        // archive cannot be opened/read, no end record
    ZipNotArchive = -12,       // not a ZIP archive
    ZipOpenError = -14,        // archive cannot be opened for extraction
    ZipDataError = -15,        // compressed data invalid in a way that fails only this member
    ZipUnsafePath = -16,       // the member's path would lead out of the destination folder
    ZipOutputLimit = -18,      // the extraction would write more than its limit allows
    ZipOverlapError = -19,     // the member's data overlap an earlier member's (or its header)
    ZipSizeError = -17,        // the data give more or fewer bytes than declared, or the
                               // local header's sizes disagree with the directory's
    ZipNameTooLong = -20,      // a name in the member's path is longer than the system allows
    ZipNoName = -21,           // the member's name is empty
    ZipMissingArgument = -500  // a required argument is empty or missing
};

// The name of a status ("ZipCrcError"), or "" for a value that is none.
const char* StatusName(ZipStatus status);

// What a status means, in words for people ("CRC-32 mismatch"); "" for a
// value that is none.
const char* StatusText(ZipStatus status);

// CompressedSize / UncompressedSize hold this when the local header has no
// sizes (general purpose flag bit 3: they follow the data in a descriptor).
constexpr int64_t SizeUnknown = INT64_MAX;

// Every '/' of the text becomes '\', in place.
void SlashesToBackslashes(std::string& path);

// 100 - compressed * 100 / uncompressed, in int32 without overflow; 0 for an
// empty member; negative when the member grew.
int32_t CompressionRatio(int32_t compressed, int32_t uncompressed);

}  // namespace zip
