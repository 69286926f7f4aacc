// dravix: the draw-history analyzer of the 6-of-52 game.
//
//     dravix [DRAWFILE]                               the windows
//     dravix --export main|table|table2 [DRAWFILE]    batch export, no window
#include <QApplication>
#include <QLocale>
#include <iostream>

#include "analyzer/core/export.h"
#include "analyzer/gui/dravixwindows.h"

int main(int argc, char** argv) {
    if (argc >= 2 && std::string_view(argv[1]) == "--export") {
        QCoreApplication app(argc, argv);
        const std::vector<std::string> args(argv + 2, argv + argc);
        return analyzer::RunExport(args, QCoreApplication::applicationDirPath().toStdString(),
                                   QLocale::system().decimalPoint().toStdString(), std::cout,
                                   std::cerr);
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dravix"));

    analyzer::MainWindowSettings settings;
    settings.programFolder = QApplication::applicationDirPath().toStdString();
    const QStringList args = QApplication::arguments();
    if (args.size() > 1) settings.commandLineFile = args[1].toStdString();

    analyzer::DravixWindows windows(std::move(settings));
    windows.mainWindow.show();
    return app.exec();
}
