// The reader as an object: statuses apart from counts, decoder codes mapped
// in one place, file system failures as statuses, and readers that share
// nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "tests/zip/zip_test_support.h"
#include "zip/unzip.h"

// The test program's own futimens and close: they fail on request, to show
// what the reader does when a finished file cannot be stamped or closed.
namespace {
std::atomic<bool> g_failStamp{false};
std::atomic<bool> g_failClose{false};
}  // namespace

extern "C" int futimens(int fd, const struct timespec times[2]) noexcept {
    if (g_failStamp) {
        errno = EIO;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_utimensat, fd, nullptr, times, 0));
}

extern "C" int close(int fd) {
    const auto result = static_cast<int>(::syscall(SYS_close, fd));
    if (g_failClose && result == 0) {
        errno = EIO;  // closed, but a delayed write failed: as NFS reports it
        return -1;
    }
    return result;
}

namespace zip {
namespace {

using namespace zip::testing;

class ReaderTest : public TempDirTest {};

TEST(StatusText, EveryStatusHasANameAndWords) {
    const ZipStatus all[] = {
        ZipOk,          ZipCrcError,         ZipWriteError,    ZipReadError,
        ZipFormatError, ZipUserAbort,        ZipNotSupported,  ZipEncrypted,
        ZipBusy,        ZipDirectoryError,   ZipNoMoreEntries, ZipFileError,
        ZipNotArchive,  ZipOpenError,        ZipDataError,     ZipUnsafePath,
        ZipOutputLimit, ZipOverlapError,     ZipSizeError,     ZipNameTooLong,
        ZipNoName,      ZipLinkToFolder,     ZipSplitArchive,  ZipBadPassword,
        ZipAuthError,   ZipStrongEncryption, ZipSplitPart,     ZipMissingArgument};
    std::set<std::string> texts;
    for (const ZipStatus status : all) {
        SCOPED_TRACE(status);
        EXPECT_STRNE(StatusName(status), "");
        EXPECT_STRNE(StatusText(status), "");
        texts.insert(StatusText(status));
    }
    EXPECT_EQ(texts.size(), std::size(all));  // no two alike
    EXPECT_STREQ(StatusText(static_cast<ZipStatus>(-13)), "");
    EXPECT_STREQ(StatusText(ZipCrcError), "CRC-32 mismatch: the data are damaged");
}

TEST(CompressionRatio, Int32RuleAndSixtyFourBitSizes) {
    struct Case {
        int64_t compressed;
        int64_t uncompressed;
        int32_t ratio;
    };
    const Case cases[] = {
        {0, 0, 0},
        {5, 0, 0},
        {50, 100, 50},
        {1, 3, 67},                                  // 100 - 33
        {150, 100, -50},                             // grew
        {21474836, 42949672, 50},                    // the last size taken whole
        {21474837, 21474900, 1},                     // two digits lost first: 214748 of 214749
        {int64_t{3} << 32, int64_t{12} << 32, 75},   // a ZIP64 member of 12 GiB
        {int64_t{1} << 40, int64_t{1} << 40, 0},     //
        {INT64_MAX / 2, INT64_MAX, 50},              //
        {int64_t{5} << 31, int64_t{1} << 31, -400},  // grew, beyond int32
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.compressed) + " of " + std::to_string(c.uncompressed));
        EXPECT_EQ(CompressionRatio(c.compressed, c.uncompressed), c.ratio);
    }
}

TEST_F(ReaderTest, AFileThatCannotBeStampedOrClosedIsAWriteError) {
    const std::string path = Save(BuildArchive(
        {Entry::Deflated("a.txt", std::string(5000, 'a')), Entry::Stored("b.txt", "bee")}));
    for (std::atomic<bool>* failure : {&g_failStamp, &g_failClose}) {
        SCOPED_TRACE(failure == &g_failStamp ? "stamp" : "close");
        const fs::path out = root / "out";
        fs::remove_all(out);
        Reader reader;
        *failure = true;
        const ExtractResult result = reader.ExtractMatching(path, out.string(), "");
        *failure = false;
        // Each member fails alone; nothing is left of either.
        EXPECT_EQ(result.Status, ZipOk);
        EXPECT_EQ(result.Extracted, 0);
        EXPECT_EQ(result.Failed, 2);
        EXPECT_EQ(result.LastFailure, ZipWriteError);
        EXPECT_EQ(TreeOf(out), std::vector<std::string>{});
        // The reader is free again.
        EXPECT_FALSE(reader.Busy());
        EXPECT_EQ(reader.ExtractMatching(path, out.string(), "").Extracted, 2);
    }
}

TEST_F(ReaderTest, TwoReadersOnTwoThreadsNeverMeet) {
    // Each extraction waits in its first pump until the other one is running
    // too: both are in progress at once, each with its own hooks and busy
    // flag.
    const std::string content(300000, 'x');
    const std::string archives[2] = {
        Save(BuildArchive({Entry::Deflated("one.txt", content), Entry::Stored("s1", "1")}),
             "one.zip"),
        Save(BuildArchive({Entry::Deflated("two.txt", content), Entry::Stored("s2", "2")}),
             "two.zip")};
    std::mutex mutex;
    std::condition_variable changed;
    int started = 0;
    ExtractResult results[2];
    std::thread::id pumpedOn[2][2];  // the first and the last thread each pump ran on
    const auto run = [&](int k) {
        bool first = true;
        Reader reader({[&] {
                           const auto self = std::this_thread::get_id();
                           if (first) {
                               pumpedOn[k][0] = self;
                               first = false;
                               std::unique_lock lock(mutex);
                               ++started;
                               changed.notify_all();
                               // Bounded: a reader that never starts fails the
                               // test below instead of hanging it.
                               changed.wait_for(lock, std::chrono::seconds(20),
                                                [&] { return started == 2; });
                           }
                           pumpedOn[k][1] = self;
                       },
                       {}});
        results[k] =
            reader.ExtractMatching(archives[k], (root / ("out" + std::to_string(k))).string(), "");
    };
    std::thread a(run, 0);
    std::thread b(run, 1);
    const std::thread::id ids[2] = {a.get_id(), b.get_id()};
    a.join();
    b.join();
    EXPECT_EQ(started, 2);
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(results[k].Status, ZipOk);
        EXPECT_EQ(results[k].Extracted, 2);
        EXPECT_EQ(pumpedOn[k][0], ids[k]);
        EXPECT_EQ(pumpedOn[k][1], ids[k]);
    }
    EXPECT_EQ(ReadFile(root / "out0/one.txt"), ToBytes(content));
    EXPECT_EQ(ReadFile(root / "out1/two.txt"), ToBytes(content));
}

}  // namespace
}  // namespace zip
