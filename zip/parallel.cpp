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

#include "zip/run.h"
#include "zip/unzip.h"

namespace zip {

// --- The parallel run ----------------------------------------------------------
//
// The calling thread walks the directory and plans each matching member in
// order (PlanMember: the checks, the claim, the output cap), then hands it
// to a worker, which writes it (WriteMember). The members in flight form a
// queue in directory order; the calling thread takes them from its front as
// they finish, puts them in place and counts them exactly as the serial
// loop does. The queue is at most kTasksPerWorker x jobs (and kMaxWindow)
// long, which bounds the memory (each planned member holds its first read
// of the archive, 4 KB: 4 MB at most) and holds a few batches per worker.
//
// A directory member is no worker's: the calling thread makes its folder
// and gives it its mode when it puts the member in place, so that a folder
// named by several members gets their modes in directory order, the last
// one staying, as in the serial run. The members before it are all placed
// by then; the workers may be writing later members into the folder
// meanwhile, which a mode that keeps the folder open to its owner allows.
//
// Members go to the workers in batches of consecutive members in one
// folder: a worker takes a whole batch and writes it in order. Files made
// in one folder at once take turns at that folder's lock in the kernel, so
// one folder's members on one worker, other folders' on the others, keep
// the workers apart; and a worker wakes once per batch, not per member.

namespace {

constexpr size_t kTasksPerWorker = 64;
constexpr size_t kMaxWindow = 1024;  // tasks in flight, each with its first read
constexpr size_t kMaxBatch = 32;     // tasks handed to a worker at once
// The output of a batch that is cut after the member that reaches it:
// larger members are worth spreading over the workers, whatever the folder.
constexpr uint64_t kBatchBytes = 512 * 1024;

// The folder part of a member name: up to its last separator.
std::string_view FolderOf(std::string_view name) {
    const size_t cut = name.find_last_of("\\/");
    return cut == std::string_view::npos ? std::string_view() : name.substr(0, cut);
}

// The folders and the file a member's path makes, as the file system sees
// them: '\' and '/' separate, empty and "." names are skipped (FolderKeyOf).
// The names are held joined by '\', so that each folder's key is a prefix
// of the path's.
struct PathKeys {
    std::string Path;                // "a\b\c"
    std::vector<size_t> FolderEnds;  // where "a", "a\b" end in Path
    bool HasFile = false;            // Path is a file's, not only folders'

    // Takes the keys of a member name, in place of the last ones.
    void Take(std::string_view name);
    std::string_view Folder(size_t level) const {
        return std::string_view(Path).substr(0, FolderEnds[level]);
    }
};

void PathKeys::Take(std::string_view name) {
    const size_t cut = name.find_last_of("\\/");
    FolderKeyOf(cut == std::string_view::npos ? std::string_view() : name.substr(0, cut), Path,
                FolderEnds);
    const std::string_view leaf = cut == std::string_view::npos ? name : name.substr(cut + 1);
    HasFile = !leaf.empty() && leaf != "." && leaf != "..";
    if (!HasFile) return;
    if (!Path.empty()) Path += '\\';
    Path.append(leaf);
}

// The last member in flight that used each path.
using PathIndex = std::unordered_map<std::string, int64_t, FolderCache::KeyHash, std::equal_to<>>;

int64_t LastUser(const PathIndex& map, std::string_view key) {
    const auto found = map.find(key);
    return found == map.end() ? int64_t{-1} : found->second;
}

void MarkUser(PathIndex& map, std::string_view key, int64_t index) {
    if (const auto found = map.find(key); found != map.end())
        found->second = index;
    else
        map.emplace(key, index);
}

}  // namespace

class Reader::ParallelRun {
  public:
    ParallelRun(Reader& reader, int archiveFd, DestinationFolder& dest, unsigned jobs)
        : reader_(reader),
          archiveFd_(archiveFd),
          dest_(dest),
          jobs_(jobs),
          window_(std::min<size_t>(kTasksPerWorker * jobs, kMaxWindow)) {
        threads_.reserve(jobs);  // so that starting a thread is the last thing that can fail
        workers_.reserve(jobs);
    }
    ParallelRun(const ParallelRun&) = delete;
    ParallelRun& operator=(const ParallelRun&) = delete;
    // Stops and joins the workers, whichever way the run ends; the tasks
    // still queued go with their files.
    ~ParallelRun();

    // Extracts the cursor's members that match mask.
    ExtractResult Run(DirCursor& cursor, std::string_view mask);

  private:
    struct Task {
        int64_t Index = 0;  // in the run, from 0
        std::string Name;
        std::string DisplayName;   // of the member, as told to the hooks
        ZipStatus Status = ZipOk;  // the planning's, then the writing's
        FailureDetail Failure;     // what the system said, when Status is a failure
        bool Done = false;         // nothing left for a worker
        bool IsFile = false;
        bool Here = false;      // a directory member: made when placed, see above
        uint64_t Reserved = 0;  // of the output cap, until placed
        uint64_t Written = 0;
        MemberPlan Plan;
        PendingOutput Output;
        std::exception_ptr Error;  // what the writing threw, thrown again in order
    };

    // A worker thread's loop: writes the batches handed over until closing.
    void Work(Reader& worker);
    // Plans the cursor's member into task; false when the run stopped meanwhile.
    bool Plan(const DirCursor& cursor, Task& task);
    // Waits until every member in flight whose path meets the task's is
    // placed; false when the run stopped meanwhile.
    bool WaitForPaths(const Task& task);
    // Adds a planned task to the batch for the workers; without any worker,
    // the task runs here.
    void Dispatch(Task& task);
    // Gives the batch to the workers, starting one more while there are
    // fewer than jobs.
    void HandOver();
    // Starts one more worker; false when it cannot be started.
    bool StartWorker();
    // Waits for the front task, puts it in place and counts it; false once
    // the run stops.
    bool FinishFront();
    // Finishes the tasks up to the given index; false once the run stops.
    bool FinishUpTo(int64_t index);
    // Waits until the task is written, running the hooks meanwhile.
    void WaitFor(const Task& task);

    Reader& reader_;
    int archiveFd_;
    DestinationFolder& dest_;
    unsigned jobs_;
    size_t window_;  // tasks in flight at most
    ExtractResult result_;
    bool stopped_ = false;

    std::deque<std::unique_ptr<Task>> queue_;  // in directory order
    std::vector<Task*> batch_;                 // planned, not yet handed over, in one folder
    uint64_t batchBytes_ = 0;                  // the batch's declared output
    // The last member in flight that made each file and needed each folder.
    PathIndex fileBy_;
    PathIndex folderBy_;
    PathKeys keys_;                             // of the member being planned
    std::vector<std::unique_ptr<Task>> spare_;  // finished, to be used again

    std::vector<std::thread> threads_;
    std::vector<std::unique_ptr<Reader>> workers_;  // one per thread, each thread's own
    // Whether a worker decodes a large member on threads of its own now
    // (one at a time: their threads and memory are the run's jobs over again).
    const std::shared_ptr<std::atomic<bool>> memberThreadsBusy_ =
        std::make_shared<std::atomic<bool>>(false);
    std::mutex mutex_;
    std::condition_variable workReady_;
    std::condition_variable taskDone_;
    std::deque<std::vector<Task*>> waiting_;  // batches for the workers
    const Task* awaited_ = nullptr;           // the task the calling thread waits for
    bool closing_ = false;
    std::atomic<bool> abort_{false};
};

Reader::ParallelRun::~ParallelRun() {
    {
        const std::lock_guard lock(mutex_);
        closing_ = true;
        waiting_.clear();
        abort_ = true;
    }
    workReady_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

void Reader::ParallelRun::Work(Reader& worker) {
    std::unique_lock lock(mutex_);
    for (;;) {
        workReady_.wait(lock, [this] { return closing_ || !waiting_.empty(); });
        if (waiting_.empty()) return;
        const std::vector<Task*> batch = std::move(waiting_.front());
        waiting_.pop_front();
        for (Task* const task : batch) {
            lock.unlock();
            try {
                task->Status =
                    worker.WriteMember(archiveFd_, dest_.Fd.Get(), dest_.Folders, task->Name,
                                       task->Plan, task->Output, task->Written);
                if (task->Status != ZipOk) task->Failure = worker.failure_;
            } catch (...) {
                task->Error = std::current_exception();
            }
            lock.lock();
            task->Done = true;
            if (task == awaited_) taskDone_.notify_one();
            if (closing_) return;  // the rest of the batch goes with the run
        }
    }
}

bool Reader::ParallelRun::StartWorker() {
    try {
        auto worker =
            std::make_unique<Reader>(ReaderHooks{{}, [this] { return abort_.load(); }, {}});
        worker->kernelCopy_ = reader_.kernelCopy_;
        worker->archiveSize_ = reader_.archiveSize_;
        worker->memberJobs_ = reader_.memberJobs_;
        worker->memberThreadsBusy_ = memberThreadsBusy_;
        workers_.push_back(std::move(worker));
        threads_.emplace_back(&ParallelRun::Work, this, std::ref(*workers_.back()));
        return true;
    } catch (const std::exception&) {
        return false;  // no more threads: the ones there are take the work
    }
}

void Reader::ParallelRun::HandOver() {
    if (batch_.empty()) return;
    if (threads_.size() < jobs_) StartWorker();
    {
        const std::lock_guard lock(mutex_);
        waiting_.push_back(std::move(batch_));
    }
    workReady_.notify_one();
    batch_.clear();
    batchBytes_ = 0;
}

void Reader::ParallelRun::Dispatch(Task& task) {
    if (threads_.empty() && !StartWorker()) {
        task.Status = reader_.WriteMember(archiveFd_, dest_.Fd.Get(), dest_.Folders, task.Name,
                                          task.Plan, task.Output, task.Written);
        if (task.Status != ZipOk) task.Failure = reader_.failure_;
        task.Done = true;
        return;
    }
    // A batch holds consecutive members of one folder, up to kMaxBatch of
    // them or kBatchBytes of output (a member without declared sizes counts
    // as that much); it goes to the workers when full, when the next member
    // is in another folder, and whenever the calling thread is about to
    // wait.
    if (!batch_.empty() && FolderOf(batch_.front()->Name) != FolderOf(task.Name)) HandOver();
    batch_.push_back(&task);
    batchBytes_ += task.Plan.SizesKnown ? task.Plan.UncompressedSize : kBatchBytes;
    if (batch_.size() >= kMaxBatch || batchBytes_ >= kBatchBytes) HandOver();
}

void Reader::ParallelRun::WaitFor(const Task& task) {
    const ReaderHooks& hooks = reader_.hooks_;
    std::unique_lock lock(mutex_);
    awaited_ = &task;
    while (!task.Done) {
        if (hooks.Pump || hooks.AbortKey) {
            lock.unlock();
            if (hooks.Pump) hooks.Pump();
            if (hooks.AbortKey && hooks.AbortKey()) abort_ = true;
            lock.lock();
            if (task.Done) break;
            taskDone_.wait_for(lock, std::chrono::milliseconds(50));
        } else {
            taskDone_.wait(lock);
        }
    }
    awaited_ = nullptr;
}

bool Reader::ParallelRun::FinishFront() {
    Task& task = *queue_.front();
    HandOver();
    WaitFor(task);
    if (task.Error) std::rethrow_exception(task.Error);
    if (task.Here) {
        task.Status = reader_.WriteMember(archiveFd_, dest_.Fd.Get(), dest_.Folders, task.Name,
                                          task.Plan, task.Output, task.Written);
        if (task.Status != ZipOk) task.Failure = reader_.failure_;
    }
    if (reader_.outputLeft_) *reader_.outputLeft_ += task.Reserved - task.Written;
    const ZipStatus status =
        task.Status == ZipOk ? PlaceOutput(task.Output, task.Failure) : task.Status;
    reader_.failure_ = task.Failure;  // what MemberFailure tells the hook
    if (!Tally(result_, status, task.DisplayName, task.IsFile, reader_.hooks_)) stopped_ = true;
    task.Output.reset();
    spare_.push_back(std::move(queue_.front()));
    queue_.pop_front();
    return !stopped_;
}

bool Reader::ParallelRun::FinishUpTo(int64_t index) {
    while (!stopped_ && !queue_.empty() && queue_.front()->Index <= index)
        FinishFront();
    return !stopped_;
}

bool Reader::ParallelRun::Plan(const DirCursor& cursor, Task& task) {
    task.Status = CheckEntry(cursor);
    if (task.Status != ZipOk) return true;
    const DirectorySizes entry = EntryOf(cursor);
    const int64_t at = LocalHeaderPosition(cursor);
    task.Status = reader_.PlanMember(archiveFd_, dest_, at, entry, cursor.Name, task.Plan);
    if (task.Status == ZipOutputLimit && !queue_.empty()) {
        // Judged on what the members before it actually wrote.
        if (!FinishUpTo(task.Index)) return false;
        task.Status = reader_.PlanMember(archiveFd_, dest_, at, entry, cursor.Name, task.Plan);
    }
    if (task.Status != ZipOk) task.Failure = reader_.failure_;
    return true;
}

bool Reader::ParallelRun::WaitForPaths(const Task& task) {
    keys_.Take(task.Name);
    const size_t levels = keys_.FolderEnds.size();
    int64_t after = -1;
    for (size_t level = 0; level < levels; ++level)
        after = std::max(after, LastUser(fileBy_, keys_.Folder(level)));
    if (keys_.HasFile) {
        after = std::max({after, LastUser(fileBy_, keys_.Path), LastUser(folderBy_, keys_.Path)});
    }
    if (after >= 0 && !FinishUpTo(after)) return false;
    for (size_t level = 0; level < levels; ++level)
        MarkUser(folderBy_, keys_.Folder(level), task.Index);
    if (keys_.HasFile) MarkUser(fileBy_, keys_.Path, task.Index);
    return true;
}

ExtractResult Reader::ParallelRun::Run(DirCursor& cursor, std::string_view mask) {
    int64_t next = 0;
    do {
        if (!MatchMask(mask, cursor.Name)) continue;
        // A finished task is used again: its buffers stay allocated.
        std::unique_ptr<Task> task;
        if (spare_.empty()) {
            task = std::make_unique<Task>();
        } else {
            task = std::move(spare_.back());
            spare_.pop_back();
        }
        task->Index = next++;
        task->Name = cursor.Name;
        task->DisplayName = cursor.DisplayName;
        task->Status = ZipOk;
        task->Failure = {};
        task->Done = true;  // unless it goes to a worker
        task->IsFile = !IsFolderName(cursor.Name);
        task->Here = false;
        task->Reserved = 0;
        task->Written = 0;
        if (!Plan(cursor, *task)) break;
        if (task->Status == ZipOk) {
            // A member whose path meets one in flight waits until it is placed.
            if (!WaitForPaths(*task)) break;
            if (reader_.outputLeft_) {
                task->Reserved = task->Plan.SizesKnown ? task->Plan.UncompressedSize : 0;
                *reader_.outputLeft_ -= task->Reserved;
            }
            queue_.push_back(std::move(task));
            Task& queued = *queue_.back();
            if (queued.Plan.FolderOnly) {
                queued.Here = true;  // made in order when placed, see above
            } else {
                queued.Done = false;
                Dispatch(queued);
            }
        } else {
            const bool stops = StopsTheRun(task->Status);
            queue_.push_back(std::move(task));
            if (stops) break;  // nothing after it is planned
        }
        // A full queue is taken down to half at once: the calling thread
        // waits for the last task it takes, and then finds the ones before
        // it mostly written, so that it sleeps once per many members, not
        // once per member.
        if (queue_.size() >= window_) {
            HandOver();
            WaitFor(*queue_[queue_.size() - window_ / 2 - 1]);
            while (!stopped_ && queue_.size() > window_ / 2)
                FinishFront();
        }
        if (stopped_) break;
    } while (DirFindNext(cursor) == ZipOk);
    while (!stopped_ && !queue_.empty())
        FinishFront();
    return result_;
}

ExtractResult Reader::ExtractInParallel(DirCursor& cursor, DestinationFolder& dest,
                                        std::string_view mask, unsigned jobs) {
    const BusyGuard busy(busy_);
    // The cursor closes the archive at the end of the directory; the workers
    // read on through their own descriptor.
    const UniqueFd archive(::fcntl(cursor.Archive.Get(), F_DUPFD_CLOEXEC, 0));
    if (!archive.IsOpen()) return {ZipOpenError, 0, 0, 0, ZipOk};
    // Declared after the descriptor: the workers are joined before it closes.
    ParallelRun run(*this, archive.Get(), dest, jobs);
    return run.Run(cursor, mask);
}

}  // namespace zip
