// What the serial and the parallel run of ExtractMatching share (unzip.cpp).
#pragma once

#include <string_view>

#include "zip/unzip.h"

namespace zip {

// Member failures that end the whole run: the archive itself cannot be read
// on, the user asked to stop, or another extraction holds the reader.
bool StopsTheRun(ZipStatus status);

// The run's bookkeeping for a member that was tried: counts it, or tells
// the hooks of its failure; false when its status ends the run, which
// result then reports.
bool Tally(ExtractResult& result, ZipStatus status, std::string_view name, bool isFile,
           const ReaderHooks& hooks);

// What the member's directory entry says about its file.
DirectorySizes EntryOf(const DirCursor& cursor);

// Whether the cursor's member may be extracted at all (CheckMemberName; a
// damaged entry is ZipDirectoryError).
ZipStatus CheckEntry(const DirCursor& cursor);

// Whether a member name stands for a folder (ends in a separator).
bool IsFolderName(std::string_view name);

}  // namespace zip
