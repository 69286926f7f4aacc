// updater: downloads a game's result archive from the lottery operator,
// turns its result file into the game's draw file beside the program, and
// tells every running dravix to reload.
//
//     updater [BASEURL]    BASEURL replaces the operator's "/main/" folder,
//                          e.g. http://127.0.0.1:8000/main/ for a local site
#include <QApplication>

#include "Unit_updater_main.h"
#include "decisions.h"
#include "zipreader.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Updater"));

    updater::UpdaterSettings settings;
    settings.programFolder = QApplication::applicationDirPath().toStdString();
    const QStringList args = QApplication::arguments();
    settings.baseUrl = args.size() > 1 ? args[1].toStdString() : updater::DefaultBaseUrl();
    if (!settings.baseUrl.ends_with('/')) settings.baseUrl += '/';  // the archive's name follows

    updater::ZipArchiveReader reader;
    updater::TForm_updater form(std::move(settings), reader);
    form.show();
    return app.exec();
}
