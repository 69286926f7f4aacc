// ExtractMember: one member from its local header to a finished file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <stdexcept>

#include "tests/zip/zip_test_support.h"
#include "zip/unzip.h"

namespace zip {
namespace {

using namespace zip::testing;

// Builds small ZIP archives, saves them as test.zip in a temporary folder, extracts one member by
// the offset of its local header, and checks the status and what is on disk afterwards.
// SaveEntries must run before Extract, which looks up the header offset in the saved bytes kept by
// the fixture. Tests that need another overload, or no shared reader, call ExtractMember directly
// with an offset of their own. The reader lives for a whole test, so hooks set on it stay until
// they are replaced. ReadDescriptorCrc is tested apart from this, on bytes in memory.
class ExtractMemberTest : public TempDirTest {
  protected:
    // Saves an archive of the entries; returns its path.
    std::string SaveEntries(const std::vector<Entry>& entries) {
        // Kept because Extract computes offsets from these bytes. They must match test.zip, so a
        // test that saves bytes of its own has to assign archive as well.
        archive = BuildArchive(entries);
        return Save(archive);
    }
    // Extracts the n-th member of the last saved archive to root/relative,
    // on the fixture's reader.
    ZipStatus Extract(const std::string& relative, size_t n = 0) {
        // The destination goes in as a string: on POSIX a '\' is an ordinary character to
        // std::filesystem, so it reaches the reader unchanged. No directory sizes are passed, so
        // the reader has only the local header to go by.
        return reader.ExtractMember((root / "test.zip").string(), (root / relative).string(),
                                    static_cast<int64_t>(LocalHeaderOffset(archive, n)));
    }

    Bytes archive;
    // One reader serves all Extract calls of a test, which lets a second call show whether the
    // first left it usable.
    Reader reader;
};

TEST_F(ExtractMemberTest, StoredMemberIsWrittenWithItsTime) {
    SaveEntries({Entry::Stored("a.txt", "stored bytes\n")});
    ASSERT_EQ(Extract("a.txt"), ZipOk);
    EXPECT_EQ(ReadFile(root / "a.txt"), ToBytes("stored bytes\n"));
    EXPECT_EQ(LastWriteTime(root / "a.txt"), DosTimeAsLocal());
}

TEST_F(ExtractMemberTest, LargeStoredMemberCrossesManyWindows) {
    std::string content(200000, '\0');
    // The i / 251 term keeps the blocks apart. With i * 7 alone the bytes repeat every 256, so all
    // 32768-byte blocks would be equal and one written twice or out of order would go unseen. As
    // it is, byte 0 is 0 and byte 32768 is 130.
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 7 + i / 251);
    SaveEntries({Entry::Stored("big.bin", content)});
    int pumps = 0;
    // The first hook is the pump and the second the abort poll, left empty here.
    reader.SetHooks({[&] { ++pumps; }, {}});
    ASSERT_EQ(Extract("big.bin"), ZipOk);
    EXPECT_EQ(ReadFile(root / "big.bin"), ToBytes(content));
    // 200000 bytes make six full blocks (196608 bytes) and one of 3392, hence 7.
    EXPECT_EQ(pumps, 1 + 7);  // once before the copy, once per 32768-byte block
}

TEST_F(ExtractMemberTest, ZeroLengthMemberGivesAnEmptyFileWithItsTime) {
    SaveEntries({Entry::Stored("empty", "")});
    ASSERT_EQ(Extract("empty"), ZipOk);
    // With no data to copy, the file must still be created, and still get its time.
    EXPECT_TRUE(std::filesystem::is_regular_file(root / "empty"));
    EXPECT_EQ(std::filesystem::file_size(root / "empty"), 0u);
    EXPECT_EQ(LastWriteTime(root / "empty"), DosTimeAsLocal());
}

TEST_F(ExtractMemberTest, MissingFoldersAreCreatedWithoutChangingTheCurrentDirectory) {
    SaveEntries({Entry::Stored("x.txt", "deep")});
    std::filesystem::create_directory(root / "elsewhere");
    // The current directory belongs to the whole process, so it is put back before anything is
    // checked. What the call did to it is captured first, in cwdAfter.
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(root / "elsewhere");
    // Reader paths may use '\' between folders.
    const std::string dest = (root / "out").string() + "\\a\\b/x.txt";
    // Offset 0 is right because the archive's first local header stands at its very start.
    const int32_t status = ExtractMember((root / "test.zip").string(), dest, 0);
    const auto cwdAfter = std::filesystem::current_path();
    std::filesystem::current_path(before);
    EXPECT_EQ(status, ZipOk);
    EXPECT_EQ(cwdAfter, root / "elsewhere");
    EXPECT_EQ(ReadFile(root / "out/a/b/x.txt"), ToBytes("deep"));
}

TEST_F(ExtractMemberTest, DirectoryMemberCreatesFoldersOnly) {
    Entry dir = Entry::Stored("d/", "");
    dir.dosTime = 0;  // no time is set on folders, whatever it says
    SaveEntries({dir});
    for (const char* dest : {"d1\\sub\\", "d2/sub/"}) {
        SCOPED_TRACE(dest);
        ASSERT_EQ(Extract(dest), ZipOk);
        // From a char pointer this constructor takes the first 2 characters, "d1" or "d2". From a
        // std::string the same arguments would skip 2 characters instead.
        const std::string folder = std::string(dest, 2);
        EXPECT_TRUE(std::filesystem::is_directory(root / folder / "sub"));
        EXPECT_TRUE(std::filesystem::is_empty(root / folder / "sub"));
    }
}

TEST_F(ExtractMemberTest, DirectoryMemberThatCannotBeCreatedFails) {
    SaveEntries({Entry::Stored("d/", "")});
    // A regular file already holds the folder's name. The call must report that and leave the
    // file's content alone.
    WriteFile(root / "d", ToBytes("a file in the way"));
    EXPECT_EQ(Extract("d\\"), ZipWriteError);
    EXPECT_EQ(ReadFile(root / "d"), ToBytes("a file in the way"));
}

TEST_F(ExtractMemberTest, OutputThatCannotBeCreatedIsAWriteError) {
    SaveEntries({Entry::Stored("x", "data")});
    WriteFile(root / "f", ToBytes("a file, not a folder"));
    // Here the parent "f" is a file, so the folder for the output cannot exist. Below, the output
    // name itself is taken by a folder.
    EXPECT_EQ(Extract("f/x"), ZipWriteError);
    std::filesystem::create_directory(root / "dir");
    EXPECT_EQ(Extract("dir"), ZipWriteError);  // a folder of that name
    EXPECT_TRUE(std::filesystem::is_directory(root / "dir"));
}

TEST_F(ExtractMemberTest, RefusalsComeBeforeAnyFileOrFolderIsCreated) {
    struct Case {
        const char* what;
        Entry entry;
        int64_t offsetShift;  // added to the member's local header offset
        ZipStatus status;
    };
    // The base of all cases: each copy below changes one field, so the status can come only from
    // that change.
    const Entry plain = Entry::Stored("m", "member data");
    Entry ppmd = plain;  // known by name, not read
    ppmd.method = 98;
    Entry unknown = plain;  // no method of that number
    unknown.method = 77;
    Entry aes = plain;  // AES encryption, whatever the flags say
    aes.method = 99;
    Entry encrypted = plain;
    encrypted.flags = 1;
    Entry badSignature = plain;
    // One bit away from the real local header signature, 0x04034B50.
    badSignature.localSignature = 0x04034B51;
    Entry zip64Marker = plain;  // the ZIP64 marker, without a ZIP64 field
    zip64Marker.size = 0xFFFFFFFF;
    // The offsets fail in different ways: 1 and 100000 give a format error, since no signature is
    // found there, while a negative one is a read error.
    const Case cases[] = {
        {"method 98", ppmd, 0, ZipNotSupported},
        {"method 77", unknown, 0, ZipNotSupported},
        {"method 99", aes, 0, ZipEncrypted},
        {"encrypted", encrypted, 0, ZipEncrypted},
        {"no local header signature", badSignature, 0, ZipFormatError},
        {"offset inside the header", plain, 1, ZipFormatError},
        {"offset past the end of the file", plain, 100000, ZipFormatError},
        {"negative offset", plain, -1000, ZipReadError},
        {"a ZIP64 marker without its field", zip64Marker, 0, ZipSizeError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SaveEntries({c.entry});
        // The folder "sub" does not exist either, so creating just the parent before refusing
        // would show up in the check below.
        const std::string dest = (root / "sub" / "m").string();
        // The archive's only member starts at offset 0, so the shift is the whole offset.
        EXPECT_EQ(ExtractMember((root / "test.zip").string(), dest, c.offsetShift), c.status);
        EXPECT_FALSE(std::filesystem::exists(root / "sub"));
    }
    EXPECT_EQ(ExtractMember((root / "missing.zip").string(), (root / "m").string(), 0),
              ZipOpenError);
    EXPECT_FALSE(std::filesystem::exists(root / "m"));
}

TEST_F(ExtractMemberTest, MethodWithoutDecoderIsRefusedBeforeCreatingTheFile) {
    // Stored, shrunk, imploded, deflated, Deflate64, bzip2, LZMA, zstd and
    // XZ are decoded (each by its tests); reduced, tokenized, JPEG,
    // WavPack, PPMd and numbers no table row has are not; AES is
    // encrypted.
    for (const uint16_t method : {0, 1, 6, 8, 9, 12, 14, 20, 93, 95})
        EXPECT_TRUE(HasDecoder(method)) << method;
    for (const uint16_t method : {2, 3, 4, 5, 7, 10, 11, 96, 97, 98, 99, 0xFFFF}) {
        SCOPED_TRACE(method);
        EXPECT_FALSE(HasDecoder(method));
        Entry e = Entry::Stored("m", "not really compressed");
        // Only the method number changes and the data stays as stored, so the refusal must rest on
        // the number.
        e.method = method;
        SaveEntries({e});
        // 99 has no decoder either, but the encryption status takes precedence over
        // ZipNotSupported.
        EXPECT_EQ(Extract("sub/m"), method == 99 ? ZipEncrypted : ZipNotSupported);
        EXPECT_FALSE(std::filesystem::exists(root / "sub"));
    }
}

TEST_F(ExtractMemberTest, CrcMismatchLeavesNoOutputAndTheOlderFileAsItWas) {
    std::vector<Entry> entries = {Entry::Stored("a.txt", "original bytes")};
    Bytes bytes = BuildArchive(entries);
    // The data follows the 30 fixed bytes of the local header and the 5 of the name "a.txt". This
    // holds only while the entry has no extra field; with one, the altered byte would fall
    // elsewhere.
    const size_t data = LocalHeaderOffset(bytes, 0) + 30 + 5;
    // Data byte 3 is the 'g' of "original", which becomes 'G'. The sizes still agree, so only the
    // CRC can tell.
    bytes[data + 3] ^= 0x20;  // same length, one byte altered
    // SaveEntries is bypassed here, so the fixture's copy is set by hand for Extract.
    archive = bytes;
    Save(bytes);
    EXPECT_EQ(Extract("a.txt"), ZipCrcError);
    // Listing the whole tree also catches a partial file left under some other name, which a check
    // for a.txt alone would miss.
    EXPECT_EQ(TreeOf(root), std::vector<std::string>{"test.zip"});
    // A file is replaced only by a complete, checked one.
    WriteFile(root / "a.txt", ToBytes("an older file of that name"));
    EXPECT_EQ(Extract("a.txt"), ZipCrcError);
    EXPECT_EQ(ReadFile(root / "a.txt"), ToBytes("an older file of that name"));
    EXPECT_EQ(TreeOf(root), (std::vector<std::string>{"a.txt", "test.zip"}));
}

TEST_F(ExtractMemberTest, StoredDataRunningPastTheArchiveIsAReadError) {
    Entry e = Entry::Stored("a", "short");
    e.localCompressedSize = 5000;  // where only 5 bytes and the directory follow
    SaveEntries({e});
    // The local header's size is believed until the file ends, so this is a read error and not a
    // CRC mismatch.
    EXPECT_EQ(Extract("a"), ZipReadError);
    EXPECT_FALSE(std::filesystem::exists(root / "a"));
}

TEST_F(ExtractMemberTest, StoredMemberWithDataDescriptorTakesItsSizeFromTheDirectory) {
    const std::string text = "stored, sizes after the data";
    for (const Descriptor d : {Descriptor::Plain, Descriptor::Signed}) {
        SCOPED_TRACE(static_cast<int>(d));
        Entry e = Entry::Stored("a", text);
        e.descriptor = d;
        SaveEntries({e, Entry::Stored("next", "more archive")});
        const UniqueFd fd = OpenForReading(root / "test.zip");
        const int64_t offset = static_cast<int64_t>(LocalHeaderOffset(archive, 0));
        // Stored data is not compressed, so both sizes are the length of the text.
        const DirectorySizes sizes{static_cast<uint32_t>(text.size()),
                                   static_cast<uint32_t>(text.size())};
        EXPECT_EQ(reader.ExtractMember(fd.Get(), (root / "a").string(), offset, sizes), ZipOk);
        EXPECT_EQ(ReadFile(root / "a"), ToBytes(text));
        // The descriptor's CRC is checked.
        Entry bad = e;
        // The copy keeps the descriptor kind, so the wrong CRC is the one written behind the data.
        bad.crc ^= 0x100;
        SaveEntries({bad});
        const UniqueFd badFd = OpenForReading(root / "test.zip");
        EXPECT_EQ(reader.ExtractMember(badFd.Get(), (root / "b").string(), 0, sizes), ZipCrcError);
        EXPECT_FALSE(std::filesystem::exists(root / "b"));
        // Without the directory's size the copy runs off the end of the archive.
        EXPECT_EQ(Extract("c"), ZipReadError);
        EXPECT_FALSE(std::filesystem::exists(root / "c"));
        // So it does through a window's worth and more of archive after the
        // member (each read still one window).
        SaveEntries({e, Entry::Stored("long", std::string(100000, 'L'))});
        EXPECT_EQ(Extract("d"), ZipReadError);
        EXPECT_FALSE(std::filesystem::exists(root / "d"));
    }
}

TEST_F(ExtractMemberTest, ReplacesAnExistingReadOnlyFile) {
    SaveEntries({Entry::Stored("a.txt", "new")});
    // Longer than the new content on purpose: writing over it without truncating would leave ",
    // longer content" behind "new".
    WriteFile(root / "a.txt", ToBytes("old, longer content"));
    // An ordinary user cannot open this file for writing, so success means that it was replaced,
    // and the writable result below belongs to the new file.
    std::filesystem::permissions(root / "a.txt", std::filesystem::perms::owner_read);
    ASSERT_EQ(Extract("a.txt"), ZipOk);
    EXPECT_EQ(ReadFile(root / "a.txt"), ToBytes("new"));
    EXPECT_TRUE(IsWritable(root / "a.txt"));
}

TEST_F(ExtractMemberTest, DestinationsAreUsedWholeWhateverTheirLength) {
    SaveEntries({Entry::Stored("x", "data")});
    // 300 characters below root, in folders of 99.
    std::string deep = root.string();
    for (const char c : {'a', 'b', 'c'})
        deep += "/" + std::string(99, c);
    // The folders are made beforehand, so only the length of the path is under test: three times a
    // '/' and 99 characters.
    fs::create_directories(deep);
    EXPECT_EQ(ExtractMember((root / "test.zip").string(), deep + "/x", 0), ZipOk);
    EXPECT_EQ(ReadFile(deep + "/x"), ToBytes("data"));
    // A name longer than the system takes fails as such, and makes nothing.
    const std::string tooLong = root.string() + "/" + std::string(NAME_MAX + 1, 'g');
    EXPECT_EQ(ExtractMember((root / "test.zip").string(), tooLong, 0), ZipNameTooLong);
    EXPECT_EQ(ExtractMember((root / "test.zip").string(), tooLong + "/x", 0), ZipNameTooLong);
    // Cuts the path to exactly NAME_MAX characters of the name, to show that no file or folder was
    // made under a shortened name.
    EXPECT_FALSE(fs::exists(tooLong.substr(0, root.string().size() + 1 + NAME_MAX)));
}

TEST_F(ExtractMemberTest, TwoCallsInARowBothSucceed) {
    SaveEntries({Entry::Stored("a", "1")});
    EXPECT_EQ(Extract("a"), ZipOk);
    EXPECT_EQ(Extract("b"), ZipOk);
}

TEST_F(ExtractMemberTest, ExtractionStartedFromThePumpIsBusy) {
    SaveEntries({Entry::Stored("a", "outer")});
    std::vector<ZipStatus> inner;
    // The hook calls Extract on the same reader while the outer call is still running, and
    // collects each status for checking afterwards.
    reader.SetHooks({[&] { inner.push_back(Extract("inner")); }, {}});
    EXPECT_EQ(Extract("a"), ZipOk);
    // The hook must go before the last Extract, or it would start inner extractions again and add
    // to the list.
    reader.SetHooks({});
    // Without this the loop below would pass on an empty list, proving nothing.
    ASSERT_FALSE(inner.empty());
    for (const ZipStatus status : inner)
        EXPECT_EQ(status, ZipBusy);
    EXPECT_FALSE(std::filesystem::exists(root / "inner"));
    EXPECT_EQ(Extract("after"), ZipOk);  // the outer call let go of Busy
}

TEST_F(ExtractMemberTest, ExceptionLeavesTheReaderFreeAndNoPartialFile) {
    SaveEntries({Entry::Stored("a", "data")});
    reader.SetHooks({[] { throw std::runtime_error("pump failed"); }, {}});
    EXPECT_THROW(Extract("a"), std::runtime_error);
    // Cleared so that the retry does not throw as well. It then succeeds only if the exception
    // released the reader.
    reader.SetHooks({});
    EXPECT_FALSE(std::filesystem::exists(root / "a"));
    EXPECT_EQ(Extract("a"), ZipOk);
    EXPECT_EQ(ReadFile(root / "a"), ToBytes("data"));
}

// --- Abort key ---------------------------------------------------------------------

TEST_F(ExtractMemberTest, AbortKeyHeldAtAPollStopsTheMember) {
    SaveEntries({Entry::Stored("big", std::string(400000, 'z'))});
    int polls = 0;
    reader.SetHooks({{}, [&] { return ++polls == 3; }});  // held down at the third poll only
    EXPECT_EQ(Extract("big"), ZipUserAbort);
    // Still 3 afterwards: the abort takes effect at once, without another poll.
    EXPECT_EQ(polls, 3);
    EXPECT_FALSE(std::filesystem::exists(root / "big"));

    polls = 0;
    reader.SetHooks({{}, [&] {
                         ++polls;
                         return false;  // pressed and released between polls: never seen
                     }});
    EXPECT_EQ(Extract("big"), ZipOk);
    // A block is about 8.2 percent of 400000 bytes, so each of the 13 changes the whole percent.
    // The last one holds 6784 bytes.
    EXPECT_EQ(polls, 13);  // once per whole-percent change: 13 blocks of 32768 bytes
}

// --- Data descriptors --------------------------------------------------------------

TEST(ReadDescriptorCrc, PlainSignedAndMidByte) {
    const uint32_t crc = 0x89ABCDEF;
    // The optional signature in front of a descriptor's CRC. As a CRC may have this very value,
    // seeing it does not settle which form is meant.
    const uint32_t signature = 0x08074B50;
    // Little-endian, as ZIP stores its numbers: 0x89ABCDEF becomes EF CD AB 89.
    const auto le = [](uint32_t v) {
        return Bytes{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                     static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
    };
    struct Case {
        const char* what;
        Bytes input;
        // The CRC of the extracted data, which the function uses to tell the two forms apart.
        uint32_t computed;
        unsigned preload;  // bits loaded and dropped before, as a decoder leaves them
        unsigned dropped;
        uint32_t expected;
    };
    const auto cat = [](Bytes a, const Bytes& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // The second and third cases read the same eight bytes. With 0x89ABCDEF computed, the first
    // word is skipped as a signature; with 0x08074B50 computed, that word is itself the CRC. In
    // the fourth, the 3 bits left of 0xAB must be discarded to reach a byte boundary. In the last
    // two, whole bytes already in the bit buffer must be used before the source is read further.
    const Case cases[] = {
        {"plain", cat(le(crc), le(7)), crc, 0, 0, crc},
        {"signed", cat(le(signature), le(crc)), crc, 0, 0, crc},
        {"plain CRC that looks like the signature", cat(le(signature), le(crc)), signature, 0, 0,
         signature},
        {"after 5 bits of a byte", cat({0xAB}, le(crc)), crc, 8, 5, crc},
        {"first byte already in the bit buffer", cat({0x00}, le(crc)), crc, 16, 8, crc},
        {"signed, signature half loaded", cat(le(signature), le(crc)), crc, 16, 0, crc},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemorySource source(c.input.data(), c.input.size());
        VectorSink sink;
        ExtractFrame frame(source, sink);
        frame.CompressedSize = SizeUnknown;
        // Loading comes before dropping, since only loaded bits can be dropped. With 16 loaded and
        // 8 dropped, the CRC's first byte, EF, is left waiting in the buffer.
        if (c.preload) frame.NeedBits(c.preload);
        if (c.dropped) frame.DropBits(c.dropped);
        EXPECT_EQ(ReadDescriptorCrc(frame, c.computed), c.expected);
    }
}

TEST_F(ExtractMemberTest, DeflatedMembersWithAndWithoutDescriptor) {
    const std::string text = "deflated text, deflated text, deflated text\n";
    // Unlike stored data, a deflate stream marks its own end, so Extract succeeds with a
    // descriptor even though it passes no directory sizes.
    for (const Descriptor d : {Descriptor::None, Descriptor::Plain, Descriptor::Signed}) {
        SCOPED_TRACE(static_cast<int>(d));
        Entry e = Entry::Deflated("d.txt", text);
        e.descriptor = d;
        // A second member behind it, so the descriptor is followed by more archive.
        SaveEntries({e, Entry::Stored("next", "x")});
        // Removes the previous round's output, so that the checks see only this round's. In the
        // first round there is none, which remove reports by returning false, not by an error.
        std::filesystem::remove(root / "d.txt");
        if (HasDecoder(8)) {
            EXPECT_EQ(Extract("d.txt"), ZipOk);
            EXPECT_EQ(ReadFile(root / "d.txt"), ToBytes(text));
        } else {
            EXPECT_EQ(Extract("d.txt"), ZipNotSupported);
            EXPECT_FALSE(std::filesystem::exists(root / "d.txt"));
        }
    }
}

}  // namespace
}  // namespace zip
