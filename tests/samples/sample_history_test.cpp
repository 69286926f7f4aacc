// The checked-in sample histories are the generator's output, and correct
// draw files of at least 1,500 draws each, newest first.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "analyzer/core/history.h"
#include "common/textfile.h"

namespace {

std::string RunGenerator(const std::string& game) {
    FILE* pipe = ::popen(("'" MAKE_HISTORY "' " + game).c_str(), "r");
    std::string text;
    if (!pipe) return text;
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        text.append(buffer, n);
    ::pclose(pipe);
    return text;
}

TEST(SampleHistory, IsTheGeneratorsOutputAndLoadsWithoutBadLines) {
    for (const common::Game& game : common::OperatorGames()) {
        SCOPED_TRACE(std::string(game.name));
        const std::string file = std::string(game.DrawFileName());
        const auto text = common::ReadFileBytes(DRAVIX_SOURCE_DIR "/samples/" + file);
        ASSERT_TRUE(text.has_value());
        EXPECT_TRUE(*text == RunGenerator(std::string(game.name)))
            << "samples/" << file << " differs from make_history's output";

        analyzer::History history(".", game);
        const analyzer::LoadReport report = history.LoadText(*text, true);
        EXPECT_TRUE(report.messages.empty());
        ASSERT_GE(history.DrawCount(), 1500);
        // Newest first: draw numbers count down.
        EXPECT_GT(std::stoi(std::string(history.DrawNumber(0))),
                  std::stoi(std::string(history.DrawNumber(history.DrawCount() - 1))));
    }
    // Without a game named, the 6-of-52 history it always made.
    EXPECT_EQ(common::ReadFileBytes(DRAVIX_SOURCE_DIR "/samples/6x52.txt"), RunGenerator(""));
}

}  // namespace
