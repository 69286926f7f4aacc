// updater: downloads a game's result archive from the lottery operator,
// turns its result file into the game's draw file in the data folder, and
// tells every running dravix to reload.
//
//     updater [--data-dir DIR] [BASEURL]
//                          the window; BASEURL replaces the settings' base
//                          URL for this run, e.g. http://127.0.0.1:8000/main/
//     updater [--data-dir DIR] --run GAME [--base-url URL] [--format2 on|off] [--quiet]
//                          the same run without a window (updater/gui/runmode.h)
//
// The files live where common/datadir.h says (DIR when given).
#include <QApplication>
#include <QMessageBox>
#include <iostream>

#include "common/datadir.h"
#include "updater/core/zipreader.h"
#include "updater/gui/runmode.h"
#include "updater/gui/settingsfile.h"
#include "updater/gui/updaterwindow.h"

namespace {

// The arguments after the program's name, less --data-dir and its folder.
QStringList ArgumentsAfterProgram(int argc, char** argv, common::DataDirOption& dataDir) {
    std::vector<std::string> args(argv + 1, argv + argc);
    dataDir = common::TakeDataDirOption(args);
    QStringList arguments;
    for (const std::string& arg : args)
        arguments << QString::fromLocal8Bit(arg.c_str());
    return arguments;
}

// The folder of the program's files; what went wrong goes to stderr.
common::DataFolder OpenDataFolder(const common::DataDirOption& option) {
    common::DataFolder folder =
        option.error.empty()
            ? common::OpenDataFolder(QCoreApplication::applicationDirPath().toStdString(),
                                     option.dir, common::UserEnvironment::FromProcess())
            : common::DataFolder{{}, {}, option.error, {}};
    if (!folder.error.empty()) std::cerr << folder.error << '\n';
    return folder;
}

}  // namespace

int main(int argc, char** argv) {
    common::DataDirOption dataDir;
    const QStringList arguments = ArgumentsAfterProgram(argc, argv, dataDir);
    if (updater::IsRunCommand(arguments)) {
        // No window, and so no display needed.
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Updater"));
        const common::DataFolder folder = OpenDataFolder(dataDir);
        if (!folder.Usable()) return dataDir.error.empty() ? 1 : 2;
        return updater::RunUnattended(arguments, folder.path, updater::SettingsFilePath());
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Updater"));
    // The menu entry, whose icon the desktop shows for the window.
    QApplication::setDesktopFileName(QStringLiteral("org.dravix.Updater"));
    const common::DataFolder folder = OpenDataFolder(dataDir);
    if (!folder.Usable()) {
        QMessageBox::warning(nullptr, QApplication::applicationName(),
                             QString::fromStdString(folder.error));
        return 1;
    }
    updater::UpdaterSetup setup;
    setup.programFolder = folder.path;
    setup.settingsPath = updater::SettingsFilePath();
    setup.settings = updater::LoadSettings(setup.settingsPath, &setup.settingsWarning);
    if (!arguments.isEmpty()) {
        setup.settings.baseUrl = arguments.first().toStdString();
        for (updater::GameSource& source : setup.settings.games)
            source.archiveUrl.clear();  // the command line names the site for this run
    }

    updater::ZipArchiveReader reader;
    updater::UpdaterWindow window(std::move(setup), reader);
    window.show();
    return app.exec();
}
