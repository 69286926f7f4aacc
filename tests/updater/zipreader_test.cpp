// The updater's reader of result archives: it never asks for a password,
// so an encrypted result member is told as encrypted and nothing of it is
// written, whatever the terminal.
#include <gtest/gtest.h>

#include "tests/zip/crypto_writer.h"
#include "tests/zip/zip_test_support.h"
#include "updater/core/messages.h"
#include "updater/core/zipreader.h"

namespace updater {
namespace {

using namespace zip::testing;

class UpdaterZipReaderTest : public TempDirTest {};

TEST_F(UpdaterZipReaderTest, AnEncryptedResultIsToldAsEncrypted) {
    Entry member = Entry::Stored("loto9.txt", "1 01.01.2027 1 2 3 4 5 6\n");
    member.payload =
        TraditionalEncrypt(member.payload, "any", static_cast<uint8_t>(member.crc >> 24));
    member.flags = 1;
    const std::string archive = Save(BuildArchive({member}));
    ZipArchiveReader reader;
    EXPECT_EQ(reader.ExtractMatching(archive, root / "out", "loto9*.txt", {"loto9.txt"}, {}),
              ReaderStatus::Encrypted);
    EXPECT_FALSE(std::filesystem::exists(root / "out" / "loto9.txt"));
}

// A result member the reader cannot decode names its method in the run's
// message, taken from the reader's method table; encrypted members of every
// kind are told as encrypted, since the updater asks for no password.
TEST_F(UpdaterZipReaderTest, AMemberThatCannotBeReadNamesItsMethodOrItsEncryption) {
    const std::string draws = "1 01.01.2027 1 2 3 4 5 6\n";
    Entry ppmd = Entry::Stored("loto9.txt", draws);
    ppmd.method = 98;
    Entry unknown = Entry::Stored("loto9.txt", draws);
    unknown.method = 77;
    Entry aes = Entry::Stored("loto9.txt", draws);
    const Bytes field = AesExtraField(2, 3, 98);  // PPMd inside: still told as encrypted
    aes.payload = AesEncrypt(aes.payload, "any", 3);
    aes.method = 99;
    aes.flags = 1;
    aes.crc = 0;
    aes.localExtra = field;
    aes.centralExtra = field;
    Entry strong = Entry::Stored("loto9.txt", draws);
    strong.flags = 1 | 0x40;
    struct Case {
        const char* what;
        Entry member;
        ReaderStatus status;
        std::string message;
    };
    const std::string file = "Error - file loto9.txt in the archive ";
    const Case cases[] = {
        {"PPMd", ppmd, ReaderStatus::NotSupported, file + "cannot be read: PPMd is not supported."},
        {"an unknown method", unknown, ReaderStatus::NotSupported,
         file + "cannot be read: compression method 77 is not supported."},
        {"AES", aes, ReaderStatus::Encrypted, file + "is encrypted and cannot be read."},
        {"strong encryption", strong, ReaderStatus::Encrypted,
         file + "is encrypted and cannot be read."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string archive = Save(BuildArchive({c.member}));
        ZipArchiveReader reader;
        std::vector<std::string> listed;
        ASSERT_EQ(
            reader.ListArchive(archive, "loto9*.txt",
                               [&](const std::string& name, int64_t) { listed.push_back(name); }),
            ReaderStatus::Ok);
        EXPECT_EQ(listed, std::vector<std::string>{"loto9.txt"});
        const ReaderStatus status =
            reader.ExtractMatching(archive, root / "out", "loto9*.txt", {"loto9.txt"}, {});
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(ExtractMessage(status, "loto9.txt", (root / "out" / "loto9.txt").string(), false,
                                 Limits{}, reader.MethodOf("loto9.txt")),
                  c.message);
        EXPECT_FALSE(std::filesystem::exists(root / "out" / "loto9.txt"));
        // Without a listing first, the extraction lists the archive itself.
        ZipArchiveReader fresh;
        EXPECT_EQ(fresh.ExtractMatching(archive, root / "out", "loto9*.txt", {"loto9.txt"}, {}),
                  c.status);
        EXPECT_EQ(fresh.MethodOf("loto9.txt"), reader.MethodOf("loto9.txt"));
    }
    ZipArchiveReader none;
    EXPECT_EQ(none.MethodOf("loto9.txt"), "");
    EXPECT_EQ(ExtractMessage(ReaderStatus::NotSupported, "loto9.txt", "", false, Limits{}),
              file + "uses a compression method the updater cannot read.");
}

}  // namespace
}  // namespace updater
