// Atomic replacement of text files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "common/textfile.h"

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

TEST_F(SaveTest, OnlyRegularFilesAreRead) {
    const fs::path fifo = folder / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // None of these is opened for good: a FIFO without a writer would block
    // the open, a device would be read forever.
    for (const fs::path& path : {fifo, fs::path("/dev/zero"), fs::path("/dev/null"), folder}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(ReadFileBytes(path).has_value());
        EXPECT_FALSE(ReadTextLines(path).has_value());
        EXPECT_FALSE(ReadTextLines(path, 14).has_value());
    }
    ASSERT_TRUE(SaveFileAtomically(folder / "plain.txt", "x"));
    EXPECT_EQ(ReadFileBytes(folder / "plain.txt"), "x");
}

TEST_F(SaveTest, ByteOrderMarkAtTheStartIsSkipped) {
    using Lines = std::vector<std::string>;
    ASSERT_TRUE(SaveFileAtomically(folder / "bom.txt",
                                   "\xEF\xBB\xBF"
                                   "a\r\nb\r\n"));
    EXPECT_EQ(ReadTextLines(folder / "bom.txt"), (Lines{"a", "b"}));
    EXPECT_EQ(ReadTextLines(folder / "bom.txt", 1), (Lines{"a"}));
    EXPECT_EQ(SkipUtf8Bom("\xEF\xBB"
                          "a"),
              "\xEF\xBB"
              "a");  // a part of one stays
    EXPECT_EQ(SkipUtf8Bom("a\xEF\xBB\xBF"), "a\xEF\xBB\xBF");
}

TEST_F(SaveTest, BoundedReadStopsAfterItsLines) {
    using Lines = std::vector<std::string>;
    const struct {
        const char* name;
        std::string text;
        size_t maxLines;
        Lines expected;
    } cases[] = {
        {"fewer lines than asked", "1\r\n2", 14, {"1", "2"}},
        {"more lines than asked", "1\n2\n3\n4\n", 2, {"1", "2"}},
        {"CR LF across the stop", "1\r\n2\r\n", 1, {"1"}},
        {"empty lines", "\n\n\n\n", 3, {"", "", ""}},
        {"NUL ends the text", std::string("1\n2\0\n3\n", 7), 14, {"1", "2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(SaveFileAtomically(folder / "lines.txt", c.text));
        EXPECT_EQ(ReadTextLines(folder / "lines.txt", c.maxLines), c.expected);
    }
}

TEST(ForEachLine, ViewsIntoTheTextAndAnEarlyStop) {
    const std::string text = "one\r\ntwo\rthree";
    std::vector<std::string_view> seen;
    ForEachLine(text, [&](std::string_view line) { seen.push_back(line); });
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1], "two");
    EXPECT_EQ(seen[1].data(), text.data() + 5);  // no copy
    seen.clear();
    ForEachLine(text, [&](std::string_view line) {
        seen.push_back(line);
        return false;
    });
    EXPECT_EQ(seen.size(), 1u);
}

TEST(BoundedList, AtMostAHundredItemsThenTheCountOfTheRest) {
    const struct {
        size_t count;
        const char* end;
    } cases[] = {{0, ""},
                 {3, "1 2 3 "},
                 {100, "99 100 "},
                 {101, "99 100 ... and 1 more"},
                 {12345, "99 100 ... and 12245 more"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        BoundedList list;
        for (size_t i = 1; i <= c.count; ++i)
            list.Add(std::to_string(i));
        const std::string text = list.Text();
        EXPECT_EQ(list.Count(), c.count);
        EXPECT_EQ(text.substr(text.size() - std::string(c.end).size()), c.end);
        EXPECT_LE(text.size(), 400u);
    }
    BoundedList unlisted;
    unlisted.Add("7");
    unlisted.AddUnlisted(200);
    EXPECT_EQ(unlisted.Text(), "7 ... and 200 more");
}

}  // namespace
}  // namespace common
