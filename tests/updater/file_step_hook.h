// The test build of the updater: the program with the file-step hook of
// file_step_hook.cpp, which kills or stops it at a chosen file-system step.
#pragma once

namespace updater {

// The environment variable the test build reads: "K:kill" or "K:stop".
inline constexpr char kFileStepVariable[] = "DRAVIX_TEST_FILE_STEP";

}  // namespace updater
