// dravix-updater: downloads a game's result archive from the lottery operator,
// turns its result file into the game's draw file in the data folder, and
// tells every running dravix to reload.
//
//     dravix-updater [--data-dir DIR] [BASEURL]
//                          the window; BASEURL replaces the settings' base
//                          URL for this run, e.g. http://127.0.0.1:8000/main/
//     dravix-updater [--data-dir DIR] --run GAME [--base-url URL] [--format2 on|off] [--quiet]
//                          the same run without a window (updater/gui/runmode.h)
//     dravix-updater --help | --version
//
// The whole command line is read before any application object exists:
// --help, --version and a wrong command line need no display. The files
// live where common/datadir.h says (DIR when given).
#include <QApplication>
#include <QMessageBox>
#include <iostream>

#include "common/commandline.h"
#include "common/datadir.h"
#include "updater/core/zipreader.h"
#include "updater/gui/runmode.h"
#include "updater/gui/settingsfile.h"
#include "updater/gui/updaterwindow.h"

namespace {

// name, value, the value in words, help, a command, the command it goes with
constexpr common::OptionRule kOptions[] = {
    {"--data-dir", "DIR", "a folder", "keep the files in DIR instead of the data folder"},
    {"--run", "GAME", "a game", "update GAME without a window", true},
    {"--base-url", "URL", "a URL", "with --run: the site's base URL for this run", false, "--run"},
    {"--format2", "on|off", "on or off", "with --run: the \"Format 2\" box for this run", false,
     "--run"},
    {"--quiet", "", "", "with --run: print only what went wrong", false, "--run"},
    {"--help", "", "", "print this text", true},
    {"--version", "", "", "print the version and the licence", true},
};

std::string UsageText() {
    return "usage: dravix-updater [--data-dir DIR] [BASEURL]\n"
           "       dravix-updater [--data-dir DIR] --run GAME [--base-url URL] [--format2 on|off] "
           "[--quiet]\n"
           "Without --run, the window; BASEURL replaces the settings' base URL for this run.\n"
           "GAME is 0 to 3 or " +
           common::OperatorGameNames() +
           ".\n"
           "Options:\n" +
           common::OptionsHelp(kOptions);
}

// The arguments of an unattended run, as runmode.h reads them: --run GAME
// first, then the run's options in the order given.
QStringList RunArguments(const common::ParsedArguments& line) {
    QStringList arguments{QStringLiteral("--run"),
                          QString::fromLocal8Bit(line.Value("--run").value_or("").c_str())};
    for (const auto& [option, value] : line.options) {
        if (option == "--data-dir" || option == "--run") continue;
        arguments << QString::fromLocal8Bit(option.c_str());
        if (!value.empty()) arguments << QString::fromLocal8Bit(value.c_str());
    }
    for (const std::string& argument : line.arguments)
        arguments << QString::fromLocal8Bit(argument.c_str());
    return arguments;
}

// The folder of the program's files (dir: --data-dir's); what went wrong
// goes to stderr.
common::DataFolder OpenDataFolder(const std::optional<std::string>& dir) {
    const common::DataFolder folder =
        common::OpenDataFolder(QCoreApplication::applicationDirPath().toStdString(),
                               dir ? std::optional<std::filesystem::path>(*dir) : std::nullopt,
                               common::UserEnvironment::FromProcess());
    if (!folder.error.empty()) std::cerr << folder.error << '\n';
    return folder;
}

}  // namespace

int main(int argc, char** argv) {
    const common::ParsedArguments line = common::ParseArguments(
        std::vector<std::string>(argv + 1, argv + argc), kOptions, {.qtOptions = true});
    if (line.Has("--help")) {
        std::cout << UsageText();
        return 0;
    }
    if (line.Has("--version")) {
        std::cout << common::VersionText("dravix-updater");
        return 0;
    }
    const bool run = line.command == "--run";
    if (!line.error.empty() || (!run && line.arguments.size() > 1)) {
        std::cerr << (line.error.empty() ? "Error - unexpected argument " + line.arguments[1] + "!"
                                         : line.error)
                  << '\n'
                  << UsageText();
        return 2;
    }
    if (run) {
        // No window, and so no display needed.
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Updater"));
        const common::DataFolder folder = OpenDataFolder(line.Value("--data-dir"));
        if (!folder.Usable()) return 1;
        return updater::RunUnattended(RunArguments(line), folder.path, updater::SettingsFilePath());
    }

    // The window: Qt gets its own options only.
    common::QtArguments qtArgs(argv[0], line.qtOptions);
    QApplication app(qtArgs.Argc(), qtArgs.Argv());
    QApplication::setApplicationName(QStringLiteral("Updater"));
    // The menu entry, whose icon the desktop shows for the window.
    QApplication::setDesktopFileName(QStringLiteral("org.dravix.Updater"));
    const common::DataFolder folder = OpenDataFolder(line.Value("--data-dir"));
    if (!folder.Usable()) {
        QMessageBox::warning(nullptr, QApplication::applicationName(),
                             QString::fromStdString(folder.error));
        return 1;
    }
    updater::UpdaterSetup setup;
    setup.programFolder = folder.path;
    setup.settingsPath = updater::SettingsFilePath();
    setup.settings = updater::LoadSettings(setup.settingsPath, &setup.settingsWarning);
    if (!line.arguments.empty()) {
        setup.settings.baseUrl = line.arguments.front();
        for (updater::GameSource& source : setup.settings.games)
            source.archiveUrl.clear();  // the command line names the site for this run
    }

    updater::ZipArchiveReader reader;
    updater::UpdaterWindow window(std::move(setup), reader);
    window.show();
    return app.exec();
}
