// The file-step hook of the test build of the updater (never linked into
// the shipped program): when the environment variable DRAVIX_TEST_FILE_STEP
// is "K:kill" or "K:stop", the K-th file-system step of the process
// (updater/core/filesteps.h, counted from 1) first writes
// "dravix-updater: file step K: WHAT PATH" to standard error and then kills
// the process (SIGKILL) or stops it (SIGSTOP; it goes on at SIGCONT),
// before the step is done. The variable is read once, at start-up.
#include <signal.h>
#include <stdlib.h>

#include <atomic>
#include <cstdio>
#include <string_view>

#include "tests/updater/file_step_hook.h"
#include "updater/core/filesteps.h"

namespace {

struct StepPlan {
    long step = 0;  // 0: none
    bool stop = false;
};

StepPlan ReadStepPlan() {
    const char* value = ::getenv(updater::kFileStepVariable);
    if (value == nullptr) return {};
    char* end = nullptr;
    const long step = std::strtol(value, &end, 10);
    if (step <= 0 || end == nullptr) return {};
    const std::string_view action(end);
    if (action == ":kill") return {step, false};
    if (action == ":stop") return {step, true};
    return {};
}

const StepPlan g_plan = ReadStepPlan();
std::atomic<long> g_count{0};

void StopAtPlannedStep(std::string_view what, const std::filesystem::path& path) {
    const long step = ++g_count;
    if (step != g_plan.step) return;
    std::fprintf(stderr, "dravix-updater: file step %ld: %.*s %s\n", step,
                 static_cast<int>(what.size()), what.data(), path.c_str());
    std::fflush(stderr);
    ::raise(g_plan.stop ? SIGSTOP : SIGKILL);
}

// Installed before main runs: the program's own code stays as shipped.
const bool g_installed = [] {
    if (g_plan.step > 0) updater::SetFileStepHook(&StopAtPlannedStep);
    return true;
}();

}  // namespace
