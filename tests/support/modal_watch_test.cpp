// The test main's watch on modal windows: a test that leaves a modal window
// open fails with the window's text within seconds, instead of hanging
// until CTest's time-out, and the window is closed so that the program
// goes on; a test that answers its boxes still passes. Each case runs
// modal_watch_child on one of its tests.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

struct Outcome {
    int exitCode = -1;
    std::string out;
    double seconds = 0;
};

Outcome RunChild(const std::string& test) {
    const std::string command =
        "'" MODAL_WATCH_CHILD "' --gtest_filter=ModalWatchChild." + test + " 2>&1";
    const auto start = std::chrono::steady_clock::now();
    FILE* const pipe = ::popen(command.c_str(), "r");
    Outcome o;
    if (pipe == nullptr) return o;
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        o.out.append(buffer, got);
    const int status = ::pclose(pipe);
    o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return o;
}

TEST(ModalWatch, AModalWindowLeftOpenFailsTheTestWithItsText) {
    struct Case {
        const char* test;
        const char* text;
    };
    for (const Case c : {
             Case{"AnUnexpectedMessageBox", "message box \"Error\": Nobody answers this box"},
             Case{"AnUnexpectedBoxWithoutAnEscapeButton",
                  "message box \"Question\": Yes or no, but no escape"},
             Case{"AnUnexpectedDialog", "window \"Unanswered\" (TForm_Unanswered, QDialog)"},
         }) {
        SCOPED_TRACE(c.test);
        const Outcome o = RunChild(c.test);
        EXPECT_EQ(o.exitCode, 1) << o.out;
        EXPECT_NE(o.out.find(std::string("A modal ") + c.text + " was left open for"),
                  std::string::npos)
            << o.out;
        EXPECT_NE(o.out.find(std::string("[  FAILED  ] ModalWatchChild.") + c.test),
                  std::string::npos)
            << o.out;
        // About 5 s; far from the 300 s of CTest's time-out, even under the
        // sanitizers.
        EXPECT_LT(o.seconds, 60) << o.out;
    }
}

TEST(ModalWatch, BoxesATestAnswersLetItPass) {
    const Outcome o = RunChild("ExpectedBoxes");
    EXPECT_EQ(o.exitCode, 0) << o.out;
    EXPECT_NE(o.out.find("[  PASSED  ] 1 test"), std::string::npos) << o.out;
    EXPECT_EQ(o.out.find("was left open"), std::string::npos) << o.out;
}

}  // namespace
