// The archive test, the end record search and the central directory cursor.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "tests/zip/zip_test_support.h"
#include "zip/unzip.h"
#include "zip/zipformat.h"

namespace zip {
namespace {

using namespace zip::testing;

// --- Finding the archive --------------------------------------------------------

struct ReadLog {
    // Pairs of offset and byte count in call order, so reads[0] is the first read the search made.
    std::vector<std::pair<int64_t, size_t>> reads;
    // A reader over bytes that notes every read and can be told to fail.
    ReadAtFunction Over(const Bytes& file, bool fail = false) {
        // The function keeps this and file by reference, so both the log and the bytes must
        // outlive every call made through it.
        return [this, &file, fail](int64_t offset, uint8_t* buffer, size_t count) {
            // Noted before the range check, so a refused read is in the log too and counts in
            // BytesRead.
            reads.emplace_back(offset, count);
            // A read is all or nothing: one that would pass the end delivers no bytes. The
            // negative test comes first because the cast would turn a negative offset into a huge
            // one.
            if (fail || offset < 0 || static_cast<size_t>(offset) + count > file.size())
                return false;
            std::copy_n(file.begin() + offset, count, buffer);
            return true;
        };
    }
    // Adds up the sizes asked for. Ranges read twice count twice, which is what a bound on the
    // total reading cost needs.
    size_t BytesRead() const {
        size_t total = 0;
        for (const auto& [offset, count] : reads)
            total += count;
        return total;
    }
};

struct Located {
    ZipStatus status;
    DirectoryLocation where;
    std::vector<uint8_t> image;
};

// Runs LocateDirectory over bytes in memory. Without a log from the caller the reads go to a local
// one, which lives until the search has returned.
Located Locate(const Bytes& file, ReadLog* log = nullptr) {
    ReadLog own;
    ReadLog& used = log != nullptr ? *log : own;
    // Value-initialised, so a search that fails early leaves known values in the result and not
    // stray ones.
    Located l{};
    l.status =
        LocateDirectory(static_cast<int64_t>(file.size()), used.Over(file), l.where, l.image);
    return l;
}

// An end record's signature followed by the given bytes.
Bytes EndRecordOf(size_t count, uint8_t fill) {
    // With a count of 18 this is 22 bytes, the size of an end record without a comment. The fill
    // then also supplies the part numbers, entry counts, size, offset and comment length.
    Bytes record(4 + count, fill);
    const uint8_t signature[] = {'P', 'K', 5, 6};
    std::copy(std::begin(signature), std::end(signature), record.begin());
    return record;
}

// The member's size is fixed so that positions can be worked out: 30 + 5 + 6000 bytes of local
// header, name and data, 46 + 5 of directory, then the end record at 6086.
Bytes ArchiveWithComment(std::string comment) {
    return BuildArchive({Entry::Stored("a.txt", std::string(6000, 'a'))},
                        Layout::WithComment(std::move(comment)));
}

TEST(LocateDirectory, TheWholeTailIsSearchedInOneRead) {
    // No comment, one a byte longer than 4096, and the longest that a 16-bit length can declare.
    for (const size_t comment : {size_t{0}, size_t{4097}, size_t{65535}}) {
        SCOPED_TRACE(comment);
        const Bytes archive = ArchiveWithComment(std::string(comment, 'c'));
        ReadLog log;
        const Located l = Locate(archive, &log);
        ASSERT_EQ(l.status, ZipOk);
        // The end record takes 22 bytes before its comment. With the longest comment the file has
        // 71,643 bytes and the record lies at 71,643 - 65,535 - 22 = 6086.
        EXPECT_EQ(l.where.EndRecord, static_cast<int64_t>(archive.size() - comment - 22));
        EXPECT_EQ(l.where.Start,
                  static_cast<int64_t>(LocalHeaderOffset(archive, 0) + 30 + 5 + 6000));
        EXPECT_EQ(l.where.Entries, 1u);
        EXPECT_EQ(l.where.Shift, 0);
        EXPECT_EQ(l.image.size(), l.where.Size);
        ASSERT_FALSE(log.reads.empty());
        // No end record can start earlier than 65,535 + 22 = 65,557 bytes before the end. The
        // first two archives are shorter than that and are read from offset 0; the third is read
        // from 6086, exactly where its end record starts.
        const size_t tail = std::min<size_t>(archive.size(), 65535 + 22);
        // Just the first read is pinned down. Later reads, such as that of the directory itself,
        // are left open.
        EXPECT_EQ(log.reads[0], std::make_pair(static_cast<int64_t>(archive.size() - tail), tail));
    }
}

TEST(LocateDirectory, ACommentHoldingTheSignatureIsHarmless) {
    // The comment holds a whole end record, pointing at nothing, and a bare
    // signature: the real record before them is the one whose directory
    // parses.
    ArchiveWriter fake;
    // These fields make 22 bytes, a complete record: one entry, a directory of 46 bytes at offset
    // 3. Offset 3 lies inside the first local header, so no directory entry is found there.
    fake.Put32(0x06054B50);
    fake.Put(Bytes(6, 0));
    fake.Put16(1);
    fake.Put32(46);
    fake.Put32(3);
    fake.Put16(0);
    std::string comment(fake.bytes.begin(), fake.bytes.end());
    // The space after \x06 matters: a hex escape takes in every hex digit that follows, so an 'a'
    // directly after it would become part of the number. These 13 bytes are too few for a whole
    // end record.
    comment += "PK\x05\x06 and more";
    const Bytes archive = ArchiveWithComment(comment);
    const Located l = Locate(archive);
    ASSERT_EQ(l.status, ZipOk);
    // The comment is 22 + 13 = 35 bytes long, so the real record starts 57 bytes before the end of
    // the file.
    EXPECT_EQ(l.where.EndRecord, static_cast<int64_t>(archive.size() - comment.size() - 22));
}

TEST(LocateDirectory, OfArchivesOneAfterTheOtherTheLastIsRead) {
    const Bytes first = BuildArchive({Entry::Stored("first.txt", "1")});
    const Bytes second = BuildArchive({Entry::Stored("second.txt", "22")});
    Bytes both = first;
    // The second archive is appended unpatched: its offsets still count from its own first byte,
    // not from the start of the joined file.
    both.insert(both.end(), second.begin(), second.end());
    const Located l = Locate(both);
    ASSERT_EQ(l.status, ZipOk);
    // Shift is what must be added to the stored offsets to get file positions, here the length of
    // everything before the second archive.
    EXPECT_EQ(l.where.Shift, static_cast<int64_t>(first.size()));
    EXPECT_EQ(l.where.Entries, 1u);
}

TEST(LocateDirectory, TheDirectoryIsExactlyWhatTheEndRecordDeclares) {
    const std::vector<Entry> three = {Entry::Stored("a.txt", "a"), Entry::Stored("bb.txt", "b"),
                                      Entry::Stored("ccc.txt", "c")};
    // 156 bytes for the three entries and, below, 103 for the first two. The 53 bytes between them
    // are the third entry, 46 fixed bytes and the 7 of its name.
    const uint32_t whole = 3 * 46 + 5 + 6 + 7;
    const uint32_t firstTwo = 2 * 46 + 5 + 6;
    struct Case {
        const char* what;
        Layout layout;
        ZipStatus status;
    };
    // Size and count agree with each other here, so comparing those two is not enough: the 53
    // bytes left between the declared directory and the end record have to be noticed.
    Layout hides;  // the size hides the last entry, the count agrees with it
    hides.declaredSize = firstTwo;
    hides.declaredEntries = 2;
    Layout sizeOnly;  // the size hides the last entry, the count does not
    sizeOnly.declaredSize = firstTwo;
    Layout fewer;  // the count says two, the size holds three
    fewer.declaredEntries = 2;
    Layout more;
    more.declaredEntries = 4;
    Layout larger;  // a size that runs into the end record
    // Four bytes more than the entries take up, so the declared range takes in the end record's
    // signature.
    larger.declaredSize = whole + 4;
    const Case cases[] = {
        {"as written", {}, ZipOk},
        {"a size that hides an entry", hides, ZipDirectoryError},
        {"a size that hides an entry, three entries declared", sizeOnly, ZipDirectoryError},
        {"fewer entries declared than there are", fewer, ZipDirectoryError},
        {"more entries declared than there are", more, ZipDirectoryError},
        {"a size past the directory", larger, ZipDirectoryError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Located l = Locate(BuildArchive(three, c.layout));
        EXPECT_EQ(l.status, c.status);
        if (c.status == ZipOk) {
            EXPECT_EQ(l.where.Entries, 3u);
            EXPECT_EQ(l.where.Size, whole);
        } else {
            // A refused archive must not leave directory bytes behind that a caller could take for
            // a usable image.
            EXPECT_TRUE(l.image.empty());
        }
    }
}

TEST(LocateDirectory, WhatIsNoArchive) {
    const Bytes valid = BuildArchive({Entry::Stored("a.txt", "hello")});
    Bytes cut = valid;
    // Drops the 22 bytes of the end record, which has no comment here. What remains still begins
    // with a local header, and that makes the status ZipDirectoryError and not ZipNotArchive.
    cut.resize(cut.size() - 22);
    struct Case {
        const char* what;
        Bytes file;
        ZipStatus status;
    };
    // The text is longer than 22 bytes, so its length alone does not rule out an end record. The
    // 0xAA record carries part numbers of 0xAAAA, yet its status is ZipDirectoryError and not
    // ZipSplitArchive.
    const Case cases[] = {
        {"empty file", {}, ZipNotArchive},
        {"text", ToBytes("just some text, long enough for an end record\n"), ZipNotArchive},
        {"a local header and no end record: an archive cut short", cut, ZipDirectoryError},
        {"an end record whose directory does not parse", EndRecordOf(18, 0xAA), ZipDirectoryError},
        {"an end record only: the empty archive", BuildArchive({}), ZipOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Located l = Locate(c.file);
        EXPECT_EQ(l.status, c.status);
    }
    // The bytes are a valid archive and every read fails, so the status can come from nothing but
    // the reader: a read error must not be reported as a file that is no archive.
    ReadLog log;
    DirectoryLocation where;
    std::vector<uint8_t> image;
    EXPECT_EQ(
        LocateDirectory(static_cast<int64_t>(valid.size()), log.Over(valid, true), where, image),
        ZipFileError);
}

TEST(LocateDirectory, CandidatesTogetherReadAtMostTwiceTheFile) {
    // A comment full of end records whose directories all start at the real
    // one's first entry and run on to themselves: each one reads more than
    // the last, and none parses. The real record stands before them.
    std::vector<Entry> entries;
    for (int i = 0; i < 100; ++i)
        entries.push_back(Entry::Stored("member" + std::to_string(i), ""));
    Bytes archive = BuildArchive(entries);
    // Position of the real end record, taken before the fakes are appended. It stays valid because
    // they are added behind it.
    const int64_t end = static_cast<int64_t>(archive.size()) - 22;
    // The directory takes 100 fixed parts of 46 bytes, ten names of 7 characters (member0 to
    // member9) and ninety of 8, together 5390 bytes.
    const auto start = static_cast<uint32_t>(end - (100 * 46 + 10 * 7 + 90 * 8));
    constexpr size_t kFakes = 2900;  // 22 bytes each, within a comment's 65,535
    // Without a limit the fakes would be costly: their directories run from 5412 bytes for the
    // first to 69,190 for the last, about 108 million bytes in all for a file of some 73,000.
    for (size_t i = 0; i < kFakes; ++i) {
        ArchiveWriter fake;
        fake.Put32(0x06054B50);
        fake.Put16(0);  // this disk
        fake.Put16(0);  // the directory's disk
        fake.Put16(0);  // entries on this disk
        // The real number of entries, so the count does not give the fake away. The hundred
        // entries do parse; what follows them, the real end record, does not.
        fake.Put16(100);
        // The archive grows with each round, so its size here is the position of the fake about to
        // be added, and each declared directory is 22 bytes longer than the one before.
        fake.Put32(static_cast<uint32_t>(archive.size()) - start);
        fake.Put32(start);
        fake.Put16(0);
        archive.insert(archive.end(), fake.bytes.begin(), fake.bytes.end());
    }
    const size_t comment = kFakes * 22;
    // The comment length is at bytes 20 and 21 of the end record, low byte first. 2900 * 22 =
    // 63,800 is 0xF938, stored as 0x38 and 0xF9, so the real record's comment covers all the fakes
    // and ends with the file.
    archive[static_cast<size_t>(end) + 20] = static_cast<uint8_t>(comment);
    archive[static_cast<size_t>(end) + 21] = static_cast<uint8_t>(comment >> 8);
    ReadLog log;
    const Located l = Locate(archive, &log);
    // The reads ran out before the real record was tried.
    EXPECT_EQ(l.status, ZipDirectoryError);
    // Besides: the tail, and each candidate's look for a locator and an entry.
    EXPECT_LE(log.BytesRead(), 2 * archive.size() + 65557 + (20 + 4) * (kFakes + 1));
    // Without the fakes' reads the same archive is found.
    Bytes fewer(archive.begin(), archive.begin() + end + 22 + 22);
    // One fake is kept as a comment of 22 bytes. Its 5412 bytes and the real directory's 5390 stay
    // below twice the file's size, so the search gets as far as the real record.
    fewer[static_cast<size_t>(end) + 20] = 22;
    fewer[static_cast<size_t>(end) + 21] = 0;
    EXPECT_EQ(Locate(fewer).status, ZipOk);
}

// --- Directory cursor ----------------------------------------------------------

class DirectoryTest : public TempDirTest {};

// A file of a local header signature and padding, the given directory bytes,
// and an end record pointing at them.
Bytes FileWithDirectory(const Bytes& directory, uint32_t entries = 1) {
    // Writes a file whose directory bytes may be broken in any way while the end record stays
    // consistent with them: the size is the real one and the directory ends where the record
    // starts.
    ArchiveWriter w;
    w.Put32(0x04034B50);
    w.Put(Bytes(60, 0));
    // Taken before the directory is written, so it is the directory's offset: 4 + 60 = 64.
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
    // Fixed part of 46 bytes, then the name. Tests patch fields by offset: the signature at 0,
    // compressed size at 20, uncompressed size at 24, local header offset at 42.
    ArchiveWriter w;
    w.Put32(0x02014B50);
    // The host system goes in the high byte and the version, 20, in the low one. Host 3 is Unix,
    // so a host of 3 gives 0x0314.
    w.Put16((uint32_t{host} << 8) | 20);
    w.Put16(20);
    w.Put16(0);
    w.Put16(8);           // method
    w.Put32(0x12345678);  // time and date
    w.Put32(0xCAFEBABE);  // CRC-32
    w.Put32(111);         // compressed size
    w.Put32(222);         // uncompressed size
    // SIZE_MAX stands for the name's true length. Any other value is written as it is, so an entry
    // can claim a name longer than the bytes that follow.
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
    ArchiveWriter zip64Entry;  // sizes and offset in a ZIP64 field, a timestamp after it
    // The ZIP64 values come as uncompressed size, compressed size, offset, while the entry itself
    // has the compressed size first. Three different values show up a reader that swaps them.
    const Bytes extra = Concat({Zip64Field({0x123456789ull, 0x23456789Aull, 0x3456789ABull}),
                                ExtendedTimeField(1700000000)});
    // Host 3 with 0x81ED in the upper half of the attributes, which is the Unix mode 0100755: a
    // regular file with rwxr-xr-x.
    Bytes third = DirEntry("big", static_cast<uint16_t>(extra.size()), 0, 3, 0x81ED0000u);
    for (const size_t field : {20, 24, 42})  // compressed, uncompressed, offset: the marker
        std::fill_n(third.begin() + static_cast<std::ptrdiff_t>(field), 4, 0xFF);
    third.insert(third.end(), extra.begin(), extra.end());
    // The first entry's five 0xEE bytes are its extra field of 3 and its comment of 2. Three bytes
    // cannot hold even the 4-byte header of an extra field, and the entry must still not count as
    // damaged.
    const std::string path =
        Save(FileWithDirectory(Concat({DirEntry("dir/a.txt", 3, 2), Bytes(5, 0xEE),
                                       DirEntry("b", 0, 0, 3, 0x81A40021), third}),
                               3));
    DirCursor cursor;
    ASSERT_EQ(DirFindFirst(path, cursor), ZipOk);
    EXPECT_TRUE(cursor.IsOpen());
    EXPECT_EQ(cursor.Name, "dir\\a.txt");  // '/' becomes '\'
    EXPECT_EQ(cursor.StoredName, "dir/a.txt");
    EXPECT_EQ(cursor.Method, 8);
    EXPECT_EQ(cursor.Time, 0x12345678u);
    EXPECT_EQ(cursor.CompressedSize, 111u);
    EXPECT_EQ(cursor.UncompressedSize, 222u);
    EXPECT_EQ(cursor.HeaderOffset, 4321u);
    EXPECT_EQ(cursor.Attributes, 0x21);  // written on MS-DOS: the low byte counts
    EXPECT_EQ(cursor.UnixMode, 0);
    EXPECT_FALSE(cursor.ModifiedTime);
    EXPECT_FALSE(cursor.Damaged);
    // Position already points past the entry just read, at the next one: 46 fixed bytes, 9 of
    // name, 3 of extra field and 2 of comment make 60.
    EXPECT_EQ(cursor.Position, 46u + 9 + 3 + 2);
    ASSERT_EQ(DirFindNext(cursor), ZipOk);
    EXPECT_EQ(cursor.Name, "b");
    // The stored attributes, 0x81A40021, do have 0x21 in their low byte. The host decides whether
    // it counts.
    EXPECT_EQ(cursor.Attributes, 0);  // written on Unix: no DOS attributes
    EXPECT_EQ(cursor.UnixMode, 0100644);
    ASSERT_EQ(DirFindNext(cursor), ZipOk);
    EXPECT_EQ(cursor.Name, "big");
    EXPECT_EQ(cursor.UncompressedSize, 0x123456789ull);
    EXPECT_EQ(cursor.CompressedSize, 0x23456789Aull);
    EXPECT_EQ(cursor.HeaderOffset, 0x3456789ABull);
    EXPECT_EQ(cursor.UnixMode, 0100755);
    // The timestamp is behind the ZIP64 field, so the reader has to step over one field by its
    // length to reach the next.
    EXPECT_EQ(cursor.ModifiedTime, 1700000000);
    EXPECT_FALSE(cursor.Damaged);
    EXPECT_EQ(DirFindNext(cursor), ZipNoMoreEntries);
    // Reaching the end closes the cursor and frees its image without a call to DirClose.
    EXPECT_FALSE(cursor.IsOpen());
    EXPECT_TRUE(cursor.Image.empty());
    EXPECT_EQ(DirFindNext(cursor), ZipNoMoreEntries);  // a closed cursor stays at the end
    DirClose(cursor);                                  // closing twice does nothing
}

TEST_F(DirectoryTest, AMarkedSizeWithoutItsZip64ValueDamagesTheEntry) {
    struct Case {
        const char* what;
        // Byte offsets within the entry: 20 is the compressed size, 24 the uncompressed size, 42
        // the local header offset.
        std::vector<size_t> marked;  // fields holding the marker
        Bytes extra;
        bool damaged;
    };
    // A ZIP64 field holds values for the marked fields alone, so with just the offset marked its
    // first value is the offset. The field given as raw bytes has id 1 and declares 9 bytes where
    // 8 follow.
    const Case cases[] = {
        {"no ZIP64 field", {24}, {}, true},
        {"one value for two marked sizes", {20, 24}, Zip64Field({5}), true},
        {"two values for two marked sizes", {20, 24}, Zip64Field({5, 6}), false},
        {"a field that runs past the extra field",
         {24},
         Bytes{1, 0, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8},
         true},
        {"only the offset marked", {42}, Zip64Field({77}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The declared extra length is the true one, so the entry fits its directory and whatever
        // is wrong lies inside the extra field.
        Bytes entry = DirEntry("m", static_cast<uint16_t>(c.extra.size()));
        for (const size_t field : c.marked)
            std::fill_n(entry.begin() + static_cast<std::ptrdiff_t>(field), 4, 0xFF);
        entry.insert(entry.end(), c.extra.begin(), c.extra.end());
        const std::string path = Save(FileWithDirectory(entry));
        DirCursor cursor;
        // Damage belongs to the entry and not to the directory: the archive still opens and the
        // entry is still returned, with the flag set.
        ASSERT_EQ(DirFindFirst(path, cursor), ZipOk);
        EXPECT_EQ(cursor.Damaged, c.damaged);
    }
}

TEST_F(DirectoryTest, EntriesThatDoNotFitMakeNoDirectory) {
    struct Case {
        const char* what;
        Bytes directory;
        uint16_t entries;
        ZipStatus status;  // of DirFindFirst
    };
    const Bytes good = DirEntry("ok");
    Bytes badSignature = DirEntry("x");
    // Changes the last signature byte, so the bytes P K 1 2 become P K 1 3. The rest of the entry
    // stays valid.
    badSignature[3] = 3;
    ArchiveWriter signature;  // a digital signature record of 3 bytes
    signature.Put32(0x05054B50);
    signature.Put16(3);
    signature.Put("sig");
    // The 41 trailing bytes are fewer than the 46 an entry needs. A signature record may close the
    // directory only if its own length, 4 + 2 + 3 = 9 bytes, reaches the directory's end exactly;
    // one byte more and the directory is refused.
    const Case cases[] = {
        {"bytes after the last entry", Concat({good, Bytes(41, 0)}), 1, ZipDirectoryError},
        {"name runs past the directory", DirEntry("abc", 0, 0, 0, 0, 200), 1, ZipDirectoryError},
        {"extra field runs past the directory", DirEntry("abc", 5), 1, ZipDirectoryError},
        {"comment runs past the directory by one", DirEntry("abc", 0, 5), 1, ZipDirectoryError},
        {"comment fits exactly", Concat({DirEntry("abc", 0, 5), Bytes(5, 0)}), 1, ZipOk},
        {"wrong signature", badSignature, 1, ZipDirectoryError},
        {"closed by a digital signature", Concat({good, signature.bytes}), 1, ZipOk},
        {"a digital signature of another length", Concat({good, signature.bytes, Bytes(1, 0)}), 1,
         ZipDirectoryError},
        {"empty directory", Bytes{}, 0, ZipNoMoreEntries},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Save(FileWithDirectory(c.directory, c.entries));
        DirCursor cursor;
        EXPECT_EQ(DirFindFirst(path, cursor), c.status);
        if (c.status == ZipOk) {
            // One entry and then the end: neither a comment nor a closing signature record may
            // turn up as a second entry.
            EXPECT_EQ(DirFindNext(cursor), ZipNoMoreEntries);
        }
        // Closed in every case, whether DirFindFirst failed or the step above ran to the end.
        EXPECT_FALSE(cursor.IsOpen());
    }
}

TEST_F(DirectoryTest, NamesAreWholeUpToAZeroByte) {
    // Far longer than usual path limits. The repeating alphabet filled in below makes a cut or
    // shifted copy differ from the original, which a run of one letter would hide.
    std::string longName(3000, 'n');
    for (size_t i = 0; i < longName.size(); ++i)
        longName[i] = static_cast<char>('a' + i % 26);
    // The explicit length of 7 keeps the zero byte and what follows it; built from the literal
    // alone, the string would end at "abc".
    const std::string path = Save(
        FileWithDirectory(Concat({DirEntry(longName), DirEntry(std::string("abc\0def", 7))}), 2));
    DirCursor cursor;
    ASSERT_EQ(DirFindFirst(path, cursor), ZipOk);
    EXPECT_EQ(cursor.Name, longName);
    ASSERT_EQ(DirFindNext(cursor), ZipOk);
    EXPECT_EQ(cursor.Name, "abc");
    // StoredName keeps all 7 bytes, so the name as the archive has it is not lost when Name stops
    // at the zero byte.
    EXPECT_EQ(cursor.StoredName, std::string_view("abc\0def", 7));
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
        {"empty file", Bytes{}, ZipNotArchive},
        {"no end record", noEndRecord, ZipDirectoryError},
        {"end record at offset 0 (no members)", empty, ZipNoMoreEntries},
        {"valid", valid, ZipOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = (root / "dir.zip").string();
        // All cases share one path. Without the removal, a case for a missing file would find the
        // file of the case before it.
        std::filesystem::remove(path);
        if (c.file) WriteFile(path, *c.file);
        DirCursor cursor;
        EXPECT_EQ(DirFindFirst(path, cursor), c.status);
        // An archive without members must not leave the cursor open either, although its status is
        // no error.
        EXPECT_EQ(cursor.IsOpen(), c.status == ZipOk);
    }
}

TEST_F(DirectoryTest, DirectoryOffsetAfterTheEndRecordIsRefusedUnread) {
    const std::vector<Entry> entries = {Entry::Stored("a.txt", "hello")};
    const Bytes valid = BuildArchive(entries);
    // The last 22 bytes are the end record, so this is also where the directory ends. Offsets from
    // here on cannot be the start of a directory that has an entry.
    const auto endPosition = static_cast<uint32_t>(valid.size() - 22);
    // One byte into the end record, the end of the file, far beyond it, and the value that marks a
    // ZIP64 offset, here without a ZIP64 record to supply the real one.
    for (const uint32_t offset : {endPosition + 1, endPosition + 22, 0x7FFFFFF0u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(offset);
        const std::string path = Save(BuildArchive(entries, Layout::WithDirectoryAt(offset)));
        DirCursor cursor;
        EXPECT_EQ(DirFindFirst(path, cursor), ZipDirectoryError);
        EXPECT_TRUE(cursor.Image.empty());
        EXPECT_EQ(ListArchive(path, "", [](int32_t, const ReportRecord&) {}).Status,
                  ZipDirectoryError);
        EXPECT_EQ(ExtractMatching(path, (root / "out").string(), "").Status, ZipDirectoryError);
        // The refusal comes before any output: not even the target folder may have been created.
        EXPECT_FALSE(std::filesystem::exists(root / "out"));
    }
}

// --- Archive test ----------------------------------------------------------------

// A stub of the given size, with local header signatures strewn in it as a
// self-extractor's code may hold them.
Bytes Stub(size_t size) {
    // The signatures are 4099 bytes apart, so they drift by 3 bytes against 4096-byte blocks. A
    // stub of 1000 bytes holds one, at 100; a stub of 1 MB holds 256. The loop's limit keeps each
    // of them whole within the stub.
    Bytes stub(size, 'M');
    for (size_t at = 100; at + 4 < size; at += 4099) {
        stub[at] = 'P';
        stub[at + 1] = 'K';
        stub[at + 2] = 3;
        stub[at + 3] = 4;
    }
    return stub;
}

TEST_F(DirectoryTest, IsZipArchive) {
    std::filesystem::create_directory(root / "folder.zip");
    const std::vector<Entry> one = {Entry::Stored("a", std::string(3000, '1'))};
    struct Case {
        const char* what;
        std::string path;
        bool result;
        int64_t leadIn;
    };
    // The lead-in is the correction the stored offsets need, not the stub's length: behind the
    // same 1000-byte stub it is 0 if they count from the file's start and 1000 if they count from
    // the archive's. What is no archive gives -1.
    const Case cases[] = {
        {"archive", Save(BuildArchive({Entry::Stored("a", "1")}), "a.zip"), true, 0},
        {"stub, offsets from the file's start",
         Save(BuildArchive(one, Layout::WithLeadIn(Stub(1000), true)), "sfx1.bin"), true, 0},
        {"stub, offsets from the archive's start",
         Save(BuildArchive(one, Layout::WithLeadIn(Stub(1000), false)), "sfx2.bin"), true, 1000},
        {"1 MB stub", Save(BuildArchive(one, Layout::WithLeadIn(Stub(1 << 20), false)), "sfx3.bin"),
         true, 1 << 20},
        {"end record only", Save(BuildArchive({}), "endonly.zip"), true, 0},
        {"only a local header signature", Save({'P', 'K', 3, 4}, "sig.zip"), false, -1},
        {"text file", Save(ToBytes("just some text\n"), "text.txt"), false, -1},
        {"empty file", Save({}, "empty.zip"), false, -1},
        {"folder", (root / "folder.zip").string(), false, -1},
        {"folder with a trailing separator", (root / "folder.zip").string() + "/", false, -1},
        {"missing", (root / "missing.zip").string(), false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A value that no case expects, so a call that returns without setting the lead-in is
        // caught, also when the result is false.
        int64_t leadInFound = 12345;
        EXPECT_EQ(IsZipArchive(c.path, leadInFound), c.result);
        EXPECT_EQ(leadInFound, c.leadIn);
    }
}

TEST_F(DirectoryTest, AnEmptyArchiveIsAnArchiveWithoutMembers) {
    const std::string path = Save(BuildArchive({}));
    std::vector<RecordKind> kinds;
    const ListResult listed =
        ListArchive(path, "", [&](int32_t, const ReportRecord& r) { kinds.push_back(r.Kind); });
    EXPECT_EQ(listed.Status, ZipOk);
    EXPECT_EQ(listed.Listed, 0);
    // The totals are reported even when there is nothing to total, so a caller can rely on that
    // record to close the list.
    EXPECT_EQ(kinds, std::vector<RecordKind>{RecordKind::Totals});
    const ExtractResult extracted = ExtractMatching(path, (root / "out").string(), "");
    EXPECT_EQ(extracted.Status, ZipOk);
    EXPECT_EQ(extracted.Extracted, 0);
    EXPECT_EQ(extracted.Failed, 0);
}

TEST_F(DirectoryTest, BothLeadInLayoutsAreReadWhateverTheStubsSize) {
    const std::string first(2000, 'f');
    // Two lead-in layouts, with and without ZIP64 records, for each of three stub sizes: twelve
    // archives, whose stubs hold 1, 25 and 256 false local header signatures.
    for (const size_t stubSize : {size_t{700}, size_t{100 * 1024}, size_t{1 << 20}}) {
        for (const bool fromFileStart : {true, false}) {
            for (const bool zip64 : {false, true}) {
                SCOPED_TRACE(::testing::Message()
                             << stubSize
                             << (fromFileStart ? " from the start of the file"
                                               : " from the first local header")
                             << (zip64 ? ", ZIP64 end record" : ""));
                Layout layout = Layout::WithLeadIn(Stub(stubSize), fromFileStart);
                layout.zip64 = zip64;
                const std::string path = Save(BuildArchive(
                    {Entry::Stored("one.txt", first), Entry::Stored("two.txt", "second")}, layout));
                std::vector<std::string> names;
                EXPECT_EQ(
                    ListArchive(path, "",
                                [&](int32_t, const ReportRecord& r) { names.push_back(r.Name); })
                        .Listed,
                    2);
                // The callback runs three times although Listed is 2: the last record is the
                // totals, whose name is the archive's path.
                EXPECT_EQ(names, (std::vector<std::string>{"one.txt", "two.txt", path}));
                const auto out = root / "out";
                // Files left by the round before would otherwise satisfy the content checks below
                // even if nothing was extracted.
                std::filesystem::remove_all(out);
                EXPECT_EQ(ExtractMatching(path, out.string(), "").Extracted, 2);
                EXPECT_EQ(ReadFile(out / "one.txt"), ToBytes(first));
                EXPECT_EQ(ReadFile(out / "two.txt"), ToBytes("second"));
            }
        }
    }
}

// The end record (and ZIP64 records) of a built archive patched to name
// parts of a split set.
Bytes AsPartOfASplitSet(Bytes archive, uint16_t thisPart, uint16_t directoryPart) {
    // Holds just for an archive without a comment. The part number is at byte 4 of the end record
    // and the directory's part at byte 6, both with the low byte first. The archive is taken by
    // value, so the caller's copy stays unpatched.
    const size_t end = archive.size() - 22;  // no comment
    archive[end + 4] = static_cast<uint8_t>(thisPart);
    archive[end + 5] = static_cast<uint8_t>(thisPart >> 8);
    archive[end + 6] = static_cast<uint8_t>(directoryPart);
    archive[end + 7] = static_cast<uint8_t>(directoryPart >> 8);
    return archive;
}

TEST_F(DirectoryTest, TheLastPartOfASplitSetIsToldAsSuch) {
    const Bytes plain = BuildArchive({Entry::Stored("a.txt", "a")});
    struct Case {
        const char* what;
        std::string path;
        ZipStatus status;
    };
    // Part numbers count from 0, so 0 and 0 describe an archive in one piece. With 3 and 1 the
    // directory starts on an earlier part than the one at hand.
    const Case cases[] = {
        {"made by zip -s", std::string(DRAVIX_ZIP_TEST_DATA_DIR) + "/split-last.zip",
         ZipSplitArchive},
        {"part 2, directory on 2", Save(AsPartOfASplitSet(plain, 2, 2), "p22.zip"),
         ZipSplitArchive},
        {"part 3, directory on 1", Save(AsPartOfASplitSet(plain, 3, 1), "p31.zip"),
         ZipSplitArchive},
        {"the only part", Save(AsPartOfASplitSet(plain, 0, 0), "p00.zip"), ZipOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DirCursor cursor;
        EXPECT_EQ(DirFindFirst(c.path, cursor), c.status);
        EXPECT_EQ(cursor.IsOpen(), c.status == ZipOk);
        int64_t leadIn = 0;
        // Part of a split set is not accepted as an archive here, although its end record was
        // recognised.
        EXPECT_EQ(IsZipArchive(c.path, leadIn), c.status == ZipOk);
        EXPECT_EQ(ListArchive(c.path, "", [](int32_t, const ReportRecord&) {}).Status, c.status);
        const ExtractResult result = ExtractMatching(c.path, (root / "out").string(), "");
        EXPECT_EQ(result.Status, c.status);
        EXPECT_EQ(result.Extracted, c.status == ZipOk ? 1 : 0);
        fs::remove_all(root / "out");
    }
    // A ZIP64 locator that counts more than one part.
    Layout zip64;
    zip64.zip64 = true;
    Bytes wide = BuildArchive({Entry::Stored("a.txt", "a")}, zip64);
    // The ZIP64 locator takes 20 bytes and stands directly before the end record. The signature
    // check that follows makes sure the patch below hits it.
    const size_t locator = wide.size() - 22 - 20;
    ASSERT_EQ(format::Load32(wide.data() + locator), format::kZip64LocatorSignature);
    EXPECT_EQ(ListArchive(Save(wide, "one.zip"), "", [](int32_t, const ReportRecord&) {}).Status,
              ZipOk);
    // Byte 16 of the locator is the low byte of its total number of parts. The unpatched archive
    // was listed just before, so the change of status comes from this byte alone.
    wide[locator + 16] = 3;
    EXPECT_EQ(ListArchive(Save(wide, "three.zip"), "", [](int32_t, const ReportRecord&) {}).Status,
              ZipSplitArchive);
}

TEST_F(DirectoryTest, PartNumbersOfARecordThatDoesNotEndTheFileAreNoSplitSet) {
    // An end record with part numbers in the archive's comment, met before
    // the archive's own record; its comment length does not reach the end
    // of the file.
    ArchiveWriter fake;
    // Both part numbers are 1, which would mean a split set in a record that ends the file. This
    // one declares no comment, yet the 8 bytes of "and more" follow it, so it must be passed over
    // and not end the search with ZipSplitArchive.
    fake.Put32(format::kEndRecordSignature);
    fake.Put16(1);   // this part
    fake.Put16(1);   // the directory's part
    fake.Put16(1);   // entries on this part
    fake.Put16(1);   // entries
    fake.Put32(46);  // the directory's size
    fake.Put32(0);   // its offset
    fake.Put16(0);   // comment length
    const std::string comment = std::string(fake.bytes.begin(), fake.bytes.end()) + "and more";
    const std::string path =
        Save(BuildArchive({Entry::Stored("a.txt", "a")}, Layout::WithComment(comment)));
    DirCursor cursor;
    ASSERT_EQ(DirFindFirst(path, cursor), ZipOk);
    EXPECT_EQ(cursor.Name, "a.txt");
}

}  // namespace
}  // namespace zip
