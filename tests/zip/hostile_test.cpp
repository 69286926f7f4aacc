// Archives built to hurt: members whose data give more or less than they
// declare, headers that disagree with the directory, data and directories
// that run past the end of the file, and inputs that once took seconds.
// Every case finishes at once (the test's CTest timeout stands for "in
// time"), fails only what it must, and leaves no file of a failed member.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "tests/zip/legacy_testkit.h"
#include "tests/zip/zip_test_support.h"
#include "zip/unzip.h"
#include "zip/zipformat.h"

namespace zip {
namespace {

using namespace zip::testing;

class HostileTest : public TempDirTest {
  protected:
    // Extracts everything of the archive into a fresh root/out.
    ExtractResult ExtractAll(const Bytes& archive) {
        const std::string path = Save(archive);
        fs::remove_all(root / "out");
        return ExtractMatching(path, (root / "out").string(), "");
    }
};

// A member of the given method whose data decode to content.
Entry Encoded(uint16_t method, const std::string& name, const Bytes& content) {
    Entry e;
    e.name = name;
    e.method = method;
    e.crc = CrcOf(content);
    e.size = static_cast<uint32_t>(content.size());
    switch (method) {
        case 0:
            e.payload = content;
            break;
        case 1:
            e.payload = testkit::ShrinkForTest(content).data;
            break;
        case 6: {
            const testkit::Imploded imploded = testkit::ImplodeForTest(content, {});
            e.payload = imploded.data;
            e.flags = imploded.flags;
            break;
        }
        default:
            e.payload = Deflate(content);
            break;
    }
    return e;
}

const Entry kAfter = Entry::Stored("after.txt", "the member after it");

TEST_F(HostileTest, DeclaredSizesRule) {
    const Bytes text = testkit::SampleText(20000, 7);
    const Bytes zeros(262150, 0);
    struct Case {
        std::string what;
        Entry entry;
        ZipStatus status;  // of the member; the run goes on to "after.txt"
    };
    std::vector<Case> cases;
    // 10 bytes declared, 262,150 decoded, and a CRC that fits the whole.
    Entry bomb = Encoded(8, "bomb.bin", zeros);
    bomb.size = 10;
    cases.push_back({"deflate: more than declared", bomb, ZipSizeError});
    for (const uint16_t method : {0, 1, 6, 8}) {
        const std::string m = " (method " + std::to_string(method) + ")";
        // One byte more or less declared than the data give, CRC of the data.
        Entry larger = Encoded(method, "m.txt", text);
        larger.size -= 1;
        Entry smaller = Encoded(method, "m.txt", text);
        smaller.size += 1;
        cases.push_back({"data give more" + m, larger, ZipSizeError});
        cases.push_back({"data give fewer" + m, smaller, ZipSizeError});
        // The local header disagrees with the directory: refused unread.
        Entry localCompressed = Encoded(method, "m.txt", text);
        localCompressed.localCompressedSize =
            static_cast<uint32_t>(localCompressed.payload.size()) - 1;
        cases.push_back({"local compressed size disagrees" + m, localCompressed, ZipSizeError});
        Entry localSize = Encoded(method, "m.txt", text);
        localSize.localSize = localSize.size + 1000;
        cases.push_back({"local size disagrees" + m, localSize, ZipSizeError});
        // With a descriptor the directory's sizes are used.
        Entry described = Encoded(method, "m.txt", text);
        described.descriptor = Descriptor::Signed;
        cases.push_back({"descriptor" + m, described, ZipOk});
        Entry describedWrong = described;
        describedWrong.directorySize = described.size + 1;
        cases.push_back({"descriptor, directory size wrong" + m, describedWrong, ZipSizeError});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ExtractResult result = ExtractAll(BuildArchive({c.entry, kAfter}));
        EXPECT_EQ(result.Status, ZipOk);
        if (c.status == ZipOk) {
            EXPECT_EQ(result.Extracted, 2);
            EXPECT_EQ(ReadFile(root / "out" / c.entry.name), text);
        } else {
            EXPECT_EQ(result.Extracted, 1);
            EXPECT_EQ(result.LastFailure, c.status) << StatusName(result.LastFailure);
            EXPECT_EQ(TreeOf(root / "out"), std::vector<std::string>{"after.txt"});
        }
    }
}

TEST_F(HostileTest, CompressedSizePastTheEndOfTheFileStopsTheRunUnread) {
    const Bytes text = testkit::SampleText(5000, 3);
    for (const uint16_t method : {0, 1, 6, 8}) {
        SCOPED_TRACE(method);
        Entry e = Encoded(method, "m.txt", text);
        for (const uint32_t declared : {100000u, 0x7FFFFFFEu}) {
            e.localCompressedSize = declared;
            e.directoryCompressedSize = declared;
            if (method == 0) e.size = e.localSize.emplace(declared);
            const ExtractResult result =
                ExtractAll(BuildArchive({Entry::Stored("first.txt", "1"), e, kAfter}));
            EXPECT_EQ(result.Status, ZipReadError);
            EXPECT_EQ(result.Extracted, 1);
            EXPECT_EQ(TreeOf(root / "out"), std::vector<std::string>{"first.txt"});
        }
    }
}

TEST_F(HostileTest, DirectoryLargerThanTheFileIsRefused) {
    Bytes archive = BuildArchive({Entry::Stored("a.txt", "a")});
    const size_t end = archive.size() - format::kEndRecordSize;
    for (const uint32_t size : {uint32_t{1} << 20, 0xFFFFFFFFu}) {
        SCOPED_TRACE(size);
        for (int i = 0; i < 4; ++i)
            archive[end + format::kEndDirectorySize + i] = static_cast<uint8_t>(size >> (8 * i));
        const std::string path = Save(archive);
        DirCursor cursor;
        EXPECT_EQ(DirFindFirst(path, cursor), ZipDirectoryError);
        EXPECT_TRUE(cursor.Image.empty());
        EXPECT_EQ(ExtractAll(archive).Status, ZipDirectoryError);
    }
}

#if !defined(__SANITIZE_ADDRESS__)
TEST_F(HostileTest, HugeDirectoryInASparseFileDoesNotEndTheProcess) {
    // A 3 GB sparse file: an entry's signature at 0 and the end record at the
    // end, its directory the whole file. In a child limited to 1 GB of
    // address space the image cannot be allocated: the listing must say so
    // and the child exit normally.
    const fs::path path = root / "sparse.zip";
    const int64_t size = int64_t{3} << 30;
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        const uint8_t entry[] = {'P', 'K', 1, 2};
        ASSERT_EQ(::pwrite(fd, entry, sizeof entry, 0), 4);
        ArchiveWriter end;
        end.Put32(format::kEndRecordSignature);
        end.Put32(0);
        end.Put16(1);
        end.Put16(1);
        end.Put32(static_cast<uint32_t>(size - 22));
        end.Put32(0);
        end.Put16(0);
        ASSERT_EQ(::pwrite(fd, end.bytes.data(), end.bytes.size(), size - 22), 22);
        ::close(fd);
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit limit{rlim_t{1} << 30, rlim_t{1} << 30};
        ::setrlimit(RLIMIT_AS, &limit);
        DirCursor cursor;
        const ZipStatus status = DirFindFirst(path.string(), cursor);
        ::_exit(status == ZipDirectoryError ? 0 : 1);
    }
    int wstatus = 0;
    ASSERT_EQ(::waitpid(child, &wstatus, 0), child);
    ASSERT_TRUE(WIFEXITED(wstatus)) << "the child was killed by signal " << WTERMSIG(wstatus);
    EXPECT_EQ(WEXITSTATUS(wstatus), 0);
}
#endif

// The end record's directory size set to the room it has, so that a fuzzed
// archive whose size field lies reaches its members.
Bytes WithConsistentDirectorySize(Bytes archive) {
    for (size_t i = archive.size() - format::kEndRecordSize + 1; i-- > 0;) {
        if (format::HasSignature(archive.data() + i, format::kEndRecordSignature)) {
            const uint32_t offset =
                format::Load32(archive.data() + i + format::kEndDirectoryOffset);
            const auto size = static_cast<uint32_t>(i - offset);
            for (int k = 0; k < 4; ++k)
                archive[i + format::kEndDirectorySize + k] = static_cast<uint8_t>(size >> (8 * k));
            break;
        }
    }
    return archive;
}

// The end record's part numbers (of a split set) set to 0, the only part.
Bytes AsTheOnlyPart(Bytes archive) {
    for (size_t i = archive.size() - format::kEndRecordSize + 1; i-- > 0;) {
        if (format::HasSignature(archive.data() + i, format::kEndRecordSignature)) {
            std::fill_n(archive.begin() + static_cast<std::ptrdiff_t>(i + format::kEndThisDisk), 4,
                        uint8_t{0});
            break;
        }
    }
    return archive;
}

TEST_F(HostileTest, OnceSlowInputsFinishAtOnce) {
    // Found by fuzzing: each kept zipx busy for seconds (a shrunk member whose
    // local header declares far more than its directory entry, written in
    // small pieces until the CRC failed).
    for (const char* name : {"slow-432.zip", "slow-654.zip"}) {
        SCOPED_TRACE(name);
        const Bytes seed = ReadFile(fs::path(DRAVIX_UNZIP_SEEDS_DIR) / name);
        ASSERT_FALSE(seed.empty());
        // slow-432's end record says it is part 63232 of a split set.
        EXPECT_EQ(ExtractAll(seed).Status,
                  std::string_view(name) == "slow-432.zip" ? ZipSplitArchive : ZipDirectoryError);
        const Bytes archive = AsTheOnlyPart(seed);
        EXPECT_EQ(ExtractAll(archive).Status, ZipDirectoryError);  // its size field lies
        // With the size made to reach the end record, the entries still do
        // not fill the directory exactly as declared: no member is tried.
        const ExtractResult result = ExtractAll(WithConsistentDirectorySize(archive));
        EXPECT_EQ(result.Status, ZipDirectoryError);
        EXPECT_EQ(result.Extracted, 0);
        EXPECT_EQ(TreeOf(root / "out"), std::vector<std::string>{});
    }
}

TEST_F(HostileTest, ShrunkArchivesCutAnywhereFinishAtOnce) {
    // The member data cut at every point, the directory kept (its offset
    // moved along): the decoder meets the end of the file, or the directory,
    // inside the data it was promised.
    const Bytes whole = ReadFile(fs::path(DRAVIX_FIXTURES_DIR) / "zip/legacy/SHRUNK.ZIP");
    size_t end = whole.size() - format::kEndRecordSize;
    while (!format::HasSignature(whole.data() + end, format::kEndRecordSignature))
        --end;
    const uint32_t directory = format::Load32(whole.data() + end + format::kEndDirectoryOffset);
    for (uint32_t cut = 0; cut < directory; ++cut) {
        SCOPED_TRACE(cut);
        Bytes archive(whole.begin(), whole.begin() + cut);
        archive.insert(archive.end(), whole.begin() + directory, whole.end());
        const size_t newEnd = end - (directory - cut);
        for (int k = 0; k < 4; ++k)
            archive[newEnd + format::kEndDirectoryOffset + k] =
                static_cast<uint8_t>(cut >> (8 * k));
        const ExtractResult result = ExtractAll(archive);
        // Nothing of a failed member stays.
        EXPECT_EQ(static_cast<int32_t>(TreeOf(root / "out").size()), result.Extracted);
    }
}

TEST_F(HostileTest, OverlappingMembersFailTheLaterOne) {
    // Each byte of the archive is decoded once: entries that share a local
    // header, or whose data lie inside another member's, fail after the
    // first of them, whatever their order; the others go on.
    const Entry big = Entry::Deflated("big.txt", std::string(100000, 'b'));
    // A whole member (header and data) inside the data of a stored one.
    const Entry inner = Entry::Stored("inner.txt", "inside another member");
    const Bytes innerBytes = [&] {
        const Bytes only = BuildArchive({inner});
        return Bytes(only.begin(), only.begin() + 30 + 9 + 21);
    }();
    Bytes outerData = ToBytes("before ");
    outerData.insert(outerData.end(), innerBytes.begin(), innerBytes.end());
    Entry outer = Entry::Stored("outer.bin", "");
    outer.payload = outerData;
    outer.crc = CrcOf(outerData);
    outer.size = static_cast<uint32_t>(outerData.size());
    // The inner member where it stands in outer's data, outer's local header
    // at outerAt.
    const auto nestedIn = [&](uint32_t outerAt) {
        Entry e = inner;
        e.recordedOffset = outerAt + 30 + 9 + 7;  // outer's header and name, "before "
        return e;
    };

    const auto alias = [&](const std::string& name) {
        Entry e = big;
        e.name = name;
        e.recordedOffset = 0;  // big's local header
        return e;
    };
    // Members side by side, the second's header right after the first's
    // data, and an entry on the second of them.
    const Entry first = Entry::Stored("first.txt", "the first of two");
    const Entry second = Entry::Deflated("second.txt", std::string(5000, 's'));
    Entry onSecond = second;
    onSecond.name = "again.txt";
    onSecond.recordedOffset =
        static_cast<uint32_t>(LocalHeaderOffset(BuildArchive({first, second}), 1));
    struct Case {
        const char* what;
        std::vector<Entry> entries;
        std::vector<std::string> written;
        int32_t failed;
    };
    const Case cases[] = {
        {"an entry on the second of two members side by side",
         {first, second, onSecond, kAfter},
         {"after.txt", "first.txt", "second.txt"},
         1},
        {"three entries on one member",
         {big, alias("copy1.txt"), alias("copy2.txt"), kAfter},
         {"after.txt", "big.txt"},
         2},
        {"a member inside the data of the one before",
         {outer, nestedIn(0), kAfter},
         {"after.txt", "outer.bin"},
         1},
        {"a member around the one before",
         {nestedIn(static_cast<uint32_t>(innerBytes.size())), outer, kAfter},
         {"after.txt", "inner.txt"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ExtractResult result = ExtractAll(BuildArchive(c.entries));
        EXPECT_EQ(result.Status, ZipOk);
        EXPECT_EQ(result.Failed, c.failed);
        EXPECT_EQ(result.LastFailure, ZipOverlapError) << StatusName(result.LastFailure);
        EXPECT_EQ(TreeOf(root / "out"), c.written);
    }
    // Each entry on its own (a run of one member) still reads its data.
    const std::string path = Save(BuildArchive({outer, nestedIn(0)}));
    EXPECT_EQ(ExtractMatching(path, (root / "one").string(), "inner.txt").Extracted, 1);
    EXPECT_EQ(ReadFile(root / "one/inner.txt"), ToBytes("inside another member"));
}

TEST_F(HostileTest, OutputCapStopsTheRun) {
    Entry badCrc = Entry::Stored("bad.bin", std::string(1000, 'x'));
    badCrc.crc ^= 1;
    const std::vector<Entry> entries = {Entry::Stored("a.bin", std::string(1000, 'a')), badCrc,
                                        Entry::Deflated("c.bin", std::string(1000, 'c'))};
    struct Case {
        const char* what;
        std::optional<uint64_t> cap;
        ZipStatus status;
        std::vector<std::string> written;
    };
    const Case cases[] = {
        {"no cap", std::nullopt, ZipOk, {"a.bin", "c.bin"}},
        {"room for all three", 3000, ZipOk, {"a.bin", "c.bin"}},
        // The failed member's bytes were written too: they count.
        {"one byte short", 2999, ZipOutputLimit, {"a.bin"}},
        {"smaller than the first", 999, ZipOutputLimit, {}},
        {"zero", 0, ZipOutputLimit, {}},
    };
    const std::string path = Save(BuildArchive(entries));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(root / "out");
        Reader reader;
        const ExtractResult result =
            reader.ExtractMatching(path, (root / "out").string(), "", c.cap);
        EXPECT_EQ(result.Status, c.status) << StatusName(result.Status);
        EXPECT_EQ(TreeOf(root / "out"), c.written);
        // The cap was for that run only.
        fs::remove_all(root / "out");
        EXPECT_EQ(reader.ExtractMatching(path, (root / "out").string(), "").Extracted, 2);
    }
}

TEST_F(HostileTest, NoSymlinkInTheDestinationIsFollowed) {
    // outside/ is beside the destination; links inside the destination point
    // there. A member whose path crosses a link to a folder fails and writes
    // nothing outside; a link at the member's file name is replaced by the
    // member's file, the link itself, never what it points at. The others
    // are written.
    const fs::path outside = root / "outside";
    const fs::path dest = root / "dest";
    struct Case {
        const char* what;
        std::string member;  // ends in '/' for a directory member
        std::string link;    // made in dest, pointing at outside/target
        ZipStatus status;    // of the member
    };
    const Case cases[] = {
        {"folder link", "link/evil.txt", "link", ZipUnsafePath},
        {"folder link deeper", "a/link/evil.txt", "a/link", ZipUnsafePath},
        {"folder link, directory member", "link/sub/", "link", ZipUnsafePath},
        {"file name link", "file.txt", "file.txt", ZipOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(outside);
        fs::remove_all(dest);
        fs::create_directories(outside / "target");
        WriteFile(outside / "target.txt", ToBytes("outside, untouched"));
        fs::create_directories((dest / c.link).parent_path());
        fs::create_symlink(c.link.ends_with(".txt") ? outside / "target.txt" : outside / "target",
                           dest / c.link);
        const std::string path = Save(
            BuildArchive({Entry::Stored(c.member, c.member.ends_with('/') ? "" : "evil"), kAfter}));
        const ExtractResult result = ExtractMatching(path, dest.string(), "");
        EXPECT_EQ(result.Status, ZipOk);
        EXPECT_EQ(result.Extracted, c.status == ZipOk ? 2 : 1);
        EXPECT_EQ(result.LastFailure, c.status) << StatusName(result.LastFailure);
        EXPECT_EQ(TreeOf(outside), (std::vector<std::string>{"target.txt", "target/"}));
        EXPECT_EQ(ReadFile(outside / "target.txt"), ToBytes("outside, untouched"));
        EXPECT_EQ(fs::is_symlink(dest / c.link), c.status != ZipOk);
        if (c.status == ZipOk) {
            EXPECT_EQ(ReadFile(dest / c.link), ToBytes("evil"));
        }
        EXPECT_EQ(ReadFile(dest / "after.txt"), ToBytes("the member after it"));
    }
}

TEST_F(HostileTest, AFolderReplacedByASymlinkDuringTheRunIsNotFollowed) {
    // When the member before them fails, the folder a/ that earlier members
    // were written into is moved aside (or removed) and a symlink to
    // outside/target takes its name. The members after it that go into a/
    // never reach outside/: those the run has the folder open for go into
    // the folder itself, wherever it now is, or fail with it; a folder
    // walked anew meets the link and fails.
    const fs::path outside = root / "outside";
    const fs::path dest = root / "dest";
    Entry trigger = Entry::Stored("trigger", "its CRC is wrong");
    trigger.crc ^= 1;
    const std::string path = Save(BuildArchive(
        {Entry::Stored("a/first.txt", "1"), Entry::Deflated("a/second.txt", std::string(3000, '2')),
         trigger, Entry::Stored("a/later.txt", "3"), Entry::Stored("a/b/deeper.txt", "4"),
         Entry::Stored("a/b/c/", ""), kAfter}));
    struct Case {
        const char* what;
        bool removed;  // else moved aside, to dest/aside
        unsigned jobs;
    };
    const Case cases[] = {
        {"moved aside", false, 1}, {"moved aside", false, 4}, {"removed", true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", jobs " + std::to_string(c.jobs));
        fs::remove_all(outside);
        fs::remove_all(dest);
        fs::create_directories(outside / "target");
        Reader reader({{}, {}, [&](std::string_view name, ZipStatus) {
                           if (name != "trigger") return;
                           if (c.removed)
                               fs::remove_all(dest / "a");
                           else
                               fs::rename(dest / "a", dest / "aside");
                           fs::create_symlink(outside / "target", dest / "a");
                       }});
        const ExtractResult result = reader.ExtractMatching(path, dest.string(), "", {}, c.jobs);
        EXPECT_EQ(result.Status, ZipOk);
        EXPECT_EQ(result.Extracted + result.Failed, 7);
        EXPECT_TRUE(fs::is_empty(outside / "target"));
        EXPECT_TRUE(fs::is_symlink(dest / "a"));
        EXPECT_EQ(ReadFile(dest / "after.txt"), ToBytes("the member after it"));
        if (c.removed) {
            EXPECT_EQ(result.Failed, 4);  // the trigger, and the three in a/
        } else {
            EXPECT_EQ(ReadFile(dest / "aside/first.txt"), ToBytes("1"));
            EXPECT_EQ(ReadFile(dest / "aside/second.txt"), ToBytes(std::string(3000, '2')));
        }
    }
}

TEST_F(HostileTest, AHardLinkedFileIsReplacedNotWrittenThrough) {
    const fs::path dest = root / "dest";
    fs::create_directories(dest);
    WriteFile(root / "shared.txt", ToBytes("the file outside"));
    fs::create_hard_link(root / "shared.txt", dest / "shared.txt");
    const std::string path = Save(BuildArchive({Entry::Stored("shared.txt", "new content")}));
    EXPECT_EQ(ExtractMatching(path, dest.string(), "").Extracted, 1);
    EXPECT_EQ(ReadFile(dest / "shared.txt"), ToBytes("new content"));
    EXPECT_EQ(ReadFile(root / "shared.txt"), ToBytes("the file outside"));
    EXPECT_EQ(TreeOf(dest), std::vector<std::string>{"shared.txt"});  // no temporary left
}

TEST_F(HostileTest, TheDestinationItselfMayBeASymlink) {
    fs::create_directories(root / "real");
    fs::create_symlink(root / "real", root / "chosen");
    const std::string path = Save(BuildArchive({Entry::Stored("a/b.txt", "through the link")}));
    EXPECT_EQ(ExtractMatching(path, (root / "chosen").string(), "").Extracted, 1);
    EXPECT_EQ(ReadFile(root / "real/a/b.txt"), ToBytes("through the link"));
}

}  // namespace
}  // namespace zip
