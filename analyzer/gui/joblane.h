// A lane of background work: one thread of its own that runs the newest job
// given to it. Starting a job cancels the one running (its cancel flag is
// set; the job looks at it in its loops and returns early) and replaces one
// still waiting, so a window that starts a count at every edit never queues
// stale counts and never waits for one. A job hands its results back itself
// (QMetaObject::invokeMethod to its window, queued).
//
//     lane.Start([=](const std::atomic<bool>& cancel) {
//         const auto result = Count(input, cancel);
//         if (!cancel) QMetaObject::invokeMethod(window, [=] { window->Show(result); });
//     });
//
// Plain C++; the destructor cancels the running job and waits for it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace analyzer {

class JobLane {
  public:
    using Job = std::function<void(const std::atomic<bool>& cancel)>;

    JobLane();
    ~JobLane();
    JobLane(const JobLane&) = delete;
    JobLane& operator=(const JobLane&) = delete;

    // Runs job after the running one (cancelled now) has returned; a job
    // still waiting is dropped.
    void Start(Job job);
    // Cancels the running job and drops the waiting one.
    void Cancel();
    // Whether a job runs or waits.
    bool Busy() const;

  private:
    void Run();

    mutable std::mutex lock_;
    std::condition_variable wake_;
    Job waiting_;
    std::shared_ptr<std::atomic<bool>> running_;  // the running job's cancel flag
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace analyzer
