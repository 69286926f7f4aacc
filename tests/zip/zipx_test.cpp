// dravix-zipx, the reader's command line, run as a separate program.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "crypto_writer.h"
#include "unzip.h"
#include "zip_test_support.h"

namespace zip {
namespace {

using namespace zip::testing;

// Runs the built dravix-zipx as a child process and checks its exit status, both output streams
// and the files it leaves. A typical test builds an archive in memory, saves it under the
// temporary folder and passes its path to Run, which goes through the shell and hands back an
// Outcome. Two tests start the program by themselves: one needs a file size limit, the other a
// terminal, which Run withholds. The statuses expected here are 0 for success, 1 for a run that
// failed in whole or in part, and 2 for a wrong command line.
struct Outcome {
    int exitCode;
    std::string out;
    std::string err;
};

// The fixture's root is new for each test, so archives, captured output and extracted trees of
// different tests cannot meet. Save's default name is test.zip; a test that needs two archives at
// once must name one of them, or the second replaces the first.
class ZipxTest : public TempDirTest {
  protected:
    // Runs dravix-zipx with the arguments (each is quoted for the shell).
    Outcome Run(const std::vector<std::string>& args) {
        // DRAVIX_BIN_DIR must be a string literal, as it is joined with its neighbours at compile
        // time. The single quotes keep masks such as * from being expanded by the shell, and so an
        // argument must not contain a single quote itself.
        std::string command = "'" DRAVIX_BIN_DIR "/dravix-zipx'";
        for (const auto& a : args)
            command += " '" + a + "'";
        const auto out = root / "stdout.txt";
        const auto err = root / "stderr.txt";
        // No terminal on standard input: nothing is asked for.
        command += " </dev/null >'" + out.string() + "' 2>'" + err.string() + "'";
        // system waits for the command to end, so both capture files are complete when they are
        // read below.
        const int status = std::system(command.c_str());
        const Bytes o = ReadFile(out);
        const Bytes e = ReadFile(err);
        // The captures are removed once read, leaving root with what the test and the program put
        // there.
        std::filesystem::remove(out);
        std::filesystem::remove(err);
        // A status that is not a normal exit becomes -1, which equals none of the statuses the
        // tests expect.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                {o.begin(), o.end()},
                {e.begin(), e.end()}};
    }

    // A command line that dravix-zipx refuses, and what it says on stderr.
    struct Refusal {
        // At least two arguments are needed, since ExpectRefused builds its trace from the first
        // two.
        std::vector<std::string> args;
        std::string err;
    };
    // Each command line fails with exit status 1, prints nothing on stdout
    // and says its error on stderr.
    template <size_t N>
    void ExpectRefused(const Refusal (&cases)[N]) {
        // The array is taken by reference so that N is deduced from it and a plain braced table
        // can be passed. All cases run even after one has failed, and the trace tells which one it
        // was.
        for (const Refusal& c : cases) {
            SCOPED_TRACE(c.args[0] + " " + c.args[1]);
            Outcome o = Run(c.args);
            EXPECT_EQ(o.exitCode, 1);
            EXPECT_EQ(o.out, "");
            EXPECT_EQ(o.err, c.err);
        }
    }

    // Three members that differ in what matters to the tests: a stored one of 100 bytes, a
    // deflated one of 1000 in a folder, and a stored one of a single byte whose base name is
    // longer than one letter, so that ?.txt passes it by.
    std::string SaveSample() {
        Entry big = Entry::Deflated("dir/big.txt", std::string(1000, 'b'));
        return Save(BuildArchive(
            {Entry::Stored("a.txt", std::string(100, 'a')), big, Entry::Stored("keno.txt", "k")}));
    }
};

TEST_F(ZipxTest, ListPrintsOneTabSeparatedLinePerMatchingMember) {
    const std::string archive = SaveSample();
    // Compressed again with the same input and settings as the sample's member, so the expected
    // size follows the zlib in use instead of being a fixed number.
    const Bytes deflated = Deflate(Bytes(1000, 'b'));
    // The columns are name, uncompressed size, compressed size, method and ratio. A stored member
    // has equal sizes and a ratio of 0, as in a.txt with 100, 100, 0, 0.
    const std::string bigLine =
        "dir/big.txt\t1000\t" + std::to_string(deflated.size()) + "\t8\t" +
        std::to_string(CompressionRatio(static_cast<int32_t>(deflated.size()), 1000)) + "\n";
    Outcome all = Run({"list", archive});
    EXPECT_EQ(all.exitCode, 0);
    EXPECT_EQ(all.out, "a.txt\t100\t100\t0\t0\n" + bigLine + "keno.txt\t1\t1\t0\t0\n");
    EXPECT_EQ(all.err, "");
    // The upper-case mask must give the same three lines: case is ignored, and the member inside
    // dir/ matches too.
    Outcome masked = Run({"list", archive, "*.TXT"});
    EXPECT_EQ(masked.exitCode, 0);
    EXPECT_EQ(masked.out, "a.txt\t100\t100\t0\t0\n" + bigLine + "keno.txt\t1\t1\t0\t0\n");
    // A mask that matches nothing is a success with empty output, not an error.
    Outcome none = Run({"list", archive, "nothing*"});
    EXPECT_EQ(none.exitCode, 0);
    EXPECT_EQ(none.out, "");
    // With no entries, BuildArchive writes just the 22-byte end record, which still counts as a
    // readable archive.
    Outcome empty = Run({"list", Save(BuildArchive({}), "empty.zip")});
    EXPECT_EQ(empty.exitCode, 0);
    EXPECT_EQ(empty.out, "");
    EXPECT_EQ(empty.err, "");
}

TEST_F(ZipxTest, ListEscapesControlBytesAndBackslashes) {
    struct Case {
        std::string stored;
        std::string printed;
    };
    // Newline, tab and carriage return get their letter escapes, other control bytes three octal
    // digits: 0x07 becomes \007 and 0x7F becomes \177. The C1 control is escaped byte by byte,
    // 0xC2 as \302 and 0x9B as \233. A backslash is doubled so that a name containing one cannot
    // be mistaken for an escape. The literal with 0x9B is split because the hex escape would
    // otherwise take in the 2 after it.
    const Case cases[] = {
        {"plain.txt", "plain.txt"},
        {"\033[31mred\033[0m", "\\033[31mred\\033[0m"},
        {"forged\nline", "forged\\nline"},
        {"tab\there", "tab\\there"},
        {"cr\rhere", "cr\\rhere"},
        {"back\\slash", "back\\\\slash"},
        {"bell\a del\x7f", "bell\\007 del\\177"},
        {"csi \xC2\x9B"
         "2J",
         "csi \\302\\2332J"},            // U+009B, a C1 control
        {"caf\xC3\xA9", "caf\xC3\xA9"},  // other UTF-8 stays
    };
    std::vector<Entry> entries;
    std::string expected;
    for (const Case& c : cases) {
        // Members and expected lines are added in the same order, as the listing follows the order
        // of the archive.
        entries.push_back(Entry::Stored(c.stored, "x"));
        expected += c.printed + "\t1\t1\t0\t0\n";
    }
    Outcome listed = Run({"list", Save(BuildArchive(entries))});
    EXPECT_EQ(listed.exitCode, 0);
    EXPECT_EQ(listed.out, expected);
    for (const char c : listed.out) {
        // Plain char may be signed; without the cast the bytes of the accented letter would be
        // negative and fail the comparison with 0x20.
        const auto byte = static_cast<unsigned char>(c);
        EXPECT_TRUE(byte >= 0x20 || c == '\t' || c == '\n') << int{byte};
        EXPECT_NE(byte, 0x7F);
    }
}

TEST_F(ZipxTest, AnArchiveThatCannotBeReadIsToldInOneFormForBothCommands) {
    // Fifteen bytes, fewer than an end record takes, so this also covers a file too short to hold
    // one.
    const std::string text = Save(ToBytes("not an archive\n"), "text.txt");
    const std::string missing = (root / "missing.zip").string();
    const std::string dest = (root / "out").string();
    const Refusal cases[] = {
        {{"list", text}, "cannot open " + text + ": not a ZIP archive\n"},
        {{"extract", text, dest}, "cannot open " + text + ": not a ZIP archive\n"},
        {{"list", missing}, "cannot open " + missing + ": No such file or directory\n"},
        {{"extract", missing, dest}, "cannot open " + missing + ": No such file or directory\n"},
    };
    ExpectRefused(cases);
    // The destination must not be created before the archive has been opened successfully.
    EXPECT_FALSE(std::filesystem::exists(dest));
}

TEST_F(ZipxTest, ExtractPrintsTheFilesWritten) {
    const std::string archive = SaveSample();
    const std::string dest = (root / "out").string();
    // The question mark stands for exactly one character, so a.txt matches while keno.txt and
    // dir/big.txt do not.
    Outcome some = Run({"extract", archive, dest, "?.txt"});
    EXPECT_EQ(some.exitCode, 0);
    EXPECT_EQ(some.out, "1\n");
    EXPECT_EQ(some.err, "");
    EXPECT_EQ(ReadFile(root / "out/a.txt"), Bytes(100, 'a'));
    EXPECT_FALSE(std::filesystem::exists(root / "out/keno.txt"));

    // The same destination again: a.txt already exists, is written anew and is counted, which
    // makes 3 and not 2.
    Outcome all = Run({"extract", archive, dest});
    EXPECT_EQ(all.exitCode, 0);
    EXPECT_EQ(all.out, "3\n");
    EXPECT_EQ(ReadFile(root / "out/keno.txt"), ToBytes("k"));

    // Folder members are made, not counted.
    const std::string folders =
        Save(BuildArchive({Entry::Stored("d/", ""), Entry::Stored("d/e/", ""),
                           Entry::Stored("d/e/f.txt", "f")}),
             "folders.zip");
    Outcome made = Run({"extract", folders, dest});
    EXPECT_EQ(made.exitCode, 0);
    EXPECT_EQ(made.out, "1\n");
    EXPECT_TRUE(std::filesystem::is_directory(root / "out/d/e"));

    // Nothing to extract still prints a count and succeeds.
    Outcome empty = Run({"extract", Save(BuildArchive({}), "empty.zip"), dest});
    EXPECT_EQ(empty.exitCode, 0);
    EXPECT_EQ(empty.out, "0\n");
}

TEST_F(ZipxTest, EveryFailedMemberIsNamedAndTheExitStatusIsOne) {
    Entry crcBad = Entry::Stored("bad\ncrc.txt", "payload");
    // Flipping one bit of the recorded checksum leaves the data intact but makes the two disagree.
    // The newline in the name shows that messages escape names as the listing does.
    crcBad.crc ^= 1;
    Entry ppmd = Entry::Stored("big.bin", "x");
    ppmd.method = 98;
    Entry unknown = Entry::Stored("odd.bin", "x");
    unknown.method = 77;
    Entry aes = Entry::Stored("aes.bin", "x");
    // Method 99 marks AES. The entry has neither the encryption flag nor an AES extra field, yet
    // the missing password is what gets reported.
    aes.method = 99;
    Entry encrypted = Entry::Stored("secret.txt", "x");
    // Bit 0 marks an encrypted member. Run gives no terminal and no password file is named, so
    // there is no password to try.
    encrypted.flags = 1;
    Entry strong = Entry::Stored("strong.bin", "x");
    // Bit 0 is set as well, but the message must be that the scheme is unsupported, since asking
    // for a password would not help.
    strong.flags = 1 | 0x40;  // PKWARE's strong encryption
    // The good members stand first and last, so the count of 2 proves that extraction goes on past
    // the failures between them. The name of 256 letters is one more than the 255 bytes that
    // common file systems allow.
    const std::string archive = Save(BuildArchive({
        Entry::Stored("first.txt", "1"),
        crcBad,
        ppmd,
        unknown,
        aes,
        encrypted,
        strong,
        Entry::Stored("../up.txt", "x"),
        Entry::Stored("d/" + std::string(256, 'n'), "x"),
        Entry::Stored("last.txt", "2"),
    }));
    // Two jobs must give the same text as one: errors come out in archive order, whichever member
    // is finished first.
    for (const char* jobs : {"1", "2"}) {
        SCOPED_TRACE(jobs);
        const std::string dest = (root / (std::string("out") + jobs)).string();
        Outcome o = Run({"extract", "-j", jobs, archive, dest});
        EXPECT_EQ(o.exitCode, 1);
        EXPECT_EQ(o.out, "2\n");
        EXPECT_EQ(o.err,
                  "bad\\ncrc.txt: CRC-32 mismatch: the data are damaged\n"
                  "big.bin: PPMd is not supported\n"
                  "odd.bin: compression method 77 is not supported\n"
                  "aes.bin: encrypted: give the password with --password-file\n"
                  "secret.txt: encrypted: give the password with --password-file\n"
                  "strong.bin: PKWARE strong encryption is not supported\n"
                  "../up.txt: path leads outside the destination\n"
                  "d/" +
                      std::string(256, 'n') + ": file name too long\n");
        // The tree also shows that failed members leave nothing behind, neither a partial file nor
        // the folder d.
        EXPECT_EQ(TreeOf(dest), (std::vector<std::string>{"first.txt", "last.txt"}));
    }
}

TEST_F(ZipxTest, ExtractStopsAtTheMaximumSize) {
    const std::string archive = Save(BuildArchive(
        {Entry::Stored("a.txt", std::string(100, 'a')), Entry::Stored("b.txt", "bb")}));
    const std::string dest = (root / "out").string();
    // The limit covers the whole run, not one member: a.txt uses 100 of the 101 bytes, leaving 1
    // for the 2 bytes of b.txt.
    Outcome over = Run({"extract", "--max-size", "101", archive, dest});
    EXPECT_EQ(over.exitCode, 1);
    EXPECT_EQ(over.out, "1\n");
    EXPECT_EQ(over.err, "b.txt: output limit reached\n");
    // The member that hit the limit leaves no truncated file, and the one before it is kept.
    EXPECT_EQ(TreeOf(root / "out"), std::vector<std::string>{"a.txt"});
    // 100 + 2 is exactly 102, so reaching the limit is allowed and only going past it fails.
    Outcome fits = Run({"extract", "--max-size", "102", archive, dest, "*"});
    EXPECT_EQ(fits.exitCode, 0);
    EXPECT_EQ(fits.out, "2\n");
}

TEST_F(ZipxTest, WrongCommandLinesShowTheUsage) {
    // The rows are no command, missing operands, an unknown command, one operand too many, and bad
    // size limits. In the first --max-size row the option takes a.zip as its value. ExpectRefused
    // does not fit here: the status is 2, and the first two rows have fewer than two arguments.
    for (const auto& args :
         std::vector<std::vector<std::string>>{{},
                                               {"list"},
                                               {"extract", "a.zip"},
                                               {"unpack", "a.zip", "d"},
                                               {"list", "a", "b", "c"},
                                               {"extract", "--max-size", "a.zip", "d"},
                                               {"extract", "--max-size", "-1", "a.zip", "d"},
                                               {"extract", "--max-size", "1k", "a.zip", "d"}}) {
        Outcome o = Run(args);
        EXPECT_EQ(o.exitCode, 2);
        EXPECT_NE(o.err.find("usage: dravix-zipx list [-O CODEPAGE] ARCHIVE [MASK]"),
                  std::string::npos);
    }
}

TEST_F(ZipxTest, ASplitSetAndAFolderAreToldForWhatTheyAre) {
    const std::string split = DRAVIX_ZIP_TEST_DATA_DIR "/split-last.zip";
    const std::string folder = (root / "folder").string();
    std::filesystem::create_directories(folder);
    const std::string dest = (root / "out").string();
    const std::string splitText =
        ": this is the last part of a split archive; join the parts with zip -s 0\n";
    // The first part of a split set opens with the split signature and has
    // no end record; a later part before the last has neither, only its name.
    const Bytes whole = BuildArchive({Entry::Stored("n.txt", std::string(3000, 'n'))});
    Bytes first = {'P', 'K', 7, 8};
    first.insert(first.end(), whole.begin(), whole.begin() + 1000);
    const std::string firstPart = Save(first, "set.z01");
    // The same bytes under a neutral name: the opening signature alone must be enough.
    const std::string firstAnyName = Save(first, "first-part.bin");
    // These bytes are all the letter n, so the extension is the one clue, and it has to be
    // recognised in upper case.
    const std::string middle = Save(Bytes(whole.begin() + 1000, whole.begin() + 2000), "set.Z02");
    // One digit after the z does not make a part's name, so this gets the ordinary message.
    const std::string notSplit = Save(Bytes(1000, 'x'), "set.z1");
    const std::string partText =
        ": this is a part of a split archive; join the parts with zip -s 0\n";
    const Refusal cases[] = {
        {{"list", firstPart}, "cannot open " + firstPart + partText},
        {{"extract", firstPart, dest}, "cannot open " + firstPart + partText},
        {{"list", firstAnyName}, "cannot open " + firstAnyName + partText},
        {{"list", middle}, "cannot open " + middle + partText},
        {{"extract", middle, dest}, "cannot open " + middle + partText},
        {{"list", notSplit}, "cannot open " + notSplit + ": not a ZIP archive\n"},
        {{"list", split}, "cannot open " + split + splitText},
        {{"extract", split, dest}, "cannot open " + split + splitText},
        {{"list", folder}, "cannot open " + folder + ": it is a folder, not a ZIP archive\n"},
        {{"extract", folder, dest},
         "cannot open " + folder + ": it is a folder, not a ZIP archive\n"},
    };
    ExpectRefused(cases);
    EXPECT_FALSE(std::filesystem::exists(dest));
}

TEST_F(ZipxTest, FailuresToWriteSayWhatTheSystemSaid) {
    const std::string archive = Save(BuildArchive(
        {Entry::Stored("a/b.txt", "b"), Entry::Stored("c.txt", "c"),
         Entry::Stored("big.txt", std::string(20000, 'g')), Entry::Stored("link/d.txt", "d")}));
    for (const char* jobs : {"-j1", "-j3"}) {
        SCOPED_TRACE(jobs);
        const std::filesystem::path dest = root / (std::string("out") + jobs);
        // Obstacles are laid before the run: a folder where the file c.txt should go, a file where
        // the folder a is needed, and a link in place of the folder link. Of the four members
        // big.txt alone can be written, hence the count of 1.
        std::filesystem::create_directories(dest / "c.txt/inside");
        std::filesystem::create_directories(dest / "real");
        WriteFile(dest / "a", ToBytes("a file where a folder is needed"));
        std::filesystem::create_symlink("real", dest / "link");
        Outcome o = Run({"extract", jobs, archive, dest.string()});
        EXPECT_EQ(o.exitCode, 1);
        EXPECT_EQ(o.out, "1\n");
        // The system's texts are taken from strerror, so the test does not depend on how the C
        // library words them.
        EXPECT_EQ(o.err, "a/b.txt: cannot write the file: " + std::string(std::strerror(ENOTDIR)) +
                             "\n"
                             "c.txt: cannot write the file: " +
                             std::strerror(EISDIR) +
                             "\n"
                             "link/d.txt: a link to a folder stands in the way: link\n");
        // Nothing may be written through the link: d.txt would otherwise turn up in real.
        EXPECT_TRUE(std::filesystem::is_empty(dest / "real"));
        EXPECT_EQ(ReadFile(dest / "big.txt"), Bytes(20000, 'g'));
    }
    // A write that fails midway: past the shell's file size limit (8
    // blocks of 512 or 1024 bytes), with SIGXFSZ ignored, it fails with
    // EFBIG as a full disk fails with ENOSPC.
    const std::string dest = (root / "limited").string();
    // Left at its default, SIGXFSZ would kill the program before it could report anything; an
    // ignored signal stays ignored across exec. The limit comes to 4096 or 8192 bytes, and big.txt
    // has 20000, so it is passed with either block size.
    const std::string command =
        "ulimit -f 8 && trap '' XFSZ && exec '" DRAVIX_BIN_DIR "/dravix-zipx' extract -j1 '" +
        archive + "' '" + dest + "' big.txt 2>'" + (root / "err.txt").string() + "' >/dev/null";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    const Bytes err = ReadFile(root / "err.txt");
    EXPECT_EQ(std::string(err.begin(), err.end()),
              "big.txt: cannot write the file: " + std::string(std::strerror(EFBIG)) + "\n");
    // The part written before the failure must have been removed.
    EXPECT_FALSE(std::filesystem::exists(root / "limited/big.txt"));
}

TEST_F(ZipxTest, NamesInACodePageAndJobsWithoutASpace) {
    // The same four-letter word in CP866 and, below, in UTF-8. The CP866 bytes are not valid
    // UTF-8, since 0xE2 0xA5 would need another continuation byte and 0xE1 is not one, so they
    // have to be read through a code page.
    const std::string cp866 = "\xE2\xA5\xE1\xE2.txt";
    const std::string test = "\xD1\x82\xD0\xB5\xD1\x81\xD1\x82.txt";
    const std::string archive =
        Save(BuildArchive({Entry::Stored(cp866, "t"), Entry::Stored("plain.txt", "p")}));
    // Without -O such a name is read as CP437, where the same bytes are other characters: 0xE2 is
    // a Greek capital gamma, 0xA5 an N with tilde and 0xE1 a sharp s.
    Outcome cp437 = Run({"list", archive});
    EXPECT_EQ(cp437.exitCode, 0);
    EXPECT_EQ(cp437.out,
              "\xCE\x93\xC3\x91\xC3\x9F\xCE\x93.txt\t1\t1\t0\t0\nplain.txt\t1\t1\t0\t0\n");
    Outcome listed = Run({"list", "-O", "CP866", archive});
    EXPECT_EQ(listed.exitCode, 0);
    EXPECT_EQ(listed.out, test + "\t1\t1\t0\t0\nplain.txt\t1\t1\t0\t0\n");
    // The job count may be joined to -j or follow it as its own argument, and the options may come
    // in either order.
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"-j2", "-O", "CP866"}, {"-O", "CP866", "-j", "2"}}) {
        SCOPED_TRACE(options[0]);
        const std::string dest = (root / ("out" + options[0])).string();
        std::vector<std::string> args{"extract"};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(archive);
        args.push_back(dest);
        Outcome o = Run(args);
        EXPECT_EQ(o.exitCode, 0);
        EXPECT_EQ(o.out, "2\n");
        // Strings compare by unsigned bytes, so plain.txt sorts before the name that starts with
        // 0xD1.
        EXPECT_EQ(TreeOf(dest), (std::vector<std::string>{"plain.txt", test}));
    }
    // Refused are an unknown code page, a job count of zero, one that is not a number, a repeated
    // -j, -j with list, and -O without its value.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"list", "-O", "NO-SUCH-PAGE", archive},
                                               {"extract", "-j0", archive, "d"},
                                               {"extract", "-jx", archive, "d"},
                                               {"extract", "-j2", "-j2", archive, "d"},
                                               {"list", "-j2", archive},
                                               {"list", "-O"}}) {
        SCOPED_TRACE(args[1]);
        Outcome o = Run(args);
        EXPECT_EQ(o.exitCode, 2);
        EXPECT_NE(o.err.find("usage: dravix-zipx"), std::string::npos);
    }
    // The path is relative, and Run does not change folders, so a wrongly accepted command would
    // have made d in the test's own working folder.
    EXPECT_FALSE(std::filesystem::exists("d"));
}

// An archive of a plain member between a traditional-encrypted and an
// AES-256 (AE-2) one, both under "sesame".
Bytes EncryptedSample() {
    Entry traditional = Entry::Deflated("t.txt", std::string(5000, 't'));
    // The data are compressed first and encrypted afterwards. The last argument is the check byte,
    // the top byte of the CRC: a CRC of 0x12345678 would give 0x12. A reader compares it after
    // decrypting the member's header to notice a wrong password.
    traditional.payload = TraditionalEncrypt(traditional.payload, "sesame",
                                             static_cast<uint8_t>(traditional.crc >> 24));
    traditional.flags = 1;
    Entry aes = Entry::Stored("a.txt", "under AES");
    // Version 2, strength 3 for a 256-bit key, and 0 for the real method, stored. The strength
    // must agree with the one passed to AesEncrypt.
    const Bytes field = AesExtraField(2, 3, 0);
    aes.payload = AesEncrypt(aes.payload, "sesame", 3);
    aes.method = 99;
    aes.flags = 1;
    // AE-2 records a CRC of zero and leaves checking the data to the authentication code.
    aes.crc = 0;
    // The field goes into both headers, as the 99 there tells nothing of the key strength or the
    // real method. The size stays that of the plain text, because Stored set it before the payload
    // was replaced.
    aes.localExtra = field;
    aes.centralExtra = field;
    return BuildArchive({traditional, Entry::Stored("plain.txt", "open"), aes});
}

// An AES member's listed method is that of its data, from its AES field,
// not the 99 of its headers; the traditional-encrypted one keeps its own.
TEST_F(ZipxTest, ListShowsTheMethodOfAnAesMembersData) {
    Entry deflated = Entry::Deflated("d.txt", std::string(3000, 'd'));
    // Here it is version 1 with a 128-bit key around deflated data. AE-1 keeps the real CRC, so
    // the one set by Deflated is left alone.
    const Bytes field = AesExtraField(1, 1, 8);
    deflated.payload = AesEncrypt(deflated.payload, "sesame", 1);
    deflated.method = 99;
    deflated.flags = 1;
    deflated.localExtra = field;
    deflated.centralExtra = field;
    Bytes archive = EncryptedSample();
    const std::string path = Save(BuildArchive({deflated}), "d.zip");
    const Outcome one = Run({"list", path});
    EXPECT_EQ(one.exitCode, 0);
    std::string expected = "d.txt\t3000\t";
    // The compressed size is that of the encrypted payload, with what AES adds to it, and the
    // ratio is computed from the same number.
    expected += std::to_string(deflated.payload.size());
    expected += "\t8\t";
    expected +=
        std::to_string(CompressionRatio(static_cast<int64_t>(deflated.payload.size()), 3000));
    expected += "\n";
    EXPECT_EQ(one.out, expected);
    const Outcome sample = Run({"list", Save(archive)});
    EXPECT_EQ(sample.exitCode, 0);
    std::vector<std::string> methods;
    // Cuts the output into lines and keeps the name and the method of each. It relies on every
    // line ending in a newline.
    for (size_t at = 0; at < sample.out.size();) {
        const size_t end = sample.out.find('\n', at);
        const std::string line = sample.out.substr(at, end - at);
        size_t tab = 0;
        // Stepping past three tabs leaves tab at the start of the fourth column. In plain.txt, 4,
        // 4, 0, 0 that is index 14, which yields "plain.txt 0".
        for (int i = 0; i < 3; ++i)
            tab = line.find('\t', tab) + 1;
        methods.push_back(line.substr(0, line.find('\t')) + " " +
                          line.substr(tab, line.find('\t', tab) - tab));
        at = end + 1;
    }
    EXPECT_EQ(methods, (std::vector<std::string>{"t.txt 8", "plain.txt 0", "a.txt 0"}));
}

TEST_F(ZipxTest, PasswordFile) {
    const std::string archive = Save(EncryptedSample());
    struct Case {
        const char* what;
        std::string fileText;
        int exitCode;
        std::string out;
        std::string err;
        std::vector<std::string> tree;
    };
    const std::vector<std::string> all = {"a.txt", "plain.txt", "t.txt"};
    // The password is the first line without its line end, be that LF, CR LF or none. With a wrong
    // one both encrypted members fail by name while the plain one is still written, so the count
    // is 1.
    const Case cases[] = {
        {"the first line", "sesame\nnot this\n", 0, "3\n", "", all},
        {"a line ending in CR LF", "sesame\r\n", 0, "3\n", "", all},
        {"no line end", "sesame", 0, "3\n", "", all},
        {"a wrong password",
         "Sesame\n",
         1,
         "1\n",
         "t.txt: wrong password\na.txt: wrong password\n",
         {"plain.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = root / "pw";
        WriteFile(file, ToBytes(c.fileText));
        // Cleared between cases, so that files from an earlier success cannot hide a failure.
        // Between the two job counts the folder stays, and the second run writes over the first.
        fs::remove_all(root / "out");
        for (const char* jobs : {"-j1", "-j3"}) {
            Outcome o = Run({"extract", jobs, "--password-file", file.string(), archive,
                             (root / "out").string()});
            EXPECT_EQ(o.exitCode, c.exitCode);
            EXPECT_EQ(o.out, c.out);
            EXPECT_EQ(o.err, c.err);
            EXPECT_EQ(TreeOf(root / "out"), c.tree);
        }
    }
    EXPECT_EQ(ReadFile(root / "out" / "plain.txt"), ToBytes("open"));
    fs::remove_all(root / "out");
    // A password file that cannot be read stops before anything is written.
    const std::string missing = (root / "missing").string();
    Outcome o = Run({"extract", "--password-file", missing, archive, (root / "out").string()});
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "dravix-zipx: cannot read the password file " + missing +
                         ": No such file or directory\n");
    EXPECT_FALSE(fs::exists(root / "out"));
    // Only extract takes it, with a value, once.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"extract", "--password-file"},
             {"list", "--password-file", missing, archive},
             {"extract", "--password-file", missing, "--password-file", missing, archive, "d"}}) {
        // These must stop at the command line with status 2. Had the missing password file been
        // opened first, the status would have been 1, as above.
        EXPECT_EQ(Run(args).exitCode, 2);
    }
}

// On a terminal, the password is asked for without echo, once for the run.
TEST_F(ZipxTest, PasswordAskedOnTheTerminal) {
    const std::string archive = Save(EncryptedSample());
    const std::string dest = (root / "out").string();
    int master = -1;
    // The child gets a new terminal as its standard input, output and error, so prompt, messages
    // and count all arrive mixed at master.
    const pid_t child = ::forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    // If the program cannot be started, the child must leave at once and not go on running the
    // tests as a second copy. Its status of 127 then fails the check below.
    if (child == 0) {
        ::execl(DRAVIX_BIN_DIR "/dravix-zipx", "dravix-zipx", "extract", "-j2", archive.c_str(),
                dest.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Reads what the terminal shows until `until` is in it (or 20 s pass).
    std::string shown;
    const auto readUntil = [&](std::string_view until) {
        // At most 200 rounds of up to 100 ms each. The text collects in shown across calls, so the
        // later checks can search everything the terminal has displayed.
        for (int waited = 0; shown.find(until) == std::string::npos && waited < 200; ++waited) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            char buffer[256];
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            // On Linux, reading the master fails once the child's side is closed, so this ends the
            // wait early when the program has exited.
            if (n <= 0) break;
            shown.append(buffer, static_cast<size_t>(n));
        }
        return shown.find(until) != std::string::npos;
    };
    const std::string prompt = "password for " + archive + ": ";
    // Waiting for the prompt comes first: the modes read below mean something only once the
    // program is asking.
    EXPECT_TRUE(readUntil(prompt)) << shown;
    termios modes{};
    ASSERT_EQ(::tcgetattr(master, &modes), 0);
    EXPECT_EQ(modes.c_lflag & ECHO, 0u);  // not shown while typed
    // Six letters and the newline that completes the line for the waiting program.
    ASSERT_EQ(::write(master, "sesame\n", 7), 7);
    // The terminal turns the newline after the count into CR LF on output.
    EXPECT_TRUE(readUntil("3\r\n")) << shown;
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(master);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << shown;
    EXPECT_EQ(shown.find("sesame"), std::string::npos) << shown;
    // The first and the last occurrence coincide, so two encrypted members and two jobs share one
    // answer.
    EXPECT_EQ(shown.find(prompt), shown.rfind(prompt));  // asked once
    EXPECT_EQ(TreeOf(root / "out"), (std::vector<std::string>{"a.txt", "plain.txt", "t.txt"}));
    EXPECT_EQ(ReadFile(root / "out" / "a.txt"), ToBytes("under AES"));
}

}  // namespace
}  // namespace zip
