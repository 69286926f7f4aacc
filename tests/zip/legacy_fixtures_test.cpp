// The real shrunk and imploded members of tests/fixtures/zip/legacy, written
// by the archivers of that era: each one decodes through a frame to exactly
// the size and CRC-32 of its central directory entry.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "explode.h"
#include "legacy_testkit.h"
#include "unshrink.h"

namespace zip {
namespace {

struct Archive {
    const char* file;
    std::set<std::string> members;    // the shrunk (1) and imploded (6) ones
    std::set<uint16_t> implodeKinds;  // flag bits 1 and 2 of the imploded ones
};

class LegacyFixtures : public ::testing::TestWithParam<Archive> {};

TEST_P(LegacyFixtures, EveryShrunkAndImplodedMemberMatchesItsDirectoryEntry) {
    const Archive& a = GetParam();
    const auto bytes =
        testkit::ReadFileBytes(std::string(DRAVIX_FIXTURES_DIR) + "/zip/legacy/" + a.file);
    std::set<std::string> decoded;
    std::set<uint16_t> kinds;
    for (const testkit::ArchiveMember& m : testkit::ReadArchiveMembers(bytes)) {
        if (m.method != 1 && m.method != 6) continue;
        SCOPED_TRACE(m.name);
        if (m.method == 6) kinds.insert(m.flags & 6);
        // From the member's data to the end of the archive, as the frame reads.
        const std::span<const uint8_t> data(bytes.data() + m.dataOffset,
                                            bytes.size() - m.dataOffset);
        testkit::RecordingSink sink;
        const auto result = testkit::DecodeWith(m.method == 1 ? Unshrink : Explode, data,
                                                {m.flags, static_cast<int32_t>(m.compressedSize),
                                                 static_cast<int32_t>(m.uncompressedSize)},
                                                sink);
        EXPECT_EQ(result.status, ZipOk);
        EXPECT_EQ(sink.bytes.size(), m.uncompressedSize);
        EXPECT_EQ(result.crc, m.crc);
        decoded.insert(m.name);
    }
    EXPECT_EQ(decoded, a.members);
    EXPECT_EQ(kinds, a.implodeKinds);
}

INSTANTIATE_TEST_SUITE_P(
    Archives, LegacyFixtures,
    ::testing::Values(Archive{"SHRUNK.ZIP", {"TEST1.XML", "TEST2.XML"}, {}},
                      Archive{"Zip.shrink.zip", {"TECT.TXT", "TEST.EXE"}, {}},
                      Archive{
                          "Zip.reduce1.zip", {"TECT.TXT"}, {}},  // its reduced members are not ours
                      Archive{"imploding-4Kdict-2trees.zip", {"HEADER.TXT"}, {0}},
                      Archive{"imploding-8Kdict-3trees.zip", {"LICENSE.TXT"}, {6}},
                      Archive{"Zip.implode.zip", {"EXE/TEST.EXE", "\xE2\xA5\xE1\xE2.txt"}, {0, 6}}),
    [](const auto& param) {
        std::string name;
        for (const char c : std::string(param.param.file))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

}  // namespace
}  // namespace zip
