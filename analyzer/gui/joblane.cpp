/*
 * Passes jobs to one worker thread through a single waiting place guarded by lock_. Run takes the
 * job out and calls it with the lock released, so Start and Cancel return without waiting for it.
 */
#include "analyzer/gui/joblane.h"

namespace analyzer {

// thread_ is declared last, so the members Run uses exist before it starts.
JobLane::JobLane() : thread_([this] { Run(); }) {}

JobLane::~JobLane() {
    {
        const std::lock_guard<std::mutex> hold(lock_);
        stop_ = true;
        waiting_ = nullptr;
        if (running_) running_->store(true);
    }
    wake_.notify_all();
    thread_.join();
}

void JobLane::Start(Job job) {
    {
        const std::lock_guard<std::mutex> hold(lock_);
        waiting_ = std::move(job);
        if (running_) running_->store(true);
    }
    wake_.notify_all();
}

void JobLane::Cancel() {
    const std::lock_guard<std::mutex> hold(lock_);
    waiting_ = nullptr;
    if (running_) running_->store(true);
}

bool JobLane::Busy() const {
    const std::lock_guard<std::mutex> hold(lock_);
    return waiting_ != nullptr || running_ != nullptr;
}

void JobLane::Run() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        wake_.wait(hold, [this] { return stop_ || waiting_ != nullptr; });
        if (stop_) return;
        Job job = std::move(waiting_);
        waiting_ = nullptr;
        // A fresh flag for each job: cancelling one cannot carry over to the next.
        auto cancel = std::make_shared<std::atomic<bool>>(false);
        running_ = cancel;
        hold.unlock();
        job(*cancel);
        job = nullptr;  // whatever it holds goes here, off the lock
        hold.lock();
        running_.reset();
    }
}

}  // namespace analyzer
