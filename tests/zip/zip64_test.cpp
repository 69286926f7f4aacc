// ZIP64: the end record and its locator, the extra fields of the directory
// and the local headers, sizes beyond 4 GiB; archives of Info-ZIP's zip and
// hand-built ones.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <string>

#include "tests/zip/zip_test_support.h"
#include "zip/unzip.h"

namespace zip {
namespace {

using namespace zip::testing;

class Zip64Test : public TempDirTest {};

// The numbers 1 to `last`, each on its own line: Seq(3) is "1\n2\n3\n", and Seq(500) comes to 1892
// bytes (9 * 2 + 90 * 3 + 401 * 4). A `last` below 1 gives an empty string.
std::string Seq(int last) {
    std::string text;
    for (int i = 1; i <= last; ++i)
        text += std::to_string(i) + "\n";
    return text;
}

struct Listed {
    std::string name;
    int64_t size;
};

// Collects the name and size of each member record that ListArchive reports and drops records of
// other kinds. `status` is output only; members reported before a failure are still returned, so
// callers check both.
std::vector<Listed> ListOf(const std::string& archive, ZipStatus& status) {
    std::vector<Listed> listed;
    status = ListArchive(archive, "", [&](int32_t, const ReportRecord& r) {
                 if (r.Kind == RecordKind::Member) listed.push_back({r.Name, r.Size});
             }).Status;
    return listed;
}

TEST_F(Zip64Test, ArchivesOfInfoZipWithZip64Forced) {
    const std::string data = DRAVIX_ZIP_TEST_DATA_DIR;
    struct Case {
        const char* file;
        std::vector<std::pair<std::string, std::string>> members;  // name, content
    };
    const Case cases[] = {
        {"fz.zip",
         {{"a.txt", "hello\n"}, {"run.sh", "#!/bin/sh\necho hi\n"}, {"n3k.txt", Seq(3000)}}},
        {"fzs.zip", {{"-", Seq(3000)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string archive = data + "/" + c.file;
        ZipStatus status = ZipOk;
        const std::vector<Listed> listed = ListOf(archive, status);
        EXPECT_EQ(status, ZipOk);
        // Fatal on a mismatch, because the loop below indexes `listed` by the position of the
        // expected member.
        ASSERT_EQ(listed.size(), c.members.size());
        const fs::path out = root / c.file;
        const ExtractResult result = ExtractMatching(archive, out.string(), "");
        EXPECT_EQ(result.Status, ZipOk);
        EXPECT_EQ(result.Failed, 0);
        EXPECT_EQ(result.Files, static_cast<int32_t>(c.members.size()));
        for (size_t i = 0; i < c.members.size(); ++i) {
            EXPECT_EQ(listed[i].name, c.members[i].first);
            EXPECT_EQ(listed[i].size, static_cast<int64_t>(c.members[i].second.size()));
            EXPECT_EQ(ReadFile(out / c.members[i].first), ToBytes(c.members[i].second));
        }
    }
    // The modes and the time of fz.zip's members.
    struct stat st {};
    ASSERT_EQ(::stat((root / "fz.zip/run.sh").c_str(), &st), 0);
    EXPECT_NE(st.st_mode & S_IXUSR, 0u);
    EXPECT_EQ(LastWriteTime(root / "fz.zip/a.txt"), 1588748889);  // 2020-05-06 07:08:09 UTC
}

TEST_F(Zip64Test, SizesInZip64FieldsOfTheLocalHeaderAndTheDirectory) {
    const std::string content = Seq(500);
    // A name long enough that the local header's extra field lies beyond the
    // reader's first read of the member: 16 folders of 250 characters.
    std::string longName;
    // 16 * 251 + 5 = 4021 characters in all. Each folder name stays below Linux's limit of 255
    // bytes, and the whole stays below its path limit of 4096, with little room left for the
    // folder in front.
    for (int i = 0; i < 16; ++i)
        longName += std::string(250, static_cast<char>('a' + i)) + "/";
    longName += "z.txt";
    for (const std::string& name : {std::string("z.txt"), longName}) {
        for (const bool deflated : {false, true}) {
            SCOPED_TRACE(::testing::Message()
                         << name.size() << (deflated ? " deflated" : " stored"));
            Entry e = deflated ? Entry::Deflated(name, content) : Entry::Stored(name, content);
            const uint64_t size = e.size;
            const uint64_t compressed = e.payload.size();
            // In ZIP, 0xFFFFFFFF in a 32-bit size field means that the real value is in the ZIP64
            // extra field.
            e.localSize = e.localCompressedSize = 0xFFFFFFFF;
            e.localExtra = Zip64Field({size, compressed});
            e.directorySize = e.directoryCompressedSize = 0xFFFFFFFF;
            e.recordedOffset = 0xFFFFFFFF;
            // The directory's field holds a third value, the header offset, because the 32-bit
            // offset is saturated as well. It is 0, as the only member starts the archive. The
            // order is fixed: size, compressed size, offset.
            e.centralExtra = Zip64Field({size, compressed, 0});
            Layout layout;
            layout.zip64 = true;
            const std::string archive = Save(BuildArchive({e}, layout));
            ZipStatus status = ZipOk;
            const std::vector<Listed> listed = ListOf(archive, status);
            ASSERT_EQ(listed.size(), 1u);
            EXPECT_EQ(listed[0].size, static_cast<int64_t>(content.size()));
            const fs::path out = root / "out";
            // All four passes extract to the same folder, so a file left by an earlier pass could
            // hide a failed extraction.
            fs::remove_all(out);
            const ExtractResult result = ExtractMatching(archive, out.string(), "");
            EXPECT_EQ(result.Status, ZipOk);
            EXPECT_EQ(result.Files, 1) << StatusName(result.LastFailure);
            EXPECT_EQ(ReadFile(out / fs::path(NativePath(name))), ToBytes(content));
        }
    }
}

TEST_F(Zip64Test, LocalAndDirectoryZip64SizesMustAgree) {
    Entry e = Entry::Stored("z.txt", "twelve bytes");
    // Only the local header uses ZIP64 here. The directory keeps its plain 32-bit sizes of 12, so
    // the reader has to compare values taken from two different places.
    e.localSize = e.localCompressedSize = 0xFFFFFFFF;
    e.localExtra = Zip64Field({13, 13});  // one more than the directory says
    const std::string archive = Save(BuildArchive({e}));
    const ExtractResult result = ExtractMatching(archive, (root / "out").string(), "");
    EXPECT_EQ(result.Failed, 1);
    EXPECT_EQ(result.LastFailure, ZipSizeError);
}

// The CRC-32 of n zero bytes, without reading them: doubled through zlib's
// crc32_combine.
uint32_t CrcOfZeros(uint64_t n) {
    const uint8_t zero = 0;
    uint32_t result = 0;  // of no bytes
    uint64_t have = 0;
    uint32_t power = static_cast<uint32_t>(::crc32(0, &zero, 1));  // of 2^k zeros
    // Goes through the bits of n from the lowest, with `power` the CRC of `length` zeros. For n =
    // 5, bit 0 appends one zero and bit 2 appends four. 5 GiB takes 33 passes.
    for (uint64_t length = 1; n != 0; n >>= 1, length <<= 1) {
        if (n & 1) {
            // The length passed is that of the second block, the zeros being appended. Joined to
            // the CRC of no bytes, 0, the first block keeps its own CRC.
            result = static_cast<uint32_t>(
                ::crc32_combine64(result, power, static_cast<z_off64_t>(length)));
            have += length;
        }
        // Two runs of `length` zeros make one of twice the length. This has to use `length` before
        // the loop header doubles it.
        power =
            static_cast<uint32_t>(::crc32_combine64(power, power, static_cast<z_off64_t>(length)));
    }
    return result;
}

// An archive of one stored member of `size` zero bytes, described by ZIP64
// records; the data are a hole in a sparse file, so the archive takes no
// room on disk.
void WriteSparseArchive(const fs::path& path, uint64_t size) {
    const std::string name = "zeros.bin";
    ArchiveWriter local;
    local.Put32(0x04034B50);
    local.Put16(45);
    local.Put16(0);
    local.Put16(0);
    local.Put32(kDosTime);
    local.Put32(CrcOfZeros(size));
    local.Put32(0xFFFFFFFF);
    local.Put32(0xFFFFFFFF);
    local.Put16(static_cast<uint32_t>(name.size()));
    // The extra field's length: a 4-byte header and two 8-byte sizes.
    local.Put16(20);
    local.Put(name);
    local.Put(Zip64Field({size, size}));
    // The data are counted but never put in the buffer: with a local header of 59 bytes (30 + 9 +
    // 20), the directory starts at 59 + size.
    const uint64_t directoryAt = local.bytes.size() + size;
    ArchiveWriter tail;
    tail.Put32(0x02014B50);
    tail.Put16((3u << 8) | 45);
    tail.Put16(45);
    tail.Put16(0);
    tail.Put16(0);
    tail.Put32(kDosTime);
    tail.Put32(CrcOfZeros(size));
    tail.Put32(0xFFFFFFFF);
    tail.Put32(0xFFFFFFFF);
    tail.Put16(static_cast<uint32_t>(name.size()));
    tail.Put16(20);
    tail.Put16(0);
    tail.Put16(0);
    tail.Put16(0);
    tail.Put32(0100644u << 16);
    // The header offset, 0, fits its 32-bit field, so the extra field below carries the two sizes
    // alone and is again 20 bytes long.
    tail.Put32(0);
    tail.Put(name);
    tail.Put(Zip64Field({size, size}));
    // Has to be taken here, while `tail` holds only the directory entry; the end records go into
    // the same buffer next.
    const uint64_t directorySize = tail.bytes.size();
    const uint64_t recordAt = directoryAt + directorySize;
    tail.Put32(0x06064B50);
    // The record's size without its signature and this field itself: 56 - 12 = 44 bytes.
    tail.Put64(44);
    tail.Put16(45);
    tail.Put16(45);
    tail.Put32(0);
    tail.Put32(0);
    tail.Put64(1);
    tail.Put64(1);
    tail.Put64(directorySize);
    tail.Put64(directoryAt);
    tail.Put32(0x07064B50);
    tail.Put32(0);
    // The locator gives the position of the ZIP64 end record, which follows the directory
    // directly.
    tail.Put64(recordAt);
    tail.Put32(1);
    tail.Put32(0x06054B50);
    tail.Put(Bytes(4, 0));
    // Saturated counts, size and offset in the classic end record send the reader to the ZIP64 one
    // for the real values.
    tail.Put16(0xFFFF);
    tail.Put16(0xFFFF);
    tail.Put32(0xFFFFFFFF);
    tail.Put32(0xFFFFFFFF);
    tail.Put16(0);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // Fatal assertions need a function that returns void, and they leave only this function: the
    // calling test goes on.
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, local.bytes.data(), local.bytes.size(), 0),
              static_cast<ssize_t>(local.bytes.size()));
    // Writing far past the end of the file leaves a gap that reads back as zeros, which is the
    // member's data.
    ASSERT_EQ(::pwrite(fd, tail.bytes.data(), tail.bytes.size(), static_cast<off_t>(directoryAt)),
              static_cast<ssize_t>(tail.bytes.size()));
    ::close(fd);
}

// Above 2^32, so a size cut to 32 bits would show up as 1 GiB. The cast comes before the shift
// because 5 << 30 does not fit in an int.
constexpr uint64_t kFiveGiB = uint64_t{5} << 30;

TEST_F(Zip64Test, AMemberOfFiveGiBIsListedWhole) {
    const fs::path archive = root / "big.zip";
    WriteSparseArchive(archive, kFiveGiB);
    ZipStatus status = ZipOk;
    const std::vector<Listed> listed = ListOf(archive.string(), status);
    EXPECT_EQ(status, ZipOk);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].size, static_cast<int64_t>(kFiveGiB));
    // A cap below its size refuses it before anything is written.
    const ExtractResult capped =
        ExtractMatching(archive.string(), (root / "out").string(), "", uint64_t{1} << 20);
    // The 1 MiB cap is reported as the status of the whole run.
    EXPECT_EQ(capped.Status, ZipOutputLimit);
    EXPECT_FALSE(fs::exists(root / "out/zeros.bin"));
}

// Writes 5 GiB: only with DRAVIX_LARGE_TESTS=1 in the environment.
TEST_F(Zip64Test, AMemberOfFiveGiBIsExtractedWhole) {
    // Only the variable's presence counts: any value, even an empty one, runs the test.
    if (std::getenv("DRAVIX_LARGE_TESTS") == nullptr) GTEST_SKIP() << "DRAVIX_LARGE_TESTS unset";
    const fs::path archive = root / "big.zip";
    WriteSparseArchive(archive, kFiveGiB);
    const ExtractResult result = ExtractMatching(archive.string(), (root / "out").string(), "");
    EXPECT_EQ(result.Status, ZipOk);
    EXPECT_EQ(result.Files, 1);
    EXPECT_EQ(fs::file_size(root / "out/zeros.bin"), kFiveGiB);
}

}  // namespace
}  // namespace zip
