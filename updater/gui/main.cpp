// updater: downloads a game's result archive from the lottery operator,
// turns its result file into the game's draw file beside the program, and
// tells every running dravix to reload.
//
//     updater [BASEURL]    the window; BASEURL replaces the settings' base
//                          URL for this run, e.g. http://127.0.0.1:8000/main/
//     updater --run GAME [--base-url URL] [--format2 on|off] [--quiet]
//                          the same run without a window (updater/gui/runmode.h)
#include <QApplication>

#include "updater/core/zipreader.h"
#include "updater/gui/runmode.h"
#include "updater/gui/settingsfile.h"
#include "updater/gui/updaterwindow.h"

namespace {

QStringList ArgumentsAfterProgram(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

}  // namespace

int main(int argc, char** argv) {
    const QStringList arguments = ArgumentsAfterProgram(argc, argv);
    if (updater::IsRunCommand(arguments)) {
        // No window, and so no display needed.
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Updater"));
        return updater::RunUnattended(arguments,
                                      QCoreApplication::applicationDirPath().toStdString(),
                                      updater::SettingsFilePath());
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Updater"));
    updater::UpdaterSetup setup;
    setup.programFolder = QApplication::applicationDirPath().toStdString();
    setup.settingsPath = updater::SettingsFilePath();
    setup.settings = updater::LoadSettings(setup.settingsPath);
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
