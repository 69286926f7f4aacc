// Extraction on worker threads (ExtractMatching with jobs > 1, dravix-zipx -j)
// against the serial run, and the file-to-file copy of stored members
// against the read/write copy.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tests/zip/zip_test_support.h"
#include "zip/parallelinflate.h"
#include "zip/unzip.h"

namespace zip {
namespace {

using namespace zip::testing;
namespace fs = std::filesystem;

// Everything a run leaves under a folder: each path with its kind and mode,
// and a file's time, size and CRC-32.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
    // The map orders the items by path, so two snapshots compare equal whatever order the folder
    // iterator returned them in.
    std::map<std::string, std::string> items;
    // A run that wrote nothing may have left no folder at all. It then gives an empty map, which
    // equals that of another run that wrote nothing.
    if (!fs::exists(root)) return items;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        struct stat st {};
        // lstat describes the item itself, so a symbolic link would show up as a link and not as
        // the file it points to.
        EXPECT_EQ(::lstat(item.path().c_str(), &st), 0);
        // A folder's time is when it last changed; a file's, its member's.
        std::string what = std::to_string(st.st_mode);
        if (S_ISREG(st.st_mode)) {
            const Bytes bytes = ReadFile(item.path());
            what += " time " + std::to_string(st.st_mtime) + " size " +
                    std::to_string(bytes.size()) + " crc " + std::to_string(CrcOf(bytes));
        }
        // Paths are kept relative to root, so that trees under different destinations, such as
        // serial and jobs4, can be compared directly.
        items[fs::relative(item.path(), root).generic_string()] = what;
    }
    return items;
}

// A payload that differs from member to member.
std::string Text(int seed, size_t size) {
    std::string text(size, '\0');
    // The letters depend on seed and position alone, so a test can build the expected bytes again
    // by the same call. With seed 0 the text begins "aho": 0, 7 and 14 letters after 'a'. The i /
    // 97 term shifts the pattern by one letter every 97 bytes.
    for (size_t i = 0; i < size; ++i)
        text[i] = static_cast<char>('a' + (i * 7 + static_cast<size_t>(seed) * 13 + i / 97) % 26);
    return text;
}

// Flips four bits of the middle byte, for 9 bytes the one at index 4, and leaves the recorded
// CRC-32 and sizes alone, so the length is right and the checksum is not. The payload must not be
// empty, as index 0 would then be out of range. The entry is taken by value, so the caller's own
// stays whole.
Entry Corrupted(Entry e) {
    e.payload[e.payload.size() / 2] ^= 0x55;
    return e;
}

// Bit 0 of the external attributes is the MS-DOS read-only flag. The Unix mode bits in the upper
// half stay zero here.
Entry ReadOnly(Entry e) {
    e.externalAttributes = 0x01;
    return e;
}

// A member made on Unix with the given st_mode.
Entry WithMode(Entry e, uint32_t mode) {
    // In a ZIP directory, host 3 means Unix, where the upper 16 bits of the external attributes
    // hold st_mode. Mode 040755 is 0x41ED, so the field becomes 0x41ED0000.
    e.host = 3;
    e.externalAttributes = mode << 16;
    return e;
}

// Deflated data that give fewer bytes than the entry declares: the member
// fails with ZipSizeError after writing them.
Entry ShortDeflated(std::string name, size_t given, uint32_t declared) {
    Entry e = Entry::Deflated(std::move(name), Text(1, given));
    // Changed after the entry is built, so the payload and its CRC-32 still belong to the shorter
    // text. The caller must pass a declared size above the given one.
    e.size = declared;
    return e;
}

struct Case {
    const char* name;
    std::vector<Entry> entries;
    // The limit on the bytes the whole run may write. No value means no limit, which is not the
    // same as 0, a limit that the output cap cases use.
    std::optional<uint64_t> cap;
};

// Builds the archives that the serial and parallel runs are compared on. The order matters:
// TheCasesShowWhatTheyAreAbout takes entries 1, 2 and 4 by index and others by name, so a new case
// belongs after the first five.
std::vector<Case> Cases() {
    std::vector<Case> cases;
    {
        Case many{"many members in folders", {}, {}};
        for (int i = 0; i < 120; ++i) {
            // The remainders by 7 and 3 spread the 120 files over 21 folders. Neighbouring members
            // land in different folders, for example d0/s0/f0, d1/s1/f1, d2/s2/f2, d3/s0/f3.
            const std::string name = std::string("d").append(std::to_string(i % 7)) + "/s" +
                                     std::to_string(i % 3) + "/f" + std::to_string(i);
            many.entries.push_back(i % 2 == 0 ? Entry::Stored(name, Text(i, 100 + 37 * i))
                                              : Entry::Deflated(name, Text(i, 3000 + i)));
        }
        many.entries.push_back(ReadOnly(Entry::Stored("d1/readonly", "kept")));
        // No file lies below this folder, so it can only come from its own entry.
        many.entries.push_back(Entry::Stored("empty/", ""));
        cases.push_back(std::move(many));
    }
    // Of these seven entries the four named x and the first y are extracted. The second y is
    // corrupt and "../out" leads outside the destination. At the end x must hold "last", and y the
    // 5000 bytes of its first entry, since the failed one must not replace them.
    cases.push_back(
        {"the same name again, and failures between",
         {Entry::Stored("x", "first"), Entry::Deflated("y", Text(2, 5000)),
          Entry::Deflated("x", Text(3, 4000)), Corrupted(Entry::Stored("y", Text(4, 9))),
          Entry::Stored("x", "third"), Entry::Stored("../out", "no"), Entry::Stored("x", "last")},
         {}});
    // Which entry of each pair fails depends on which comes first in the archive, so workers that
    // finish in another order must not change the outcome. The last two names are two spellings of
    // the one path g/h.
    cases.push_back(
        {"a file where a folder is needed, and the other way round",
         {Entry::Stored("a", "file a"), Entry::Stored("a/b", "below a file"),
          Entry::Stored("c/d", "in c"), Entry::Stored("c", "over a folder"),
          Entry::Stored("e/", ""), Entry::Stored("e", "over e/"), Entry::Stored("f", "file f"),
          Entry::Stored("f/", ""), Entry::Stored("g/./h", "g"), Entry::Stored("g//h", "g again")},
         {}});
    {
        Case overlap{"two entries for one member", {}, {}};
        overlap.entries = {Entry::Stored("one", Text(5, 300)), Entry::Stored("two", Text(6, 300))};
        // The directory record of "two" now points to the start of the archive, where the local
        // header of "one" lies.
        overlap.entries[1].recordedOffset = 0;
        overlap.entries.push_back(Entry::Stored("three", "3"));
        cases.push_back(std::move(overlap));
    }
    {
        Case stop{"a member that stops the run, many after it", {}, {}};
        for (int i = 0; i < 30; ++i)
            stop.entries.push_back(Entry::Deflated("before/" + std::to_string(i), Text(i, 2000)));
        Entry bad = Entry::Stored("bad", "x");
        // A local header begins with 0x04034B50, so this value is off by one bit. Such a member
        // does not just count as failed: it ends the run with ZipFormatError. The 30 members
        // before it must be there and none after it, even if a worker was free to start on those
        // early.
        bad.localSignature = 0x04034B51;
        stop.entries.push_back(bad);
        for (int i = 0; i < 30; ++i)
            stop.entries.push_back(Entry::Deflated("after/" + std::to_string(i), Text(i, 2000)));
        cases.push_back(std::move(stop));
    }
    // Folder entries come before, between and after the files they hold. The last entry for a/
    // asks for 0750 and the one for a/b/ for 0700, while later members still go below both. The
    // name with backslashes must end up as a/b/c/w.
    cases.push_back({"folder members between the files, folders spelled several ways",
                     {WithMode(Entry::Stored("a/", ""), 040755), Entry::Stored("a/x", "x"),
                      Entry::Deflated("a/./b/y", Text(20, 2500)), Entry::Stored("a//b/z", "z"),
                      WithMode(Entry::Stored("a/b/", ""), 040700), Entry::Stored("c/d/e/f", "f"),
                      Entry::Stored("c/d/", ""), Entry::Stored("c/d/g", "g"),
                      Entry::Stored("./c/h", "h"), WithMode(Entry::Stored("a/", ""), 040750),
                      Entry::Stored("a/b/c/", ""), Entry::Stored("a\\b\\c\\w", "w")},
                     {}});
    {
        // The same folders' members again and again, with other modes each
        // time, between files that keep the workers busy: a folder ends
        // with the mode of its last member, as in a serial run.
        Case modes{"a folder's members with one mode after another", {}, {}};
        const uint32_t kModes[] = {040700, 040750, 040755, 040711};
        for (int i = 0; i < 96; ++i) {
            const std::string folder = std::string("m").append(std::to_string(i % 4)) + "/";
            // A folder comes up every fourth i, and the index then grows by 5, which is one step
            // further modulo 4. So m0 gets 040700, 040750, 040755, 040711 and starts over. Its
            // last entry is i = 92, with (23 + 92) % 4 = 3, so it must end with 040711.
            modes.entries.push_back(WithMode(Entry::Stored(folder, ""), kModes[(i / 4 + i) % 4]));
            modes.entries.push_back(
                Entry::Deflated(std::string("n").append(std::to_string(i)) + "/f", Text(i, 3000)));
        }
        cases.push_back(std::move(modes));
    }
    {
        // Twice as many folders as the cache of open folders holds, each
        // met again after the cache was emptied.
        Case folders{"more folders than are kept open, each met twice", {}, {}};
        // The rounds must be the outer loop: 255 other folders then lie between the two meetings
        // of each one. With the loops swapped, a folder would be met twice in a row, while still
        // in the cache.
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < 256; ++i) {
                const std::string name = std::string("t").append(std::to_string(i % 8)) + "/u" +
                                         std::to_string(i) + "/f" + std::to_string(round);
                folders.entries.push_back(Entry::Stored(name, Text(i + round, 40)));
            }
        }
        cases.push_back(std::move(folders));
    }
    // Caps: the first member writes 500 of the 1000 bytes it declares.
    const std::vector<Entry> capped = {ShortDeflated("short", 500, 1000),
                                       Entry::Stored("b", Text(7, 600)),
                                       Entry::Deflated("c", Text(8, 300)), Entry::Stored("d", "1")};
    // The running totals are 500 after short, 1100 after b, 1400 after c and 1401 after d. The
    // caps sit on these sums and one below them, where a miscount of a single byte changes what is
    // written.
    for (const uint64_t cap : {0u, 499u, 500u, 1099u, 1100u, 1399u, 1400u, 1401u, 2000u})
        cases.push_back({"output cap", capped, cap});
    {
        // big0 and big1 take 600000 of the 700000 bytes, and big2 would bring the total to 900000.
        // The cap is therefore reached in the middle of the large members.
        Case bigStored{"large stored members with a cap between them", {}, 700000};
        for (int i = 0; i < 4; ++i)
            bigStored.entries.push_back(Entry::Stored("big" + std::to_string(i), Text(i, 300000)));
        bigStored.entries.push_back(Corrupted(Entry::Stored("corrupt", Text(9, 200000))));
        cases.push_back(std::move(bigStored));
    }
    return cases;
}

class ParallelTest : public TempDirTest {};

TEST_F(ParallelTest, WorkersGiveWhatTheSerialRunGives) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name + (c.cap ? std::string(" ").append(std::to_string(*c.cap)) : ""));
        const std::string archive = Save(BuildArchive(c.entries));
        // One job is the reference. The archive and the cap are the same for the runs below; only
        // the number of jobs differs.
        const ExtractResult serial =
            ExtractMatching(archive, (root / "serial").string(), "", c.cap, 1);
        for (const unsigned jobs : {2u, 4u, 16u}) {
            SCOPED_TRACE(jobs);
            const fs::path dest = root / ("jobs" + std::to_string(jobs));
            const ExtractResult parallel = ExtractMatching(archive, dest.string(), "", c.cap, jobs);
            EXPECT_EQ(parallel.Status, serial.Status);
            EXPECT_EQ(parallel.Extracted, serial.Extracted);
            EXPECT_EQ(parallel.Failed, serial.Failed);
            // The last failure means the last in archive order, as in the serial run, not the one
            // that some worker happened to report last.
            EXPECT_EQ(parallel.LastFailure, serial.LastFailure);
            EXPECT_EQ(Snapshot(dest), Snapshot(root / "serial"));
            std::error_code ignored;
            // Gives the owner access again before the removal, in case the extracted mode took it
            // away. The error is dropped, since a run that wrote nothing may have left no folder.
            fs::permissions(dest, fs::perms::owner_all, fs::perm_options::add, ignored);
            fs::remove_all(dest);
        }
        // The next case extracts to the same place, and files left over would get into its
        // reference snapshot.
        fs::remove_all(root / "serial");
    }
}

// A folder member met several times gets the mode of its last entry, as in
// the serial run, whichever worker is done first. Each entry but the last
// follows a large member of its folder in one batch, so that a worker that
// takes a later entry alone is done with it long before the earlier ones.
TEST_F(ParallelTest, AFolderMetAgainGetsTheModeOfItsLastEntry) {
    const uint32_t modes[] = {040700, 040755, 040711, 040750};
    struct Layout {
        const char* name;
        bool large;  // a large member before each entry but the last
    };
    for (const Layout layout : {Layout{"files between", false}, Layout{"large members", true}}) {
        SCOPED_TRACE(layout.name);
        std::vector<Entry> entries;
        for (size_t i = 0; i < std::size(modes); ++i) {
            const std::string n = std::to_string(i);
            // The condition i + 1 < 4 leaves out the last round, so the entry with 040750 has no
            // slow member in front of it and is the likeliest to be finished too early.
            if (layout.large && i + 1 < std::size(modes))
                entries.push_back(
                    Entry::Deflated("a/large" + n, Text(static_cast<int>(i), 400000)));
            entries.push_back(WithMode(Entry::Stored("a/", ""), modes[i]));
            entries.push_back(Entry::Stored("other" + n + "/f", Text(static_cast<int>(i), 50)));
        }
        const std::string archive = Save(BuildArchive(entries));
        const ExtractResult serial =
            ExtractMatching(archive, (root / "serial").string(), "", std::nullopt, 1);
        ASSERT_EQ(serial.Failed, 0);
        const auto expected = Snapshot(root / "serial");
        // The umask can only be read by setting it, so it is set to 0 and put back at once. This
        // is done while no extraction runs, because the value holds for the whole process.
        const mode_t umask = ::umask(0);
        ::umask(umask);
        // Checks the reference itself, since agreement with a wrong serial result would prove
        // nothing. With a umask of 022 the mode stays 0750, with 077 it becomes 0700.
        ASSERT_EQ(fs::status(root / "serial/a").permissions() & fs::perms::all,
                  static_cast<fs::perms>(0750 & ~umask));
        int differing = 0;
        // A wrong order between workers shows up only in some runs, so one run would prove little.
        // The differences are counted and reported once, which also tells how often it happens.
        for (int run = 0; run < 100; ++run) {
            const fs::path dest = root / "jobs4";
            const ExtractResult parallel =
                ExtractMatching(archive, dest.string(), "", std::nullopt, 4);
            EXPECT_EQ(parallel.Extracted, serial.Extracted);
            if (Snapshot(dest) != expected) ++differing;
            // Without this the next run would find folders that already have their final mode,
            // which could hide a mode it set wrongly.
            fs::remove_all(dest);
        }
        EXPECT_EQ(differing, 0) << "of 100 runs with 4 jobs";
        fs::remove_all(root / "serial");
    }
}

// The figures the cases above depend on, so that they cannot pass by both
// runs doing nothing.
TEST_F(ParallelTest, TheCasesShowWhatTheyAreAbout) {
    const auto run = [&](const std::vector<Entry>& entries, std::optional<uint64_t> cap) {
        const std::string archive = Save(BuildArchive(entries));
        // Each call starts with an empty folder, so a file found afterwards comes from this run.
        // The checks must therefore be made before the next call.
        fs::remove_all(root / "out");
        return ExtractMatching(archive, (root / "out").string(), "", cap, 4);
    };
    const std::vector<Case> cases = Cases();
    // Returns the first case with this name, and the name must exist, as the result of the search
    // is used unchecked. The nine output cap cases share a name and their entries, so the first
    // serves for all, and the cap is passed to run separately.
    const auto named = [&cases](std::string_view name) -> const Case& {
        return *std::find_if(cases.begin(), cases.end(),
                             [name](const Case& c) { return c.name == name; });
    };
    ExtractResult r = run(cases[1].entries, {});
    EXPECT_EQ(r.Extracted, 5);
    EXPECT_EQ(ReadFile(root / "out/x"), ToBytes("last"));
    EXPECT_EQ(ReadFile(root / "out/y"), ToBytes(Text(2, 5000)));
    r = run(cases[2].entries, {});
    EXPECT_EQ(ReadFile(root / "out/a"), ToBytes("file a"));
    // c/d comes before the file c in the archive, so the folder stays and the file fails.
    EXPECT_TRUE(fs::is_directory(root / "out/c"));
    EXPECT_EQ(r.Failed, 4);  // a/b, c, e, f/
    r = run(named("folder members between the files, folders spelled several ways").entries, {});
    EXPECT_EQ(r.Extracted, 12);
    EXPECT_EQ(TreeOf(root / "out"),
              (std::vector<std::string>{"a/", "a/b/", "a/b/c/", "a/b/c/w", "a/b/y", "a/b/z", "a/x",
                                        "c/", "c/d/", "c/d/e/", "c/d/e/f", "c/d/g", "c/h"}));
    // Mode 0700 has no bits for group or others, so a umask that clears just those leaves this
    // figure unchanged.
    EXPECT_EQ(fs::status(root / "out/a/b").permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(ReadFile(root / "out/a/b/y"), ToBytes(Text(20, 2500)));
    r = run(named("more folders than are kept open, each met twice").entries, {});
    EXPECT_EQ(r.Files, 512);
    EXPECT_EQ(ReadFile(root / "out/t3/u11/f0"), ToBytes(Text(11, 40)));
    // In the second round the seed is i + round, so folder u11 holds Text(11, 40) in f0 and
    // Text(12, 40) in f1.
    EXPECT_EQ(ReadFile(root / "out/t3/u11/f1"), ToBytes(Text(12, 40)));
    r = run(cases[4].entries, {});
    EXPECT_EQ(r.Status, ZipFormatError);
    EXPECT_EQ(r.Extracted, 30);
    EXPECT_FALSE(fs::exists(root / "out/after"));
    // 1400 fits b and c beside the 500 bytes the short member wrote, not
    // beside the 1000 it declared.
    r = run(named("output cap").entries, 1400);
    EXPECT_EQ(r.Status, ZipOutputLimit);
    EXPECT_EQ(r.Extracted, 2);
    // The one byte of d would make 1401 and is refused. The member named short leaves no file,
    // though its 500 bytes still count.
    EXPECT_EQ(TreeOf(root / "out"), (std::vector<std::string>{"b", "c"}));
}

// --- Stored members: the kernel's copy and the read/write copy ------------------

TEST_F(ParallelTest, KernelCopyAndReadWriteCopyAgree) {
    const std::string large = Text(11, 1500000);  // more than one copy step
    Entry truncated = Entry::Stored("cut", Text(12, 100000));
    truncated.payload.resize(100000 - 100);  // the data end early: the copy takes in the directory
    // Both headers claim the full 100000 bytes, so the sizes agree with each other and the copy
    // goes through. It takes in 100 bytes that are not the member's, and the CRC-32 is what fails.
    truncated.localCompressedSize = 100000;
    truncated.directoryCompressedSize = 100000;
    // The cut member must stay last, so that the directory follows its data. Five directory
    // records of at least 46 bytes each supply the 100 missing bytes, so the copy does not meet
    // the end of the file. Its index 4 is also used for the offset below.
    const std::vector<Entry> entries = {
        Entry::Stored("large", large), Corrupted(Entry::Stored("corrupt", Text(13, 300000))),
        Entry::Stored("small", "small"), Entry::Stored("next", Text(14, 70000)), truncated};
    const std::string archive = Save(BuildArchive(entries));
    std::map<std::string, std::string> snapshots[2];
    ExtractResult results[2];
    // The flag is also the index into both arrays: 1 is the kernel's copy, 0 the read/write copy.
    for (const bool kernel : {true, false}) {
        Reader reader;
        reader.SetKernelCopy(kernel);
        const fs::path dest = root / (kernel ? "kernel" : "readwrite");
        results[kernel] = reader.ExtractMatching(archive, dest.string(), "");
        // Taken before "alone" is extracted into the same folder, so the snapshot covers the
        // whole-archive run and nothing else.
        snapshots[kernel] = Snapshot(dest);
        // The same member on its own.
        EXPECT_EQ(
            reader.ExtractMember(archive, (dest / "alone").string(),
                                 static_cast<int64_t>(LocalHeaderOffset(BuildArchive(entries), 4))),
            ZipCrcError);
    }
    EXPECT_EQ(snapshots[0], snapshots[1]);
    EXPECT_EQ(results[0].Extracted, results[1].Extracted);
    EXPECT_EQ(results[0].Failed, results[1].Failed);
    EXPECT_EQ(results[0].LastFailure, results[1].LastFailure);
    // Two copies that agree could still be wrong in the same way, so the contents are checked
    // against the source too. The member next also shows that the failures before it did not shift
    // where later data are read from.
    EXPECT_EQ(ReadFile(root / "kernel/large"), ToBytes(large));
    EXPECT_EQ(ReadFile(root / "kernel/next"), ToBytes(Text(14, 70000)));
    EXPECT_FALSE(fs::exists(root / "kernel/corrupt"));
    // large, small and next come out; corrupt and cut fail.
    EXPECT_EQ(results[1].Extracted, 3);
    EXPECT_EQ(results[1].Failed, 2);
}

// --- dravix-zipx -j--------------------------------------------------------------

struct Outcome {
    // The program's exit code, or -1 if it did not end by itself, for example when a signal killed
    // it.
    int exitCode;
    std::string out;
};

// Runs the program through the shell and collects standard output and standard error together, in
// the order written. Each argument is put in single quotes, so spaces and an empty argument get
// through unchanged, but an argument must not itself contain a single quote.
Outcome RunZipx(const std::vector<std::string>& args, const fs::path& scratch) {
    std::string command = "'" DRAVIX_BIN_DIR "/dravix-zipx'";
    for (const auto& a : args)
        command += " '" + a + "'";
    const fs::path out = scratch / "stdout.txt";
    command += " >'" + out.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    const Bytes o = ReadFile(out);
    // Removed once read, so that scratch holds no trace of this call for the next one.
    fs::remove(out);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, {o.begin(), o.end()}};
}

TEST_F(ParallelTest, ZipxPrintsAndWritesTheSameWithOneJobOrFour) {
    std::vector<std::string> archives;
    for (const auto& item :
         fs::recursive_directory_iterator(std::string(DRAVIX_FIXTURES_DIR) + "/zip")) {
        if (item.is_regular_file() && item.path().extension() != ".md")
            archives.push_back(item.path().string());
    }
    // With a wrong or empty fixture folder the loop below would have little to compare and still
    // pass.
    ASSERT_GE(archives.size(), 15u) << "fixtures looked for in " DRAVIX_FIXTURES_DIR "/zip";
    // The list grows with each archive, so its size gives every case a file name of its own; after
    // 15 fixtures the first is case15. They all have to exist at once, as they are used in the
    // loop below. The cap of a case is not used here.
    for (const Case& c : Cases())
        archives.push_back(Save(BuildArchive(c.entries), "case" + std::to_string(archives.size())));
    for (const std::string& archive : archives) {
        SCOPED_TRACE(archive);
        for (const char* cap : {"", "1500"}) {
            std::vector<std::string> options;
            // The empty string stands for a run without the option; the other round limits the
            // output to 1500 bytes.
            if (*cap != '\0') options = {"--max-size", cap};
            Outcome outcomes[2];
            for (int i = 0; i < 2; ++i) {
                std::vector<std::string> args = {"extract", "-j", i == 0 ? "1" : "4"};
                args.insert(args.end(), options.begin(), options.end());
                args.push_back(archive);
                args.push_back((root / std::string("j").append(std::to_string(i))).string());
                outcomes[i] = RunZipx(args, root);
            }
            EXPECT_EQ(outcomes[1].exitCode, outcomes[0].exitCode);
            // The text is compared as a whole, so messages from four workers must also appear in
            // the same order as from one.
            EXPECT_EQ(outcomes[1].out, outcomes[0].out);
            EXPECT_EQ(Snapshot(root / "j1"), Snapshot(root / "j0"));
            for (const char* dest : {"j0", "j1"}) {
                std::error_code ignored;
                fs::permissions(root / dest, fs::perms::owner_all, fs::perm_options::add, ignored);
                fs::remove_all(root / dest);
            }
        }
    }
}

// A deflated member above the size from which it is decoded on several
// threads: mostly stored blocks of noise (the search finds them too), with
// compressed text between them, made fast by switching zlib's level.
struct LargeMember {
    Bytes data;
    // Raw deflate data without a zlib header or checksum, the form in which a ZIP member stores
    // them.
    Bytes stream;
};
LargeMember MakeLargeMember() {
    LargeMember m;
    const size_t piece = 1 << 20;
    const size_t pieces = 70;
    m.data.reserve(pieces * (piece + 4096));
    uint64_t x = 88172645463325252ull;
    for (size_t p = 0; p < pieces; ++p) {
        for (size_t i = 0; i < piece; i += 8) {
            // A xorshift generator with a fixed start value, so each run tests the same noise. The
            // state must not be zero, as it would then stay zero. Each step yields 8 bytes, and
            // piece is a multiple of 8.
            x ^= x << 13, x ^= x >> 7, x ^= x << 17;
            for (int k = 0; k < 8; ++k)
                m.data.push_back(static_cast<uint8_t>(x >> (8 * k)));
        }
        const std::string text = Text(static_cast<int>(p), 96 * 1024);
        m.data.insert(m.data.end(), text.begin(), text.end());
    }
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 0, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // The loop below never supplies more output space, so this buffer has to take the whole
    // stream. The extra 1 MiB leaves room for what the changes of level add.
    m.stream.resize(deflateBound(&z, m.data.size()) + (1 << 20));
    z.next_out = m.stream.data();
    z.avail_out = static_cast<uInt>(m.stream.size());
    // Must match the layout built above, 1048576 bytes of noise and 98304 of text, 1146880 in all.
    // Otherwise noise and text would be fed at the wrong levels.
    const size_t step = piece + 96 * 1024;
    for (size_t at = 0; at < m.data.size(); at += step) {
        // Noise stored, text compressed.
        EXPECT_EQ(deflateParams(&z, 0, Z_DEFAULT_STRATEGY), Z_OK);
        z.next_in = m.data.data() + at;
        z.avail_in = static_cast<uInt>(piece);
        EXPECT_NE(deflate(&z, Z_NO_FLUSH), Z_STREAM_ERROR);
        // The level changes after the noise has been handed over, so the noise keeps level 0.
        // deflate has moved next_in on to the text, which is why only avail_in is set next.
        EXPECT_EQ(deflateParams(&z, 6, Z_DEFAULT_STRATEGY), Z_OK);
        z.avail_in = static_cast<uInt>(step - piece);
        // Z_FINISH goes with the last piece alone, as it closes the stream. It returns
        // Z_STREAM_END where the other calls return Z_OK, so the check just rules out an error.
        EXPECT_NE(deflate(&z, at + step >= m.data.size() ? Z_FINISH : Z_NO_FLUSH), Z_STREAM_ERROR);
    }
    m.stream.resize(z.total_out);
    deflateEnd(&z);
    // Below this size the member would be decoded in the ordinary way, and the tests would pass
    // without touching the threaded path.
    EXPECT_GE(m.stream.size(), kParallelInflateMin);
    return m;
}

TEST_F(ParallelTest, ALargeDeflatedMemberComesOutWholeOnSeveralThreads) {
    const LargeMember m = MakeLargeMember();
    const uint32_t crc = CrcOf(m.data);
    Entry e;
    e.name = "large.bin";
    e.payload = m.stream;
    // The CRC-32 and the size describe the decompressed data, about 80 million bytes, while the
    // payload is the deflate stream. Method 8 is Deflate.
    e.crc = crc;
    e.size = static_cast<uint32_t>(m.data.size());
    e.method = 8;
    const std::string archive = Save(BuildArchive({e}), "large.zip");
    for (const char* jobs : {"1", "4"}) {
        SCOPED_TRACE(jobs);
        const fs::path dest = root / (std::string("j") + jobs);
        const Outcome o = RunZipx({"extract", "-j", jobs, archive, dest.string()}, root);
        EXPECT_EQ(o.exitCode, 0) << o.out;
        // Compared inside EXPECT_TRUE, so that a failure does not print the two large buffers.
        EXPECT_TRUE(ReadFile(dest / "large.bin") == m.data);
        fs::remove_all(dest);
    }
    // Two of them at once on the run's workers: one is decoded on threads
    // of its own at a time, both come out whole.
    {
        Entry copy = e;
        copy.name = "copy.bin";
        const std::string path = Save(BuildArchive({e, copy}), "two.zip");
        const fs::path dest = root / "two";
        const ExtractResult r = zip::ExtractMatching(path, dest.string(), "", std::nullopt, 4);
        EXPECT_EQ(r.Status, ZipOk);
        EXPECT_EQ(r.Files, 2);
        EXPECT_TRUE(ReadFile(dest / "large.bin") == m.data);
        EXPECT_TRUE(ReadFile(dest / "copy.bin") == m.data);
        fs::remove_all(dest);
        fs::remove(path);
    }
    // Its CRC-32 and sizes in a data descriptor after the data.
    Entry described = e;
    described.descriptor = Descriptor::Signed;
    {
        const std::string path = Save(BuildArchive({described}), "described.zip");
        const fs::path dest = root / "described";
        const ExtractResult r = zip::ExtractMatching(path, dest.string(), "", std::nullopt, 4);
        EXPECT_EQ(r.Status, ZipOk);
        EXPECT_EQ(r.Files, 1);
        EXPECT_TRUE(ReadFile(dest / "large.bin") == m.data);
        fs::remove_all(dest);
    }
    // A wrong CRC-32, and a declared size the data pass: the member fails as
    // on one thread, and leaves no file.
    Entry wrongCrc = e;
    // One bit of the expected value changes, so all the data decode normally and the fault shows
    // only when the checksum is compared.
    wrongCrc.crc ^= 1;
    Entry tooLong = e;
    // The stream now yields 1000 bytes more than declared, so the size check must fail although
    // the stream itself is intact.
    tooLong.size -= 1000;
    for (const auto& [entry, status] :
         {std::pair{wrongCrc, ZipCrcError}, {tooLong, ZipSizeError}}) {
        SCOPED_TRACE(StatusName(status));
        const std::string bad = Save(BuildArchive({entry}), "bad.zip");
        for (const unsigned jobs : {1u, 4u}) {
            const fs::path dest = root / "bad";
            const ExtractResult r =
                zip::ExtractMatching(bad, dest.string(), "", std::nullopt, jobs);
            EXPECT_EQ(r.Failed, 1);
            EXPECT_EQ(r.LastFailure, status);
            // The output is written before the fault can be known, so the unfinished file has to
            // be gone afterwards, with one job as with four.
            EXPECT_FALSE(fs::exists(dest / "large.bin"));
            fs::remove_all(dest);
        }
    }
}

TEST_F(ParallelTest, ZipxRefusesAWrongJobCount) {
    // Zero, a negative number, a word, a number above the accepted range and an empty argument.
    // Neither a.zip nor d needs to exist, since the option is refused first.
    for (const char* jobs : {"0", "-1", "x", "257", ""}) {
        const Outcome o = RunZipx({"extract", "-j", jobs, "a.zip", "d"}, root);
        EXPECT_EQ(o.exitCode, 2) << jobs;
        // The usage text must be shown as well. RunZipx merges both output streams, so it does not
        // matter which one carries it.
        EXPECT_NE(o.out.find("dravix-zipx extract [-j N]"), std::string::npos);
    }
}

}  // namespace
}  // namespace zip
