// A fixture for the tests without Qt: a fresh folder for each test, named
// after the test (and the run's seed), removed after it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace analyzer {

struct TempFolderTest : ::testing::Test {
    std::filesystem::path folder;

    void SetUp() override {
        const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
        folder = std::filesystem::temp_directory_path() /
                 ("dravix-" + std::string(unit.current_test_info()->test_suite_name()) + "-" +
                  std::to_string(unit.random_seed()) + "-" + unit.current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    void Write(const std::filesystem::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
};

}  // namespace analyzer
