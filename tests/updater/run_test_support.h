// What the updater's run tests share: a program folder in a temporary
// directory, a private runtime folder (so no analyzer of the machine hears
// the tests' notifications), a private configuration folder (so the user's
// settings file is never read or written), and the sample archives.
#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/textfile.h"

struct ProgramFolder {
    QTemporaryDir dir;
    QTemporaryDir runtime;
    QTemporaryDir config;
    std::filesystem::path path;

    ProgramFolder() {
        EXPECT_TRUE(dir.isValid());
        EXPECT_TRUE(runtime.isValid());
        EXPECT_TRUE(config.isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        path = dir.path().toStdString();
    }
    // The settings file of the tests.
    QString SettingsPath() const { return config.path() + "/dravix/updater.conf"; }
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
    // The names in the folder with their bytes, sorted: two listings are
    // equal when the folder is byte-identical.
    std::vector<std::pair<std::string, std::string>> Contents() const {
        std::vector<std::pair<std::string, std::string>> contents;
        for (const std::string& name : Names())
            contents.emplace_back(
                name, std::filesystem::is_directory(path / name) ? "<folder>" : Read(name));
        return contents;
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

// What an updater process did.
struct ProcessResult {
    int exitCode = -1;
    std::string errors;  // its standard error
};

// Runs the updater program from the folder (a copy of the built one, so
// that the folder is its program folder) with the arguments, and without a
// display; the test's event loop keeps running meanwhile (the test's HTTP
// server answers).
// built is the program to copy (a test build of it, for instance); a folder
// keeps the first one installed.
inline std::filesystem::path InstallUpdaterIn(const ProgramFolder& folder,
                                              const std::filesystem::path& built = DRAVIX_BIN_DIR
                                              "/dravix-updater") {
    const std::filesystem::path program = folder.path / "dravix-updater";
    if (!std::filesystem::exists(program)) std::filesystem::copy_file(built, program);
    return program;
}

// Starts the updater program of the folder with the arguments (and the
// variables of extra in its environment); it runs on while the test goes on.
inline std::unique_ptr<QProcess> StartUpdaterIn(const ProgramFolder& folder,
                                                const QStringList& arguments,
                                                const QProcessEnvironment& extra = {}) {
    const std::filesystem::path program = InstallUpdaterIn(folder);
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    env.insert("XDG_RUNTIME_DIR", folder.runtime.path());
    env.insert("XDG_CONFIG_HOME", folder.config.path());
    env.insert(extra);
    process->setProcessEnvironment(env);
    process->start(QString::fromStdString(program.string()), arguments);
    EXPECT_TRUE(process->waitForStarted());
    return process;
}

// Waits for a started updater to end (the test's event loop runs meanwhile);
// a process that did not exit by itself (killed) has exit code -1.
inline ProcessResult FinishUpdater(QProcess& process) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 60000));
    ProcessResult result;
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.errors = process.readAllStandardError().toStdString();
    return result;
}

inline ProcessResult RunUpdaterIn(const ProgramFolder& folder, const QStringList& arguments) {
    const std::unique_ptr<QProcess> process = StartUpdaterIn(folder, arguments);
    return FinishUpdater(*process);
}
