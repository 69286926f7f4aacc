// The updater's reader of result archives: it never asks for a password,
// so an encrypted result member is told as encrypted and nothing of it is
// written, whatever the terminal.
#include <gtest/gtest.h>

#include "crypto_writer.h"
#include "updater/core/zipreader.h"
#include "zip_test_support.h"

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

}  // namespace
}  // namespace updater
