// updater: downloads a game's result archive from the lottery operator,
// turns its result file into the game's draw file in the data folder, and
// tells every running dravix to reload.
//
//     updater [--data-dir DIR] [BASEURL]
//                          BASEURL replaces the operator's "/main/" folder,
//                          e.g. http://127.0.0.1:8000/main/ for a local site;
//                          the files live where common/datadir.h says (DIR
//                          when given)
#include <QApplication>
#include <QMessageBox>
#include <iostream>

#include "Unit_updater_main.h"
#include "datadir.h"
#include "decisions.h"
#include "zipreader.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Updater"));
    // The menu entry, whose icon the desktop shows for the window.
    QApplication::setDesktopFileName(QStringLiteral("org.dravix.Updater"));

    std::vector<std::string> args;
    for (const QString& arg : QApplication::arguments().mid(1))
        args.push_back(arg.toStdString());
    const common::DataDirOption dataDir = common::TakeDataDirOption(args);
    const common::DataFolder folder =
        dataDir.error.empty()
            ? common::OpenDataFolder(QApplication::applicationDirPath().toStdString(), dataDir.dir,
                                     common::UserEnvironment::FromProcess())
            : common::DataFolder{{}, {}, dataDir.error, {}};
    if (!folder.Usable()) {
        std::cerr << folder.error << '\n';
        QMessageBox::warning(nullptr, QApplication::applicationName(),
                             QString::fromStdString(folder.error));
        return 1;
    }

    updater::UpdaterSettings settings;
    settings.programFolder = folder.path;
    settings.baseUrl = !args.empty() ? args[0] : updater::DefaultBaseUrl();
    if (!settings.baseUrl.ends_with('/')) settings.baseUrl += '/';  // the archive's name follows

    updater::ZipArchiveReader reader;
    updater::TForm_updater form(std::move(settings), reader);
    form.show();
    return app.exec();
}
