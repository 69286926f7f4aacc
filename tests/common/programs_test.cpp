// The three programs' command-line manners, run as a user runs them and
// without a display: --help prints the usage to standard output, --version
// the project's version and the licence, both with status 0; an unknown
// option prints the usage to standard error with status 2, and no window is
// ever asked for.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the program of the build with the arguments (quoted for the shell)
// without a display: no X or Wayland display and no platform chosen, so a
// window asked for would end the program with Qt's abort instead.
Outcome RunProgram(const std::string& program, const std::vector<std::string>& args) {
    const fs::path folder =
        fs::temp_directory_path() / ("dravix-programs-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 60 '" +
                          std::string(DRAVIX_BIN_DIR) + "/" + program + "'";
    for (const std::string& arg : args)
        command += " '" + arg + "'";
    command +=
        " </dev/null >'" + (folder / "out").string() + "' 2>'" + (folder / "err").string() + "'";
    const int status = std::system(command.c_str());
    Outcome outcome{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadAll(folder / "out"),
                    ReadAll(folder / "err")};
    fs::remove_all(folder);
    return outcome;
}

const char* const kPrograms[] = {"dravix", "dravix-updater", "dravix-zipx"};

TEST(Programs, HelpPrintsTheUsageToStandardOutput) {
    for (const std::string program : kPrograms) {
        SCOPED_TRACE(program);
        const Outcome o = RunProgram(program, {"--help"});
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.out.rfind("usage: " + program + " ", 0), 0u) << o.out;
        EXPECT_NE(o.out.find("--version"), std::string::npos) << o.out;
        EXPECT_EQ(o.err, "");
    }
    // Wherever it stands: here after an option the program knows.
    EXPECT_EQ(RunProgram("dravix", {"--export", "main", "--help"}).status, 0);
    EXPECT_EQ(RunProgram("dravix-updater", {"--run", "6x52", "--help"}).status, 0);
    EXPECT_EQ(RunProgram("dravix-zipx", {"list", "a.zip", "--help"}).status, 0);
}

TEST(Programs, VersionPrintsTheProjectsVersionAndTheLicence) {
    for (const std::string program : kPrograms) {
        SCOPED_TRACE(program);
        const Outcome o = RunProgram(program, {"--version"});
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.out.substr(0, o.out.find('\n')), program + " " + DRAVIX_PROJECT_VERSION);
        EXPECT_NE(o.out.find("License GPL-3.0-or-later"), std::string::npos) << o.out;
        EXPECT_EQ(o.err, "");
    }
}

TEST(Programs, UnknownOptionPrintsTheUsageToStandardErrorWithStatusTwo) {
    struct Case {
        std::string program;
        std::vector<std::string> args;
        std::string says;
    };
    const Case cases[] = {
        {"dravix", {"--exprot", "main"}, "Error - unknown option --exprot!\n"},
        {"dravix", {"-x"}, "Error - unknown option -x!\n"},
        {"dravix", {"a.txt", "b.txt"}, "Error - unexpected argument b.txt!\n"},
        {"dravix", {"--out", "x.png"}, "Error - --out goes with --chart or --import only!\n"},
        {"dravix", {"--as-of"}, "Error - --as-of needs a draw number!\n"},
        // Once taken for the base URL, and the window opened on it.
        {"dravix-updater", {"--bogus"}, "Error - unknown option --bogus!\n"},
        {"dravix-updater", {"--quiet"}, "Error - --quiet goes with --run only!\n"},
        {"dravix-updater", {"http://a/", "http://b/"}, "Error - unexpected argument http://b/!\n"},
        {"dravix-zipx", {"--bogus"}, "dravix-zipx: unknown option --bogus\n"},
        {"dravix-zipx", {"list", "-v", "a.zip"}, "dravix-zipx: unknown option -v\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program + " " + c.args.front());
        const Outcome o = RunProgram(c.program, c.args);
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err.rfind(c.says + "usage: " + c.program + " ", 0), 0u) << o.err;
    }
}

}  // namespace
