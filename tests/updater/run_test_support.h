// What the updater's run tests share: a program folder in a temporary
// directory, a private runtime folder (so no analyzer of the machine hears
// the tests' notifications), and the sample archives.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "textfile.h"

struct ProgramFolder {
    QTemporaryDir dir;
    QTemporaryDir runtime;
    std::filesystem::path path;

    ProgramFolder() {
        EXPECT_TRUE(dir.isValid());
        EXPECT_TRUE(runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        path = dir.path().toStdString();
    }
    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(path / name, std::ios::binary) << text;
    }
    std::string Read(const std::string& name) const {
        return common::ReadFileBytes(path / name).value_or("<missing>");
    }
    bool Has(const std::string& name) const {
        std::error_code ec;
        return std::filesystem::exists(std::filesystem::symlink_status(path / name, ec));
    }
    // The names in the folder, sorted.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};
