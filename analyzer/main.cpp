// dravix: the draw-history analyzer of the operator's four games and of the
// user's own (common/games.h).
//
//     dravix [--data-dir DIR] [--as-of N] [DRAWFILE]                                the windows
//     dravix [--data-dir DIR] --export main|table|table2|numbers|pairs|triples|runs batch export
//            [DRAWFILE] [--as-of N] [--format tsv|csv]           as of draw N, for scripts
//     dravix ... --export GRID|--chart CHART|--check T|--generate N --print-to FILE.pdf  printed
//     dravix [--data-dir DIR] --chart frequency|measure:NAME|distribution:NAME    a chart, no
//            --out FILE.png|FILE.svg [DRAWFILE] [--as-of N]                         display
//     dravix [--data-dir DIR] --check TICKETS | --filter FILTERFILE                tickets, no
//            | --generate COUNT [--filter FILTERFILE] [--seed S] [DRAWFILE]        display
//     dravix [--data-dir DIR] --import FILE --game G [--out DRAWFILE]             a history of
//            [--separator S] [--date-format F] [--columns C]                      another source
//     dravix --wheel V --guarantee T/M [--k K] [--game G] [--numbers LIST]        wheels, no
//            [--seconds S] [--seed S] | --verify-wheel TICKETS --guarantee T/M   display
//            [--numbers LIST] | --coverage TICKETS [--game G]
//     dravix --help | --version
//
// The whole command line is read (analyzer/core/commandline.h) before any
// application object exists: --help, --version and a wrong command line
// need no display. Its files live where common/datadir.h says (DIR when
// given).
#include <QApplication>
#include <QLocale>
#include <QMessageBox>
#include <iostream>

#include "analyzer/core/asof.h"
#include "analyzer/core/commandline.h"
#include "analyzer/core/drawfile.h"
#include "analyzer/core/export.h"
#include "analyzer/core/importcommand.h"
#include "analyzer/core/loadmessages.h"
#include "analyzer/core/ticketcommands.h"
#include "analyzer/core/wheelcommands.h"
#include "analyzer/gui/chartexport.h"
#include "analyzer/gui/dravixwindows.h"
#include "analyzer/gui/formutil.h"
#include "analyzer/gui/printcommands.h"
#include "common/commandline.h"
#include "common/datadir.h"
#include "common/games.h"

namespace {

// The draw file of every game: a new per-user folder gets the sample
// history of each.
std::vector<std::string> SampleHistories() {
    std::vector<std::string> names;
    for (const analyzer::Game& game : common::OperatorGames())
        names.push_back(analyzer::DrawFileName(game));
    return names;
}

// The folder of the program's files (dir: --data-dir's), with the sample
// histories copied into a new per-user folder; what went wrong goes to stderr.
common::DataFolder OpenDataFolder(const std::optional<std::string>& dir) {
    const common::DataFolder folder =
        common::OpenDataFolder(QCoreApplication::applicationDirPath().toStdString(),
                               dir ? std::optional<std::filesystem::path>(*dir) : std::nullopt,
                               common::UserEnvironment::FromProcess(), SampleHistories());
    if (!folder.error.empty()) std::cerr << folder.error << '\n';
    if (!folder.warning.empty()) std::cerr << folder.warning << '\n';
    return folder;
}

}  // namespace

int main(int argc, char** argv) {
    const analyzer::CommandLine line =
        analyzer::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (line.Has("--help")) {
        std::cout << analyzer::UsageText();
        return 0;
    }
    if (line.Has("--version")) {
        std::cout << common::VersionText("dravix");
        return 0;
    }
    if (!line.error.empty()) {
        std::cerr << line.error << '\n' << analyzer::UsageText();
        return 2;
    }
    const std::optional<std::string> dataDir = line.Value("--data-dir");
    // The game named, checked before anything needs a display as far as
    // the operator games and the shape names tell; a name that could be one
    // of the user's games is looked up once the data folder is known.
    const std::optional<std::string> gameName = line.Value("--game");
    if (gameName && common::UserGameNameError(*gameName) != "") {
        std::vector<std::string> option{"--game", *gameName};
        const analyzer::GameOption early =
            analyzer::TakeGameOption(option, analyzer::GameRegistry());
        if (!early.error.empty()) {
            std::cerr << early.error << '\n' << analyzer::UsageText();
            return 2;
        }
    }

    if (analyzer::WheelCommandOf(line.command)) {
        // --wheel, --verify-wheel, --coverage: no file of the data folder.
        return analyzer::RunWheelCommand(line, std::cout, std::cerr);
    }
    // Drawn on Qt's offscreen platform, whatever display there is or is not.
    std::vector<char*> offscreenArgs{argv[0], const_cast<char*>("-platform"),
                                     const_cast<char*>("offscreen")};
    int offscreenArgc = static_cast<int>(offscreenArgs.size());
    const std::optional<std::string> printTo = line.Value("--print-to");
    if (printTo) {
        QApplication app(offscreenArgc, offscreenArgs.data());
        const common::DataFolder folder = OpenDataFolder(dataDir);
        if (!folder.Usable()) return 1;
        const std::string separator = QLocale::system().decimalPoint().toStdString();
        if (line.command == "--export") {
            return analyzer::PrintExport(analyzer::CommandArguments(line), folder.path, separator,
                                         *printTo, std::cerr);
        }
        if (line.command == "--chart") {
            return analyzer::RunChart(analyzer::CommandArguments(line), folder.path, separator,
                                      std::cerr, std::filesystem::path(*printTo));
        }
        return analyzer::PrintTicketCommand(line, folder.path, *printTo, std::cerr);
    }

    if (line.command == "--export") {
        QCoreApplication app(argc, argv);
        const common::DataFolder folder = OpenDataFolder(dataDir);
        if (!folder.Usable()) return 1;
        return analyzer::RunExport(analyzer::CommandArguments(line), folder.path,
                                   QLocale::system().decimalPoint().toStdString(), std::cout,
                                   std::cerr);
    }
    if (line.command == "--chart") {
        QApplication app(offscreenArgc, offscreenArgs.data());
        const common::DataFolder folder = OpenDataFolder(dataDir);
        if (!folder.Usable()) return 1;
        return analyzer::RunChart(analyzer::CommandArguments(line), folder.path,
                                  QLocale::system().decimalPoint().toStdString(), std::cerr);
    }
    if (line.command == "--import") {
        // A history of another source into a draw file, no window.
        QCoreApplication app(argc, argv);
        const common::DataFolder folder = OpenDataFolder(dataDir);
        if (!folder.Usable()) return 1;
        return analyzer::RunImport(line, folder.path, std::cerr);
    }
    if (analyzer::TicketCommandOf(line.command)) {
        // --check, --filter, --generate: over the core, no window.
        QCoreApplication app(argc, argv);
        const common::DataFolder folder = OpenDataFolder(dataDir);
        if (!folder.Usable()) return 1;
        return analyzer::RunTicketCommand(line, folder.path, std::cout, std::cerr);
    }

    // The windows: Qt gets its own options only.
    common::QtArguments qtArgs(argv[0], line.qtOptions);
    QApplication app(qtArgs.Argc(), qtArgs.Argv());
    QApplication::setApplicationName(QStringLiteral("Dravix"));
    // The menu entry, whose icon the desktop shows for the window.
    QApplication::setDesktopFileName(QStringLiteral("org.dravix.Dravix"));
    // DRAVIX_PALETTE=dark: the Fusion style in a dark palette, for a desktop
    // whose dark theme Qt cannot read (and to see the windows so).
    if (qEnvironmentVariable("DRAVIX_PALETTE") == QStringLiteral("dark")) {
        QApplication::setStyle(QStringLiteral("Fusion"));
        QApplication::setPalette(analyzer::DarkPalette());
    }

    const common::DataFolder folder = OpenDataFolder(dataDir);
    if (!folder.error.empty() || !folder.warning.empty()) {
        QMessageBox::warning(nullptr, QApplication::applicationName(),
                             QString::fromStdString(folder.error + folder.warning));
    }
    if (!folder.Usable()) return 1;

    std::string gamesError;
    analyzer::MainWindowSettings settings;
    settings.games = analyzer::LoadGameRegistry(folder.path, &gamesError);
    if (!gamesError.empty()) {
        QMessageBox::warning(nullptr, QApplication::applicationName(),
                             QString::fromStdString(gamesError));
    }
    analyzer::GameOption game;
    if (gameName) {
        std::vector<std::string> option{"--game", *gameName};
        game = analyzer::TakeGameOption(option, settings.games);
        if (!game.error.empty()) {
            std::cerr << game.error << '\n' << analyzer::UsageText();
            return 2;
        }
    }
    settings.programFolder = folder.path;
    if (!line.arguments.empty()) settings.commandLineFile = line.arguments[0];
    if (const std::string why =
            analyzer::DrawFileGameError(game.game, settings.commandLineFile, settings.games);
        !why.empty()) {
        std::cerr << why << '\n';
        return 2;
    }
    settings.game = &analyzer::ChooseGame(game.game, settings.commandLineFile, settings.games);
    const std::string path = analyzer::MessagePath(
        settings.commandLineFile.value_or(folder.path / analyzer::DrawFileName(*settings.game)));

    analyzer::DravixWindows windows(std::move(settings));
    if (const auto asOf = line.Value("--as-of")) {
        // As "Analyse as of this draw" on its row; without it, the latest.
        if (const std::optional<int> slot = analyzer::FindDrawSlot(windows.history, *asOf)) {
            windows.notifier.SetAsOf(*slot);
        } else {
            QMessageBox::warning(nullptr, QApplication::applicationName(),
                                 QString::fromStdString(analyzer::NoSuchDrawMessage(*asOf, path)));
        }
    }
    windows.mainWindow.show();
    return app.exec();
}
