// The checked-in sample history is the generator's output, and a correct
// draw file of at least 1,500 draws, newest first.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "maingrid.h"
#include "textfile.h"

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

    const std::vector<std::string> lines = common::SplitLines(*file);
    std::string badLines;
    const auto kept = analyzer::KeepCorrectLines(lines, badLines);
    EXPECT_EQ(badLines, "");
    ASSERT_GE(kept.size(), 1500u);
    // Newest first: draw numbers count down.
    EXPECT_GT(std::stoi(std::string(kept.front().drawNumber)),
              std::stoi(std::string(kept.back().drawNumber)));
}

}  // namespace
