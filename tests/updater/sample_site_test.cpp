// The sample operator site: the checked-in archives are what the generator
// makes, and their results are in the operator's line format.
#include <gtest/gtest.h>

#include <sstream>

#include "common/textfile.h"
#include "samples/operator_site.h"
#include "updater/core/games.h"

namespace {

// Holds the samples fixed: the archive generated for each game must equal the checked-in copy byte
// for byte, and the generated draw lines must split into the expected number of tokens and be
// numbered from 1 without a gap.
TEST(SampleSiteTest, CheckedInArchivesAreTheGeneratorsOutput) {
    for (int game = 0; game < 4; ++game) {
        SCOPED_TRACE(game);
        const samples::SampleArchive sample = samples::OperatorArchive(game);
        EXPECT_EQ(sample.archiveName, updater::kGameSites[static_cast<size_t>(game)].archiveName);
        const auto file = common::ReadFileBytes(std::string(DRAVIX_SOURCE_DIR) +
                                                "/samples/operator/main/" + sample.archiveName);
        ASSERT_TRUE(file.has_value());
        // Compared with == inside EXPECT_TRUE, so that a mismatch prints the hint and not the
        // bytes of both archives.
        EXPECT_TRUE(*file == sample.bytes) << "run samples/operator/make-site.sh";
    }
}

TEST(SampleSiteTest, ResultsAreOperatorLinesOldestFirst) {
    // How many numbers a draw has, by game index; a line has four tokens more, so one of game 1
    // has 4 + 6 = 10.
    const size_t numbers[] = {5, 6, 3, 20};
    for (int game = 0; game < 4; ++game) {
        SCOPED_TRACE(game);
        const auto lines = samples::OperatorResults(game);
        ASSERT_FALSE(lines.empty());
        for (size_t i = 0; i < lines.size(); ++i) {
            std::istringstream tokens(lines[i]);
            std::vector<std::string> t;
            for (std::string s; tokens >> s;)
                t.push_back(s);
            ASSERT_EQ(t.size(), 4 + numbers[game]) << lines[i];
            EXPECT_EQ(t[0], std::to_string(i + 1));  // draw numbers count up: oldest first
            EXPECT_EQ(t[1].size(), 10u);             // dd.mm.yyyy
        }
    }
}

}  // namespace
