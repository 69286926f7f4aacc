// The third-party archives of tests/fixtures/zip (see NOTICE.md there): what
// listing and extraction give for every member. Members of a compressed
// method expect ZipNotSupported until that method's decoder is in the build,
// and their real outcome from then on, so the table holds for both.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "tests/zip/zip_test_support.h"
#include "zip/unzip.h"

namespace zip {
namespace {

using namespace zip::testing;
namespace fs = std::filesystem;

// Any failing status: damaged data may be reported more than one way.
constexpr int32_t kAnyFailure = INT32_MIN;

struct Member {
    std::string name;  // as listed, '\' between folders
    int32_t status;    // of ExtractMember
    uint32_t crc = 0;  // of the original file, when status is ZipOk
    uint32_t size = 0;
};

// A member whose outcome needs the method's decoder.
Member Decoded(uint16_t method, std::string name, int32_t status, uint32_t crc = 0,
               uint32_t size = 0) {
    if (!HasDecoder(method)) return {std::move(name), ZipNotSupported};
    return {std::move(name), status, crc, size};
}

struct Fixture {
    std::string file;  // under tests/fixtures/zip
    std::vector<Member> members;
};

// Names the case in test listings.
void PrintTo(const Fixture& fixture, std::ostream* out) {
    *out << fixture.file;
}

std::vector<Fixture> Fixtures() {
    const std::string test = "\xd1\x82\xd0\xb5\xd1\x81\xd1\x82.txt";  // UTF-8 name
    // A name in a DOS code page (CP866: "тест") whose Unicode path field, the
    // name it is read as, holds it read as CP437 (OemNameTest).
    const std::string oem = "\xce\x93\xc3\x91\xc3\x9f\xce\x93.txt";  // "ΓÑßΓ.txt"
    return {
        {"corrupt/invalidDeflate.zip", {Decoded(8, "text.txt", kAnyFailure)}},
        {"deflate/Zip.deflate.dd-.zip",
         {Decoded(8, test, ZipOk, 0x9BD160FA, 15498),
          Decoded(8, "exe\\test.exe", ZipOk, 0xCFB109C8, 45056),
          Decoded(8, "jpg\\test.jpg", ZipOk, 0x088814E3, 40372)}},
        {"deflate/empty-files-and-folders.zip",
         {{"Empty1", ZipOk, 0, 0},
          {"Empty2", ZipOk, 0, 0},
          {"Dir1\\", ZipOk},
          {"Dir2\\", ZipOk},
          {"Fake1", ZipOk, 0xBAC62545, 4},
          {"Fake2", ZipOk, 0xBAC62545, 4},
          {"Internal.zip", ZipOk, 0xC524987B, 170}}},
        {"deflate/cm-default.zip",
         {Decoded(8, "compressible", ZipOk, 0x9E3AD85A, 14),
          {"uncompressible", ZipOk, 0xFEEAE476, 14},
          Decoded(8, "large-compressible", ZipOk, 0x833E391A, 8200),
          Decoded(8, "large-uncompressible", ZipOk, 0x85E5C168, 8200)}},
        // Descriptors with their signature; a directory member needs no decoder.
        {"deflate/dataDescriptor.zip",
         {Decoded(8, "empty.file", ZipOk, 0, 0),
          {"emptydir\\", ZipOk},
          Decoded(8, "first.txt", ZipOk, 0xE4B73979, 34),
          Decoded(8, "notempty\\second.txt", ZipOk, 0xD1D2844E, 34)}},
        {"legacy/SHRUNK.ZIP",
         {Decoded(1, "TEST1.XML", ZipOk, 0x393A497A, 76),
          Decoded(1, "TEST2.XML", ZipOk, 0xD19ABF92, 81)}},
        {"legacy/Zip.implode.zip",
         {Decoded(6, "EXE\\TEST.EXE", ZipOk, 0xCFB109C8, 45056),
          {"JPG\\TEST.JPG", ZipOk, 0x088814E3, 40372},
          Decoded(6, oem, ZipOk, 0x9BD160FA, 15498)}},
        {"legacy/Zip.reduce1.zip",
         {Decoded(1, "TECT.TXT", ZipOk, 0x9BD160FA, 15498),
          {"TEST.EXE", ZipNotSupported},  // reduced (method 2)
          {"TEST.JPG", ZipNotSupported}}},
        {"legacy/Zip.shrink.zip",
         {Decoded(1, "TECT.TXT", ZipOk, 0x9BD160FA, 15498),
          Decoded(1, "TEST.EXE", ZipOk, 0xCFB109C8, 45056),
          {"TEST.JPG", ZipOk, 0x088814E3, 40372}}},
        {"legacy/imploding-4Kdict-2trees.zip", {Decoded(6, "HEADER.TXT", ZipOk, 0x3222D8C7, 818)}},
        {"legacy/imploding-8Kdict-3trees.zip",
         {Decoded(6, "LICENSE.TXT", ZipOk, 0x495FC599, 11560)}},
        {"legacy/moby.zip", {{"README", ZipNotSupported}}},  // method 7
        {"refuse/COMPRESS-380-dd.zip",
         {Decoded(9, "META-INF\\MANIFEST.MF", ZipOk, 0xEE027FB2, 25),
          Decoded(8, "test2.xml", ZipOk, 0xCE356C1C, 82),
          Decoded(8, "test1.xml", ZipOk, 0x0F54EACB, 610),
          Decoded(8, ".classpath", ZipOk, 0xF344BD4B, 424),
          Decoded(8, ".project", ZipOk, 0x335AE440, 389)}},
        {"refuse/bzip2-zip.zip", {Decoded(12, "lots-of-as", ZipOk, 0xE2146A55, 42)}},
        {"refuse/encrypted_entries_mixed.zip",
         {{"file1-encrypted.txt", ZipEncrypted},
          {"file2-unencrypted.txt", ZipOk, 0x86108C96, 31},
          {"file3-encrypted.txt", ZipEncrypted},  // AES: method 99
          {"file4-unencrypted.txt", ZipOk, 0x21243B9E, 31}}},
        {"structure/Zip.LongComment.zip", {{"A Text File.txt", ZipOk, 0, 0}}},
        // 149-byte lead-in, offsets from the start of the file.
        {"structure/prepended.zip", {Decoded(8, "text.txt", ZipOk, 0x9FD79EA8, 1277)}},
        // 1024-byte stub, offsets from the archive's own start.
        {"structure/test_read_format_zip_sfx.bin",
         {{"file0", ZipOk, 0, 0}, {"build.sh", ZipOk, 0x7DEA58EA, 23}}},
    };
}

bool StopsTheRun(int32_t status) {
    return status == ZipReadError || status == ZipFormatError || status == ZipUserAbort ||
           status == ZipBusy || status == ZipOpenError;
}

class FixtureTest : public TempDirTest, public ::testing::WithParamInterface<Fixture> {
  protected:
    // The member's file as extracted under folder is the original.
    static void ExpectOriginal(const fs::path& folder, const Member& m) {
        const fs::path path = NativePath((folder.string() + "/") + m.name);
        if (m.name.ends_with('\\')) {
            EXPECT_TRUE(fs::is_directory(path)) << m.name;
            return;
        }
        const Bytes bytes = ReadFile(path);
        EXPECT_EQ(bytes.size(), m.size) << m.name;
        EXPECT_EQ(CrcOf(bytes), m.crc) << m.name;
    }
};

TEST_P(FixtureTest, ListAndExtract) {
    const Fixture& fixture = GetParam();
    const std::string archive = std::string(DRAVIX_FIXTURES_DIR) + "/zip/" + fixture.file;

    std::vector<std::string> listed;
    const ListResult listing = ListArchive(archive, "*.*", [&](int32_t, const ReportRecord& r) {
        if (r.Kind == RecordKind::Member) listed.push_back(r.Name);
    });
    std::vector<std::string> names;
    for (const Member& m : fixture.members)
        names.push_back(m.name);
    EXPECT_EQ(listing.Status, ZipOk);
    EXPECT_EQ(listing.Listed, static_cast<int32_t>(names.size()));
    EXPECT_EQ(listed, names);

    // Every member on its own, through the directory cursor.
    int64_t leadIn = -1;
    ASSERT_TRUE(IsZipArchive(archive, leadIn));
    DirCursor cursor;
    ASSERT_EQ(DirFindFirst(archive, cursor), ZipOk);
    std::vector<ZipStatus> statuses;
    const fs::path each = root / "each";
    Reader reader;
    size_t i = 0;
    do {
        ASSERT_LT(i, fixture.members.size());
        const Member& m = fixture.members[i++];
        SCOPED_TRACE(m.name);
        const ZipStatus status = reader.ExtractMember(
            cursor.Archive.Get(), each.string() + "\\" + cursor.Name, LocalHeaderPosition(cursor));
        if (m.status == kAnyFailure) {
            EXPECT_NE(status, ZipOk);
        } else {
            EXPECT_EQ(status, m.status) << StatusName(status);
        }
        statuses.push_back(status);
        if (status == ZipOk) ExpectOriginal(each, m);
    } while (DirFindNext(cursor) == ZipOk);
    EXPECT_EQ(i, fixture.members.size());

    // All at once: the same outcomes, up to the first member that stops the run.
    ExtractResult expected;
    size_t reached = 0;
    for (; reached < statuses.size(); ++reached) {
        if (StopsTheRun(statuses[reached])) {
            expected.Status = statuses[reached];
            break;
        }
        if (statuses[reached] == ZipOk) ++expected.Extracted;
    }
    const fs::path all = root / "all";
    const ExtractResult result = ExtractMatching(archive, all.string(), "");
    EXPECT_EQ(result.Status, expected.Status);
    EXPECT_EQ(result.Extracted, expected.Extracted);
    for (size_t k = 0; k < fixture.members.size(); ++k) {
        const Member& m = fixture.members[k];
        if (k < reached && statuses[k] == ZipOk) {
            ExpectOriginal(all, m);
        } else if (!m.name.ends_with('\\')) {
            EXPECT_FALSE(fs::exists(NativePath(all.string() + "/" + m.name))) << m.name;
        }
    }
}

class OemNameTest : public TempDirTest {};

TEST_F(OemNameTest, AUnicodePathFieldOutranksTheCodePage) {
    // Zip.implode.zip names its text in a DOS code page ("\xe2\xa5\xe1\xe2.txt":
    // "тест.txt" in CP866), and its writer added a Unicode path field with
    // that name read as CP437. The field's name is the one, whatever the code
    // page; without the field (its id changed), the code page reads it.
    const std::string fixture = std::string(DRAVIX_FIXTURES_DIR) + "/zip/legacy/Zip.implode.zip";
    Bytes withoutField = ReadFile(fixture);
    const Bytes field = {0x75, 0x70, 0x11, 0x00};  // id 0x7075, 17 bytes
    const Bytes entry = {'P', 'K', 1, 2};          // the first directory entry
    const auto directory =
        std::search(withoutField.begin(), withoutField.end(), entry.begin(), entry.end());
    const auto found = std::search(directory, withoutField.end(), field.begin(), field.end());
    ASSERT_NE(found, withoutField.end());
    *found = 0x76;  // an id nobody knows
    const std::string unknown = Save(withoutField, "no-field.zip");
    const std::string cp437 = "\xce\x93\xc3\x91\xc3\x9f\xce\x93.txt";  // "ΓÑßΓ.txt"
    const std::string test = "\xd1\x82\xd0\xb5\xd1\x81\xd1\x82.txt";   // "тест.txt"
    struct Case {
        std::string archive;
        std::string codePage;
        std::string name;
    };
    const Case cases[] = {
        {fixture, "", cp437},
        {fixture, "CP866", cp437},
        {unknown, "", cp437},
        {unknown, "CP866", test},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive + " " + c.codePage);
        std::vector<std::string> listed;
        EXPECT_EQ(ListArchive(
                      c.archive, "",
                      [&](int32_t, const ReportRecord& r) {
                          if (r.Kind == RecordKind::Member) listed.push_back(r.DisplayName);
                      },
                      c.codePage)
                      .Status,
                  ZipOk);
        EXPECT_EQ(listed, (std::vector<std::string>{"EXE/TEST.EXE", "JPG/TEST.JPG", c.name}));
        if (!HasDecoder(6)) continue;
        const fs::path out = root / ("out" + c.codePage + std::to_string(c.archive.size()));
        Reader reader;
        ASSERT_TRUE(reader.SetNameCodePage(c.codePage));
        const ExtractResult result = reader.ExtractMatching(c.archive, out.string(), "*.txt");
        EXPECT_EQ(result.Status, ZipOk);
        EXPECT_EQ(result.Files, 1);
        const Bytes text = ReadFile(out / c.name);
        EXPECT_EQ(text.size(), 15498u);
        EXPECT_EQ(CrcOf(text), 0x9BD160FAu);
    }
}

INSTANTIATE_TEST_SUITE_P(Archives, FixtureTest, ::testing::ValuesIn(Fixtures()),
                         [](const ::testing::TestParamInfo<Fixture>& param) {
                             std::string name;
                             for (const char c : param.param.file) {
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

}  // namespace
}  // namespace zip
