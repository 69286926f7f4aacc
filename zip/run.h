// What the serial and the parallel run of ExtractMatching share (unzip.cpp).
#pragma once

#include <string>

#include "unzip.h"

namespace zip {

// Longer destination paths are refused.
constexpr size_t kMaxPathLength = 259;

// Member failures that end the whole run: the archive itself cannot be read
// on, the user asked to stop, or another extraction holds the reader.
bool StopsTheRun(ZipStatus status);

// The run's bookkeeping for a member that was tried: counts it (an
// extracted one gets the entry's attributes first); false when its status
// ends the run, which result then reports.
bool Tally(ExtractResult& result, ZipStatus status, const std::string& target, uint8_t attributes);

}  // namespace zip
