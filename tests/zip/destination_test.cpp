// The destination as it is: files and links already at the members' names,
// links to folders on their way, members of other Unix types, and write
// failures told with the system's reason. Each case runs serially and on
// workers, with the same outcome.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "tests/zip/zip_test_support.h"
#include "zip/unzip.h"

namespace zip {
namespace {

using namespace zip::testing;
namespace fs = std::filesystem;

// A fixture for extraction into a destination that already holds something. Tests build an
// archive, prepare a folder under root, and call Run, which gathers what the hook reports as a
// list of Told. They then compare three things: that list, the counts in ExtractResult, and what
// really lies on disk. Running with 1 and with 4 jobs against the same expectations is what holds
// the serial and the worker path to one outcome.
class DestinationTest : public TempDirTest {
  protected:
    // One hook call, with the failure detail copied at that moment. The equality lets a whole list
    // be compared at once, so a missing, extra or reordered report fails the test too.
    struct Told {
        std::string name;
        ZipStatus status;
        FailureDetail detail;
        bool operator==(const Told& other) const {
            return name == other.name && status == other.status &&
                   detail.Error == other.detail.Error && detail.Path == other.detail.Path;
        }
    };
    // Extracts every member into dest, noting what the hook is told.
    ExtractResult Run(const std::string& archive, const fs::path& dest, unsigned jobs,
                      std::vector<Told>& told) {
        Reader reader;
        // The hook asks the reader for MemberFailure while it is being told of that member, so the
        // detail belongs to the name beside it. It holds reader and told by reference, and
        // push_back takes no lock: calls must come one at a time, even with several jobs.
        reader.SetHooks({{}, {}, [&](std::string_view name, ZipStatus status) {
                             told.push_back({std::string(name), status, reader.MemberFailure()});
                         }});
        return reader.ExtractMatching(archive, dest.string(), "", {}, jobs);
    }
};

// Comes second in the archives that use it. Its extraction shows that a member that failed before
// it does not end the run.
const Entry kAfter = Entry::Stored("after.txt", "the member after it");

TEST_F(DestinationTest, WhatStandsAtAMembersNameIsReplacedUnlessItIsALinkToAFolder) {
    // dest/real/ holds target.txt and sub/; links at the members' names
    // point into it (or nowhere). outside/ is beside dest.
    struct Case {
        const char* what;
        std::string member;
        std::string link;    // at the member's name, or on its way ("" for a file)
        std::string target;  // of the link, relative to the link's folder
        ZipStatus status;
        std::string path;  // FailureDetail's path
        int error;         // FailureDetail's error
    };
    // Targets resolve from the link's own folder: a/b with ../real/sub starts in dest/a and
    // reaches dest/real/sub, while d with ../outside starts in dest and leaves it. That is why the
    // first gives ZipLinkToFolder and the second ZipUnsafePath. A link to a file is replaced at
    // the member's own name, but on the way it cannot serve as a folder, hence ENOTDIR.
    const Case cases[] = {
        {"a file", "f.txt", "", "", ZipOk, "", 0},
        {"a link to a file in dest", "f.txt", "f.txt", "real/target.txt", ZipOk, "", 0},
        {"a link to a file outside", "f.txt", "f.txt", "../outside/target.txt", ZipOk, "", 0},
        {"a link to nothing", "f.txt", "f.txt", "real/missing.txt", ZipOk, "", 0},
        {"a link to a folder in dest", "f.txt", "f.txt", "real/sub", ZipLinkToFolder, "f.txt", 0},
        {"a link to dest itself", "d/f.txt", "d", ".", ZipLinkToFolder, "d", 0},
        {"a link to a folder in dest, on the way", "a/b/f.txt", "a/b", "../real/sub",
         ZipLinkToFolder, "a/b", 0},
        {"the same, a directory member", "a/b/", "a/b", "../real/sub", ZipLinkToFolder, "a/b", 0},
        {"a link to a folder outside, on the way", "d/f.txt", "d", "../outside", ZipUnsafePath, "d",
         0},
        {"a link to a file, on the way", "d/f.txt", "d", "real/target.txt", ZipWriteError, "d",
         ENOTDIR},
    };
    for (const Case& c : cases) {
        for (const unsigned jobs : {1u, 4u}) {
            SCOPED_TRACE(std::string(c.what) + ", jobs " + std::to_string(jobs));
            const fs::path dest = root / "dest";
            const fs::path outside = root / "outside";
            // Each pass starts afresh, since the one before may have replaced the link or file.
            // remove_all deletes links without following them, so clearing dest does not reach
            // into outside.
            fs::remove_all(dest);
            fs::remove_all(outside);
            fs::create_directories(dest / "real/sub");
            fs::create_directories(outside);
            WriteFile(dest / "real/target.txt", ToBytes("target, untouched"));
            WriteFile(outside / "target.txt", ToBytes("outside, untouched"));
            if (c.link.empty()) {
                WriteFile(dest / c.member, ToBytes("the old file"));
            } else {
                // The link's parent must exist first: for a/b this makes dest/a, for a link
                // directly in dest it changes nothing.
                fs::create_directories((dest / c.link).parent_path());
                fs::create_symlink(c.target, dest / c.link);
            }
            const std::string archive = Save(BuildArchive(
                {Entry::Stored(c.member, c.member.ends_with('/') ? "" : "new"), kAfter}));
            std::vector<Told> told;
            const ExtractResult result = Run(archive, dest, jobs, told);
            // A refused member shows in the hook's report and the count, not in the status of the
            // run.
            EXPECT_EQ(result.Status, ZipOk);
            EXPECT_EQ(ReadFile(dest / "after.txt"), ToBytes("the member after it"));
            // Nothing is written through a link.
            EXPECT_EQ(ReadFile(dest / "real/target.txt"), ToBytes("target, untouched"));
            EXPECT_EQ(ReadFile(outside / "target.txt"), ToBytes("outside, untouched"));
            // Catches a file created through the link, such as real/sub/f.txt for the member
            // a/b/f.txt, which the checks on target.txt would miss.
            EXPECT_TRUE(fs::is_empty(dest / "real/sub"));
            EXPECT_EQ(TreeOf(outside), std::vector<std::string>{"target.txt"});
            if (c.status == ZipOk) {
                EXPECT_TRUE(told.empty());
                EXPECT_EQ(result.Extracted, 2);
                struct stat st {};
                // lstat looks at the name itself. With stat, a link left in place and pointing to
                // a regular file would pass as one.
                ASSERT_EQ(::lstat((dest / c.member).c_str(), &st), 0);
                EXPECT_TRUE(S_ISREG(st.st_mode));  // the link itself was replaced
                EXPECT_EQ(ReadFile(dest / c.member), ToBytes("new"));
            } else {
                EXPECT_EQ(result.Extracted, 1);
                EXPECT_EQ(told, (std::vector<Told>{{c.member, c.status, {c.error, c.path}}}));
                EXPECT_TRUE(fs::is_symlink(dest / c.link));
            }
        }
    }
}

TEST_F(DestinationTest, FifosSocketsAndDevicesBecomeFilesWithTheirPermissionBits) {
    // Host 3 marks the attributes as Unix, whose mode sits in the upper 16 bits. The data carry
    // the mode in decimal, so 0010600 gives "data 4480" and each file can be told from the others.
    const auto unix = [](std::string name, uint32_t mode) {
        Entry e = Entry::Stored(std::move(name), "data " + std::to_string(mode));
        e.host = 3;
        e.externalAttributes = mode << 16;
        return e;
    };
    struct Case {
        std::string name;
        uint32_t mode;  // as recorded
        mode_t file;    // as written, under umask 022
    };
    // The type becomes regular (0100000), and the umask clears group and other write: 0010664 ends
    // as 0100644. The last case also loses its setuid bit, 04000.
    const Case cases[] = {
        {"fifo", 0010600, 0100600},     // zip -FI of a pipe: prw-------
        {"fifo-rw", 0010664, 0100644},  //
        {"socket", 0140640, 0100640},   //
        {"char", 0020600, 0100600},     //
        {"block", 0060660, 0100640},    //
        {"setuid-fifo", 0014755, 0100755},
    };
    std::vector<Entry> entries;
    for (const Case& c : cases)
        entries.push_back(unix(c.name, c.mode));
    const std::string archive = Save(BuildArchive(entries));
    for (const unsigned jobs : {1u, 4u}) {
        SCOPED_TRACE(jobs);
        const fs::path dest = root / ("out" + std::to_string(jobs));
        // The umask belongs to the whole process, so worker threads get it too. It is put back
        // right after Run, before an ASSERT can leave the test early.
        const mode_t before = ::umask(022);
        std::vector<Told> told;
        const ExtractResult result = Run(archive, dest, jobs, told);
        ::umask(before);
        EXPECT_EQ(result.Status, ZipOk);
        EXPECT_EQ(result.Files, static_cast<int32_t>(std::size(cases)));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            struct stat st {};
            ASSERT_EQ(::lstat((dest / c.name).c_str(), &st), 0);
            EXPECT_EQ(st.st_mode, c.file);
            EXPECT_EQ(ReadFile(dest / c.name), ToBytes("data " + std::to_string(c.mode)));
        }
    }
}

TEST_F(DestinationTest, APipeInfoZipReadBecomesAPrivateFile) {
    // A stored archive, not one from BuildArchive, so this entry's attributes don't come from the
    // test's own helpers.
    const std::string archive = std::string(DRAVIX_ZIP_TEST_DATA_DIR) + "/fifo.zip";
    for (const unsigned jobs : {1u, 4u}) {
        SCOPED_TRACE(jobs);
        const fs::path dest = root / ("out" + std::to_string(jobs));
        std::vector<Told> told;
        const ExtractResult result = Run(archive, dest, jobs, told);
        EXPECT_EQ(result.Files, 1);
        EXPECT_TRUE(told.empty());
        struct stat st {};
        ASSERT_EQ(::lstat((dest / "p").c_str(), &st), 0);
        // A regular file that only its owner can read and write. No umask is set here, as the
        // usual ones leave 0600 unchanged.
        EXPECT_EQ(st.st_mode, mode_t{0100600});
        EXPECT_EQ(ReadFile(dest / "p"), ToBytes("from a pipe\n"));
    }
}

TEST_F(DestinationTest, AWriteFailureCarriesTheSystemsReason) {
    struct Case {
        const char* what;
        std::string member;
        std::string inTheWay;  // made in dest first: a file, or a folder when it ends in '/'
        ZipStatus status;
        int error;
        std::string path;
    };
    // The path names the component that blocked the way, and stays empty when the trouble is at
    // the member's own last component. In "a/b/c.txt" the file a/b blocks, so the path is "a/b"
    // and not "a".
    const Case cases[] = {
        {"a file where a folder is needed", "a/b.txt", "a", ZipWriteError, ENOTDIR, "a"},
        {"deeper", "a/b/c.txt", "a/b", ZipWriteError, ENOTDIR, "a/b"},
        {"a folder at the file's name", "a.txt", "a.txt/", ZipWriteError, EISDIR, ""},
        {"a name that is the folder itself", "a/.", "", ZipWriteError, EISDIR, ""},
    };
    for (const Case& c : cases) {
        for (const unsigned jobs : {1u, 4u}) {
            SCOPED_TRACE(std::string(c.what) + ", jobs " + std::to_string(jobs));
            const fs::path dest = root / "dest";
            fs::remove_all(dest);
            fs::create_directories(dest);
            if (c.inTheWay.ends_with('/')) {
                // The subfolder keeps the folder from being empty, so a plain rmdir could not
                // clear it away for the file.
                fs::create_directories(dest / c.inTheWay / "inside");
            } else if (!c.inTheWay.empty()) {
                fs::create_directories((dest / c.inTheWay).parent_path());
                WriteFile(dest / c.inTheWay, ToBytes("a file"));
            }
            const std::string archive = Save(BuildArchive({Entry::Stored(c.member, "x"), kAfter}));
            std::vector<Told> told;
            const ExtractResult result = Run(archive, dest, jobs, told);
            EXPECT_EQ(result.Status, ZipOk);
            EXPECT_EQ(result.Extracted, 1);
            EXPECT_EQ(told, (std::vector<Told>{{c.member, c.status, {c.error, c.path}}}));
            // The system's reason is the whole ending: the blocking path, though set in the first
            // two cases, is not part of this text.
            EXPECT_EQ(FailureText(c.status, {c.error, c.path}),
                      std::string("cannot write the file: ") + std::strerror(c.error));
        }
    }
}

TEST(FailureText, TheStatusThenTheReasonOrTheLinkInTheWay) {
    EXPECT_EQ(FailureText(ZipCrcError, {}), "CRC-32 mismatch: the data are damaged");
    EXPECT_EQ(FailureText(ZipWriteError, {ENOSPC, ""}),
              "cannot write the file: " + std::string(std::strerror(ENOSPC)));
    EXPECT_EQ(FailureText(ZipLinkToFolder, {0, "docs/old"}),
              "a link to a folder stands in the way: docs/old");
    // Error 0 and an empty path add nothing, not even the colon.
    EXPECT_EQ(FailureText(ZipWriteError, {}), "cannot write the file");
    // A status with words of its own keeps them alone.
    EXPECT_EQ(FailureText(ZipNameTooLong, {ENAMETOOLONG, ""}), "file name too long");
}

}  // namespace
}  // namespace zip
