// The parallel run of ExtractMatching.
#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "run.h"
#include "unzip.h"

namespace zip {

// --- The parallel run ----------------------------------------------------------
//
// The calling thread walks the directory and plans each matching member in
// order (PlanMember: the checks, the claim, the output cap), then hands it
// to a worker, which writes it under its temporary name (WriteMember). The
// members in flight form a queue in directory order; the calling thread
// takes them from its front as they finish, puts them in place and counts
// them exactly as the serial loop does. The queue is at most
// kTasksPerWorker x jobs (and kMaxWindow) long, which bounds the memory
// (each planned member holds its first read of the archive, 4 KB).

namespace {

constexpr size_t kTasksPerWorker = 16;
constexpr size_t kMaxWindow = 1024;  // tasks in flight, each with its first read
constexpr size_t kBatch = 8;         // tasks handed to the workers at once

// The folders and the file a member's path makes, as the file system sees
// them: '\' and '/' separate, empty and "." names are skipped (WalkFolders).
struct PathKeys {
    std::vector<std::string> Folders;  // "a", "a/b", ...
    std::string File;                  // "a/b/c"; empty for a folder member
};

PathKeys KeysOf(std::string_view name) {
    PathKeys keys;
    std::string path;
    for (;;) {
        const size_t stop = name.find_first_of("\\/");
        const std::string_view part = name.substr(0, stop);
        if (stop == std::string_view::npos) {
            if (!part.empty() && part != "." && part != "..")
                keys.File = path.empty() ? std::string(part) : path + '/' + std::string(part);
            return keys;
        }
        name.remove_prefix(stop + 1);
        if (part.empty() || part == ".") continue;
        if (!path.empty()) path += '/';
        path.append(part);
        keys.Folders.push_back(path);
    }
}

}  // namespace

struct Reader::ParallelRun {
    struct Task {
        int64_t Index = 0;  // in the run, from 0
        std::string Target;
        std::string Name;
        uint8_t Attributes = 0;
        ZipStatus Status = ZipOk;  // the planning's, then the writing's
        bool Done = false;         // nothing left for a worker
        uint64_t Reserved = 0;     // of the output cap, until placed
        uint64_t Written = 0;
        MemberPlan Plan;
        PendingOutput Output;
        std::exception_ptr Error;  // what the writing threw, thrown again in order
    };

    std::mutex Mutex;
    std::condition_variable WorkReady;
    std::condition_variable TaskDone;
    std::deque<Task*> Waiting;      // planned, for the workers
    const Task* Awaited = nullptr;  // the task the calling thread waits for
    bool Closing = false;
    std::atomic<bool> Abort{false};
};

ExtractResult Reader::ExtractInParallel(DirCursor& cursor, DestinationFolder& dest,
                                        std::string_view mask, unsigned jobs) {
    using Task = ParallelRun::Task;
    const BusyGuard busy(busy_);
    ExtractResult result;
    // The cursor closes the archive at the end of the directory; the workers
    // read on through their own descriptor.
    const UniqueFd archive(::fcntl(cursor.Archive.Get(), F_DUPFD_CLOEXEC, 0));
    if (!archive.IsOpen()) {
        result.Status = ZipOpenError;
        return result;
    }
    ParallelRun run;
    std::deque<std::unique_ptr<Task>> queue;  // in directory order
    std::vector<std::thread> threads;
    std::vector<std::unique_ptr<Reader>> workers;  // one per thread, each thread's own
    threads.reserve(jobs);  // so that starting a thread is the last thing that can fail
    workers.reserve(jobs);

    const auto work = [&run, &archive, &dest](Reader& worker) {
        FolderCache folders;
        std::unique_lock lock(run.Mutex);
        for (;;) {
            run.WorkReady.wait(lock, [&run] { return run.Closing || !run.Waiting.empty(); });
            if (run.Waiting.empty()) return;
            Task* const task = run.Waiting.front();
            run.Waiting.pop_front();
            lock.unlock();
            try {
                task->Status = worker.WriteMember(archive.Get(), dest.Fd.Get(), folders, task->Name,
                                                  task->Plan, task->Output, task->Written);
            } catch (...) {
                task->Error = std::current_exception();
            }
            lock.lock();
            task->Done = true;
            if (task == run.Awaited) run.TaskDone.notify_one();
        }
    };
    // Stops and joins the workers, whichever way the run ends; the tasks
    // still queued go with their temporary files.
    struct Shutdown {
        ParallelRun& run;
        std::vector<std::thread>& threads;
        ~Shutdown() {
            {
                const std::lock_guard lock(run.Mutex);
                run.Closing = true;
                run.Waiting.clear();
                run.Abort = true;
            }
            run.WorkReady.notify_all();
            for (std::thread& thread : threads)
                thread.join();
        }
    } shutdown{run, threads};

    // Planned tasks go to the workers kBatch at a time (and whenever the
    // calling thread is about to wait): a worker then wakes once per batch,
    // not once per member.
    std::vector<Task*> batch;
    const auto handOver = [&]() {
        if (batch.empty()) return;
        {
            const std::lock_guard lock(run.Mutex);
            run.Waiting.insert(run.Waiting.end(), batch.begin(), batch.end());
        }
        if (batch.size() > 1)
            run.WorkReady.notify_all();
        else
            run.WorkReady.notify_one();
        batch.clear();
    };
    // Hands a planned task to the workers, starting one more while there are
    // fewer than jobs; without any, the task runs here.
    const auto dispatch = [&](Task& task) {
        if (threads.size() < jobs) {
            try {
                auto worker =
                    std::make_unique<Reader>(ReaderHooks{{}, [&run] { return run.Abort.load(); }});
                worker->kernelCopy_ = kernelCopy_;
                workers.push_back(std::move(worker));
                threads.emplace_back(work, std::ref(*workers.back()));
            } catch (const std::exception&) {
                // No more threads: the ones there are take the work.
            }
        }
        if (threads.empty()) {
            task.Status = WriteMember(archive.Get(), dest.Fd.Get(), dest.Folders, task.Name,
                                      task.Plan, task.Output, task.Written);
            task.Done = true;
            return;
        }
        batch.push_back(&task);
        if (batch.size() >= kBatch) handOver();
    };

    bool stopped = false;
    // Waits for the front task, puts it in place and counts it; false once
    // the run stops.
    const auto finishFront = [&]() {
        Task& task = *queue.front();
        handOver();
        {
            std::unique_lock lock(run.Mutex);
            run.Awaited = &task;
            while (!task.Done) {
                if (hooks_.Pump || hooks_.AbortKey) {
                    lock.unlock();
                    if (hooks_.Pump) hooks_.Pump();
                    if (hooks_.AbortKey && hooks_.AbortKey()) run.Abort = true;
                    lock.lock();
                    if (task.Done) break;
                    run.TaskDone.wait_for(lock, std::chrono::milliseconds(50));
                } else {
                    run.TaskDone.wait(lock);
                }
            }
            run.Awaited = nullptr;
        }
        if (task.Error) std::rethrow_exception(task.Error);
        if (outputLeft_) *outputLeft_ += task.Reserved - task.Written;
        const ZipStatus status = task.Status == ZipOk ? PlaceOutput(task.Output) : task.Status;
        if (!Tally(result, status, task.Target, task.Attributes)) stopped = true;
        queue.pop_front();
        return !stopped;
    };
    const auto finishUpTo = [&](int64_t index) {
        while (!stopped && !queue.empty() && queue.front()->Index <= index)
            finishFront();
        return !stopped;
    };

    // The last member in flight that made each file and needed each folder.
    std::unordered_map<std::string, int64_t> fileBy;
    std::unordered_map<std::string, int64_t> folderBy;
    const std::string& folder = dest.Path;
    const size_t window = std::min<size_t>(kTasksPerWorker * jobs, kMaxWindow);
    int64_t next = 0;
    do {
        if (!MatchMask(mask, cursor.Name)) continue;
        auto task = std::make_unique<Task>();
        task->Index = next++;
        task->Name = cursor.Name;
        task->Target.assign(folder).append(cursor.Name);
        task->Attributes = cursor.Attributes;
        task->Done = true;  // unless it goes to a worker
        if (IsUnsafeMemberName(cursor.Name)) {
            task->Status = ZipUnsafePath;
        } else if (task->Target.size() > kMaxPathLength) {
            task->Status = ZipWriteError;
        } else {
            const DirectorySizes sizes{cursor.CompressedSize, cursor.UncompressedSize};
            const int64_t at = LocalHeaderPosition(cursor);
            task->Status =
                PlanMember(cursor.Archive.Get(), dest, at, sizes, cursor.Name, task->Plan);
            if (task->Status == ZipOutputLimit && !queue.empty()) {
                // Judged on what the members before it actually wrote.
                if (!finishUpTo(task->Index)) break;
                task->Status =
                    PlanMember(cursor.Archive.Get(), dest, at, sizes, cursor.Name, task->Plan);
            }
        }
        if (task->Status == ZipOk) {
            // A member whose path meets one in flight waits until it is placed.
            PathKeys keys = KeysOf(cursor.Name);
            int64_t after = -1;
            const auto last = [](const auto& map, const std::string& key) {
                const auto found = map.find(key);
                return found == map.end() ? int64_t{-1} : found->second;
            };
            for (const std::string& key : keys.Folders)
                after = std::max(after, last(fileBy, key));
            if (!keys.File.empty())
                after = std::max({after, last(fileBy, keys.File), last(folderBy, keys.File)});
            if (after >= 0 && !finishUpTo(after)) break;
            for (std::string& key : keys.Folders)
                folderBy[std::move(key)] = task->Index;
            if (!keys.File.empty()) fileBy[std::move(keys.File)] = task->Index;
            if (outputLeft_) {
                task->Reserved = task->Plan.SizesKnown ? task->Plan.UncompressedSize : 0;
                *outputLeft_ -= task->Reserved;
            }
            task->Done = false;
            queue.push_back(std::move(task));
            dispatch(*queue.back());
        } else {
            const bool stops = StopsTheRun(task->Status);
            queue.push_back(std::move(task));
            if (stops) break;  // nothing after it is planned
        }
        // A full queue is taken down to half at once: the calling thread then
        // sleeps once per many members, not once per member.
        if (queue.size() >= window) {
            while (!stopped && queue.size() > window / 2)
                finishFront();
        }
        if (stopped) break;
    } while (DirFindNext(cursor) == ZipOk);
    while (!stopped && !queue.empty())
        finishFront();
    return result;
}

}  // namespace zip
