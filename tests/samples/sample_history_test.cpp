// The checked-in sample history is the generator's output, and a correct
// draw file of at least 1,500 draws, newest first.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "analyzer/core/history.h"
#include "common/textfile.h"

namespace {

std::string RunGenerator() {
    FILE* pipe = ::popen("'" MAKE_HISTORY "'", "r");
    std::string text;
    if (!pipe) return text;
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        text.append(buffer, n);
    ::pclose(pipe);
    return text;
}

TEST(SampleHistory, IsTheGeneratorsOutputAndLoadsWithoutBadLines) {
    const auto file = common::ReadFileBytes(DRAVIX_SOURCE_DIR "/samples/6x52.txt");
    ASSERT_TRUE(file.has_value());
    EXPECT_TRUE(*file == RunGenerator()) << "samples/6x52.txt differs from make_history's output";

    analyzer::History history;
    const analyzer::LoadReport report = history.LoadText(*file, true);
    EXPECT_TRUE(report.messages.empty());
    ASSERT_GE(history.DrawCount(), 1500);
    // Newest first: draw numbers count down.
    EXPECT_GT(std::stoi(std::string(history.DrawNumber(0))),
              std::stoi(std::string(history.DrawNumber(history.DrawCount() - 1))));
}

}  // namespace
