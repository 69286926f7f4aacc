// The window's background lane: the newest job runs, a new one cancels the
// running one and drops one still waiting, and the lane waits for its job
// when it goes.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "analyzer/gui/joblane.h"

namespace analyzer {
namespace {

using namespace std::chrono_literals;

// Records the jobs that run and how they end.
struct Recorder {
    std::mutex lock;
    std::vector<std::string> finished;
    std::atomic<int> started{0};
    // A spinning job returns once cancelled and the gate is open.
    std::atomic<bool> gate{true};

    JobLane::Job Spin(std::string name) {
        return [this, name](const std::atomic<bool>& cancel) {
            ++started;
            while (!cancel || !gate)
                std::this_thread::sleep_for(1ms);
            const std::lock_guard<std::mutex> hold(lock);
            finished.push_back(name + " cancelled");
        };
    }
    JobLane::Job Quick(std::string name) {
        return [this, name](const std::atomic<bool>& cancel) {
            ++started;
            const std::lock_guard<std::mutex> hold(lock);
            finished.push_back(name + (cancel ? " cancelled" : " done"));
        };
    }
    size_t Count() {
        const std::lock_guard<std::mutex> hold(lock);
        return finished.size();
    }
};

void WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 5000 && !done(); ++i)
        std::this_thread::sleep_for(1ms);
}

TEST(JobLaneTest, ANewJobCancelsTheRunningOneAndReplacesTheWaitingOne) {
    Recorder r;
    r.gate = false;
    JobLane lane;
    lane.Start(r.Spin("a"));
    WaitFor([&] { return r.started == 1; });
    ASSERT_EQ(r.started, 1);
    // "b" waits behind "a", and is replaced by "c" before it ever runs.
    lane.Start(r.Quick("b"));
    lane.Start(r.Quick("c"));
    r.gate = true;
    WaitFor([&] { return r.Count() == 2; });
    WaitFor([&] { return !lane.Busy(); });
    EXPECT_FALSE(lane.Busy());
    EXPECT_EQ(r.finished, (std::vector<std::string>{"a cancelled", "c done"}));
    EXPECT_EQ(r.started, 2);
}

TEST(JobLaneTest, CancelAndTheEndOfTheLaneStopTheRunningJob) {
    Recorder r;
    {
        JobLane lane;
        lane.Start(r.Spin("a"));
        WaitFor([&] { return r.started == 1; });
        EXPECT_TRUE(lane.Busy());
        lane.Cancel();
        WaitFor([&] { return r.Count() == 1; });
        lane.Start(r.Spin("b"));
        WaitFor([&] { return r.started == 2; });
    }  // the lane's end cancels "b" and waits for it
    EXPECT_EQ(r.finished, (std::vector<std::string>{"a cancelled", "b cancelled"}));
}

}  // namespace
}  // namespace analyzer
