// The lock of a data folder: one holder at a time (two opens of the file
// are two holders, in one process as in two), a bounded wait that the
// caller can end, the lock file gone with its holder, a file left by a
// holder that died taken over, and names that are no regular file refused
// at once.
#include "updater/core/folderlock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace updater {
namespace {

namespace fs = std::filesystem;

struct FolderLockTest : ::testing::Test {
    fs::path folder;
    fs::path file;
    void SetUp() override {
        char pattern[] = "/tmp/folderlock-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        file = folder / kLockFileName;
    }
    void TearDown() override { fs::remove_all(folder); }
};

TEST_F(FolderLockTest, OneHolderAtATimeAndTheFileGoesWithIt) {
    FolderLock first;
    ASSERT_EQ(first.Lock(file, 0), FolderLock::Status::Locked);
    EXPECT_TRUE(fs::is_regular_file(file));

    FolderLock second;
    int waits = 0;
    EXPECT_EQ(second.Lock(file, 50,
                          [&] {
                              ++waits;
                              return true;
                          }),
              FolderLock::Status::Busy);
    EXPECT_GT(waits, 0);
    EXPECT_FALSE(second.Held());
    // The caller ends the wait.
    EXPECT_EQ(second.Lock(file, 60'000, [] { return false; }), FolderLock::Status::Stopped);

    first.Unlock();
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(second.Lock(file, 0), FolderLock::Status::Locked);
}

TEST_F(FolderLockTest, AnotherProcessHoldsIt) {
    int ready[2];
    int release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FolderLock lock;
        const char status = lock.Lock(file, 0) == FolderLock::Status::Locked ? 'L' : 'x';
        (void)!write(ready[1], &status, 1);
        char go;
        (void)!read(release[0], &go, 1);
        _exit(0);
    }
    char status = 0;
    ASSERT_EQ(read(ready[0], &status, 1), 1);
    ASSERT_EQ(status, 'L');
    FolderLock lock;
    EXPECT_EQ(lock.Lock(file, 20), FolderLock::Status::Busy);
    // The child lets go; the wait ends with the lock.
    (void)!write(release[1], "g", 1);
    EXPECT_EQ(lock.Lock(file, 60'000), FolderLock::Status::Locked);
    int exitStatus = 0;
    waitpid(child, &exitStatus, 0);
    for (int fd : {ready[0], ready[1], release[0], release[1]})
        close(fd);
}

TEST_F(FolderLockTest, AFileLeftByAHolderThatDiedIsTakenOver) {
    std::ofstream(file) << "";
    FolderLock lock;
    EXPECT_EQ(lock.Lock(file, 0), FolderLock::Status::Locked);
    lock.Unlock();
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(FolderLockTest, ANameThatIsNoRegularFileIsRefusedAtOnce) {
    const fs::path target = folder / "target";
    fs::create_directory(target);
    struct Case {
        const char* name;
        std::function<void()> make;
        bool (*still)(const fs::path&);
    };
    const Case cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); },
         [](const fs::path& p) { return fs::is_fifo(p); }},
        {"a folder", [&] { fs::create_directory(file); },
         [](const fs::path& p) { return fs::is_directory(fs::symlink_status(p)); }},
        {"a link to a folder", [&] { fs::create_directory_symlink(target, file); },
         [](const fs::path& p) { return fs::is_symlink(p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        FolderLock lock;
        EXPECT_EQ(lock.Lock(file, 60'000), FolderLock::Status::Failed);
        EXPECT_FALSE(lock.Error().empty());
        EXPECT_TRUE(c.still(file));
        fs::remove(file);
    }
}

}  // namespace
}  // namespace updater
