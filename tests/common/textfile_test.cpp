// Atomic replacement of text files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "textfile.h"

namespace common {
namespace {

namespace fs = std::filesystem;

struct SaveTest : ::testing::Test {
    fs::path folder = fs::temp_directory_path() / ("dravix-save-" + std::to_string(::getpid()));
    void SetUp() override {
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    int Entries() { return static_cast<int>(std::distance(fs::directory_iterator(folder), {})); }
};

TEST_F(SaveTest, ReplacesTheFileAndKeepsItsMode) {
    const fs::path file = folder / "state.txt";
    ASSERT_TRUE(SaveFileAtomically(file, "one\r\n"));
    EXPECT_EQ(ReadFileBytes(file), "one\r\n");
    ::chmod(file.c_str(), 0640);
    ASSERT_TRUE(SaveFileAtomically(file, "two"));
    EXPECT_EQ(ReadFileBytes(file), "two");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(Entries(), 1);  // no temporary file left
}

TEST_F(SaveTest, FailedRenameLeavesTheTargetAndNoTemporaryFile) {
    // A folder where the file should be: the temporary file is written but
    // cannot replace it (this holds for root too, unlike a read-only folder).
    const fs::path target = folder / "state.txt";
    fs::create_directory(target);
    std::string error;
    EXPECT_FALSE(SaveFileAtomically(target, "new", &error));
    EXPECT_NE(error.find("cannot replace"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_EQ(Entries(), 1);
}

TEST_F(SaveTest, FolderThatCannotHoldFilesFails) {
    std::ofstream(folder / "plain") << "x";
    std::string error;
    EXPECT_FALSE(SaveFileAtomically(folder / "plain" / "such.txt", "x", &error));
    EXPECT_NE(error.find("cannot create a temporary file"), std::string::npos) << error;
    EXPECT_FALSE(SaveFileAtomically(folder / "no" / "such.txt", "x", &error));
    EXPECT_EQ(Entries(), 1);
}

TEST(ReadTextLines, MissingFileAndFolderAreNotText) {
    EXPECT_FALSE(ReadTextLines("/nonexistent/6x52.txt").has_value());
    EXPECT_FALSE(ReadTextLines(fs::temp_directory_path()).has_value());
}

}  // namespace
}  // namespace common
