// A fixture for the window tests: a fresh program folder for each test, its
// files, and the main window's settings on it (no listening for updates, so
// that tests in one process never hear each other).
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <string>

#include "main.h"

namespace analyzer {

struct ProgramFolderTest : ::testing::Test {
    QTemporaryDir dir;
    std::filesystem::path folder;

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path().toStdString();
    }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(folder / name, std::ios::binary) << text;
    }
    MainWindowSettings Settings() const {
        MainWindowSettings s;
        s.programFolder = folder;
        s.listenForUpdates = false;
        return s;
    }
};

}  // namespace analyzer
