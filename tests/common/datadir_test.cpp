// Where the programs keep their files: the command-line option, the
// installed layout, the per-user folder, the sample files, and folders that cannot be
// used.
#include "common/datadir.h"
#include "tests/common/as_unprivileged_user.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

namespace common {
namespace {

namespace fs = std::filesystem;
using Kind = DataFolder::Kind;

// --- the command-line option ----------------------------------------------

struct OptionCase {
    const char* name;
    std::vector<std::string> args;
    // Holds the folder exactly as typed; nullopt stands for no option given as well as for a
    // refused command line.
    std::optional<std::string> dir;
    // Compared only in rows without an error, so the empty lists of the error rows say nothing
    // about what a failed call leaves in the vector.
    std::vector<std::string> rest;
    bool error;
};

// TakeDataDirOption edits the vector it is given: it takes out the option and its value and leaves
// the other arguments in their order. A "--" ends the search, so a --data-dir behind it is an
// ordinary argument.
TEST(TakeDataDirOption, TakesTheOptionAndLeavesTheRest) {
    const OptionCase cases[] = {
        {"none", {"--export", "main"}, std::nullopt, {"--export", "main"}, false},
        {"separate", {"--data-dir", "/d", "f.txt"}, "/d", {"f.txt"}, false},
        {"joined", {"f.txt", "--data-dir=/d"}, "/d", {"f.txt"}, false},
        {"between", {"--export", "--data-dir", "d", "main"}, "d", {"--export", "main"}, false},
        {"after --", {"--", "--data-dir", "d"}, std::nullopt, {"--", "--data-dir", "d"}, false},
        {"no folder", {"--data-dir"}, std::nullopt, {}, true},
        {"empty folder", {"--data-dir="}, std::nullopt, {}, true},
        {"twice", {"--data-dir", "a", "--data-dir=b"}, std::nullopt, {}, true},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The call changes its argument and the row is const, so it works on a copy.
        std::vector<std::string> args = c.args;
        const DataDirOption option = TakeDataDirOption(args);
        EXPECT_EQ(!option.error.empty(), c.error) << option.error;
        if (c.error) {
            // The message has to name the option; the folder and the remaining arguments are not
            // checked after an error.
            EXPECT_NE(option.error.find("--data-dir"), std::string::npos);
            continue;
        }
        // Compared as text, so a relative "d" has to come back as "d": making the path absolute is
        // left to OpenDataFolder.
        EXPECT_EQ(option.dir ? std::optional<std::string>(option.dir->string()) : std::nullopt,
                  c.dir);
        EXPECT_EQ(args, c.rest);
    }
}

// --- folders on disk ------------------------------------------------------

struct DataDirTest : ::testing::Test {
    // The process id keeps test programs running side by side apart. Tests within one process
    // share this path one after another, which is why it is cleared both before and after each
    // test.
    fs::path root = fs::temp_directory_path() / ("dravix-datadir-" + std::to_string(::getpid()));

    void SetUp() override {
        // A run that ended early may have left a folder under the same process id.
        RemoveAll();
        fs::create_directories(root);
        // Reachable by an unprivileged user, for the tests that run as one.
        fs::permissions(root, fs::perms(0755));
    }
    void TearDown() override { RemoveAll(); }
    // Folders get their permissions back before the removal, because entries of a folder without
    // write permission cannot be deleted by an ordinary user, and one test leaves a 0555 folder
    // behind. The loop body runs before the iterator steps into a folder, so each is opened up
    // before its contents are read.
    void RemoveAll() {
        std::error_code ec;
        if (fs::exists(root, ec)) {
            for (const auto& entry : fs::recursive_directory_iterator(root, ec))
                if (entry.is_directory(ec)) fs::permissions(entry.path(), fs::perms::all, ec);
            fs::remove_all(root, ec);
        }
    }
    // Binary mode keeps "\r\n" as written. The stream is a temporary, so the file is closed and
    // complete at the end of the statement.
    void Write(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    // A file that cannot be opened reads as empty text, the same as an empty file.
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The mask keeps the permission, set-id and sticky bits and drops the file type. A path that
    // cannot be examined gives 0, which fails a comparison with 0700 or 0755.
    static unsigned Mode(const fs::path& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
    }
    // An installed tree under root/prefix: bin/ and share/dravix/ with the
    // bundled sample history.
    fs::path InstalledBin(const std::string& sample = "sample history\r\n") {
        // The sample's "\r\n" lets a test see that the copy is made byte for byte.
        Write(root / "prefix/share/dravix/6x52.txt", sample);
        fs::create_directories(root / "prefix/bin");
        return root / "prefix/bin";
    }
    // Neither folder is created here, so a test can tell from the disk whether OpenDataFolder made
    // one.
    UserEnvironment Env() const { return {(root / "data").string(), (root / "home").string()}; }
    // Lists files and folders at every depth, relative to the folder. Directory order is
    // unspecified, hence the sort. The folder must exist, since the iterator throws otherwise.
    std::vector<std::string> Listing(const fs::path& folder) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            names.push_back(fs::relative(entry.path(), folder).string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(DataDirTest, InstalledOnlyWithBinBesideShareDravix) {
    struct Case {
        const char* name;
        std::vector<const char*> folders;  // created under root
        const char* file;                  // created under root, if any
        const char* programFolder;
        bool installed;
    };
    // Each row has its own top folder, a to f, so the layout of one cannot make another look
    // installed. The installed rows do share data/dravix: the first creates it and the second
    // finds it there.
    const Case cases[] = {
        {"installed", {"a/bin", "a/share/dravix"}, nullptr, "a/bin", true},
        {"trailing separator", {"b/bin", "b/share/dravix"}, nullptr, "b/bin/", true},
        {"build tree", {"c/bin"}, nullptr, "c/bin", false},
        {"share without dravix", {"d/bin", "d/share/other"}, nullptr, "d/bin", false},
        {"share/dravix a file", {"e/bin", "e/share"}, "e/share/dravix", "e/bin", false},
        {"not named bin", {"f/tools", "f/share/dravix"}, nullptr, "f/tools", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* f : c.folders)
            fs::create_directories(root / f);
        // Puts a plain file where the share folder would be, so that a mere check for existence
        // would wrongly report an installation.
        if (c.file) Write(root / c.file, "x");
        // In "b/bin/" the last element of the path is empty, not "bin", so the lookup must cope
        // with a trailing separator.
        const fs::path programFolder = root / c.programFolder;
        EXPECT_EQ(InstalledShareFolder(programFolder).has_value(), c.installed);
        // The same layout decides the kind: an installed program gets the per-user folder, another
        // one its own folder.
        const DataFolder folder = OpenDataFolder(programFolder, std::nullopt, Env());
        EXPECT_TRUE(folder.Usable()) << folder.error;
        EXPECT_EQ(folder.kind, c.installed ? Kind::PerUser : Kind::Beside);
        EXPECT_EQ(folder.path, c.installed ? root / "data/dravix" : programFolder);
    }
}

TEST_F(DataDirTest, BesideTheProgramCreatesAndChecksNothing) {
    // A portable folder that does not even exist stays the answer, as before.
    const DataFolder folder = OpenDataFolder(root / "copied", std::nullopt, Env(), {"6x52.txt"});
    EXPECT_TRUE(folder.Usable());
    EXPECT_EQ(folder.kind, Kind::Beside);
    EXPECT_EQ(folder.path, root / "copied");
    // A sample was asked for as well, yet neither the folder nor the file appears under root.
    EXPECT_TRUE(Listing(root).empty());
}

TEST(UserDataFolder, FollowsTheXdgRules) {
    struct Case {
        const char* name;
        // XDG_DATA_HOME comes first, HOME second. An absolute XDG_DATA_HOME wins; otherwise
        // .local/share under an absolute HOME is used, and with neither there is no folder.
        UserEnvironment env;
        std::optional<fs::path> folder;
    };
    const Case cases[] = {
        {"XDG_DATA_HOME", {"/x/data", "/home/u"}, "/x/data/dravix"},
        {"XDG_DATA_HOME with a separator", {"/x/data/", "/home/u"}, "/x/data/dravix"},
        {"unset", {"", "/home/u"}, "/home/u/.local/share/dravix"},
        {"relative is ignored", {"data", "/home/u"}, "/home/u/.local/share/dravix"},
        {"no home", {"", ""}, std::nullopt},
        {"relative home", {"", "home"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UserDataFolder(c.env), c.folder);
    }
}

TEST_F(DataDirTest, PerUserFolderIsCreatedPrivateWithItsParents) {
    const fs::path bin = InstalledBin();
    fs::create_directories(root / "home");
    // Set explicitly so that the umask of the test run has no say, and different from 0700 so that
    // a changed mode would show.
    fs::permissions(root / "home", fs::perms(0755));
    const DataFolder folder =
        OpenDataFolder(bin, std::nullopt, {"", (root / "home").string()}, {"6x52.txt"});
    ASSERT_TRUE(folder.Usable()) << folder.error;
    EXPECT_EQ(folder.path, root / "home/.local/share/dravix");
    EXPECT_EQ(Mode(root / "home"), 0755u);  // existing folders keep their mode
    // Each missing parent is checked, not just the last folder: a plain create_directories would
    // leave their modes to the umask.
    EXPECT_EQ(Mode(root / "home/.local"), 0700u);
    EXPECT_EQ(Mode(root / "home/.local/share"), 0700u);
    EXPECT_EQ(Mode(folder.path), 0700u);
    EXPECT_EQ(Read(folder.path / "6x52.txt"), "sample history\r\n");
    EXPECT_EQ(Listing(folder.path), std::vector<std::string>{"6x52.txt"});  // no temporary file
    EXPECT_TRUE(folder.warning.empty()) << folder.warning;
}

TEST_F(DataDirTest, SampleNeverReplacesTheUsersFile) {
    const fs::path bin = InstalledBin();
    // Also creates data/dravix, so the program starts with a folder that is already in use.
    Write(root / "data/dravix/6x52.txt", "the user's own history\n");
    // The second pass stands for a later start, which must leave the file alone just as the first
    // does.
    for (int start = 0; start < 2; ++start) {
        const DataFolder folder = OpenDataFolder(bin, std::nullopt, Env(), {"6x52.txt"});
        ASSERT_TRUE(folder.Usable()) << folder.error;
        EXPECT_EQ(Read(folder.path / "6x52.txt"), "the user's own history\n");
        EXPECT_EQ(Listing(folder.path), std::vector<std::string>{"6x52.txt"});
    }
}

TEST_F(DataDirTest, ASampleThatCannotBeCopiedIsAWarningNamingBothPaths) {
    const fs::path bin = InstalledBin();
    // The installed tree has no missing.txt, so the copy fails at its source. The folder stays
    // usable, and the failure goes to warning instead of error.
    const DataFolder folder = OpenDataFolder(bin, std::nullopt, Env(), {"missing.txt"});
    EXPECT_TRUE(folder.Usable()) << folder.error;
    EXPECT_NE(folder.warning.find((root / "prefix/share/dravix/missing.txt").string()),
              std::string::npos)
        << folder.warning;
    EXPECT_NE(folder.warning.find((root / "data/dravix/missing.txt").string()), std::string::npos)
        << folder.warning;
    // The failed copy leaves no empty or partial file under the sample's name.
    EXPECT_TRUE(Listing(folder.path).empty());
}

TEST_F(DataDirTest, NamedFolderOverridesBothRulesAndGetsNoSample) {
    const fs::path bin = InstalledBin();
    fs::create_directories(root / "mine");
    // The first program folder has an installed layout, the second does not even exist; a named
    // folder wins over both.
    for (const fs::path& programFolder : {bin, root / "build/bin"}) {
        const DataFolder folder =
            OpenDataFolder(programFolder, root / "mine/", Env(), {"6x52.txt"});
        ASSERT_TRUE(folder.Usable()) << folder.error;
        EXPECT_EQ(folder.kind, Kind::Named);
        // A path ending in a separator differs from one without, so this also shows that the
        // separator of "mine/" is dropped.
        EXPECT_EQ(folder.path, root / "mine");
        EXPECT_TRUE(Listing(root / "mine").empty());
    }
    EXPECT_FALSE(fs::exists(root / "data"));  // the per-user folder is not made
}

TEST_F(DataDirTest, RelativeNamedFolderIsShownWithItsFullPath) {
    fs::create_directories(root / "mine");
    // The working directory belongs to the whole process. Both calls run while it is root, and it
    // is put back before the checks and before TearDown removes root.
    const fs::path cwd = fs::current_path();
    fs::current_path(root);
    const DataFolder folder = OpenDataFolder(root / "build/bin", fs::path("./mine"), Env());
    const DataFolder missing = OpenDataFolder(root / "build/bin", fs::path("gone"), Env());
    fs::current_path(cwd);
    EXPECT_TRUE(folder.Usable()) << folder.error;
    // "./mine" must come back absolute and without its "./" to be equal.
    EXPECT_EQ(folder.path, root / "mine");
    EXPECT_EQ(missing.error,
              "Error - data folder " + (root / "gone").string() + " does not exist!");
}

TEST_F(DataDirTest, UnusableFoldersAreRefusedWithAClearMessageAndNothingWritten) {
    const fs::path bin = InstalledBin();
    Write(root / "file", "not a folder");
    Write(root / "xdg-file", "not a folder");
    fs::create_directories(root / "locked");
    // Can be read and entered but not written.
    fs::permissions(root / "locked", fs::perms(0555));
    const std::string locked = (root / "locked").string();

    struct Case {
        const char* name;
        std::optional<fs::path> named;
        UserEnvironment env;
        // Permission bits do not hold back root, so these rows run as another user; otherwise they
        // would fail wherever the tests run as root.
        bool unprivileged;
        std::string error;
    };
    const Case cases[] = {
        {"missing", root / "gone", Env(), false,
         "Error - data folder " + (root / "gone").string() + " does not exist!"},
        {"not a folder", root / "file", Env(), false,
         "Error - data folder " + (root / "file").string() + " is not a folder!"},
        {"not writable", root / "locked", Env(), true,
         "Error - data folder " + locked + " is not writable!"},
        {"per-user under a file",
         std::nullopt,
         {(root / "xdg-file").string(), ""},
         false,
         "Error - data folder " + (root / "xdg-file/dravix").string() +
             " cannot be created: Not a directory!"},
        {"per-user not creatable",
         std::nullopt,
         {locked + "/data", ""},
         true,
         "Error - data folder " + locked + "/data/dravix cannot be created: Permission denied!"},
        {"no home at all",
         std::nullopt,
         {"", ""},
         false,
         "Error - no data folder: neither XDG_DATA_HOME nor HOME is set!"},
    };
    // Taken after the setup, so any folder or file a refused call leaves behind shows up as a
    // difference, including a half-made per-user path.
    const std::vector<std::string> before = Listing(root);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Passes on just the error text, so the direct call and the one made as another user give
        // the same type.
        const auto open = [&] { return OpenDataFolder(bin, c.named, c.env, {"6x52.txt"}).error; };
        EXPECT_EQ(c.unprivileged ? AsUnprivilegedUser(open) : open(), c.error);
        EXPECT_EQ(Listing(root), before);
    }
}

}  // namespace
}  // namespace common
