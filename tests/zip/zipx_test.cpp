// dravix-zipx, the reader's command line, run as a separate program.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include "unzip.h"
#include "zip_test_support.h"

namespace zip {
namespace {

using namespace zip::testing;

struct Outcome {
    int exitCode;
    std::string out;
    std::string err;
};

class ZipxTest : public TempDirTest {
  protected:
    // Runs dravix-zipx with the arguments (each is quoted for the shell).
    Outcome Run(const std::vector<std::string>& args) {
        std::string command = "'" DRAVIX_BIN_DIR "/dravix-zipx'";
        for (const auto& a : args)
            command += " '" + a + "'";
        const auto out = root / "stdout.txt";
        const auto err = root / "stderr.txt";
        command += " >'" + out.string() + "' 2>'" + err.string() + "'";
        const int status = std::system(command.c_str());
        const Bytes o = ReadFile(out);
        const Bytes e = ReadFile(err);
        std::filesystem::remove(out);
        std::filesystem::remove(err);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                {o.begin(), o.end()},
                {e.begin(), e.end()}};
    }

    std::string SaveSample() {
        Entry big = Entry::Deflated("dir/big.txt", std::string(1000, 'b'));
        return Save(BuildArchive(
            {Entry::Stored("a.txt", std::string(100, 'a')), big, Entry::Stored("keno.txt", "k")}));
    }
};

TEST_F(ZipxTest, ListPrintsOneTabSeparatedLinePerMatchingMember) {
    const std::string archive = SaveSample();
    const Bytes deflated = Deflate(Bytes(1000, 'b'));
    const std::string bigLine =
        "dir\\big.txt\t1000\t" + std::to_string(deflated.size()) + "\t8\t" +
        std::to_string(CompressionRatio(static_cast<int32_t>(deflated.size()), 1000)) + "\n";
    Outcome all = Run({"list", archive});
    EXPECT_EQ(all.exitCode, 0);
    EXPECT_EQ(all.out, "a.txt\t100\t100\t0\t0\n" + bigLine + "keno.txt\t1\t1\t0\t0\n");
    EXPECT_EQ(all.err, "");
    Outcome masked = Run({"list", archive, "*.TXT"});
    EXPECT_EQ(masked.exitCode, 0);
    EXPECT_EQ(masked.out, "a.txt\t100\t100\t0\t0\n" + bigLine + "keno.txt\t1\t1\t0\t0\n");
    Outcome none = Run({"list", archive, "nothing*"});
    EXPECT_EQ(none.exitCode, 0);
    EXPECT_EQ(none.out, "");
}

TEST_F(ZipxTest, ListFailureGoesToStandardError) {
    const std::string text = Save(ToBytes("not an archive\n"), "text.txt");
    Outcome o = Run({"list", text});
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "ZipNotArchive -12\n");
}

TEST_F(ZipxTest, ExtractPrintsTheCountOrTheStatus) {
    const std::string archive = SaveSample();
    const std::string dest = (root / "out").string();
    Outcome some = Run({"extract", archive, dest, "?.txt"});
    EXPECT_EQ(some.exitCode, 0);
    EXPECT_EQ(some.out, "1\n");
    EXPECT_EQ(ReadFile(root / "out/a.txt"), Bytes(100, 'a'));
    EXPECT_FALSE(std::filesystem::exists(root / "out/keno.txt"));

    // No mask: every member (the deflated one counts once a decoder is in).
    Outcome all = Run({"extract", archive, dest});
    EXPECT_EQ(all.exitCode, 0);
    EXPECT_EQ(all.out, HasDecoder(8) ? "3\n" : "2\n");
    EXPECT_EQ(ReadFile(root / "out/keno.txt"), ToBytes("k"));

    const std::string text = Save(ToBytes("not an archive\n"), "text.txt");
    Outcome bad = Run({"extract", text, dest});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_EQ(bad.out, "-12 ZipNotArchive\n");
}

TEST_F(ZipxTest, ExtractStopsAtTheMaximumSize) {
    const std::string archive = Save(BuildArchive(
        {Entry::Stored("a.txt", std::string(100, 'a')), Entry::Stored("b.txt", "bb")}));
    const std::string dest = (root / "out").string();
    Outcome over = Run({"extract", "--max-size", "101", archive, dest});
    EXPECT_EQ(over.exitCode, 1);
    EXPECT_EQ(over.out, "-18 ZipOutputLimit\n");
    EXPECT_EQ(TreeOf(root / "out"), std::vector<std::string>{"a.txt"});
    Outcome fits = Run({"extract", "--max-size", "102", archive, dest, "*"});
    EXPECT_EQ(fits.exitCode, 0);
    EXPECT_EQ(fits.out, "2\n");
}

TEST_F(ZipxTest, WrongCommandLinesShowTheUsage) {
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
        EXPECT_NE(o.err.find("usage: dravix-zipx list ARCHIVE [MASK]"), std::string::npos);
    }
}

}  // namespace
}  // namespace zip
