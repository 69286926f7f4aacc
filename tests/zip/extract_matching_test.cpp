// The entry points: ListArchive and ExtractMatching, with the refusals of
// unsafe member names.
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/zip/zip_test_support.h"
#include "zip/unzip.h"

namespace zip {
namespace {

using namespace zip::testing;
namespace fs = std::filesystem;

// Builds small archives in memory, saves them under a temporary folder and runs the listing and
// extraction entry points on them. Outcomes are judged three ways: by the returned status and
// counters, by the callbacks received, and by what is on disk afterwards, read back as a tree of
// names, file contents and modes. Cases that need hooks drive a Reader directly; the others use
// the free functions. Damaged input is made by altering an Entry before it goes to BuildArchive,
// or the finished bytes before Save.
class EntryPointTest : public TempDirTest {};

// --- ListArchive -------------------------------------------------------------------

struct Call {
    // Zero on the calls made for members; on the closing totals call, the number of members
    // listed.
    int32_t count;
    // Held by value, because the callback is only handed a reference and the checks run after the
    // listing has returned.
    ReportRecord record;
};

// Lists the archive, noting every callback.
ListResult ListInto(const std::string& path, std::string_view mask, std::vector<Call>& calls) {
    // Appends without clearing, so a caller that checks by index must pass an empty vector.
    return ListArchive(path, mask, [&](int32_t n, const ReportRecord& r) {
        calls.push_back({n, r});
    });
}

TEST_F(EntryPointTest, ListingCallsBackPerMemberThenWithTheTotals) {
    Entry a = Entry::Stored("a.txt", std::string(100, 'a'));
    // DOS bits: read-only (0x01) plus archive (0x20). The record must return them unchanged.
    a.externalAttributes = 0x21;
    Entry b = Entry::Deflated("sub/b.txt", std::string(1000, 'b'));
    b.dosTime = 0x52C37A35;
    Entry c = Entry::Stored("c.bin", "ccc");
    c.host = 3;  // Unix: no DOS attributes
    // The low byte would read as the DOS read-only bit if the host were ignored; the record's
    // attributes must come out as 0 instead.
    c.externalAttributes = 0x81A40001;
    const std::string path = Save(BuildArchive({a, b, c}));
    std::vector<Call> calls;
    // Listed counts members only, so it is 3 although the callback runs four times.
    EXPECT_EQ(ListInto(path, "*.*", calls).Listed, 3);
    ASSERT_EQ(calls.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(calls[i].count, 0);
        EXPECT_EQ(calls[i].record.Kind, RecordKind::Member);
        EXPECT_FALSE(calls[i].record.IsDirectory);
    }
    const ReportRecord& first = calls[0].record;
    EXPECT_EQ(first.Name, "a.txt");
    EXPECT_EQ(first.Size, 100);
    EXPECT_EQ(first.CompressedSize, 100);
    EXPECT_EQ(first.Method, 0);
    EXPECT_EQ(first.Attributes, 0x21);
    EXPECT_EQ(first.Time, static_cast<int32_t>(kDosTime));
    EXPECT_EQ(first.Ratio, 0);
    const ReportRecord& second = calls[1].record;
    // The record spells folders with a backslash, whatever separator the archive stores.
    EXPECT_EQ(second.Name, "sub\\b.txt");
    EXPECT_EQ(second.Method, 8);
    EXPECT_EQ(second.Time, 0x52C37A35);
    EXPECT_EQ(second.Size, 1000);
    // Taken from the built entry rather than written as a literal, since the deflated length
    // depends on the compressor.
    EXPECT_EQ(second.CompressedSize, static_cast<int64_t>(b.payload.size()));
    EXPECT_EQ(second.Ratio, CompressionRatio(static_cast<int32_t>(b.payload.size()), 1000));
    EXPECT_EQ(calls[2].record.Attributes, 0);

    const Call& last = calls[3];
    EXPECT_EQ(last.count, 3);
    EXPECT_EQ(last.record.Kind, RecordKind::Totals);
    // The totals record carries the archive's path as its name, and -1 for the time and attributes
    // that a sum cannot have.
    EXPECT_EQ(last.record.Name, path);
    EXPECT_EQ(last.record.Time, -1);
    EXPECT_EQ(last.record.Attributes, -1);
    EXPECT_EQ(last.record.Method, 0);
    // Stored members count at full size, 100 and 3 bytes, with the deflated payload between them.
    // The plain sizes give 100 + 1000 + 3 = 1103.
    const int64_t compressed = 100 + static_cast<int64_t>(b.payload.size()) + 3;
    EXPECT_EQ(last.record.Size, 1103);
    EXPECT_EQ(last.record.CompressedSize, compressed);
    EXPECT_EQ(last.record.Ratio, CompressionRatio(static_cast<int32_t>(compressed), 1103));
}

TEST_F(EntryPointTest, ListingCountsAndTotalsOnlyMatchingMembers) {
    const std::string path =
        Save(BuildArchive({Entry::Stored("loto9.txt", "12345"), Entry::Stored("keno.txt", "1"),
                           Entry::Stored("LOTO1.TXT", "123")}));
    std::vector<Call> calls;
    // The mask ignores case: loto*.txt takes LOTO1.TXT as well as loto9.txt.
    EXPECT_EQ(ListInto(path, "loto*.txt", calls).Listed, 2);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].record.Name, "loto9.txt");
    EXPECT_EQ(calls[1].record.Name, "LOTO1.TXT");
    EXPECT_EQ(calls[2].count, 2);
    // 5 + 3 bytes; the single byte of keno.txt must not enter the totals.
    EXPECT_EQ(calls[2].record.Size, 8);
}

TEST_F(EntryPointTest, MissingArguments) {
    // A good archive, so the refusals below can only come from the argument left empty or null.
    const std::string path = Save(BuildArchive({Entry::Stored("a", "1")}));
    EXPECT_EQ(ListArchive("", "*.*", [](int32_t, const ReportRecord&) {}).Status,
              ZipMissingArgument);
    EXPECT_EQ(ListArchive(path, "*.*", nullptr).Status, ZipMissingArgument);
    EXPECT_EQ(ExtractMatching("", root.string(), "*.*").Status, ZipMissingArgument);
    EXPECT_EQ(ExtractMatching(path, "", "*.*").Status, ZipMissingArgument);
}

TEST_F(EntryPointTest, ArchiveWithoutEndRecordIsADirectoryError) {
    Bytes bytes = BuildArchive({Entry::Stored("a", "1")});
    // An end record without a comment is 22 bytes long. Cutting just that leaves the member and
    // its central directory in place, but nothing that leads to them.
    bytes.resize(bytes.size() - 22);
    const std::string path = Save(bytes);
    EXPECT_EQ(ListArchive(path, "", [](int32_t, const ReportRecord&) {}).Status, ZipDirectoryError);
    EXPECT_EQ(ExtractMatching(path, (root / "out").string(), "").Status, ZipDirectoryError);
}

// --- ExtractMatching -----------------------------------------------------------------

TEST_F(EntryPointTest, ExtractsOnlyMatchingMembers) {
    const std::string path = Save(BuildArchive({Entry::Stored("loto9.txt", "six of fifty-two"),
                                                Entry::Stored("keno.txt", "keno"),
                                                Entry::Stored("dir/loto.txt", "in a folder")}));
    // dir/loto.txt is passed over: the mask has to match from the start of the stored name, not
    // just the part after the folder.
    EXPECT_EQ(ExtractMatching(path, (root / "out").string(), "loto*.txt").Extracted, 1);
    EXPECT_EQ(TreeOf(root / "out"), std::vector<std::string>{"loto9.txt"});
    EXPECT_EQ(ReadFile(root / "out/loto9.txt"), ToBytes("six of fifty-two"));
    // No mask: every member. Files already there are replaced.
    EXPECT_EQ(ExtractMatching(path, (root / "out").string(), "").Extracted, 3);
    // dir/ has no entry of its own in the archive; it is created because a member needs it.
    EXPECT_EQ(TreeOf(root / "out"),
              (std::vector<std::string>{"dir/", "dir/loto.txt", "keno.txt", "loto9.txt"}));
}

TEST_F(EntryPointTest, RelativeDestinationAndTheCurrentDirectoryStaysPut) {
    const std::string path =
        Save(BuildArchive({Entry::Stored("a/b/c.txt", "abc"), Entry::Stored("d/", "")}));
    fs::create_directory(root / "work");
    // The working directory belongs to the whole process, so it is saved here and put back before
    // the checks. The value for the check has to be read before that restore.
    const auto before = fs::current_path();
    fs::current_path(root / "work");
    const ExtractResult result = ExtractMatching(path, "out", "");
    const auto after = fs::current_path();
    fs::current_path(before);
    EXPECT_EQ(result.Status, ZipOk);
    // The file and the folder entry d/ count; the parents a/ and a/b/, made along the way, do not.
    EXPECT_EQ(result.Extracted, 2);
    EXPECT_EQ(after, root / "work");
    EXPECT_EQ(TreeOf(root / "work/out"),
              (std::vector<std::string>{"a/", "a/b/", "a/b/c.txt", "d/"}));
}

TEST_F(EntryPointTest, LongPathsAreUsedWholeNeverCut) {
    // An archive whose path is longer than 255 characters is still found.
    const fs::path deep = root / std::string(200, 'a');
    fs::create_directory(deep);
    // The length is split over two components of 200 and 64 characters, because a single name may
    // not exceed 255 on common file systems.
    const std::string archive = (deep / (std::string(60, 'b') + ".zip")).string();
    ASSERT_GT(archive.size(), 255u);
    WriteFile(archive, BuildArchive({Entry::Stored("x", "1")}));
    EXPECT_EQ(ListArchive(archive, "", [](int32_t, const ReportRecord&) {}).Listed, 1);
    // A destination folder of 258 characters: cut to 255 it would name
    // another folder; whole, it takes the member.
    const std::string folder = root.string() + "/" + std::string(257 - root.string().size(), 'd');
    ASSERT_EQ(folder.size(), 258u);
    EXPECT_EQ(ExtractMatching(archive, folder, "").Extracted, 1);
    EXPECT_EQ(ReadFile(folder + "/x"), ToBytes("1"));
}

TEST_F(EntryPointTest, MemberFailuresLetTheRunContinue) {
    Entry crcBad = Entry::Stored("crc.txt", "payload");
    // Flips one bit of the recorded checksum and leaves the data intact, so the mismatch can only
    // show once the content has been read.
    crcBad.crc ^= 1;
    Entry ppmd = Entry::Stored("ppmd.bin", "x");
    ppmd.method = 98;
    Entry encrypted = Entry::Stored("secret.txt", "x");
    // Bit 0 of the general purpose flags marks a member as encrypted.
    encrypted.flags = 1;
    // Order matters: "f" must be written as a file before f/inside.txt asks for a folder there,
    // and last.txt comes after all the failures to prove that the run went on. Of the eleven
    // entries, three succeed and eight fail.
    const std::string path = Save(BuildArchive({
        Entry::Stored("first.txt", "1"),
        crcBad,                                     // ZipCrcError
        ppmd,                                       // ZipNotSupported
        encrypted,                                  // ZipEncrypted
        Entry::Stored("f", "a file"),               //
        Entry::Stored("f/inside.txt", "x"),         // ZipWriteError: f is not a folder
        Entry::Stored("../escape.txt", "x"),        // unsafe name
        Entry::Stored(std::string(256, 'n'), "x"),  // a name over NAME_MAX
        Entry::Stored("d/" + std::string(256, 'n') + "/x", "x"),  // a folder's too
        Entry::Stored("", "x"),                                   // no name
        Entry::Stored("last.txt", "2"),
    }));
    std::vector<std::pair<std::string, ZipStatus>> failed;
    // Filled in step with failed, so the same index in both refers to the same member.
    std::vector<uint16_t> methods;
    Reader reader;
    reader.SetHooks({{}, {}, [&](std::string_view name, ZipStatus status) {
                         failed.emplace_back(name, status);
                         // Asked for inside the hook, while the failure being reported is still
                         // the current one; the next failing member would change the answer.
                         methods.push_back(reader.MemberFailure().Method);
                     }});
    const ExtractResult result = reader.ExtractMatching(path, (root / "out").string(), "");
    EXPECT_EQ(result.Status, ZipOk);
    EXPECT_EQ(result.Extracted, 3);
    EXPECT_EQ(result.Files, 3);
    EXPECT_EQ(result.Failed, 8);
    // The last member that failed, not the last one processed: last.txt succeeds afterwards and
    // does not reset it.
    EXPECT_EQ(result.LastFailure, ZipNoName);
    const std::vector<std::pair<std::string, ZipStatus>> expected = {
        {"crc.txt", ZipCrcError},
        {"ppmd.bin", ZipNotSupported},
        {"secret.txt", ZipEncrypted},
        {"f/inside.txt", ZipWriteError},
        {"../escape.txt", ZipUnsafePath},
        {std::string(256, 'n'), ZipNameTooLong},
        {"d/" + std::string(256, 'n') + "/x", ZipNameTooLong},
        {"", ZipNoName},
    };
    EXPECT_EQ(failed, expected);
    // Only ppmd.bin has a method other than stored, so 98 in second place shows that the details
    // belong to the member being reported.
    EXPECT_EQ(methods, (std::vector<uint16_t>{0, 98, 0, 0, 0, 0, 0, 0}));
    // Failed members leave nothing behind: no crc.txt, although its data was readable, and no d/
    // for the member whose folder name was too long.
    EXPECT_EQ(TreeOf(root / "out"), (std::vector<std::string>{"f", "first.txt", "last.txt"}));
    // The destination is root/out, so a followed "../" would have put the file here.
    EXPECT_FALSE(fs::exists(root / "escape.txt"));
}

TEST_F(EntryPointTest, ArchiveFailuresStopTheRunAndKeepWhatWasWritten) {
    const Entry first = Entry::Stored("first.txt", "kept");
    const Entry after = Entry::Stored("after.txt", "never reached");
    Entry noHeader = Entry::Stored("noheader.txt", "x");
    // Offset 1 lies inside the first member's local header, one byte past its signature, so the
    // signature check fails there.
    noHeader.recordedOffset = 1;  // not a local header
    Entry truncated = Entry::Stored("truncated.txt", "x");
    // Only the local header's size is changed, to far more than the bytes that remain in the file.
    truncated.localCompressedSize = 100000;  // runs off the end of the archive
    const Entry large = Entry::Stored("large.bin", std::string(100000, 'L'));
    struct Case {
        // Used both as the trace label and as the name of the output folder, which gives every
        // case a folder of its own.
        const char* what;
        Entry stopper;
        int32_t status;
    };
    const Case cases[] = {
        {"format error", noHeader, ZipFormatError},
        {"read error", truncated, ZipReadError},
        {"user abort", large, ZipUserAbort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Save(BuildArchive({first, c.stopper, after}));
        // Starts again at zero for each case. The hook tests the status first, so polls are
        // counted in the abort case only.
        int polls = 0;
        // The abort key is seen down at the second poll: the large member's first block.
        Reader reader({{}, [&] { return c.status == ZipUserAbort && ++polls == 2; }});
        const fs::path out = root / c.what;
        const ExtractResult result = reader.ExtractMatching(path, out.string(), "");
        EXPECT_EQ(result.Status, c.status);
        // Unlike a failed member, these errors end the run: after.txt is sound but is not
        // extracted.
        EXPECT_EQ(result.Extracted, 1);
        // The member that stopped the run leaves no partial file, not even large.bin, which was
        // aborted during its data.
        EXPECT_EQ(TreeOf(out), std::vector<std::string>{"first.txt"});
    }
}

TEST_F(EntryPointTest, StoredMembersWithDataDescriptors) {
    // As streaming writers make them: sizes and CRC after the data, with or
    // without the descriptor's signature.
    Entry plain = Entry::Stored("plain.txt", "no signature");
    plain.descriptor = Descriptor::Plain;
    Entry signed_ = Entry::Stored("signed.txt", "with signature");
    signed_.descriptor = Descriptor::Signed;
    // With no data, the descriptor directly follows the local header.
    Entry empty = Entry::Stored("empty.txt", "");
    empty.descriptor = Descriptor::Signed;
    const std::string path =
        Save(BuildArchive({plain, signed_, empty, Entry::Stored("last.txt", "z")}));
    EXPECT_EQ(ExtractMatching(path, (root / "out").string(), "").Extracted, 4);
    // An exact comparison, so descriptor bytes taken for content would show up as extra bytes at
    // the end.
    EXPECT_EQ(ReadFile(root / "out/plain.txt"), ToBytes("no signature"));
    EXPECT_EQ(ReadFile(root / "out/signed.txt"), ToBytes("with signature"));
    EXPECT_EQ(ReadFile(root / "out/empty.txt"), Bytes{});
    EXPECT_EQ(ReadFile(root / "out/last.txt"), ToBytes("z"));
}

TEST_F(EntryPointTest, ExtractionFromThePumpStopsAtOnceAsBusy) {
    // The two archives are saved under different names because both must exist at the same time.
    const std::string outer = Save(BuildArchive({Entry::Stored("outer.txt", "o")}), "outer.zip");
    const std::string inner = Save(
        BuildArchive({Entry::Stored("i1.txt", "1"), Entry::Stored("i2.txt", "2")}), "inner.zip");
    // Empty until the pump has run once; the hook tests it so that later pump calls do not start
    // another extraction.
    std::optional<ExtractResult> innerResult;
    Reader reader;
    reader.SetHooks({[&] {
                         if (!innerResult)
                             innerResult =
                                 reader.ExtractMatching(inner, (root / "in").string(), "");
                     },
                     {}});
    // The refused inner call must not disturb the run in progress, which still delivers its
    // member.
    EXPECT_EQ(reader.ExtractMatching(outer, (root / "out").string(), "").Extracted, 1);
    // Proves that the pump was called at all, and guards the dereferences below.
    ASSERT_TRUE(innerResult.has_value());
    EXPECT_EQ(innerResult->Status, ZipBusy);
    EXPECT_EQ(innerResult->Extracted, 0);
    // The busy refusal comes before any work on the destination, so not even the folder is
    // created.
    EXPECT_FALSE(fs::exists(root / "in"));
}

// A name is unsafe if it starts with either slash, if it starts with a letter and a colon, or if
// one of its components is exactly "..". Both slashes separate components. The test is on spelling
// and not on where the path ends up: a/b/../c is refused though it stays inside. Dots within a
// longer component are harmless, as in "..a" or "...", and so are a digit or two letters before a
// colon. The empty name passes here; extraction refuses it separately as ZipNoName.
TEST(IsUnsafeMemberName, Table) {
    struct Case {
        const char* name;
        bool unsafe;
    };
    const Case cases[] = {
        {"../x", true},      {"a/../../x", true}, {"..\\x", true}, {"/x", true},
        {"\\x", true},       {"C:\\x", true},     {"c:x", true},   {"..", true},
        {"a\\..", true},     {"a/b/../c", true},  {"x", false},    {"a\\b\\c.txt", false},
        {"..a\\b..", false}, {"a..b", false},     {"...", false},  {".\\x", false},
        {"1:x", false},      {"dir\\", false},    {"", false},     {"a:b\\c", true},
        {"ab:c", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsUnsafeMemberName(c.name), c.unsafe) << c.name;
}

TEST_F(EntryPointTest, UnsafeNamesNeverReachTheFileSystem) {
    // Unique enough that nothing of that name exists at the file system root.
    const std::string absolute = "/dravix-zip-test-absolute-" + std::to_string(::getpid());
    const std::vector<std::string> unsafe = {"../x",  "a/../../x", "..\\x",     absolute,
                                             "C:\\x", "../d/",     "a/../../y/"};
    std::vector<Entry> entries;
    // Names ending in a slash are folder entries and carry no data, so the refusal is tried on
    // folders as well as files.
    for (const auto& name : unsafe)
        entries.push_back(Entry::Stored(name, name.ends_with('/') ? "" : "evil"));
    entries.push_back(Entry::Stored("safe.txt", "fine"));
    const std::string path = Save(BuildArchive(entries));
    // The destination is two levels down, so "../x" and "a/../../x" would
    // land inside root where they can be seen.
    const fs::path dest = root / "dest" / "inner";
    for (const std::string mask : {"", "*", "*x"}) {
        SCOPED_TRACE(mask);
        // Removes the previous mask's output, so the tree checked below comes from this pass
        // alone.
        fs::remove_all(root / "dest");
        const ExtractResult result = ExtractMatching(path, dest.string(), mask);
        EXPECT_EQ(result.Status, ZipOk);
        EXPECT_EQ(result.Extracted, mask == "*x" ? 0 : 1);
        // The mask is applied before the name is judged: "*x" selects only ../x, a/../../x, ..\x
        // and C:\x, hence 4 failures. The other masks select all seven unsafe names.
        EXPECT_EQ(result.Failed, mask == "*x" ? 4 : 7);  // unsafe names fail, the run goes on
        EXPECT_EQ(result.LastFailure, ZipUnsafePath);
        // When every selected member is refused, the destination itself is not created; test.zip
        // is the archive saved in root.
        const std::vector<std::string> expected =
            mask == "*x" ? std::vector<std::string>{"test.zip"}
                         : std::vector<std::string>{"dest/", "dest/inner/", "dest/inner/safe.txt",
                                                    "test.zip"};
        EXPECT_EQ(TreeOf(root), expected);
        EXPECT_FALSE(fs::exists(absolute));
        EXPECT_FALSE(fs::exists(root / "x"));
    }
}

TEST_F(EntryPointTest, AttributesAfterExtraction) {
    // Takes the entry by value and returns the altered copy, so it can wrap a factory call inside
    // the list below.
    const auto withAttributes = [](Entry e, uint8_t host, uint32_t attributes) {
        e.host = host;
        e.externalAttributes = attributes;
        return e;
    };
    const std::string path = Save(BuildArchive({
        withAttributes(Entry::Stored("dir/", ""), 0, 0x10),
        withAttributes(Entry::Stored("dir/ro.txt", "read-only"), 0, 0x21),
        withAttributes(Entry::Stored("rw.txt", "writable"), 0, 0x20),
        withAttributes(Entry::Stored("unix.txt", "not DOS"), 3, 0x81B60001),
        // A read-only folder still takes its members.
        withAttributes(Entry::Stored("rodir/", ""), 0, 0x11),
        withAttributes(Entry::Stored("rodir/f.txt", "inside"), 0, 0x20),
    }));
    const fs::path out = root / "out";
    // A read-only file of a member's name is replaced (and then takes the
    // member's attributes).
    fs::create_directory(out);
    WriteFile(out / "rw.txt", ToBytes("older"));
    // Leaves the old file without write permission, so it has to be replaced rather than simply
    // opened for writing.
    fs::permissions(out / "rw.txt", fs::perms::owner_read);
    // Four files and two folder entries; folders count as extracted too.
    EXPECT_EQ(ExtractMatching(path, out.string(), "").Extracted, 6);
    EXPECT_TRUE(fs::is_directory(out / "dir"));
    EXPECT_FALSE(IsWritable(out / "dir/ro.txt"));
    EXPECT_EQ(ReadFile(out / "dir/ro.txt"), ToBytes("read-only"));
    // The new file is writable because 0x20 lacks the read-only bit; the old file's mode is not
    // carried over.
    EXPECT_TRUE(IsWritable(out / "rw.txt"));
    EXPECT_EQ(ReadFile(out / "rw.txt"), ToBytes("writable"));
    EXPECT_TRUE(IsWritable(out / "unix.txt"));  // its low byte is no DOS attribute
    // The entry's 0x11 includes the read-only bit, but it is not applied to a folder.
    EXPECT_TRUE(IsWritable(out / "rodir"));
    EXPECT_EQ(ReadFile(out / "rodir/f.txt"), ToBytes("inside"));
    // Extracting again replaces the read-only file as well.
    EXPECT_EQ(ExtractMatching(path, out.string(), "dir*").Extracted, 2);
    // "dir*" selects dir/ and dir/ro.txt but not rodir/, which only contains those letters. The
    // replacement file gets the read-only state again.
    EXPECT_FALSE(IsWritable(out / "dir/ro.txt"));
}

TEST_F(EntryPointTest, UnixModesAndExtendedTimesAreApplied) {
    const auto unix = [](Entry e, uint32_t mode) {
        e.host = 3;
        // Unix hosts keep the mode in the upper 16 bits; the low byte, where DOS attributes go,
        // stays zero.
        e.externalAttributes = mode << 16;
        return e;
    };
    Entry timed = unix(Entry::Stored("timed.txt", "t"), 0100644);
    // Gives this member a Unix time besides its DOS time, to show which of the two wins.
    timed.centralExtra = ExtendedTimeField(1600000000);
    const std::string path = Save(BuildArchive({
        unix(Entry::Stored("run.sh", "#!/bin/sh\n"), 0104775),  // setuid: never applied
        unix(Entry::Stored("secret", "s"), 0100600),
        unix(Entry::Stored("plain", "p"), 0000755),          // no file type: a file
        unix(Entry::Stored("link", "target.txt"), 0120777),  // a symlink: a plain file
        unix(Entry::Stored("private/", ""), 040750),
        unix(Entry::Stored("shared/", ""), 041777),               // sticky: never applied
        unix(Entry::Stored("private/inside.txt", "i"), 0100644),  // after its folder's mode
        timed,
    }));
    // The umask is process-wide. A fixed value makes the expected modes independent of the
    // environment, and it is restored right after the call so that other tests are unaffected.
    const mode_t before = ::umask(027);
    const ExtractResult result = ExtractMatching(path, (root / "out").string(), "");
    ::umask(before);
    EXPECT_EQ(result.Status, ZipOk);
    EXPECT_EQ(result.Extracted, 8);
    // The two folder entries count in Extracted but not in Files.
    EXPECT_EQ(result.Files, 6);
    const auto modeOf = [&](const char* name) {
        // lstat does not follow links, so a real symlink would show its own type here. The zeroed
        // struct makes the result 0 if the call fails.
        struct stat st {};
        EXPECT_EQ(::lstat((root / "out" / name).c_str(), &st), 0) << name;
        return st.st_mode;
    };
    // The setuid bit is dropped and the umask taken off: 0775 without 027 is 0750. The leading
    // 0100000 is the regular file type.
    EXPECT_EQ(modeOf("run.sh"), mode_t{0100750});
    EXPECT_EQ(modeOf("secret"), mode_t{0100600});
    EXPECT_EQ(modeOf("plain"), mode_t{0100750});
    // The symlink's 0777 is not used, as it would give 0750. 0640 is what an ordinary new file
    // gets: 0666 without 027.
    EXPECT_EQ(modeOf("link"), mode_t{0100640});
    EXPECT_EQ(ReadFile(root / "out/link"), ToBytes("target.txt"));
    EXPECT_EQ(modeOf("private"), mode_t{040750});
    // The sticky bit is dropped, and 0777 without 027 leaves 0750.
    EXPECT_EQ(modeOf("shared"), mode_t{040750});
    EXPECT_EQ(ReadFile(root / "out/private/inside.txt"), ToBytes("i"));
    // The extended time is in seconds since the Unix epoch and takes precedence over the DOS time.
    EXPECT_EQ(LastWriteTime(root / "out/timed.txt"), 1600000000);
    // Without an extended time, the DOS time is used and read as local time, since that format
    // carries no zone.
    EXPECT_EQ(LastWriteTime(root / "out/secret"), DosTimeAsLocal());
}

}  // namespace
}  // namespace zip
