// The archive test, the end record search and the central directory cursor.
#include <gtest/gtest.h>

#include "unzip.h"
#include "zip_test_support.h"

namespace zip {
namespace {

using namespace zip::testing;

// --- End record search -------------------------------------------------------

struct ReadLog {
    std::vector<int64_t> offsets;
    // A reader over bytes that notes every read and can be told to fail.
    ReadAtFunction Over(const Bytes& file, bool fail = false) {
        return [this, &file, fail](int64_t offset, uint8_t* buffer, size_t count) {
            offsets.push_back(offset);
            if (fail || offset < 0 || static_cast<size_t>(offset) + count > file.size())
                return false;
            std::copy_n(file.begin() + offset, count, buffer);
            return true;
        };
    }
};

Bytes ArchiveWithComment(size_t commentLength) {
    return BuildArchive({Entry::Stored("a.txt", std::string(6000, 'a'))},
                        Layout::WithComment(std::string(commentLength, 'c')));
}

TEST(FindEndRecord, FoundWithOneReadPerBlockBackFromTheEnd) {
    struct Case {
        size_t comment;
        size_t reads;
    };
    const Case cases[] = {
        {0, 1},     // no comment: the last block holds the record
        {4074, 1},  // the longest comment that still leaves the record in the last block
        {4075, 2},  // from here the record is in an earlier block
        {4085, 2},  // the record straddles two blocks: the overlap shows it whole
        {4097, 2}, {9000, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comment);
        const Bytes archive = ArchiveWithComment(c.comment);
        ReadLog log;
        const auto end = FindEndRecord(static_cast<int64_t>(archive.size()), log.Over(archive));
        ASSERT_TRUE(end);
        EXPECT_EQ(end->Position, static_cast<int64_t>(archive.size() - c.comment - 22));
        EXPECT_EQ(end->DirectoryOffset, LocalHeaderOffset(archive, 0) + 30 + 5 + 6000);
        ASSERT_EQ(log.offsets.size(), c.reads);
        EXPECT_EQ(log.offsets[0], static_cast<int64_t>(archive.size()) - 4096);
        // Blocks step back by 4096 - 22 bytes, so neighbours overlap by 22.
        for (size_t i = 1; i < log.offsets.size(); ++i) {
            EXPECT_EQ(log.offsets[i - 1] - log.offsets[i], 4096 - 22);
        }
    }
}

TEST(FindEndRecord, NoRecordReadsBackToTheStartOfTheFile) {
    const Bytes noise(10000, 0x50);  // 'P' everywhere, never "PK\5\6"
    ReadLog log;
    EXPECT_FALSE(FindEndRecord(static_cast<int64_t>(noise.size()), log.Over(noise)));
    ASSERT_FALSE(log.offsets.empty());
    EXPECT_EQ(log.offsets.back(), 0);
    EXPECT_EQ(log.offsets.size(), 3u);  // 5904, 1830, 0
}

TEST(FindEndRecord, FailedReadOrTinyFileFindsNothing) {
    const Bytes archive = ArchiveWithComment(0);
    ReadLog log;
    EXPECT_FALSE(FindEndRecord(static_cast<int64_t>(archive.size()), log.Over(archive, true)));
    EXPECT_EQ(log.offsets.size(), 1u);
    const Bytes tiny = {'P', 'K', 5, 6, 0, 0};
    EXPECT_FALSE(FindEndRecord(static_cast<int64_t>(tiny.size()), log.Over(tiny)));
    EXPECT_FALSE(FindEndRecord(0, log.Over(tiny)));
}

// --- Directory cursor ----------------------------------------------------------

class DirectoryTest : public TempDirTest {};

// A file of a local header signature and padding, the given directory bytes,
// and an end record pointing at them.
Bytes FileWithDirectory(const Bytes& directory, uint32_t entries = 1) {
    ArchiveWriter w;
    w.Put32(0x04034B50);
    w.Put(Bytes(60, 0));
    const uint32_t start = w.Size();
    w.Put(directory);
    w.Put32(0x06054B50);
    w.Put16(0);
    w.Put16(0);
    w.Put16(entries);
    w.Put16(entries);
    w.Put32(static_cast<uint32_t>(directory.size()));
    w.Put32(start);
    w.Put16(0);
    return w.bytes;
}

// One central directory entry with its lengths as given (the name, extra
// and comment bytes actually present may be fewer).
Bytes DirEntry(std::string_view name, uint16_t extraLength = 0, uint16_t commentLength = 0,
               uint8_t host = 0, uint32_t attributes = 0x21, size_t nameLength = SIZE_MAX) {
    ArchiveWriter w;
    w.Put32(0x02014B50);
    w.Put16((uint32_t{host} << 8) | 20);
    w.Put16(20);
    w.Put16(0);
    w.Put16(8);           // method
    w.Put32(0x12345678);  // time and date
    w.Put32(0xCAFEBABE);  // CRC-32
    w.Put32(111);         // compressed size
    w.Put32(222);         // uncompressed size
    w.Put16(static_cast<uint32_t>(nameLength == SIZE_MAX ? name.size() : nameLength));
    w.Put16(extraLength);
    w.Put16(commentLength);
    w.Put16(0);
    w.Put16(0);
    w.Put32(attributes);
    w.Put32(4321);  // local header offset
    w.Put(name);
    return w.bytes;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST_F(DirectoryTest, CursorReadsEveryFieldOfAnEntry) {
    const std::string path = Save(FileWithDirectory(
        Concat({DirEntry("dir/a.txt", 3, 2), Bytes(5, 0xEE), DirEntry("b", 0, 0, 3, 0x81A40021)}),
        2));
    DirCursor cursor;
    ASSERT_EQ(DirFindFirst(path, cursor), ZipOk);
    EXPECT_TRUE(cursor.IsOpen());
    EXPECT_EQ(cursor.Name, "dir\\a.txt");  // '/' becomes '\'
    EXPECT_EQ(cursor.Method, 8);
    EXPECT_EQ(cursor.Time, 0x12345678u);
    EXPECT_EQ(cursor.CompressedSize, 111u);
    EXPECT_EQ(cursor.UncompressedSize, 222u);
    EXPECT_EQ(cursor.HeaderOffset, 4321u);
    EXPECT_EQ(cursor.Attributes, 0x21);  // written on MS-DOS: the low byte counts
    EXPECT_EQ(cursor.Position, 46u + 9 + 3 + 2);
    ASSERT_EQ(DirFindNext(cursor), ZipOk);
    EXPECT_EQ(cursor.Name, "b");
    EXPECT_EQ(cursor.Attributes, 0);  // written on Unix: no DOS attributes
    EXPECT_EQ(DirFindNext(cursor), ZipNoMoreEntries);
    EXPECT_FALSE(cursor.IsOpen());
    EXPECT_TRUE(cursor.Image.empty());
    EXPECT_EQ(DirFindNext(cursor), ZipNoMoreEntries);  // a closed cursor stays at the end
    DirClose(cursor);                                  // closing twice does nothing
}

TEST_F(DirectoryTest, EntriesThatDoNotFitEndTheDirectory) {
    struct Case {
        const char* what;
        Bytes directory;
        std::vector<int32_t> statuses;  // of DirFindFirst, then each DirFindNext
    };
    const Bytes good = DirEntry("ok");
    Bytes badSignature = DirEntry("x");
    badSignature[3] = 3;
    const Case cases[] = {
        // The image ends with the end record's 4 signature bytes, which count
        // as part of what remains.
        {"fewer than 46 bytes remain", Concat({good, Bytes(41, 0)}), {ZipOk, ZipNoMoreEntries}},
        {"46 bytes without a signature", Concat({good, Bytes(42, 0)}), {ZipOk, ZipNoMoreEntries}},
        {"name runs past the image", DirEntry("abc", 0, 0, 0, 0, 200), {ZipNoMoreEntries}},
        {"extra field runs past the image", DirEntry("abc", 5), {ZipNoMoreEntries}},
        {"comment runs past the image by one", DirEntry("abc", 0, 5), {ZipNoMoreEntries}},
        {"comment fits exactly",
         Concat({DirEntry("abc", 0, 5), Bytes(1, 0)}),
         {ZipOk, ZipNoMoreEntries}},
        {"wrong signature", badSignature, {ZipNoMoreEntries}},
        {"empty directory", Bytes{}, {ZipNoMoreEntries}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Save(FileWithDirectory(c.directory));
        DirCursor cursor;
        std::vector<int32_t> got = {DirFindFirst(path, cursor)};
        while (got.back() == ZipOk && got.size() < 10)
            got.push_back(DirFindNext(cursor));
        EXPECT_EQ(got, c.statuses);
        EXPECT_FALSE(cursor.IsOpen());
    }
}

TEST_F(DirectoryTest, NamesAreCutAt259BytesOrAtAZeroByte) {
    std::string longName(300, 'n');
    for (size_t i = 0; i < longName.size(); ++i)
        longName[i] = static_cast<char>('a' + i % 26);
    const std::string path = Save(
        FileWithDirectory(Concat({DirEntry(longName), DirEntry(std::string("abc\0def", 7))}), 2));
    DirCursor cursor;
    ASSERT_EQ(DirFindFirst(path, cursor), ZipOk);
    EXPECT_EQ(cursor.Name, longName.substr(0, 259));
    ASSERT_EQ(DirFindNext(cursor), ZipOk);
    EXPECT_EQ(cursor.Name, "abc");
}

TEST_F(DirectoryTest, FailuresOfDirFindFirst) {
    const Bytes valid = BuildArchive({Entry::Stored("a.txt", "hello")});
    Bytes noEndRecord = valid;
    noEndRecord.resize(noEndRecord.size() - 22);
    // The smallest archive: only an end record, at offset 0.
    const Bytes empty = BuildArchive({});
    ASSERT_EQ(empty.size(), 22u);
    struct Case {
        const char* what;
        std::optional<Bytes> file;  // none: the path does not exist
        int32_t status;
    };
    const Case cases[] = {
        {"missing file", std::nullopt, ZipFileError},
        {"empty file", Bytes{}, ZipFileError},
        {"no end record", noEndRecord, ZipFileError},
        {"end record at offset 0 (no members)", empty, ZipDirectoryError},
        {"valid", valid, ZipOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = (root / "dir.zip").string();
        std::filesystem::remove(path);
        if (c.file) WriteFile(path, *c.file);
        DirCursor cursor;
        EXPECT_EQ(DirFindFirst(path, cursor), c.status);
        EXPECT_EQ(cursor.IsOpen(), c.status == ZipOk);
    }
}

TEST_F(DirectoryTest, DirectoryOffsetAfterTheEndRecordIsRefusedUnread) {
    const std::vector<Entry> entries = {Entry::Stored("a.txt", "hello")};
    const Bytes valid = BuildArchive(entries);
    const auto endPosition = static_cast<uint32_t>(valid.size() - 22);
    for (const uint32_t offset : {endPosition + 1, endPosition + 22, 0x7FFFFFF0u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(offset);
        const std::string path = Save(BuildArchive(entries, Layout::WithDirectoryAt(offset)));
        DirCursor cursor;
        EXPECT_EQ(DirFindFirst(path, cursor), ZipDirectoryError);
        EXPECT_TRUE(cursor.Image.empty());
        EXPECT_EQ(ListArchive(path, "", [](int32_t, const ReportRecord&) {}).Status,
                  ZipDirectoryError);
        EXPECT_EQ(ExtractMatching(path, (root / "out").string(), "").Status, ZipDirectoryError);
        EXPECT_FALSE(std::filesystem::exists(root / "out"));
    }
    // At the end record itself: an empty directory, which has no first entry.
    const std::string path = Save(BuildArchive(entries, Layout::WithDirectoryAt(endPosition)));
    DirCursor cursor;
    EXPECT_EQ(DirFindFirst(path, cursor), ZipNoMoreEntries);
}

// --- Archive test ----------------------------------------------------------------

TEST_F(DirectoryTest, IsZipArchive) {
    // Small files are searched for three quarters of their length only: the
    // archive behind the lead-in must be the larger part.
    const Bytes withLeadIn = BuildArchive({Entry::Stored("a", std::string(3000, '1'))},
                                          Layout::WithLeadIn(Bytes(1000, 'x'), true));
    // The lead-in search covers the first 196,608 bytes (three quarters of
    // 262,143, rounded): a signature must lie wholly inside them.
    Bytes lastFound(300000, 'x');
    const Bytes sig = {'P', 'K', 3, 4};
    std::copy(sig.begin(), sig.end(), lastFound.begin() + (196608 - 4));
    Bytes justMissed(300000, 'x');
    std::copy(sig.begin(), sig.end(), justMissed.begin() + (196608 - 3));
    std::filesystem::create_directory(root / "folder.zip");
    struct Case {
        const char* what;
        std::string path;
        bool result;
        int32_t leadIn;
    };
    const Case cases[] = {
        {"archive", Save(BuildArchive({Entry::Stored("a", "1")}), "a.zip"), true, 0},
        {"only a local header signature", Save(sig, "sig.zip"), true, 0},
        {"lead-in", Save(withLeadIn, "sfx.bin"), true, 1000},
        {"signature at the last place searched", Save(lastFound, "last.bin"), true, 196604},
        {"signature one byte further", Save(justMissed, "missed.bin"), false, -1},
        {"text file", Save(ToBytes("just some text\n"), "text.txt"), false, -1},
        {"empty file", Save({}, "empty.zip"), false, -1},
        {"end record only", Save(BuildArchive({}), "endonly.zip"), false, -1},
        {"folder", (root / "folder.zip").string(), false, -1},
        {"folder with a trailing separator", (root / "folder.zip").string() + "/", false, -1},
        {"missing", (root / "missing.zip").string(), false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t leadInFound = 12345;
        EXPECT_EQ(IsZipArchive(c.path, leadInFound), c.result);
        EXPECT_EQ(leadInFound, c.leadIn);
        if (!c.result) {
            EXPECT_EQ(ListArchive(c.path, "*.*", [](int32_t, const ReportRecord&) {}).Status,
                      ZipNotArchive);
            EXPECT_EQ(ExtractMatching(c.path, (root / "out").string(), "").Status, ZipNotArchive);
        }
    }
    EXPECT_EQ(FindFirstLocalHeader((root / "sfx.bin").string()), 1000);
    EXPECT_EQ(FindFirstLocalHeader((root / "sig.zip").string()), -1);  // 4 bytes or less
    EXPECT_EQ(FindFirstLocalHeader((root / "a.zip").string()), 0);
}

TEST_F(DirectoryTest, EmptyArchiveIsNotTakenForAnArchive) {
    // 22 bytes of end record: no local header anywhere, so the archive test
    // answers no before the directory is looked at.
    const std::string path = Save(BuildArchive({}));
    EXPECT_EQ(ListArchive(path, "", [](int32_t, const ReportRecord&) {}).Status, ZipNotArchive);
    DirCursor cursor;
    EXPECT_EQ(DirFindFirst(path, cursor), ZipDirectoryError);
}

TEST_F(DirectoryTest, BothLeadInLayoutsAreRead) {
    // A stub that contains no local header signature, shorter than a
    // quarter of the file.
    const Bytes stub(700, 'M');
    const std::string first(2000, 'f');
    for (const bool fromFileStart : {true, false}) {
        SCOPED_TRACE(fromFileStart ? "offsets from the start of the file"
                                   : "offsets from the first local header");
        const std::string path =
            Save(BuildArchive({Entry::Stored("one.txt", first), Entry::Stored("two.txt", "second")},
                              Layout::WithLeadIn(stub, fromFileStart)));
        std::vector<std::string> names;
        EXPECT_EQ(
            ListArchive(path, "", [&](int32_t, const ReportRecord& r) { names.push_back(r.Name); })
                .Listed,
            2);
        EXPECT_EQ(names, (std::vector<std::string>{"one.txt", "two.txt", path}));
        const auto out = root / (fromFileStart ? "a" : "b");
        EXPECT_EQ(ExtractMatching(path, out.string(), "").Extracted, 2);
        EXPECT_EQ(ReadFile(out / "one.txt"), ToBytes(first));
        EXPECT_EQ(ReadFile(out / "two.txt"), ToBytes("second"));
    }
}

}  // namespace
}  // namespace zip
