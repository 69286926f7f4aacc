#include "zip/parallelinflate.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include <sys/mman.h>

#include "zip/blockfinder.h"
#include "zip/crc32.h"
#include "zip/inflate.h"

namespace zip {
namespace {

constexpr uint32_t kWindow = kUnknownWindow;
// Compressed bytes a chunk reads past its end, for the block that crosses
// it (as much as the chunk, between these bounds); a chunk that needs more
// fails, and the calling thread decodes that part.
constexpr uint64_t kMinOverlap = uint64_t{64} << 10;
constexpr uint64_t kMaxOverlap = uint64_t{1} << 20;
// Starts the search may find in a chunk before it gives up on the chunk.
constexpr int kMaxSearches = 64;
// How often the calling thread runs the pump while it waits.
constexpr auto kPumpInterval = std::chrono::milliseconds(10);

// A chunk's buffers are large (megabytes) and written once from their
// start: on huge pages where the system allows them, a page fault covers
// 2 MB instead of 4 KB (the faults of fresh buffers cost more system time
// than the writes of the output). A hint: nothing changes if refused.
template <typename T>
void ReserveOnHugePages(std::vector<T>& v, size_t count) {
    if (v.capacity() >= count) return;
    v.reserve(count);
    constexpr uintptr_t kHuge = uintptr_t{2} << 20;
    const auto begin = reinterpret_cast<uintptr_t>(v.data());
    const uintptr_t end = begin + v.capacity() * sizeof(T);
    const uintptr_t first = (begin + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t last = end & ~(kHuge - 1);
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

// The bytes Inflate has written when it stops with `decoded` bytes
// decoded: its whole flushes.
uint64_t WholeFlushes(uint64_t decoded) {
    return decoded / kInflateFlushSize * kInflateFlushSize;
}

// Input from the member's data, from an offset on.
class RangeSource final : public ByteSource {
  public:
    RangeSource(const MemberReadAt& readAt, uint64_t offset) : readAt_(readAt), offset_(offset) {}
    int64_t Read(uint8_t* buffer, size_t count) override {
        const int64_t n = readAt_(offset_, buffer, count);
        if (n > 0) offset_ += static_cast<uint64_t>(n);
        return n;
    }

  private:
    const MemberReadAt& readAt_;
    uint64_t offset_;
};

// A chunk's bytes, kept in memory.
class ChunkSink final : public ByteSink {
  public:
    explicit ChunkSink(std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    bool Write(const uint8_t* data, size_t count) override {
        bytes_.insert(bytes_.end(), data, data + count);
        return true;
    }

  private:
    std::vector<uint8_t>& bytes_;
};

// The last kWindow bytes of the output (zeros before the member's start).
class History {
  public:
    History() { bytes_.fill(0); }
    void Add(const uint8_t* data, size_t n) {
        if (n == 0) return;
        if (n >= kWindow) {
            std::memcpy(bytes_.data(), data + n - kWindow, kWindow);
            return;
        }
        std::memmove(bytes_.data(), bytes_.data() + n, kWindow - n);
        std::memcpy(bytes_.data() + kWindow - n, data, n);
    }
    std::span<const uint8_t> Bytes() const { return bytes_; }
    uint8_t operator[](size_t i) const { return bytes_[i]; }

  private:
    std::array<uint8_t, kWindow> bytes_;
};

// Output to the member's sink that also keeps the history.
class HistorySink final : public ByteSink {
  public:
    HistorySink(ByteSink& output, History& history) : output_(output), history_(history) {}
    bool Write(const uint8_t* data, size_t count) override {
        history_.Add(data, count);
        return output_.Write(data, count);
    }

  private:
    ByteSink& output_;
    History& history_;
};

struct Chunk {
    uint64_t Begin = 0;  // nominal byte range of the compressed data
    uint64_t End = 0;
    // Under the run's mutex: started (by a worker, or by the calling thread
    // at the frontier, or passed without decoding), and done.
    bool Claimed = false;
    bool Frontier = false;  // decoded by the calling thread with the true window
    // Set by the worker.
    bool Done = false;
    bool Ok = false;
    bool Speculative = false;    // started from a found start (every chunk but the first)
    std::vector<uint8_t> Input;  // the compressed bytes from Begin on
    BlockStart Start;            // relative to Begin
    uint64_t EndBit = 0;         // absolute
    bool Final = false;
    std::vector<uint16_t> Symbols;  // the output before Bytes, with placeholders
    std::vector<uint8_t> Bytes;
    uint32_t BytesCrc = 0;  // finished CRC-32 of Bytes
    // Once taken by the calling thread: the window before it, then (by a
    // worker) the Symbols made bytes in place, the first Symbols.size()
    // bytes of their storage, and the CRC-32 of those.
    std::unique_ptr<History> Window;
    uint32_t ResolvedCrc = 0;
    bool IsResolved = false;

    const uint8_t* Resolved() const { return reinterpret_cast<const uint8_t*>(Symbols.data()); }
};

class Run {
  public:
    Run(ExtractFrame& frame, const MemberReadAt& readAt, const ParallelInflateOptions& options)
        : frame_(frame),
          readAt_(readAt),
          options_(options),
          size_(static_cast<uint64_t>(frame.CompressedSize)),
          workerHooks_{{}, [this] { return stop_.load(); }, {}},
          frontierHooks_{[this] { frame_.Pump(); }, [this] { return AbortKeyDown(); }, {}} {
        const uint64_t step = std::max<uint64_t>(options.ChunkSize, 1);
        for (uint64_t at = 0; at < size_ || at == 0; at += step) {
            auto chunk = std::make_unique<Chunk>();
            chunk->Begin = at;
            chunk->End = std::min(size_, at + step);
            chunks_.push_back(std::move(chunk));
        }
        inFlight_ = options.Threads + 2 + options.FrontierChunks;
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;
    ~Run() {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        writeWake_.notify_all();
        for (std::thread& t : threads_)
            t.join();
        if (writer_.joinable()) writer_.join();
    }

    // Starts the workers; false when none could be started.
    bool Start() {
        for (unsigned i = 0; i < options_.Threads; ++i) {
            try {
                threads_.emplace_back(&Run::Work, this);
            } catch (...) {
                break;
            }
        }
        if (threads_.empty()) return false;
        // The output's writes (about a quarter of the calling thread's time
        // for 1 GB into the page cache) on a thread of their own; without
        // it, written by the calling thread.
        try {
            writer_ = std::thread(&Run::Writer, this);
        } catch (...) {
        }
        return true;
    }

    ZipStatus Decode(ParallelInflateStats& stats);

  private:
    void Work();
    // The chunk a worker may start now, under the mutex: the first not
    // started after the ones left to the calling thread; SIZE_MAX for none.
    size_t Claimable() const;
    void DecodeChunk(size_t index, Chunk& c);
    // Decodes chunk k on the calling thread from the true boundary `bit`
    // with the true window, when no worker has started it; false on abort.
    bool DecodeFrontier(size_t k, uint64_t bit);
    struct BytesRun {
        bool Ok = false;
        uint64_t EndBit = 0;  // absolute
        bool Final = false;
        uint32_t Crc = 0;
        bool Aborted = false;
    };
    // Decodes the chunk as bytes from fromBit (relative to its start) with
    // the window given, appending to out.
    BytesRun DecodeInto(const Chunk& c, uint64_t fromBit, std::span<const uint8_t> window,
                        uint64_t outputLimit, std::vector<uint8_t>& out, const ReaderHooks& hooks);
    // A chunk's run of bytes, where it decoded to the chunk's end, makes it
    // done.
    static void TakeBytes(Chunk& c, const BytesRun& bytes);
    // Reads the chunk's compressed bytes (and the overlap after them).
    bool ReadInput(Chunk& c);
    // Waits until chunk k is decoded, running the pump; false on abort.
    bool WaitFor(size_t k);
    bool AbortKeyDown() const {
        return frame_.Hooks != nullptr && frame_.Hooks->AbortKey && frame_.Hooks->AbortKey();
    }
    bool Matches(const Chunk& c, uint64_t bit) const;
    // A taken chunk's output handed to the writer thread: its two parts
    // (the resolved symbols, the bytes), each with the count to write; the
    // frame's counts and CRC-32 follow on the calling thread once written.
    struct Pending {
        Chunk* C = nullptr;
        std::array<size_t, 2> Count{};
        int Parts = 2;         // parts given (fewer: past the output limit)
        bool Overrun = false;  // the last part given is the one cut at the limit
        // Set by the writer.
        bool Started = false;
        bool Done = false;
        int Failed = -1;  // the part whose write failed
    };
    void Writer();
    // Writes the pending output to the frame's sink.
    void Write(Pending& p);
    // Hands chunk c to the writer, as Inflate would write it under the
    // output limit; false when nothing after it may be written.
    bool Queue(Chunk& c);
    // The frame's state after the written chunks, as Inflate's after their
    // writes; the first failure's status.
    ZipStatus Collect();
    ZipStatus Take(Chunk& c);
    void Resolve(Chunk& c);
    // Writes the taken chunks, all of them or all but `keep`.
    ZipStatus WriteTaken(size_t keep);
    ZipStatus Redecode(uint64_t fromBit, uint64_t stopBit, uint64_t& endBit, bool& final);
    void Release(size_t k);
    // Fresh memory costs a page fault per page: the buffers of the chunks
    // done with serve the next ones.
    std::vector<uint8_t> SpareBytes(bool input);
    std::vector<uint16_t> SpareSymbols();
    // Frees the chunk, keeping its buffers (it stays Done).
    void Recycle(Chunk& c);

    ExtractFrame& frame_;
    const MemberReadAt& readAt_;
    const ParallelInflateOptions options_;
    const uint64_t size_;
    const ReaderHooks workerHooks_;    // the workers' abort key: the run stopping
    const ReaderHooks frontierHooks_;  // the calling thread's: the frame's
    std::vector<std::unique_ptr<Chunk>> chunks_;
    size_t inFlight_ = 0;
    std::mutex mutex_;
    std::condition_variable wake_;  // for the workers: a chunk may be started
    std::condition_variable done_;  // for the calling thread: a chunk is decoded
    size_t taken_ = 0;              // chunks before it are done with
    std::atomic<bool> stop_ = false;
    std::vector<std::thread> threads_;
    std::thread writer_;
    std::condition_variable writeWake_;  // for the writer: output to write
    std::deque<Pending> sent_;           // handed to the writer, in order, not yet collected
    uint64_t queued_ = 0;                // the frame's BytesWritten once all sent_ is written
    bool queueClosed_ = false;           // past the output limit: nothing more is sent
    std::deque<Chunk*> resolving_;       // taken chunks whose symbols a worker makes bytes
    std::deque<Chunk*> writing_;         // taken chunks, in order, not yet written
    size_t written_ = 0;                 // chunks written or passed
    History history_;
    std::mutex spareMutex_;
    std::vector<std::vector<uint8_t>> spareInput_;  // chunks' compressed bytes
    std::vector<std::vector<uint8_t>> spareBytes_;  // chunks' output
    std::vector<std::vector<uint16_t>> spareSymbols_;
};

std::vector<uint8_t> Run::SpareBytes(bool input) {
    const std::lock_guard lock(spareMutex_);
    auto& spare = input ? spareInput_ : spareBytes_;
    if (spare.empty()) return {};
    std::vector<uint8_t> v = std::move(spare.back());
    spare.pop_back();
    return v;
}

std::vector<uint16_t> Run::SpareSymbols() {
    const std::lock_guard lock(spareMutex_);
    if (spareSymbols_.empty()) return {};
    std::vector<uint16_t> v = std::move(spareSymbols_.back());
    spareSymbols_.pop_back();
    return v;
}

void Run::Recycle(Chunk& c) {
    {
        const std::lock_guard lock(spareMutex_);
        for (const auto& [v, spare] :
             {std::pair{&c.Input, &spareInput_}, std::pair{&c.Bytes, &spareBytes_}}) {
            if (v->capacity() == 0 || spare->size() >= inFlight_) continue;
            v->clear();
            spare->push_back(std::move(*v));
        }
        if (c.Symbols.capacity() != 0 && spareSymbols_.size() < inFlight_) {
            c.Symbols.clear();
            spareSymbols_.push_back(std::move(c.Symbols));
        }
    }
    // Done with, for good; its remains freed outside the lock.
    Chunk spent;
    spent.Claimed = spent.Done = true;
    {
        const std::lock_guard lock(mutex_);
        std::swap(c, spent);
    }
}

void Run::Work() {
    for (;;) {
        size_t index = 0;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock,
                       [&] { return stop_ || !resolving_.empty() || Claimable() != SIZE_MAX; });
            if (stop_) return;
            if (!resolving_.empty()) {
                Chunk* c = resolving_.front();
                resolving_.pop_front();
                lock.unlock();
                Resolve(*c);
                lock.lock();
                c->IsResolved = true;
                lock.unlock();
                done_.notify_all();
                continue;
            }
            index = Claimable();
            chunks_[index]->Claimed = true;
        }
        Chunk& c = *chunks_[index];
        try {
            DecodeChunk(index, c);
        } catch (...) {
            // Out of memory: the calling thread decodes it.
            c.Ok = false;
        }
        {
            const std::lock_guard lock(mutex_);
            c.Done = true;
        }
        done_.notify_all();
    }
}

size_t Run::Claimable() const {
    const size_t end = std::min(chunks_.size(), taken_ + inFlight_);
    size_t left = options_.FrontierChunks;
    for (size_t j = taken_; j < end; ++j) {
        if (chunks_[j]->Claimed) continue;
        if (left == 0) return j;
        --left;
    }
    return SIZE_MAX;
}

bool Run::ReadInput(Chunk& c) {
    const uint64_t overlap = std::clamp(options_.ChunkSize, kMinOverlap, kMaxOverlap);
    const uint64_t readEnd = std::min(size_, c.End + overlap);
    c.Input = SpareBytes(true);
    ReserveOnHugePages(c.Input, static_cast<size_t>(readEnd - c.Begin));
    c.Input.resize(static_cast<size_t>(readEnd - c.Begin));
    return readAt_(c.Begin, c.Input.data(), c.Input.size()) == static_cast<int64_t>(c.Input.size());
}

bool Run::DecodeFrontier(size_t k, uint64_t bit) {
    Chunk& c = *chunks_[k];
    {
        const std::lock_guard lock(mutex_);
        if (c.Claimed) return true;
        c.Claimed = true;
    }
    c.Frontier = true;
    bool aborted = false;
    try {
        if (ReadInput(c)) {
            const uint64_t from = bit - 8 * c.Begin;
            c.Bytes = SpareBytes(false);
            const BytesRun bytes = DecodeInto(c, from, history_.Bytes(), options_.ChunkOutputLimit,
                                              c.Bytes, frontierHooks_);
            aborted = bytes.Aborted;
            if (bytes.Ok) {
                c.Start = {from, false};
                c.EndBit = bytes.EndBit;
                c.Final = bytes.Final;
                c.BytesCrc = bytes.Crc;
                c.Ok = true;
            }
        }
    } catch (...) {
        // Out of memory: decoded again, into the output.
        c.Ok = false;
    }
    const std::lock_guard lock(mutex_);
    c.Done = true;
    return !aborted;
}
void Run::TakeBytes(Chunk& c, const BytesRun& bytes) {
    if (!bytes.Ok) return;
    c.EndBit = bytes.EndBit;
    c.Final = bytes.Final;
    c.BytesCrc = bytes.Crc;
    c.Ok = true;
}

void Run::DecodeChunk(size_t index, Chunk& c) {
    if (!ReadInput(c)) return;
    const std::span<const uint8_t> data(c.Input);
    const uint64_t stopBit = c.End == size_ ? UINT64_MAX : 8 * (c.End - c.Begin);
    const uint64_t limit = options_.ChunkOutputLimit;
    if (index == 0) {
        c.Start = {0, false};
        c.Bytes = SpareBytes(false);
        const BytesRun bytes = DecodeInto(c, 0, {}, limit, c.Bytes, workerHooks_);
        TakeBytes(c, bytes);
        return;
    }
    c.Speculative = true;
    c.Symbols = SpareSymbols();
    ReserveOnHugePages(
        c.Symbols, static_cast<size_t>(std::min<uint64_t>(limit, 4 * (c.End - c.Begin) + kWindow)));
    SymbolInflater symbols(data);
    uint64_t from = 0;
    SymbolRun run;
    for (int searches = 0;; ++searches) {
        if (searches == kMaxSearches || stop_) return;
        const std::optional<BlockStart> start = FindBlockStart(data, from, 8 * (c.End - c.Begin));
        if (!start) return;
        c.Symbols.clear();
        run = symbols.Run(*start, stopBit, limit, c.Symbols);
        if (run.Stop != SymbolStop::Error) {
            c.Start = *start;
            break;
        }
        from = start->Bit + 1;
    }
    if (run.Stop == SymbolStop::Final || run.EndBit >= stopBit) {
        c.EndBit = 8 * c.Begin + run.EndBit;
        c.Final = run.Stop == SymbolStop::Final;
        c.BytesCrc = 0;  // of no bytes
        c.Ok = true;
        return;
    }
    const uint64_t left = limit - std::min<uint64_t>(limit, c.Symbols.size());
    if (run.Stop == SymbolStop::Clean) {
        const uint16_t* tail = c.Symbols.data() + c.Symbols.size() - kWindow;
        std::array<uint8_t, kWindow> window;
        for (uint32_t i = 0; i < kWindow; ++i)
            window[i] = static_cast<uint8_t>(tail[i]);
        c.Bytes = SpareBytes(false);
        const BytesRun bytes = DecodeInto(c, run.EndBit, window, left, c.Bytes, workerHooks_);
        TakeBytes(c, bytes);
        return;
    }
    // Placeholders stay to the chunk's end (Boundary past the chunk's
    // output limit): the calling thread decodes on from there.
    c.EndBit = 8 * c.Begin + run.EndBit;
    c.Final = false;
    c.BytesCrc = 0;  // of no bytes
    c.Ok = true;
}

Run::BytesRun Run::DecodeInto(const Chunk& c, uint64_t fromBit, std::span<const uint8_t> window,
                              uint64_t outputLimit, std::vector<uint8_t>& out,
                              const ReaderHooks& hooks) {
    const auto byte = static_cast<size_t>(fromBit / 8);
    MemorySource source(c.Input.data() + byte, c.Input.size() - byte);
    ReserveOnHugePages(out,
                       static_cast<size_t>(std::min<uint64_t>(outputLimit, 4 * (c.End - c.Begin))));
    ChunkSink sink(out);
    ExtractFrame f(source, sink);
    f.Hooks = &hooks;
    // Inflate's tables and output buffer, kept by each worker from chunk to
    // chunk.
    thread_local DecoderCache cache;
    f.Cache = &cache;
    f.CompressedSize = static_cast<int64_t>(c.Input.size() - byte);
    f.UncompressedSize = SizeUnknown;
    f.OutputLimit = outputLimit;
    InflatePart part;
    part.SkipBits = static_cast<uint32_t>(fromBit % 8);
    part.Window = window;
    if (c.End != size_) part.StopBit = 8 * (c.End - c.Begin - byte);
    const ZipStatus status = InflatePartOf(f, part);
    // Input read past the chunk's bytes that are not the member's end
    // would be the frame's zeros, not the data.
    const bool cut = c.Begin + c.Input.size() != size_;
    BytesRun run;
    run.Aborted = status == ZipUserAbort;
    // Input used past the member's end (zeros, as Inflate reads them): the
    // frame's flag for it is set by the calling thread decoding that part.
    if (status != ZipOk || (cut && f.InputEnded) || f.InputExhausted) return run;
    run.Ok = true;
    run.EndBit = 8 * (c.Begin + byte) + part.EndBit;
    run.Final = part.LastBlock;
    run.Crc = ~f.CrcRegister;
    return run;
}

bool Run::WaitFor(size_t k) {
    std::unique_lock lock(mutex_);
    while (!chunks_[k]->Done) {
        done_.wait_for(lock, kPumpInterval);
        lock.unlock();
        frame_.Pump();
        const bool abort = AbortKeyDown();
        lock.lock();
        if (abort) return false;
    }
    return true;
}

bool Run::Matches(const Chunk& c, uint64_t bit) const {
    if (!c.Ok || bit < 8 * c.Begin) return false;
    const uint64_t rel = bit - 8 * c.Begin;
    if (!c.Start.Stored) return rel == c.Start.Bit;
    // A stored block: its header (not final, type 00) at `bit`, its LEN
    // field at the next byte boundary after the header.
    if ((rel + 3 + 7) / 8 * 8 != c.Start.Bit) return false;
    const auto byte = static_cast<size_t>(rel / 8);
    if (byte + 2 > c.Input.size()) return false;
    const uint32_t two = c.Input[byte] | uint32_t{c.Input[byte + 1]} << 8;
    return ((two >> (rel % 8)) & 7) == 0;
}

bool Run::Queue(Chunk& c) {
    ExtractFrame& f = frame_;
    Pending p;
    p.C = &c;
    const std::array<size_t, 2> sizes{c.Symbols.size(), c.Bytes.size()};
    for (int i = 0; i < 2; ++i) {
        const uint64_t room = f.OutputLimit > queued_ ? f.OutputLimit - queued_ : 0;
        if (sizes[i] > room) {
            // Inflate stops at the first byte past the limit, having written
            // its whole flushes before it (the output goes: what it holds
            // past them does not matter, their count does).
            const uint64_t whole = WholeFlushes(f.OutputLimit);
            p.Count[i] = whole > queued_ ? static_cast<size_t>(whole - queued_) : 0;
            p.Parts = i + 1;
            p.Overrun = true;
            break;
        }
        p.Count[i] = sizes[i];
        queued_ += sizes[i];
    }
    {
        const std::lock_guard lock(mutex_);
        sent_.push_back(p);
        queueClosed_ = p.Overrun;
    }
    writeWake_.notify_one();
    return !p.Overrun;
}

void Run::Write(Pending& p) {
    const Chunk& c = *p.C;
    const std::array<const uint8_t*, 2> data{c.Resolved(), c.Bytes.data()};
    for (int i = 0; i < p.Parts && p.Failed < 0; ++i) {
        // In pieces of Inflate's size: one large write takes the system
        // longer to find the pages for than the same bytes in pieces.
        const size_t n = p.Count[i];
        for (size_t at = 0; at < n; at += kInflateFlushSize) {
            if (!frame_.Output.Write(data[i] + at, std::min<size_t>(kInflateFlushSize, n - at))) {
                p.Failed = i;
                break;
            }
        }
    }
}

void Run::Writer() {
    for (;;) {
        Pending* p = nullptr;
        bool skip = false;
        {
            std::unique_lock lock(mutex_);
            const auto next = [&] {
                for (Pending& q : sent_)
                    if (!q.Started) return &q;
                return static_cast<Pending*>(nullptr);
            };
            writeWake_.wait(lock, [&] { return stop_ || next() != nullptr; });
            if (stop_) return;
            p = next();
            p->Started = true;
            // After a failed write nothing more is written.
            for (const Pending& q : sent_)
                skip = skip || q.Failed >= 0;
        }
        if (!skip) Write(*p);
        {
            const std::lock_guard lock(mutex_);
            p->Done = true;
        }
        done_.notify_all();
    }
}

ZipStatus Run::Collect() {
    ExtractFrame& f = frame_;
    for (;;) {
        Pending p;
        {
            const std::lock_guard lock(mutex_);
            if (sent_.empty() || !sent_.front().Done) return ZipOk;
            p = sent_.front();
            sent_.pop_front();
        }
        const Chunk& c = *p.C;
        const std::array<const uint8_t*, 2> data{c.Resolved(), c.Bytes.data()};
        const std::array<uint32_t, 2> crcs{c.ResolvedCrc, c.BytesCrc};
        for (int i = 0; i < p.Parts; ++i) {
            const size_t n = p.Count[i];
            if (p.Overrun && i + 1 == p.Parts) {
                f.CrcUpdate(data[i], n);
                f.BytesWritten += n;
                if (p.Failed == i) return ZipWriteError;
                f.BytesWritten = WholeFlushes(f.OutputLimit);
                f.OutputOverrun = true;
                return ZipWriteError;
            }
            f.CrcRegister = ~CrcCombine(~f.CrcRegister, crcs[i], n);
            f.BytesWritten += n;
            if (p.Failed == i) return ZipWriteError;
        }
        // Freed; its slot among the chunks in flight goes to the next one.
        Recycle(*p.C);
        ++written_;
    }
}

ZipStatus Run::Take(Chunk& c) {
    // The window before it, and the history after it: its last bytes, the
    // placeholders among them filled in from the window.
    c.Window = std::make_unique<History>(history_);
    const size_t fromSymbols =
        std::min<size_t>(c.Symbols.size(), kWindow - std::min<size_t>(kWindow, c.Bytes.size()));
    if (fromSymbols > 0) {
        std::array<uint8_t, kWindow> tail;
        const uint16_t* s = c.Symbols.data() + c.Symbols.size() - fromSymbols;
        for (size_t i = 0; i < fromSymbols; ++i)
            tail[i] = s[i] < kWindowSymbol ? static_cast<uint8_t>(s[i])
                                           : (*c.Window)[s[i] - kWindowSymbol];
        history_.Add(tail.data(), fromSymbols);
    }
    history_.Add(c.Bytes.data(), c.Bytes.size());
    {
        const std::lock_guard lock(mutex_);
        if (c.Symbols.empty()) {
            c.IsResolved = true;
        } else {
            resolving_.push_back(&c);
        }
        writing_.push_back(&c);
    }
    wake_.notify_all();
    return WriteTaken(1);
}

void Run::Resolve(Chunk& c) {
    // Every symbol's byte from one table: bytes stand for themselves.
    std::array<uint8_t, kWindowSymbol + kWindow> bytes;
    for (uint32_t i = 0; i < kWindowSymbol; ++i)
        bytes[i] = static_cast<uint8_t>(i);
    std::memcpy(bytes.data() + kWindowSymbol, c.Window->Bytes().data(), kWindow);
    // In place: byte i goes where symbol i / 2 was, which is read already.
    const uint16_t* const from = c.Symbols.data();
    auto* const to = reinterpret_cast<uint8_t*>(c.Symbols.data());
    const size_t n = c.Symbols.size();
    for (size_t i = 0; i < n; ++i) {
        const uint16_t s = from[i];
        to[i] = bytes[s];
    }
    c.ResolvedCrc = Crc32(to, n);
}

ZipStatus Run::WriteTaken(size_t keep) {
    // Without a writer thread, the calling thread is the writer.
    const bool inline_ = !writer_.joinable();
    // Waits, running the pump, until ready() holds; false on abort.
    const auto waitUntil = [&](std::unique_lock<std::mutex>& lock, const auto& ready) {
        while (!ready()) {
            done_.wait_for(lock, kPumpInterval);
            lock.unlock();
            frame_.Pump();
            const bool abort = AbortKeyDown();
            lock.lock();
            if (abort) {
                frame_.AbortRequested = true;
                return false;
            }
        }
        return true;
    };
    for (;;) {
        if (const ZipStatus status = Collect()) return status;
        Chunk* c = nullptr;
        {
            std::unique_lock lock(mutex_);
            if (writing_.size() <= keep || queueClosed_) break;
            c = writing_.front();
            // Not yet taken by a worker: resolved here, rather than waited for.
            if (const auto queued = std::find(resolving_.begin(), resolving_.end(), c);
                queued != resolving_.end()) {
                resolving_.erase(queued);
                lock.unlock();
                Resolve(*c);
                lock.lock();
                c->IsResolved = true;
            }
            // At most two chunks wait for the writer.
            if (!waitUntil(lock, [&] {
                    return c->IsResolved && (inline_ || sent_.size() < 2 || sent_.front().Done);
                })) {
                return ZipUserAbort;
            }
            writing_.pop_front();
        }
        if (const ZipStatus status = Collect()) return status;
        Queue(*c);
        if (inline_) {
            // Written here: the writer's work, on this thread.
            Pending& p = sent_.back();
            p.Started = true;
            Write(p);
            p.Done = true;
        }
    }
    if (keep != 0 && !queueClosed_) return ZipOk;
    // All of it written before anything else is, or the member ends.
    {
        std::unique_lock lock(mutex_);
        if (!waitUntil(lock, [&] { return sent_.empty() || sent_.back().Done; }))
            return ZipUserAbort;
    }
    if (const ZipStatus status = Collect()) return status;
    return ZipOk;
}

ZipStatus Run::Redecode(uint64_t fromBit, uint64_t stopBit, uint64_t& endBit, bool& final) {
    ExtractFrame& f = frame_;
    const uint64_t byte = fromBit / 8;
    RangeSource source(readAt_, byte);
    HistorySink sink(f.Output, history_);
    const History before = history_;
    ExtractFrame part(source, sink);
    part.Hooks = f.Hooks;
    part.Cache = f.Cache;
    part.CompressedSize = static_cast<int64_t>(size_ - byte);
    part.UncompressedSize = SizeUnknown;
    part.GeneralFlags = f.GeneralFlags;
    part.OutputLimit = f.OutputLimit > f.BytesWritten ? f.OutputLimit - f.BytesWritten : 0;
    InflatePart span;
    span.SkipBits = static_cast<uint32_t>(fromBit % 8);
    span.Window = before.Bytes();
    if (stopBit != UINT64_MAX) span.StopBit = stopBit - 8 * byte;
    const ZipStatus status = InflatePartOf(part, span);
    const uint64_t start = f.BytesWritten;
    f.CrcRegister = ~CrcCombine(~f.CrcRegister, ~part.CrcRegister, part.BytesWritten);
    f.BytesWritten += part.BytesWritten;
    f.InputExhausted = f.InputExhausted || part.InputExhausted;
    f.OutputOverrun = f.OutputOverrun || part.OutputOverrun;
    f.AbortRequested = f.AbortRequested || part.AbortRequested;
    f.BytesConsumed = static_cast<int64_t>(byte) + part.BytesConsumed;
    if (status != ZipOk && (status != ZipWriteError || part.OutputOverrun)) {
        // Inflate, from the member's start, would have written its whole
        // flushes before the failure.
        f.BytesWritten = WholeFlushes(start + span.Decoded);
    }
    // Written here, after all the writer had: the count the writer's next
    // chunks follow on.
    queued_ = f.BytesWritten;
    endBit = 8 * byte + span.EndBit;
    final = span.LastBlock;
    return status;
}

void Run::Release(size_t k) {
    {
        const std::lock_guard lock(mutex_);
        taken_ = std::max(taken_, k);
    }
    wake_.notify_all();
}

ZipStatus Run::Decode(ParallelInflateStats& stats) {
    const size_t n = chunks_.size();
    stats.Chunks = static_cast<uint32_t>(n);
    uint64_t bit = 0;  // the true boundary decoding has reached
    size_t k = 0;      // the chunk that may start there
    // Chunk k is done with unless taken: freed, once its worker is done.
    const auto pass = [&] {
        {
            // Not started: never to be.
            const std::lock_guard lock(mutex_);
            if (!chunks_[k]->Claimed) chunks_[k]->Claimed = chunks_[k]->Done = true;
        }
        if (!WaitFor(k)) return false;
        Chunk& c = *chunks_[k];
        if (c.Ok && c.Speculative) ++stats.Unused;
        Recycle(c);
        Release(++k);
        return true;
    };
    for (;;) {
        // Chunks whose range the decoding has passed.
        while (k + 1 < n && bit >= 8 * chunks_[k + 1]->Begin) {
            if (!pass()) break;
        }
        // Decoding before chunk k's range (past the output limit of the
        // chunk before): decoded here up to it, the chunk not waited for.
        const bool reached = k < n && bit >= 8 * chunks_[k]->Begin;
        if (options_.FrontierChunks != 0 && reached && !DecodeFrontier(k, bit)) {
            frame_.AbortRequested = true;
            return ZipUserAbort;
        }
        if (reached && !WaitFor(k)) {
            frame_.AbortRequested = true;
            return ZipUserAbort;
        }
        if (reached && Matches(*chunks_[k], bit)) {
            Chunk& c = *chunks_[k];
            if (c.Speculative) ++stats.Speculative;
            if (c.Frontier) ++stats.Frontier;
            bit = c.EndBit;
            const bool final = c.Final;
            Release(++k);
            if (const ZipStatus status = Take(c)) return status;
            frame_.BytesConsumed = static_cast<int64_t>(std::min(size_, bit / 8));
            frame_.Pump();
            if (AbortKeyDown()) {
                frame_.AbortRequested = true;
                return ZipUserAbort;
            }
            if (final) return WriteTaken(0);
            continue;
        }
        // Decoded here, from the true boundary: up to the next chunk's start
        // (this chunk's, when decoding has not reached it yet), after what
        // was taken before.
        if (const ZipStatus status = WriteTaken(0)) return status;
        uint64_t stopBit = UINT64_MAX;
        bool advance = false;
        if (k < n && bit < 8 * chunks_[k]->Begin) {
            stopBit = 8 * chunks_[k]->Begin;
        } else if (k + 1 < n) {
            stopBit = 8 * chunks_[k + 1]->Begin;
            advance = true;
        }
        ++stats.Redecoded;
        bool final = false;
        if (const ZipStatus status = Redecode(bit, stopBit, bit, final)) return status;
        if (final) return ZipOk;
        if (advance && !pass()) {
            frame_.AbortRequested = true;
            return ZipUserAbort;
        }
    }
}

}  // namespace

ZipStatus ParallelInflate(ExtractFrame& frame, const MemberReadAt& readAt,
                          const ParallelInflateOptions& options, ParallelInflateStats* stats) {
    ParallelInflateStats local;
    ParallelInflateStats& s = stats != nullptr ? *stats : local;
    s = {};
    if (frame.CompressedSize == SizeUnknown || options.Threads == 0) return Inflate(frame);
    Run run(frame, readAt, options);
    if (!run.Start()) return Inflate(frame);
    return run.Decode(s);
}

}  // namespace zip
