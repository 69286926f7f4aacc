// dravix: the draw-history analyzer of the operator's four games.
//
//     dravix [--data-dir DIR] [--game G] [--as-of N] [DRAWFILE]                     the windows
//     dravix [--data-dir DIR] --export main|table|table2|numbers|runs [DRAWFILE]    batch export
//            [--as-of N]                                                            as of draw N
//     dravix [--data-dir DIR] --chart frequency|measure:NAME|distribution:NAME    a chart, no
//            --out FILE.png|FILE.svg [DRAWFILE] [--as-of N]                         display
//     dravix [--data-dir DIR] --check TICKETS | --filter FILTERFILE                tickets
//            | --generate COUNT [--filter FILTERFILE] [--seed S] [DRAWFILE] (ticketcommands.h)
//
// Its files live where common/datadir.h says (DIR when given).
#include <QApplication>
#include <QLocale>
#include <QMessageBox>
#include <algorithm>
#include <iostream>

#include "analyzer/core/asof.h"
#include "analyzer/core/drawfile.h"
#include "analyzer/core/export.h"
#include "analyzer/core/ticketcommands.h"
#include "analyzer/gui/chartexport.h"
#include "analyzer/gui/dravixwindows.h"
#include "common/datadir.h"

namespace {

// The draw file of every game: a new per-user folder gets the sample
// history of each.
std::vector<std::string> SampleHistories() {
    std::vector<std::string> names;
    for (const analyzer::Game& game : analyzer::kGames)
        names.push_back(analyzer::DrawFileName(game));
    return names;
}

// The folder of the program's files, with the sample history copied into a
// new per-user folder; what went wrong goes to stderr.
common::DataFolder OpenDataFolder(const common::DataDirOption& option) {
    common::DataFolder folder =
        option.error.empty() ? common::OpenDataFolder(
                                   QCoreApplication::applicationDirPath().toStdString(), option.dir,
                                   common::UserEnvironment::FromProcess(), SampleHistories())
                             : common::DataFolder{{}, {}, option.error, {}};
    if (!folder.error.empty()) std::cerr << folder.error << '\n';
    if (!folder.warning.empty()) std::cerr << folder.warning << '\n';
    return folder;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const common::DataDirOption dataDir = common::TakeDataDirOption(args);
    // --as-of and --game may stand before --export or --chart too; they take
    // them themselves.
    std::vector<std::string> withoutAsOf = args;
    const analyzer::AsOfOption asOfOption = analyzer::TakeAsOfOption(withoutAsOf);
    const analyzer::GameOption firstGameOption = analyzer::TakeGameOption(withoutAsOf);
    if (!withoutAsOf.empty() && withoutAsOf[0] == "--export") {
        QCoreApplication app(argc, argv);
        const common::DataFolder folder = OpenDataFolder(dataDir);
        if (!folder.Usable()) return dataDir.error.empty() ? 1 : 2;
        args.erase(std::find(args.begin(), args.end(), "--export"));
        return analyzer::RunExport(args, folder.path,
                                   QLocale::system().decimalPoint().toStdString(), std::cout,
                                   std::cerr);
    }
    if (!withoutAsOf.empty() && withoutAsOf[0] == "--chart") {
        // Drawn on Qt's offscreen platform, whatever display there is or is not.
        std::vector<char*> qtArgs{argv[0], const_cast<char*>("-platform"),
                                  const_cast<char*>("offscreen")};
        int qtArgc = static_cast<int>(qtArgs.size());
        QApplication app(qtArgc, qtArgs.data());
        const common::DataFolder folder = OpenDataFolder(dataDir);
        if (!folder.Usable()) return dataDir.error.empty() ? 1 : 2;
        args.erase(std::find(args.begin(), args.end(), "--chart"));
        return analyzer::RunChart(args, folder.path, QLocale::system().decimalPoint().toStdString(),
                                  std::cerr);
    }
    if (const std::optional<analyzer::TicketCommand> tickets =
            analyzer::FindTicketCommand(withoutAsOf)) {
        // --check, --filter, --generate: over the core, no window.
        QCoreApplication app(argc, argv);
        const common::DataFolder folder = OpenDataFolder(dataDir);
        if (!folder.Usable()) return dataDir.error.empty() ? 1 : 2;
        return analyzer::RunTicketCommand(*tickets, args, folder.path, std::cout, std::cerr);
    }
    for (const std::string* error : {&asOfOption.error, &firstGameOption.error}) {
        if (!error->empty()) {  // before anything needs a display
            std::cerr << *error << '\n';
            return 2;
        }
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dravix"));
    // The menu entry, whose icon the desktop shows for the window.
    QApplication::setDesktopFileName(QStringLiteral("org.dravix.Dravix"));

    // Qt's own options are gone from arguments(); --data-dir is taken again.
    args.clear();
    for (const QString& arg : QApplication::arguments().mid(1))
        args.push_back(arg.toStdString());
    const common::DataFolder folder = OpenDataFolder(common::TakeDataDirOption(args));
    const analyzer::AsOfOption asOf = analyzer::TakeAsOfOption(args);
    const analyzer::GameOption gameOption = analyzer::TakeGameOption(args);
    for (const std::string* error : {&asOf.error, &gameOption.error}) {
        if (!error->empty()) {
            std::cerr << *error << '\n';
            return 2;
        }
    }
    if (!folder.error.empty() || !folder.warning.empty()) {
        QMessageBox::warning(nullptr, QApplication::applicationName(),
                             QString::fromStdString(folder.error + folder.warning));
    }
    if (!folder.Usable()) return 1;

    analyzer::MainWindowSettings settings;
    settings.programFolder = folder.path;
    if (!args.empty()) settings.commandLineFile = args[0];
    settings.game = &analyzer::ChooseGame(gameOption.game, settings.commandLineFile);
    const std::string path =
        settings.commandLineFile.value_or(folder.path / analyzer::DrawFileName(*settings.game))
            .string();

    analyzer::DravixWindows windows(std::move(settings));
    if (asOf.drawNumber) {
        // As "Analyse as of this draw" on its row; without it, the latest.
        if (const std::optional<int> slot =
                analyzer::FindDrawSlot(windows.history, *asOf.drawNumber)) {
            windows.notifier.SetAsOf(*slot);
        } else {
            QMessageBox::warning(
                nullptr, QApplication::applicationName(),
                QString::fromStdString(analyzer::NoSuchDrawMessage(*asOf.drawNumber, path)));
        }
    }
    windows.mainWindow.show();
    return app.exec();
}
