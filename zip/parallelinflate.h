// One large deflated member decoded on several threads.
//
// The compressed data are cut at byte offsets into chunks, decoded at once
// on worker threads:
//   * chunk 0 from the first bit, as Inflate decodes it;
//   * every later chunk from the first place at or after its first byte
//     where a block may start (FindBlockStart, blockfinder.h), with the
//     32 KB before it unknown: into 16-bit symbols, whose placeholders name
//     bytes of that window, until a block boundary after which the last
//     32 KB of its output are all bytes; from there on, as bytes, through
//     Inflate's own loops (InflatePartOf, inflate.h).
// The first chunks after the one the calling thread needs next
// (FrontierChunks) are left to it: when its turn comes the chunk before is
// taken, so the true boundary and window are known, and the calling thread
// decodes it as bytes through Inflate's loops, as the serial decoder would.
// Each chunk decodes until the first block boundary at or after the next
// chunk's first byte, and records that bit. The calling thread then takes
// the chunks in order: a chunk counts only when it starts exactly where the
// chunk before it ended, decoded from the start of the stream; its
// placeholders are filled from the last 32 KB of the output before it, and
// its bytes written. Where a chunk does not start there (a false find of
// the search, a block kind the search does not look for, a chunk that
// failed or outgrew its memory), the calling thread decodes that part
// itself from the true boundary with the true window, through the frame's
// output and limits, so that every failure is found, and told, exactly
// where Inflate would find it. Correctness never rests on the search.
//
// What stays as Inflate does it: the output's bytes, the CRC-32 (chunks'
// CRCs computed on their threads and combined, CrcCombine), the frame's
// statuses and flags, the output limit (a member that would pass it stops
// with OutputOverrun, its BytesWritten the whole pieces Inflate would have
// written), and the hooks, run on the calling thread only (the output's
// writes go to a writer thread, the frame's counts and CRC-32 follow on the
// calling thread as each chunk is written): the pump while it waits, the
// abort key polled there and passed on to the workers. At most
// Threads + 2 + FrontierChunks chunks are held in memory at once, and two
// more waiting for the writer, each with at most
// ChunkOutputLimit bytes of output (more: the chunk stops, and the calling
// thread decodes on from there).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "zip/frame.h"

namespace zip {

// Deflated members of at least this much compressed data are decoded on
// several threads when the reader has more than one job.
constexpr uint64_t kParallelInflateMin = uint64_t{64} << 20;
// The fewest jobs that decode such a member on several threads: with
// fewer, the work the unknown windows add outweighs the threads.
constexpr unsigned kParallelInflateMinJobs = 4;
// Compressed bytes per chunk.
constexpr uint64_t kParallelChunkSize = uint64_t{2} << 20;
// The most output a chunk keeps in memory.
constexpr uint64_t kParallelChunkOutput = uint64_t{64} << 20;
// Chunks next to the one the calling thread needs, not yet started, that
// the workers leave to it: once the chunk before is taken their window is
// known, and the calling thread decodes them as bytes (Inflate's work)
// where a worker would decode them as symbols (about twice that, for text).
// Two, measured on 1 GB with 4 jobs: 10% less processor time than none and
// a little less wall time; with three the calling thread holds up the
// workers.
constexpr unsigned kParallelFrontierChunks = 2;

struct ParallelInflateOptions {
    unsigned Threads = 2;  // worker threads, beside the calling one
    uint64_t ChunkSize = kParallelChunkSize;
    uint64_t ChunkOutputLimit = kParallelChunkOutput;
    // 0: the calling thread decodes no chunk, only the parts the workers'
    // chunks do not give.
    unsigned FrontierChunks = kParallelFrontierChunks;
};

// What a run did, for tests and benchmarks.
struct ParallelInflateStats {
    uint32_t Chunks = 0;       // the data were cut into
    uint32_t Speculative = 0;  // chunks after the first decoded from a found start, and used
    uint32_t Unused = 0;       // chunks decoded from a found start that decoding never reached
    uint32_t Redecoded = 0;    // parts decoded again by the calling thread
    // Chunks the calling thread decoded from their true start with the true
    // window (none of the workers had started them), and used.
    uint32_t Frontier = 0;
};

// Reads up to count bytes at offset of the member's compressed data: the
// number read, -1 on an error.
using MemberReadAt = std::function<int64_t(uint64_t offset, uint8_t* buffer, size_t count)>;

// Decodes the deflated member as Inflate does (same output, statuses and
// frame state), its frame prepared as for Inflate with CompressedSize known;
// the data are read through readAt (the frame's Archive is not). The
// frame's Output is written from a thread of the run's own (never at the
// same time as from the calling thread); everything else of the frame is
// touched on the calling thread only. Without a worker thread, runs
// Inflate.
ZipStatus ParallelInflate(ExtractFrame& frame, const MemberReadAt& readAt,
                          const ParallelInflateOptions& options,
                          ParallelInflateStats* stats = nullptr);

}  // namespace zip
