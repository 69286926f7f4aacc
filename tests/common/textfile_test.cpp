// Atomic replacement of text files; reading them, why a file is not read,
// and texts in UTF-16 or UTF-32.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "common/textfile.h"
#include "tests/common/as_unprivileged_user.h"

namespace common {
namespace {

namespace fs = std::filesystem;

// Checks file saving and text decoding by round trips through a folder in the temporary directory.
// The file tests write with SaveFileAtomically, change modes or place other kinds of file beside
// the result, then read back with ReadFileBytes or ReadTextLines and count folder entries to find
// leftovers. The fixture's folder name holds the process id, so test processes running side by
// side do not share it. Decoding, line splitting and the bounded list are tested on strings in
// memory.
struct SaveTest : ::testing::Test {
    fs::path folder = fs::temp_directory_path() / ("dravix-save-" + std::to_string(::getpid()));
    void SetUp() override {
        // A killed run leaves its folder behind and process ids are reused, so old entries are
        // cleared first; otherwise the Entries counts would be off.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    // Counts direct children without descending; the {} is a default-constructed
    // directory_iterator, which is the end of the range.
    int Entries() { return static_cast<int>(std::distance(fs::directory_iterator(folder), {})); }
};

TEST_F(SaveTest, ReplacesTheFileAndKeepsItsMode) {
    const fs::path file = folder / "state.txt";
    ASSERT_TRUE(SaveFileAtomically(file, "one\r\n"));
    EXPECT_EQ(ReadFileBytes(file), "one\r\n");
    ::chmod(file.c_str(), 0640);
    // The mode was changed after the first save, so the check below fails if the second save gives
    // the file a mode of its own.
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
    // The one entry is the directory standing at the target; a leftover temporary file beside it
    // would make two.
    EXPECT_EQ(Entries(), 1);
}

TEST_F(SaveTest, FolderThatCannotHoldFilesFails) {
    // Two ways for the parent to be unusable: "plain" is a regular file, and "no" does not exist.
    // The final count of 1 also shows that saving does not create the missing folder.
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
        // A line limit is no protection for /dev/zero, which has no line end, so the bounded read
        // must refuse these paths too.
        EXPECT_FALSE(ReadTextLines(path, 14).has_value());
    }
    ASSERT_TRUE(SaveFileAtomically(folder / "plain.txt", "x"));
    EXPECT_EQ(ReadFileBytes(folder / "plain.txt"), "x");
}

// The kind (and errno) that ReadFileBytes tells, as text: "Missing",
// "NotRegularFile" or "Unreadable <errno>"; "read" when it read the file.
std::string WhyNotRead(const fs::path& path) {
    ReadError error;
    // Tests whether the optional holds a value, not whether the text has content, so an empty file
    // counts as "read". The error is looked at after a refusal alone.
    if (ReadFileBytes(path, &error)) return "read";
    switch (error.kind) {
        case ReadError::Kind::Missing:
            return "Missing";
        case ReadError::Kind::NotRegularFile:
            return "NotRegularFile";
        case ReadError::Kind::Unreadable:
            return "Unreadable " + std::to_string(error.code);
    }
    // Reached if the kind is none of the three above; "?" equals no expected text, so the calling
    // test fails.
    return "?";
}

// WhyNotRead in a child process as a user whom the owner's mode bits bind
// (nobody, when the tests run as root).
std::string WhyNotReadAsUnprivilegedUser(const fs::path& path) {
    return AsUnprivilegedUser([&] { return WhyNotRead(path); });
}

TEST_F(SaveTest, WhyAFileIsNotRead) {
    const fs::path fifo = folder / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path socket = folder / "socket";
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // At most size - 1 bytes are copied into a zeroed struct, which keeps the terminating NUL. The
    // socket's path has to fit in sun_path, or bind would create it under a shortened name.
    std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
    // Binding creates the socket's file, and closing the descriptor does not remove it, so the
    // path is still there for the cases below.
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(SaveFileAtomically(folder / "plain.txt", "x"));
    ASSERT_TRUE(SaveFileAtomically(folder / "empty.txt", ""));
    struct Case {
        fs::path path;
        std::string why;
    };
    const Case cases[] = {
        {folder / "missing.txt", "Missing"},
        {folder / "no-folder" / "6x52.txt", "Missing"},
        {folder / "plain.txt" / "6x52.txt", "Missing"},  // a file where a folder should be
        {folder, "NotRegularFile"},
        {fifo, "NotRegularFile"},
        {socket, "NotRegularFile"},
        {"/dev/null", "NotRegularFile"},
        {"/dev/urandom", "NotRegularFile"},
        {folder / "plain.txt", "read"},
        {folder / "empty.txt", "read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(WhyNotRead(c.path), c.why);
    }
}

TEST_F(SaveTest, AFileTheUserMayNotReadIsUnreadableWithItsReason) {
    ASSERT_TRUE(SaveFileAtomically(folder / "locked.txt", "x"));
    ::chmod((folder / "locked.txt").c_str(), 0);
    ASSERT_TRUE(SaveFileAtomically(folder / "open.txt", "x"));
    fs::create_directories(folder / "closed");
    // The file's own mode does not matter here: the closed folder (0700) refuses the lookup. That
    // must be told as EACCES, not as a missing file.
    ASSERT_TRUE(SaveFileAtomically(folder / "closed" / "6x52.txt", "x"));
    ::chmod(folder.c_str(), 0755);
    ::chmod((folder / "closed").c_str(), 0700);
    const std::string denied = "Unreadable " + std::to_string(EACCES);
    EXPECT_EQ(WhyNotReadAsUnprivilegedUser(folder / "locked.txt"), denied);
    EXPECT_EQ(WhyNotReadAsUnprivilegedUser(folder / "closed" / "6x52.txt"), denied);
    // An unreadable folder is still no regular file.
    EXPECT_EQ(WhyNotReadAsUnprivilegedUser(folder / "closed"), "NotRegularFile");
    // The control case: the outer folder can be passed and a freshly saved file read, so the
    // refusals above come from the modes set on "locked.txt" and "closed".
    EXPECT_EQ(WhyNotReadAsUnprivilegedUser(folder / "open.txt"), "read");
}

// The bytes as a string.
std::string Bytes(std::initializer_list<int> bytes) {
    std::string text;
    for (const int b : bytes)
        text.push_back(static_cast<char>(b));
    return text;
}

TEST(FromUtf16Or32, TextsWithTheirByteOrderMarkBecomeUtf8) {
    struct Case {
        const char* what;
        std::string bytes;
        std::optional<std::string> text;
    };
    // The UTF-32LE mark begins with the UTF-16LE one, so the longer must be tried first; read as
    // UTF-16, that row would give NUL, "7", NUL. The surrogate pair is D83D DE00: 0x10000 + (0x3D
    // << 10) + 0x200 = 0x1F600.
    const Case cases[] = {
        {"UTF-16LE", Bytes({0xFF, 0xFE, '1', 0, ' ', 0, '2', 0, '\r', 0, '\n', 0}), "1 2\r\n"},
        {"UTF-16BE", Bytes({0xFE, 0xFF, 0, '1', 0, ' ', 0, '2'}), "1 2"},
        {"UTF-32LE", Bytes({0xFF, 0xFE, 0, 0, '7', 0, 0, 0}), "7"},
        {"UTF-32BE", Bytes({0, 0, 0xFE, 0xFF, 0, 0, 0, '7'}), "7"},
        {"the numero sign", Bytes({0xFF, 0xFE, 0x16, 0x21}), "\u2116"},
        {"a surrogate pair", Bytes({0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE}), "\U0001F600"},
        {"a lone surrogate", Bytes({0xFF, 0xFE, 0x3D, 0xD8, '1', 0}), "\uFFFD1"},
        {"an odd byte at the end", Bytes({0xFF, 0xFE, '1', 0, '2'}), "1\uFFFD"},
        // A NUL stays, and ends the text as in any text.
        {"a NUL", Bytes({0xFF, 0xFE, '1', 0, 0, 0, '2', 0}), Bytes({'1', 0, '2'})},
        {"only the mark", Bytes({0xFF, 0xFE}), ""},
        {"no mark", "1 2", std::nullopt},
        {"UTF-8's mark", Bytes({0xEF, 0xBB, 0xBF, '1'}), std::nullopt},
        {"one byte of a mark", Bytes({0xFF, '1'}), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Compares optionals, so a text holding just the mark (an empty string) stays distinct
        // from one without a known mark (nullopt).
        EXPECT_EQ(FromUtf16Or32(c.bytes), c.text);
    }
}

TEST(LooksLikeUtf16, AsciiWithNulBytesBesideIt) {
    EXPECT_TRUE(LooksLikeUtf16(Bytes({'1', 0, '2', 0, '3', 0})));
    // Zeros first is the big-endian order. Four bytes are enough for an answer, while the three
    // bytes below are not.
    EXPECT_TRUE(LooksLikeUtf16(Bytes({0, '1', 0, '2'})));
    EXPECT_FALSE(LooksLikeUtf16("1234 12.03.2005 5 17 23 34 41 50\r\n"));
    EXPECT_FALSE(LooksLikeUtf16(Bytes({'1', 0, '2'})));       // too short to tell
    EXPECT_FALSE(LooksLikeUtf16(Bytes({'1', '2', 0, 0})));    // a text cut by a NUL
    EXPECT_FALSE(LooksLikeUtf16(Bytes({0, 0, 0, 0})));        // no character at all
    EXPECT_FALSE(LooksLikeUtf16(Bytes({0xC3, 0, 0xA9, 0})));  // not ASCII
}

TEST_F(SaveTest, ByteOrderMarkAtTheStartIsSkipped) {
    using Lines = std::vector<std::string>;
    // The literal is split after \xBF because a hex escape takes every hex digit that follows, and
    // "a" is one.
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
    // The NUL row passes its length, 7, since a string built from the bare literal would stop at
    // the NUL after 3 bytes. Its "2" still counts as a line although the NUL, not a line end,
    // closes it; "3" is dropped.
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
    // A callback that returns nothing sees all the lines; the one below returns false and so ends
    // the walk after the first.
    ForEachLine(text, [&](std::string_view line) { seen.push_back(line); });
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1], "two");
    // "one" and its CR LF take offsets 0 to 4, so "two" starts at 5. The views point into text,
    // which must outlive them.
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
        // Compares the tail of the text. If the text were shorter than the expected end, the
        // subtraction would wrap and substr would throw, which fails the test as well.
        EXPECT_EQ(text.substr(text.size() - std::string(c.end).size()), c.end);
        // The longest row has 292 characters of numbers with their spaces (9 x 2 + 90 x 3 + 4) and
        // 18 of "... and 12245 more", 310 in all.
        EXPECT_LE(text.size(), 400u);
    }
    BoundedList unlisted;
    unlisted.Add("7");
    // Adds to the count without giving an item, so the rest is told even though the list is far
    // from its hundred.
    unlisted.AddUnlisted(200);
    EXPECT_EQ(unlisted.Text(), "7 ... and 200 more");
}

}  // namespace
}  // namespace common
