// Encrypted members: traditional PKWARE encryption and WinZip AES, with the
// right, a wrong and no password, over every method the reader decodes;
// archives built here (crypto_writer.h) and made by the peers (Info-ZIP's
// zip -P, 7zz -mem=..., in data/ and, where installed, made during the
// test).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/zip/crypto_writer.h"
#include "tests/zip/zip_test_support.h"
#include "zip/unzip.h"

namespace zip {
namespace {

using namespace zip::testing;

// The tests take wrong passwords close to this one, such as "Correct horse", which differs only in
// the case of its first letter. The space in it matters too: any command line that carries it has
// to quote it.
constexpr char kPassword[] = "correct horse";

// The two traditional schemes differ in the byte a password is checked against: the CRC's high
// byte, or the time's when a data descriptor follows the data. The two AES schemes differ in
// whether the CRC field is kept or set to 0.
enum class Scheme { Traditional, TraditionalDescriptor, Ae1, Ae2 };

// One way of encrypting a member; Encrypt applies it, and the name in what marks the failing case
// in a test's trace.
struct Wrapping {
    const char* what;
    Scheme scheme;
    int strength;  // AES only
};

// Tests also pick rows by index: 0 is traditional, 2 is AE-1 128, 4 is AE-1 256, 5 is AE-2 128 and
// 7 is AE-2 256. A row put in anywhere but at the end shifts these, and the tests would then check
// another scheme than they mean to.
const Wrapping kWrappings[] = {
    {"traditional", Scheme::Traditional, 0},
    {"traditional, data descriptor", Scheme::TraditionalDescriptor, 0},
    {"AE-1 128", Scheme::Ae1, 1},
    {"AE-1 192", Scheme::Ae1, 2},
    {"AE-1 256", Scheme::Ae1, 3},
    {"AE-2 128", Scheme::Ae2, 1},
    {"AE-2 192", Scheme::Ae2, 2},
    {"AE-2 256", Scheme::Ae2, 3},
};

// The member encrypted as the wrapping says, with password.
Entry Encrypt(Entry e, const Wrapping& w, std::string_view password = kPassword) {
    // Bit 0 marks the member as encrypted. It is added with OR because bits 1 and 2 may already
    // hold settings that implode and LZMA data need for decoding.
    e.flags |= 1;
    switch (w.scheme) {
        case Scheme::Traditional:
            // Without a descriptor the check byte is the CRC's top byte: a CRC of 0x16048B4B gives
            // 0x16.
            e.payload = TraditionalEncrypt(e.payload, password, static_cast<uint8_t>(e.crc >> 24));
            break;
        case Scheme::TraditionalDescriptor:
            // With a descriptor the CRC comes after the data, so the check byte is the high byte
            // of the 16-bit DOS time instead: a time of 0x6C3F gives 0x6C.
            e.descriptor = Descriptor::Signed;
            e.payload = TraditionalEncrypt(e.payload, password,
                                           static_cast<uint8_t>((e.dosTime & 0xFFFF) >> 8));
            break;
        case Scheme::Ae1:
        case Scheme::Ae2: {
            const uint16_t version = w.scheme == Scheme::Ae1 ? 1 : 2;
            // The field records the member's real compression method, so it must be built before
            // the method is overwritten with 99, the marker for AES. Built later, it would
            // describe AES inside AES.
            const Bytes field = AesExtraField(version, static_cast<uint8_t>(w.strength), e.method);
            e.payload = AesEncrypt(e.payload, password, w.strength);
            e.method = 99;
            // AE-2 relies on the authentication code alone and stores no CRC; AE-1 keeps the CRC
            // of the plain data, which is then checked as well.
            if (version == 2) e.crc = 0;
            // The field is appended, so extra fields the entry already has stay in place, and it
            // goes into both the local and the central header.
            e.localExtra.insert(e.localExtra.end(), field.begin(), field.end());
            e.centralExtra.insert(e.centralExtra.end(), field.begin(), field.end());
            break;
        }
    }
    return e;
}

// Extracts through a new Reader on each call, so no password or hook carries over from one
// extraction to the next.
class CryptoTest : public TempDirTest {
  protected:
    // Extracts the whole archive into root / "out" without emptying it first; a test that extracts
    // more than once clears the folder itself. With no password, none is set and no hook to ask
    // for one is given, so encrypted members fail. Each failure is appended to failed, if given,
    // in the order reported, and a list used again must be cleared by the caller. The append takes
    // no lock, so it relies on the hook's calls not overlapping when jobs is above 1.
    ExtractResult Extract(const std::string& archive, std::optional<std::string> password,
                          unsigned jobs = 1,
                          std::vector<std::pair<std::string, ZipStatus>>* failed = nullptr) {
        Reader reader;
        if (password) reader.SetPassword(*password);
        reader.SetHooks({{}, {}, [failed](std::string_view name, ZipStatus status) {
                             if (failed) failed->emplace_back(std::string(name), status);
                         }});
        return reader.ExtractMatching(archive, (root / "out").string(), "", std::nullopt, jobs);
    }
};

// Some 40 KB of fixed, repetitive text that deflate shrinks well. Each line pairs i with a number
// from 1 to 52: for i = 1, 7919 % 52 is 15, so the line reads "draw 1: 16".
const std::string kText = [] {
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += "draw " + std::to_string(i) + ": " + std::to_string(i * 7919 % 52 + 1) + "\n";
    return text;
}();

// Places the encrypted member between two open ones, so that a failure which ended the run or
// upset the next member would show in the file count and in the folder's tree.
TEST_F(CryptoTest, RightWrongAndNoPasswordForEachScheme) {
    for (const Wrapping& w : kWrappings) {
        for (const bool deflated : {false, true}) {
            SCOPED_TRACE(std::string(w.what) + (deflated ? ", deflated" : ", stored"));
            const Entry plain = deflated ? Entry::Deflated("secret.txt", kText)
                                         : Entry::Stored("secret.txt", kText);
            const std::string archive =
                Save(BuildArchive({Entry::Stored("open.txt", "not secret"), Encrypt(plain, w),
                                   Entry::Stored("after.txt", "also open")}));

            // The tree of the folder is compared below, so files left by the previous scheme would
            // spoil the result or hide a missing file.
            fs::remove_all(root / "out");
            ExtractResult r = Extract(archive, kPassword);
            EXPECT_EQ(r.Status, ZipOk);
            EXPECT_EQ(r.Files, 3);
            EXPECT_EQ(r.Failed, 0);
            EXPECT_EQ(ReadFile(root / "out" / "secret.txt"), ToBytes(kText));

            // A wrong password is told as such and leaves no file; the
            // others are extracted.
            fs::remove_all(root / "out");
            std::vector<std::pair<std::string, ZipStatus>> failed;
            // The traditional scheme checks one byte, which about one wrong password in 256 passes
            // by chance, and AES checks two. Another wrong password here could therefore get past
            // the check and fail later with a different status.
            r = Extract(archive, "Correct horse", 1, &failed);
            EXPECT_EQ(r.Status, ZipOk);
            EXPECT_EQ(r.Files, 2);
            // An ASSERT, not an EXPECT, since the next line indexes the list and must not run when
            // it is empty.
            ASSERT_EQ(failed.size(), 1u);
            EXPECT_EQ(failed[0].second, ZipBadPassword);
            EXPECT_EQ(TreeOf(root / "out"), (std::vector<std::string>{"after.txt", "open.txt"}));

            // No password: encrypted, and the others are extracted.
            fs::remove_all(root / "out");
            failed.clear();
            r = Extract(archive, std::nullopt, 1, &failed);
            EXPECT_EQ(r.Files, 2);
            ASSERT_EQ(failed.size(), 1u);
            EXPECT_EQ(failed[0].second, ZipEncrypted);
            EXPECT_EQ(TreeOf(root / "out"), (std::vector<std::string>{"after.txt", "open.txt"}));
        }
    }
}

// Flips one bit at chosen places of an AES member and expects ZipAuthError with no file left
// behind. The positions are worked out from the layout of the data: salt, two-byte password
// verifier, encrypted data, then a ten-byte authentication code.
TEST_F(CryptoTest, AuthenticationCodeIsCheckedBeforeAnythingIsWritten) {
    for (const Wrapping& w : kWrappings) {
        // Traditional encryption has no authentication code to damage.
        if (w.scheme != Scheme::Ae1 && w.scheme != Scheme::Ae2) continue;
        SCOPED_TRACE(w.what);
        const Entry e = Encrypt(Entry::Deflated("secret.txt", kText), w);
        const Bytes good = BuildArchive({e});
        // The member's data follow the 30 fixed bytes of the local header, the name and the local
        // extra field.
        const size_t data = LocalHeaderOffset(good, 0) + 30 + e.name.size() + e.localExtra.size();
        // The salt is 8, 12 or 16 bytes for strengths 1, 2 and 3, and the verifier adds 2:
        // strength 3 gives 4 + 12 + 2 = 18.
        const size_t saltAndVerifier = 4 + 4 * static_cast<size_t>(w.strength) + 2;
        struct Damage {
            const char* what;
            size_t at;
        };
        // The salt and the verifier are left alone: a change there would look like a wrong
        // password and never reach the authentication code. Offset 100 lies well inside the
        // encrypted data, as the deflated text is much longer than that.
        const Damage damages[] = {
            {"the code's last byte", data + e.payload.size() - 1},
            {"the code's first byte", data + e.payload.size() - 10},
            {"a byte of the encrypted data", data + saltAndVerifier + 100},
        };
        for (const Damage& d : damages) {
            SCOPED_TRACE(d.what);
            Bytes bad = good;
            bad[d.at] ^= 0x01;
            fs::remove_all(root / "out");
            std::vector<std::pair<std::string, ZipStatus>> failed;
            const ExtractResult r = Extract(Save(bad), kPassword, 1, &failed);
            EXPECT_EQ(r.Files, 0);
            ASSERT_EQ(failed.size(), 1u);
            EXPECT_EQ(failed[0].second, ZipAuthError);
            EXPECT_EQ(TreeOf(root / "out"), std::vector<std::string>{});
        }
    }
}

// Gives both schemes the same wrong CRC. The authentication code is right in both, as it covers
// the encrypted data and not the CRC, so only AE-1's own CRC check can fail. AE-2's stored 0 is no
// true CRC either, and the member must still extract.
TEST_F(CryptoTest, AeOneChecksTheCrcAndAeTwoHasNone) {
    Entry e = Entry::Stored("secret.txt", kText);
    e.crc ^= 1;  // a CRC the data do not have
    const Entry ae1 = Encrypt(e, kWrappings[2]);
    const Entry ae2 = Encrypt(e, kWrappings[5]);  // its CRC field is 0
    std::vector<std::pair<std::string, ZipStatus>> failed;
    ExtractResult r = Extract(Save(BuildArchive({ae1})), kPassword, 1, &failed);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].second, ZipCrcError);
    EXPECT_FALSE(fs::exists(root / "out" / "secret.txt"));
    fs::remove_all(root / "out");
    r = Extract(Save(BuildArchive({ae2})), kPassword);
    EXPECT_EQ(r.Files, 1);
    EXPECT_EQ(ReadFile(root / "out" / "secret.txt"), ToBytes(kText));
}

// Each case breaks one thing in a member named "a" and follows it with an intact one, which must
// still be extracted. Where the AES field is replaced, only the local copy changes; the central
// one still says strength 3 and method 0, so the expected status has to come from reading the
// local field.
TEST_F(CryptoTest, MalformedEncryptionFails) {
    Entry noField = Entry::Stored("a", "data");
    noField.method = 99;
    noField.flags = 1;
    Entry aesInAes = Encrypt(Entry::Stored("a", "data"), kWrappings[4]);
    aesInAes.localExtra = AesExtraField(2, 3, 99);
    Entry badStrength = Encrypt(Entry::Stored("a", "data"), kWrappings[4]);
    badStrength.localExtra = AesExtraField(2, 4, 0);
    Entry tooShort = Entry::Stored("a", "data");  // shorter than the 12-byte header
    tooShort.flags = 1;
    Entry ppmdInside = Encrypt(Entry::Stored("a", "data"), kWrappings[4]);
    ppmdInside.localExtra = AesExtraField(2, 3, 98);
    // What a traditional password that passes the check byte but is not
    // the member's gives: data that do not decode.
    Entry garbage = Entry::Stored("a", std::string(300, '\xFF'));
    // Read as deflate, the first byte 0xFF sets the final-block bit and block type 3, which is
    // reserved, so decoding stops at once. The password is the right one, which takes the member
    // past the check byte and on to the decoder.
    garbage.method = 8;
    garbage.size = 1000;
    garbage = Encrypt(garbage, kWrappings[0]);
    struct Case {
        const char* what;
        Entry entry;
        ZipStatus status;
    };
    const Case cases[] = {
        {"method 99 without an AES field", noField, ZipDataError},
        {"AES inside AES", aesInAes, ZipDataError},
        {"strength 4", badStrength, ZipDataError},
        {"data shorter than the header", tooShort, ZipDataError},
        {"PPMd inside AES", ppmdInside, ZipNotSupported},
        {"data that do not decode", garbage, ZipDataError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(root / "out");
        std::vector<std::pair<std::string, ZipStatus>> failed;
        const ExtractResult r = Extract(Save(BuildArchive({c.entry, Entry::Stored("after", "x")})),
                                        kPassword, 1, &failed);
        ASSERT_EQ(failed.size(), 1u);
        EXPECT_EQ(failed[0].second, c.status);
        EXPECT_FALSE(fs::exists(root / "out" / "a"));
        EXPECT_EQ(r.Status, ZipOk);  // the member fails alone
        EXPECT_TRUE(fs::exists(root / "out" / "after"));
    }
}

// Every member of archives of every method the reader decodes, its raw
// data encrypted in each scheme, gives the bytes of the plain member.
TEST_F(CryptoTest, EveryMethodDecodesUnderEachScheme) {
    const std::string data = DRAVIX_ZIP_TEST_DATA_DIR;
    const std::string fixtures = DRAVIX_FIXTURES_DIR "/zip";
    const std::vector<std::string> archives = {data + "/7zz-bzip2.zip",
                                               data + "/7zz-deflate64.zip",
                                               data + "/7zz-lzma.zip",
                                               data + "/python-lzma.zip",
                                               data + "/zstd-cli.zip",
                                               fixtures + "/legacy/Zip.shrink.zip",
                                               fixtures + "/legacy/Zip.implode.zip",
                                               fixtures + "/deflate/cm-default.zip"};
    // Collects the methods met, so that the check at the end fails if an archive is swapped for
    // one that no longer covers its method.
    std::set<uint16_t> methods;
    for (const std::string& path : archives) {
        SCOPED_TRACE(path);
        const Bytes archive = ReadFile(path);
        ASSERT_FALSE(archive.empty());
        DirCursor cursor;
        ASSERT_EQ(DirFindFirst(path, cursor), ZipOk);
        std::vector<Entry> plain;
        do {
            // Names ending in a backslash are folders, which have no data to encrypt.
            if (cursor.Name.ends_with('\\')) continue;
            const auto at = static_cast<size_t>(LocalHeaderPosition(cursor));
            // The name and extra lengths are little-endian 16-bit values at offsets 26 and 28.
            // They are read from the local header because its extra field may differ in length
            // from the central one: a 9-byte name and a 28-byte extra field put the data at 30 + 9
            // + 28 = 67 bytes past the header.
            const size_t dataAt = at + 30 + (archive[at + 26] | archive[at + 27] << 8) +
                                  (archive[at + 28] | archive[at + 29] << 8);
            Entry e;
            e.name = cursor.DisplayName;
            e.method = cursor.Method;
            // The mask also drops bit 3, so whether the rebuilt member has a data descriptor is
            // left to Encrypt and not taken from the source archive.
            e.flags = cursor.Flags & 6;  // implode's window and trees, LZMA's end marker
            e.payload.assign(archive.begin() + static_cast<long>(dataAt),
                             archive.begin() + static_cast<long>(dataAt + cursor.CompressedSize));
            e.size = static_cast<uint32_t>(cursor.UncompressedSize);
            // The CRC is little-endian at offset 14. The top byte is cast before the shift, since
            // shifting it by 24 as an int could run into the sign bit.
            e.crc = archive[at + 14] | archive[at + 15] << 8 | archive[at + 16] << 16 |
                    static_cast<uint32_t>(archive[at + 17]) << 24;
            if ((cursor.Flags & 8) != 0) {  // the CRC of the descriptor
                const size_t d = dataAt + cursor.CompressedSize;
                // The descriptor's four-byte signature, which begins with "PK", is optional; the
                // CRC comes right after it, or first when there is none.
                const size_t skip = archive[d] == 'P' && archive[d + 1] == 'K' ? 4 : 0;
                e.crc = archive[d + skip] | archive[d + skip + 1] << 8 |
                        archive[d + skip + 2] << 16 |
                        static_cast<uint32_t>(archive[d + skip + 3]) << 24;
            }
            methods.insert(e.method);
            plain.push_back(std::move(e));
        } while (DirFindNext(cursor) == ZipOk);
        DirClose(cursor);
        ASSERT_FALSE(plain.empty());
        fs::remove_all(root / "plain");
        // The rebuilt members must extract without a failure before any encryption, so that an
        // error in copying the data is not mistaken for one in decrypting them.
        const ExtractResult p =
            ExtractMatching(Save(BuildArchive(plain), "plain.zip"), (root / "plain").string(), "");
        ASSERT_EQ(p.Status, ZipOk);
        ASSERT_EQ(p.Failed, 0);
        for (const Wrapping& w : kWrappings) {
            SCOPED_TRACE(w.what);
            std::vector<Entry> encrypted;
            for (const Entry& e : plain)
                encrypted.push_back(Encrypt(e, w));
            fs::remove_all(root / "out");
            const ExtractResult r = Extract(Save(BuildArchive(encrypted)), kPassword);
            EXPECT_EQ(r.Status, ZipOk);
            EXPECT_EQ(r.Failed, 0);
            EXPECT_EQ(r.Files, p.Files);
            for (const Entry& e : plain)
                EXPECT_EQ(ReadFile(root / "out" / e.name), ReadFile(root / "plain" / e.name))
                    << e.name;
        }
    }
    // Stored, shrink, implode, deflate, deflate64, bzip2, LZMA and Zstandard, by their ZIP method
    // numbers.
    EXPECT_EQ(methods, (std::set<uint16_t>{0, 1, 6, 8, 9, 12, 14, 93}));
}

// Extracts a mix of intact, damaged, wrongly encrypted and open members with one job, then with 2,
// 4 and 8, and expects the same counts, files, bytes and failures each time.
TEST_F(CryptoTest, ParallelRunEqualsTheSerialOne) {
    std::vector<Entry> entries;
    for (int i = 0; i < 40; ++i) {
        // Cycles through the eight wrappings, while each text starts 97 characters further on, so
        // that members swapped between jobs would show as different bytes.
        const Wrapping& w = kWrappings[static_cast<size_t>(i) % std::size(kWrappings)];
        const std::string text = kText.substr(static_cast<size_t>(i) * 97);
        const std::string name = std::string("m").append(std::to_string(i));
        Entry e = i % 2 ? Entry::Deflated(name, text) : Entry::Stored(name, text);
        // Every seventh under another password, every fifth damaged.
        e = Encrypt(e, w, i % 7 == 3 ? "other" : kPassword);
        // The damage comes after the encryption, so it hits the encrypted data: AES members fail
        // authentication, traditional ones fail in decoding or at the CRC.
        if (i % 5 == 4) e.payload[e.payload.size() / 2] ^= 0x40;
        // Members 0, 11, 22 and 33 stay open. Of the rest, 6 have the other password and 8 are
        // damaged, with member 24 in both groups, so 13 should fail and 27 be extracted, well
        // clear of the limits checked below.
        entries.push_back(i % 11 == 0 ? Entry::Stored(name, text) : e);
    }
    const std::string archive = Save(BuildArchive(entries));
    std::vector<std::pair<std::string, ZipStatus>> serialFailed;
    const ExtractResult serial = Extract(archive, kPassword, 1, &serialFailed);
    const std::vector<std::string> serialTree = TreeOf(root / "out");
    std::vector<Bytes> serialBytes;
    for (const std::string& name : serialTree)
        serialBytes.push_back(ReadFile(root / "out" / name));
    EXPECT_GT(serial.Files, 20);
    EXPECT_GT(serial.Failed, 5);
    for (const unsigned jobs : {2u, 4u, 8u}) {
        SCOPED_TRACE(jobs);
        fs::remove_all(root / "out");
        std::vector<std::pair<std::string, ZipStatus>> failed;
        const ExtractResult r = Extract(archive, kPassword, jobs, &failed);
        EXPECT_EQ(r.Status, serial.Status);
        EXPECT_EQ(r.Files, serial.Files);
        EXPECT_EQ(r.Failed, serial.Failed);
        // The lists are compared in order, so failures must be reported in the serial run's order
        // however the jobs finish.
        EXPECT_EQ(failed, serialFailed);
        EXPECT_EQ(TreeOf(root / "out"), serialTree);
        for (size_t k = 0; k < serialTree.size(); ++k)
            EXPECT_EQ(ReadFile(root / "out" / serialTree[k]), serialBytes[k]);
    }
}

// Counts the calls of the password hook. One Reader takes the open archive first, which must not
// ask, and then two encrypted members in two schemes with four jobs, which must share a single
// answer.
TEST_F(CryptoTest, PasswordIsAskedOnceAndOnlyForAnEncryptedMember) {
    const std::string plainArchive = Save(BuildArchive({Entry::Stored("a", "open")}), "p.zip");
    const std::string archive =
        Save(BuildArchive({Encrypt(Entry::Stored("a", "one"), kWrappings[0]),
                           Encrypt(Entry::Stored("b", "two"), kWrappings[7])}));
    int asked = 0;
    Reader reader({{}, {}, {}, [&asked]() -> std::optional<std::string> {
                       ++asked;
                       return std::string(kPassword);
                   }});
    EXPECT_EQ(reader.ExtractMatching(plainArchive, (root / "o1").string(), "").Files, 1);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(reader.ExtractMatching(archive, (root / "o2").string(), "", std::nullopt, 4).Files,
              2);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(ReadFile(root / "o2" / "b"), ToBytes("two"));
    // No answer: the encrypted members fail, and it is not asked again.
    int refused = 0;
    // A refusal is remembered like an answer. Both members then fail as encrypted, not as having a
    // bad password, since no password was ever tried.
    Reader noAnswer({{}, {}, {}, [&refused]() -> std::optional<std::string> {
                         ++refused;
                         return std::nullopt;
                     }});
    const ExtractResult r = noAnswer.ExtractMatching(archive, (root / "o3").string(), "");
    EXPECT_EQ(r.Failed, 2);
    EXPECT_EQ(r.LastFailure, ZipEncrypted);
    EXPECT_EQ(refused, 1);
}

// Archives of the peers: checked in (data/README.md) and, where the tools
// are installed, made now (Info-ZIP's zip -P writes a data descriptor, so
// its check byte is the time's; 7zz writes AE-2, and ZipCrypto with the
// CRC's check byte).
TEST_F(CryptoTest, PeersArchives) {
    const std::string data = DRAVIX_ZIP_TEST_DATA_DIR;
    for (const char* name : {"zip-P.zip", "7zz-aes256.zip", "7zz-zipcrypto.zip"}) {
        SCOPED_TRACE(name);
        fs::remove_all(root / "out");
        const ExtractResult r = Extract(data + "/" + name, "dravix");
        EXPECT_EQ(r.Status, ZipOk);
        EXPECT_EQ(r.Failed, 0);
        EXPECT_EQ(r.Files, 2);
        EXPECT_EQ(ReadFile(root / "out" / "hello.txt"), ToBytes("hello, encrypted world\n"));
        // Comparing the CRC stands in for keeping the whole expected text in the test.
        EXPECT_EQ(CrcOf(ReadFile(root / "out" / "draws.txt")), 0x16048B4Bu);
        fs::remove_all(root / "out");
        std::vector<std::pair<std::string, ZipStatus>> failed;
        Extract(data + "/" + name, "Dravix", 1, &failed);
        EXPECT_EQ(failed.size(), 2u);
        for (const auto& f : failed)
            EXPECT_EQ(f.second, ZipBadPassword);
    }

    const bool haveZip = std::system("zip -v >/dev/null 2>&1") == 0;
    const bool have7zz = std::system("7zz i >/dev/null 2>&1") == 0;
    // By now the checked-in archives have been tested; a skip here leaves out only those made on
    // the spot, though the whole test is then reported as skipped.
    if (!haveZip && !have7zz) GTEST_SKIP() << "neither zip nor 7zz is installed";
    const fs::path in = root / "in";
    fs::create_directories(in);
    WriteFile(in / "text.txt", ToBytes(kText));
    Bytes noise(100000);
    // A fixed seed makes the same noise on every run; the first byte is 0xDF. Bits 16 to 23 are
    // taken because the low bits of such a generator repeat after short periods. Noise hardly
    // compresses, which complements the repetitive text.
    uint32_t seed = 5;
    for (uint8_t& b : noise) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<uint8_t>(seed >> 16);
    }
    WriteFile(in / "noise.bin", noise);
    std::vector<std::string> commands;
    // OUT is a placeholder for the archive's path, replaced in the loop below. The password holds
    // a space, so it is quoted for the shell.
    if (haveZip) commands.push_back("zip -q -P 'p w' OUT text.txt noise.bin");
    if (have7zz) {
        // Five methods by four encryptions give 20 archives, each holding both files.
        for (const char* method : {"Copy", "Deflate", "Deflate64", "BZip2", "LZMA"}) {
            for (const char* em : {"AES128", "AES192", "AES256", "ZipCrypto"}) {
                commands.push_back(std::string("7zz a -tzip -mm=") + method + " -mem=" + em +
                                   " '-pp w' OUT text.txt noise.bin >/dev/null");
            }
        }
    }
    // Taken by value, as the placeholder is replaced in the copy while the trace keeps the short
    // form.
    for (std::string command : commands) {
        SCOPED_TRACE(command);
        const fs::path archive = root / "made.zip";
        // Both tools add to an archive that already exists, so the one from the previous command
        // has to go first.
        fs::remove(archive);
        command.replace(command.find("OUT"), 3, std::string("'").append(archive.string()) + "'");
        // Running inside the input folder stores the bare names text.txt and noise.bin, which are
        // looked up under "out" below.
        ASSERT_EQ(std::system(("cd '" + in.string() + "' && " + command).c_str()), 0);
        fs::remove_all(root / "out");
        const ExtractResult r = Extract(archive.string(), "p w", 3);
        EXPECT_EQ(r.Status, ZipOk);
        EXPECT_EQ(r.Failed, 0);
        EXPECT_EQ(ReadFile(root / "out" / "text.txt"), ToBytes(kText));
        EXPECT_EQ(ReadFile(root / "out" / "noise.bin"), noise);
    }
}

// The archives built here are what 7zz reads too.
TEST_F(CryptoTest, SevenZipReadsTheArchivesBuiltHere) {
    if (std::system("7zz i >/dev/null 2>&1") != 0) GTEST_SKIP() << "7zz is not installed";
    for (const Wrapping& w : kWrappings) {
        SCOPED_TRACE(w.what);
        const std::string archive =
            Save(BuildArchive({Encrypt(Entry::Deflated("secret.txt", kText), w)}));
        // The switch and the password are quoted as one argument because of the space, and -y
        // answers any prompt so that the run cannot wait for input.
        const std::string command = "cd '" + root.string() + "' && 7zz x -y -o7out '-p" +
                                    kPassword + "' '" + archive + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        EXPECT_EQ(ReadFile(root / "7out" / "secret.txt"), ToBytes(kText));
        // Cleared so that the next scheme cannot pass on this one's file.
        fs::remove_all(root / "7out");
    }
}

}  // namespace
}  // namespace zip
