// The "Tickets" window on the offscreen platform: opened beside the main
// window by "Tickets", its three tabs giving what the core gives, counting
// off the window's thread with a new edit cancelling the old count, and
// following reloads, the as-of draw and the game.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <algorithm>
#include <set>

#include "analyzer/core/filtercount.h"
#include "analyzer/core/filters.h"
#include "analyzer/core/generator.h"
#include "analyzer/core/random.h"
#include "analyzer/gui/dravixwindows.h"
#include "analyzer/gui/formutil.h"
#include "analyzer/gui/stringgrid.h"
#include "modal_boxes.h"
#include "program_folder_test.h"
#include "qt_printers.h"

namespace analyzer {
namespace {

// Orders tickets by their numbers, as std::less does; std::less of byte
// vectors makes GCC 12 at -O3 warn of a memcmp longer than any object
// (-Wstringop-overread, a false positive: both lengths are vector sizes).
struct NumbersOrder {
    // A vector that is the beginning of a longer one comes first. Two equal vectors are neither
    // less than the other, which is how a std::set with this order drops a repeated ticket.
    bool operator()(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) const {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
    }
};

// n random draws of the game, newest first (numbered n down to 1).
std::string RandomHistory(const Game& game, int n, uint64_t seed) {
    Random random(seed);
    std::string text;
    for (int i = n; i >= 1; --i) {
        // Partial shuffle of 1..highest: each step swaps in one of the numbers not yet drawn, so a
        // draw has no number twice and its numbers are in random order.
        std::vector<int> pool(static_cast<size_t>(game.highest));
        for (int x = 0; x < game.highest; ++x)
            pool[static_cast<size_t>(x)] = x + 1;
        text += std::to_string(i) + " 01.01.2001";
        for (int j = 0; j < game.drawn; ++j) {
            std::swap(pool[static_cast<size_t>(j)],
                      pool[static_cast<size_t>(j) +
                           random.Below(static_cast<uint64_t>(game.highest - j))]);
            text.append(" ").append(std::to_string(pool[static_cast<size_t>(j)]));
        }
        // Windows line ends, so the tests read draw files with CR LF.
        text += "\r\n";
    }
    return text;
}

FilterSet Parsed(const Game& game, const char* text) {
    // A text with an error fails the test but still gives its set back: the fatal ASSERT macros
    // cannot be used in a function that returns a value.
    const FilterFile file = ParseFilterText(text, game);
    EXPECT_TRUE(file.errors.empty());
    return file.set;
}

// Holds the windows for one test. A test writes the extra files it needs, calls Start, then Open,
// and calls Settle after each change before it reads results, since the counts run off the
// window's thread.
struct TicketsWindowTest : ProgramFolderTest {
    // Empty until Start, so that the draw files are in the folder before the windows are built.
    std::unique_ptr<DravixWindows> windows;

    // Destroys the windows before the fixture itself is taken down.
    void TearDown() override { windows.reset(); }
    // Without an argument the history is 300 draws of 6x52 from seed 1, the number that the 299
    // and 200 in the tests below come from.
    void Start(const std::string& history = RandomHistory(common::DravixGame(), 300, 1)) {
        Write("6x52.txt", history);
        windows = std::make_unique<DravixWindows>(Settings());
    }
    TicketsWindow& Tickets() { return windows->ticketsWindow; }
    // Goes through the main window's button, as a user does. The fatal check ends only Open
    // itself; the calling test goes on.
    void Open() {
        Control<QPushButton>(&windows->mainWindow, "Button_tickets")->click();
        ASSERT_TRUE(Tickets().isVisible());
    }
    // Waits until no count of the window is under way and its results are in.
    void Settle() {
        // qWaitFor keeps the event loop running while it waits, so results sent from the counting
        // thread can arrive. After 60 seconds the test fails instead of hanging.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Tickets().Counting(); }, 60000));
        // Two rounds, because an event handled in the first may post another, which the second
        // then takes.
        QApplication::processEvents();
        QApplication::processEvents();
    }
    StringGrid* Grid(const char* name) { return Control<StringGrid>(&Tickets(), name); }
    // Column first, then row. Row 0 holds the headings, so the first line of data is row 1.
    std::string Cell(const char* grid, int col, int row) {
        return std::string(Grid(grid)->Grid().Cell(col, row));
    }
    QString Label(const char* name) { return Control<QLabel>(&Tickets(), name)->text(); }
    // The history as the windows see it now. It changes with the game, a reload and the as-of
    // draw, so the tests ask for it again after each of these.
    const History& Analysed() { return windows->notifier.Analysed(); }
};

TEST_F(TicketsWindowTest, TicketsButtonEndsTheRowOfButtonsAndOpensAModelessWindow) {
    Start();
    const QWidget& main = windows->mainWindow;
    auto* tickets = Control<QPushButton>(&main, "Button_tickets");
    const QPushButton* runs = Control<QPushButton>(&main, "Button_runs");
    const QPushButton* table = Control<QPushButton>(&main, "Button_Table");
    const QPushButton* table2 = Control<QPushButton>(&main, "Button_Table_2");
    EXPECT_EQ(tickets->text(), "Tickets");
    EXPECT_EQ(tickets->size(), runs->size());
    EXPECT_EQ(tickets->y(), runs->y());
    // The step from the button before it must be the one between two neighbouring table buttons,
    // so the row stays evenly spaced without fixed pixel values in the test.
    EXPECT_EQ(tickets->x() - runs->x(), table2->x() - table->x());
    // The game selector beside it, still inside the window.
    const QComboBox* game = Control<QComboBox>(&main, "ComboBox_game");
    EXPECT_EQ(game->x() - tickets->x(), table2->x() - table->x());
    EXPECT_LE(game->geometry().right(), main.width());

    Open();
    EXPECT_EQ(Tickets().windowTitle(), "Tickets");
    EXPECT_EQ(Tickets().objectName(), "TForm_Tickets");
    EXPECT_FALSE(Tickets().isModal());
    EXPECT_TRUE(windows->mainWindow.isEnabled());
    const QTabWidget* tabs = Control<QTabWidget>(&Tickets(), "PageControl1");
    ASSERT_EQ(tabs->count(), 4);
    EXPECT_EQ(tabs->tabText(0), "Check");
    EXPECT_EQ(tabs->tabText(1), "Filters");
    EXPECT_EQ(tabs->tabText(2), "Generate");
    EXPECT_EQ(tabs->tabText(3), "Wheels");
    // Said plainly, above the tabs.
    const QString notice = Label("Label_notice");
    EXPECT_TRUE(notice.contains("Every combination has the same chance")) << notice.toStdString();
    // The number of combinations is written in the system's locale, so the test formats it the
    // same way rather than expect one kind of thousands mark.
    EXPECT_TRUE(notice.contains(QLocale::system().toString(20358520))) << notice.toStdString();
    EXPECT_TRUE(notice.contains("changes no ticket's chance")) << notice.toStdString();
}

TEST_F(TicketsWindowTest, RefusedLinesReadInADarkPaletteAndTheOthersInItsText) {
    Start();
    // Set before the window opens, so the first painting and marking of the rows already happen in
    // the dark palette.
    Tickets().setPalette(DarkPalette());
    Open();
    // The second line has three numbers and is refused; the first is a full ticket and serves as
    // the unmarked one.
    Tickets().SetTicketLines({"3 14 15 26 35 48", "1 2 3"});
    Settle();
    auto* input = Control<QTableWidget>(&Tickets(), "StringGrid_tickets");
    const QColor base = input->palette().color(QPalette::Base);
    // The refused line in a red that reads on the dark base; the ticket in
    // the palette's text colour, not a colour of its own (black).
    EXPECT_GE(ContrastRatio(input->item(1, 0)->foreground().color(), base), 4.5);
    // No foreground data at all, rather than a matching colour: an item without it is drawn in the
    // palette's text colour and follows a later change of palette.
    EXPECT_FALSE(input->item(0, 0)->data(Qt::ForegroundRole).isValid());
    // Mended, the line gives its red up.
    Tickets().SetTicketLines({"3 14 15 26 35 48", "1 2 3 4 5 6"});
    Settle();
    EXPECT_FALSE(input->item(1, 0)->data(Qt::ForegroundRole).isValid());
    const QLabel* message = Control<QLabel>(&Tickets(), "Label_ticketsMessage");
    // Measured against the parent's window colour, since a label by default paints no background
    // of its own.
    EXPECT_GE(ContrastRatio(message->palette().color(QPalette::WindowText),
                            message->parentWidget()->palette().color(QPalette::Window)),
              4.5);
}

TEST_F(TicketsWindowTest, EnterPressesTheFocusedButtonOfEachTab) {
    Start();
    Open();
    auto* tabs = Tickets().findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    for (int tab = 0; tab < tabs->count(); ++tab) {
        SCOPED_TRACE(tabs->tabText(tab).toStdString());
        // The tab has to be in front first, as a button on a hidden page cannot take the focus.
        tabs->setCurrentIndex(tab);
        ExpectEnterPressesTheFocusedButton(&Tickets());  // a file dialog is closed again
        // A button may have started a count or a generation; it has to end before the next tab is
        // tried.
        Settle();
    }
}

TEST_F(TicketsWindowTest, CheckShowsWhatTheCoreCountsAndTheDrawsThatSharedTheMost) {
    Start();
    Open();
    const DrawNumbers newest = Analysed().Draws()[0];
    std::vector<uint8_t> drawn(newest.begin(), newest.end());
    // The history's text gives the numbers in the order drawn, while a ticket keeps them
    // ascending.
    std::sort(drawn.begin(), drawn.end());
    const Ticket first{drawn};
    // A ticket equal to the newest draw, a line that is refused, and one with commas. The first
    // makes certain that some draw shares all six.
    Tickets().SetTicketLines({first.Text(), "1 2 3", "7,8,9,10,11,12"});
    Settle();
    // Two tickets from three rows: the refused row is left out, so the third row's ticket is the
    // second line of the results.
    ASSERT_EQ(Tickets().Tickets().size(), 2u);
    // The same tickets and history given straight to the core, so the test finds any difference
    // the window adds.
    const std::vector<TicketCheck> checks = CheckTickets(Analysed(), Tickets().Tickets());
    ASSERT_EQ(Grid("StringGrid_check")->Grid().RowCount(), 3);
    EXPECT_EQ(Cell("StringGrid_check", 0, 0), "Ticket");
    // Column 0 is the ticket, columns 1 to 7 the counts for 0 to 6 shared numbers, and column 8
    // the most shared.
    EXPECT_EQ(Cell("StringGrid_check", 8, 0), "Most");
    for (int row = 1; row <= 2; ++row) {
        const TicketCheck& check = checks[static_cast<size_t>(row - 1)];
        EXPECT_EQ(Cell("StringGrid_check", 0, row), Tickets().Tickets()[row - 1].Text());
        for (int j = 0; j <= 6; ++j)
            EXPECT_EQ(Cell("StringGrid_check", j + 1, row), std::to_string(check.shared[j]));
        EXPECT_EQ(Cell("StringGrid_check", 8, row), std::to_string(check.most));
    }
    EXPECT_EQ(checks[0].most, 6);  // the newest draw itself
    EXPECT_TRUE(Label("Label_check").contains("Fair draws would give"))
        << Label("Label_check").toStdString();
    // The bad row is marked and told.
    EXPECT_TRUE(Label("Label_ticketsMessage").startsWith("1 row is no ticket of 6x52"));
    auto* input = Control<QTableWidget>(&Tickets(), "StringGrid_tickets");
    EXPECT_EQ(input->item(1, 0)->foreground().color(), QColor(0xB0, 0, 0));
    // The three lines given and the empty one.
    EXPECT_EQ(input->rowCount(), 4);  // one empty row to type into

    // Selecting the first ticket lists the draws that shared six with it.
    StringGrid* grid = Grid("StringGrid_check");
    // Model rows leave out the headings: model row 0 is row 1 in Cell, the first ticket.
    grid->setCurrentIndex(grid->model()->index(0, 0));
    // The headings and at least the newest draw; another draw with the same six numbers would add
    // a row.
    ASSERT_GE(Grid("StringGrid_best")->Grid().RowCount(), 2);
    EXPECT_EQ(Cell("StringGrid_best", 0, 1), std::string(Analysed().DrawNumber(0)));
    EXPECT_EQ(Cell("StringGrid_best", 3, 1), "6");

    // Typing into the empty row checks again.
    input->item(3, 0)->setText("1 2 3 4 5 6");
    Settle();
    EXPECT_EQ(Tickets().Tickets().size(), 3u);
    EXPECT_EQ(Grid("StringGrid_check")->Grid().RowCount(), 4);
}

TEST_F(TicketsWindowTest, TicketsFilesOpenWithTheirBadLinesToldAndSave) {
    Start();
    Open();
    Write("mine.txt", "# mine\n1 2 3 4 5 6\nbad line\n\n52 51 50 49 48 47\n");
    // Made before the files are opened, so that it gathers the text of each message box they bring
    // up.
    ModalBoxes boxes;
    // An incorrect line does not make the opening fail: the good tickets are taken and the bad
    // line is told. It is number 3, as the comment line counts.
    ASSERT_TRUE(Tickets().OpenTickets(QString::fromStdString((folder / "mine.txt").string())));
    EXPECT_EQ(boxes.texts, QStringList{"Error - incorrect lines: 3 "});
    EXPECT_EQ(Tickets().Tickets().size(), 2u);
    ASSERT_TRUE(Tickets().SaveTickets(QString::fromStdString((folder / "saved.txt").string())));
    std::ifstream saved(folder / "saved.txt");
    const std::string text((std::istreambuf_iterator<char>(saved)), {});
    // What is saved are the tickets, not the file as read: ascending numbers, with no comment,
    // blank or incorrect line.
    EXPECT_EQ(text, "1 2 3 4 5 6\n47 48 49 50 51 52\n");
    EXPECT_FALSE(Tickets().OpenTickets(QString::fromStdString((folder / "none.txt").string())));
    // A file that cannot be opened brings up a second box.
    EXPECT_EQ(boxes.texts.size(), 2);
}

TEST_F(TicketsWindowTest, FiltersShowTheExactOddsAndTheBackTest) {
    Start();
    Open();
    // In the grid's order of rows.
    const FilterSet set =
        Parsed(common::DravixGame(), "Odd = 2..4\nSum = 120..200\nShared with newest = 0..1\n");
    Tickets().SetFilters(set);
    Settle();
    EXPECT_EQ(Tickets().Filters(), set);
    // "Shared with newest" has a meaning only against a given draw, so the constraints take the
    // newest one along with the set.
    const Constraints c = MakeConstraints(common::DravixGame(), set, Analysed().Draws()[0]);
    ASSERT_TRUE(Tickets().ShownCount());
    // Counting by enumeration looks at the combinations one by one, so it checks the shown number
    // whatever method the window used.
    EXPECT_EQ(Tickets().ShownCount()->passing, *CountByEnumeration(c));
    const BackTest expected = *RunBackTest(Analysed(), set);
    ASSERT_TRUE(Tickets().ShownBackTest());
    EXPECT_EQ(Tickets().ShownBackTest()->passing, expected.passing);
    EXPECT_EQ(Tickets().ShownBackTest()->draws, 299);  // the oldest has no draw before it
    EXPECT_TRUE(Label("Label_odds")
                    .startsWith("Passing combinations: " +
                                QLocale::system().toString(
                                    static_cast<qulonglong>(Tickets().ShownCount()->passing))))
        << Label("Label_odds").toStdString();
    EXPECT_TRUE(
        Label("Label_backTest")
            .startsWith(QStringLiteral("Past draws passing: %1 of 299").arg(expected.passing)));
    // The grid: a row per filter measure, the set's bounds and the back-test.
    auto* grid = Control<QTableWidget>(&Tickets(), "StringGrid_filters");
    // Measures that are not in the set have rows too, which is why Sum is at row 15 though it is
    // second in the set.
    ASSERT_EQ(grid->rowCount(), static_cast<int>(FilterNames(common::DravixGame()).size()));
    EXPECT_EQ(grid->item(15, 0)->text(), "Sum");
    EXPECT_EQ(grid->item(15, 1)->text(), "120");
    EXPECT_EQ(grid->item(15, 2)->text(), "200");
    // The ends of the measure itself: 1 + 2 + 3 + 4 + 5 + 6 = 21 and 47 + 48 + 49 + 50 + 51 + 52 =
    // 297.
    EXPECT_EQ(grid->item(15, 3)->text(), "21..297");
    // The back-test's lists follow the order of the set, Odd, Sum, Shared with newest, so Sum is
    // at index 1.
    EXPECT_EQ(grid->item(15, 4)->text().toInt(), expected.fails[1]);
    EXPECT_EQ(grid->item(15, 5)->text().toInt(), expected.rejectedAlone[1]);
    EXPECT_EQ(grid->item(0, 4)->text(), "");  // "Max-Min" is not in the set

    // An edit counts again; an open side is the measure's own end.
    grid->item(15, 2)->setText("");
    Settle();
    const FilterSet open =
        Parsed(common::DravixGame(), "Odd = 2..4\nSum = 120..297\nShared with newest = 0..1\n");
    EXPECT_EQ(Tickets().Filters(), open);
    EXPECT_EQ(
        Tickets().ShownCount()->passing,
        *CountByEnumeration(MakeConstraints(common::DravixGame(), open, Analysed().Draws()[0])));
    // An incorrect bound is told and its row left out.
    grid->item(2, 1)->setText("x");
    Settle();
    EXPECT_TRUE(Label("Label_filterMessage").startsWith("Odd: \"x\" is not a whole number"));
    // Odd is left out, while Sum and "Shared with newest" stay in force.
    EXPECT_EQ(Tickets().Filters().ranges.size(), 2u);
}

TEST_F(TicketsWindowTest, ANewEditCancelsTheCountUnderWay) {
    // A keno set that takes the programme a while, then at once a simple one:
    // the window shows the simple one's count, never the other's.
    const Game& keno = *common::GameOfShapeName("20x80");
    // Written before Start, so the file is there when the game changes to keno.
    Write("20x80.txt", RandomHistory(keno, 50, 2));
    Start();
    windows->mainWindow.ComboBox_gameChange(keno);
    Open();
    // Lets the counts begun by opening the window and changing the game end, so the one seen below
    // is the slow set's.
    Settle();
    const FilterSet slow = Parsed(keno,
                                  "Sum = 700..900\nSum of 1..27 = 60..160\nSum of 55..80 = "
                                  "300..500\nOdd = 8..12\n");
    const FilterSet quick = Parsed(keno, "Sum = 800..810\n");
    Tickets().SetFilters(slow);
    // SetFilters comes back while the count is still running, and meanwhile no older result is
    // shown as if it belonged to the new set.
    EXPECT_TRUE(Tickets().Counting());
    EXPECT_FALSE(Tickets().ShownCount());
    // Given while the slow count is under way. If that count were not cancelled, its result could
    // arrive later and replace this one.
    Tickets().SetFilters(quick);
    Settle();
    ASSERT_TRUE(Tickets().ShownCount());
    // A second way to the same number: the combinations for each sum from 800 to 810, added up
    // from the exact distribution.
    const stats::Distribution& sum = stats::ExactDistributions(keno).sum;
    uint64_t ways = 0;
    for (int v = 800; v <= 810; ++v)
        ways += sum.Ways(v);
    EXPECT_EQ(Tickets().ShownCount()->passing, ways);
    // Keno has about 3.5 x 10^18 combinations, far too many to go through one by one.
    EXPECT_EQ(Tickets().ShownCount()->method, CountMethod::Dynamic);
    // The window's rows are the keno game's.
    auto* grid = Control<QTableWidget>(&Tickets(), "StringGrid_filters");
    EXPECT_EQ(grid->item(6, 0)->text(), "1..27");
    EXPECT_TRUE(Label("Label_notice").contains("20x80"));
}

TEST_F(TicketsWindowTest, ItFollowsTheAsOfDrawAndReloads) {
    Start();
    Open();
    Tickets().SetTicketLines({"1 2 3 4 5 6"});
    Tickets().SetFilters(Parsed(common::DravixGame(), "Shared with newest = 1..6\n"));
    Settle();
    EXPECT_EQ(Tickets().ShownBackTest()->draws, 299);
    // The newest 100 of the 300 draws are set aside. 200 are left, and the oldest of them has no
    // draw before it, so 199 are judged.
    windows->notifier.SetAsOf(100);
    Settle();
    EXPECT_EQ(Tickets().ShownBackTest()->draws, 199);
    EXPECT_TRUE(Label("Label_check").contains("in 200 draws"))
        << Label("Label_check").toStdString();
    // The newest draw is now draw 100's: "Shared with newest" counts against it.
    const uint64_t asOf = Tickets().ShownCount()->passing;
    EXPECT_EQ(asOf, *CountByEnumeration(MakeConstraints(common::DravixGame(), Tickets().Filters(),
                                                        Analysed().Draws()[0])));
    // The as-of draw is cleared before the reload; otherwise the shorter history of 50 draws would
    // be read with a limit meant for 300.
    windows->notifier.ClearAsOf();
    Write("6x52.txt", RandomHistory(common::DravixGame(), 50, 9));
    // Stands for the message that makes the main window read its draw file again; the tickets and
    // filters already entered are kept.
    windows->mainWindow.WndProc(1);
    Settle();
    EXPECT_EQ(Tickets().ShownBackTest()->draws, 49);
    EXPECT_TRUE(Label("Label_check").contains("in 50 draws"));
}

TEST_F(TicketsWindowTest, GenerateDrawsPassingTicketsFromTheSeedAndSavesThem) {
    Start();
    Open();
    // "E = O" is a measure whose name has an equals sign in it, so the bounds come after the last
    // one. 1..1 asks for as many even as odd numbers, three of each.
    const FilterSet set = Parsed(common::DravixGame(), "Sum = 150..170\nE = O = 1..1\n");
    Tickets().SetFilters(set);
    Control<QSpinBox>(&Tickets(), "SpinEdit_count")->setValue(25);
    Control<QLineEdit>(&Tickets(), "Edit_seed")->setText("12345");
    Control<QPushButton>(&Tickets(), "Button_generate")->click();
    Settle();
    // A copy, since the window's list is replaced by each generation below and this one is
    // compared with them.
    const std::vector<Ticket> first = Tickets().Generated();
    ASSERT_EQ(first.size(), 25u);
    std::set<std::vector<uint8_t>, NumbersOrder> distinct;
    for (const Ticket& t : first) {
        // The empty last argument stands in place of the newest draw, which neither measure of
        // this set looks at.
        EXPECT_TRUE(Passes(MeasureTable::Of(common::DravixGame()), set, t.numbers, {}));
        distinct.insert(t.numbers);
    }
    // No ticket comes twice in one generation.
    EXPECT_EQ(distinct.size(), 25u);
    // What the command line gives for the same seed and set.
    const Generation same = GenerateTickets(
        MakeConstraints(common::DravixGame(), set, Analysed().Draws()[0]), 25, 12345);
    EXPECT_EQ(first, same.tickets);
    EXPECT_EQ(Grid("StringGrid_generated")->Grid().RowCount(), 26);
    EXPECT_TRUE(Label("Label_generate").contains("seed 12345"));
    // The seed is still in its box, so a second press must give the same tickets again.
    Control<QPushButton>(&Tickets(), "Button_generate")->click();
    Settle();
    EXPECT_EQ(Tickets().Generated(), first);
    Control<QPushButton>(&Tickets(), "Button_newSeed")->click();
    Control<QPushButton>(&Tickets(), "Button_generate")->click();
    Settle();
    EXPECT_NE(Tickets().Generated(), first);
    ASSERT_TRUE(Tickets().SaveGenerated(QString::fromStdString((folder / "gen.txt").string())));
    std::ifstream saved(folder / "gen.txt");
    const std::string text((std::istreambuf_iterator<char>(saved)), {});
    EXPECT_EQ(text, TicketsText(Tickets().Generated()));
}

TEST_F(TicketsWindowTest, FilterFilesLoadAndSave) {
    Start();
    Open();
    Write("f.txt", "Sum = 100..200\nFirst = 1..5\nAverage = 20.5..30\n");
    ModalBoxes boxes;
    ASSERT_TRUE(Tickets().LoadFilters(QString::fromStdString((folder / "f.txt").string())));
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].startsWith("Error - filter line 2: \"First\" depends"));
    // The file has Sum before Average, but the set follows the order of the measures, and saving
    // keeps that order.
    EXPECT_EQ(Tickets().Filters(),
              Parsed(common::DravixGame(), "Average = 20.5..30\nSum = 100..200\n"));
    ASSERT_TRUE(Tickets().SaveFilters(QString::fromStdString((folder / "g.txt").string())));
    std::ifstream saved(folder / "g.txt");
    const std::string text((std::istreambuf_iterator<char>(saved)), {});
    // Bounds of an average are written with two decimals and those of a sum as whole numbers,
    // whatever the loaded file had.
    EXPECT_EQ(text, "Average = 20.50..30.00\nSum = 100..200\n");
    // The loaded filters started a count; it ends here, before TearDown destroys the window.
    Settle();
}

TEST_F(TicketsWindowTest, CopiesAreThoseOfTheGridShown) {
    Start();
    Open();
    Tickets().SetTicketLines({"1 2 3 4 5 6", "7 8 9 10 11 12"});
    Settle();
    StringGrid* grid = Grid("StringGrid_check");
    // visualRect gives viewport coordinates, so the clicks below go to the viewport and not to the
    // grid itself.
    const QRect cell = grid->visualRect(grid->model()->index(1, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    // A double click in the first column copies that whole column, heading first and not just the
    // cell clicked.
    EXPECT_EQ(QApplication::clipboard()->text(), "Ticket\r\n1 2 3 4 5 6\r\n7 8 9 10 11 12\r\n");
}

TEST_F(TicketsWindowTest, KenoSpotsInCheckFiltersAndGenerate) {
    const Game& keno = *common::GameOfShapeName("20x80");
    Write("20x80.txt", RandomHistory(keno, 60, 3));
    Start();
    windows->mainWindow.ComboBox_gameChange(keno);
    Open();
    Settle();
    EXPECT_TRUE(Label("Label_notice").contains("In keno a ticket has 1 to 10 spots"));
    // Check: tickets of 3 and of 10 spots, each counted 0..s.
    Tickets().SetTicketLines({"1 2 3", "4 5 6 7 8 9 10 11 12 13", "1 2 3 4 5 6 7 8 9 10 11"});
    Settle();
    ASSERT_EQ(Tickets().Tickets().size(), 2u);
    const std::vector<TicketCheck> checks = CheckTickets(Analysed(), Tickets().Tickets());
    EXPECT_EQ(Cell("StringGrid_check", 0, 1), "1 2 3");
    for (int j = 0; j <= 3; ++j)
        EXPECT_EQ(Cell("StringGrid_check", j + 1, 1),
                  std::to_string(checks[0].shared[static_cast<size_t>(j)]));
    // The columns reach as far as the largest ticket needs: 0 to 10 hits in columns 1 to 11, then
    // "Most". The ticket of 3 has counts for the first four of them.
    EXPECT_EQ(Cell("StringGrid_check", 11, 0), "10");
    EXPECT_EQ(Cell("StringGrid_check", 12, 0), "Most");
    EXPECT_EQ(Cell("StringGrid_check", 11, 2), std::to_string(checks[1].shared[10]));
    // The headline: the chance of each hit count of the first ticket's size
    // (3 of 3: C(80, 3) / C(20, 3) = 72.07), then the second's when chosen.
    EXPECT_TRUE(Label("Label_check").contains("A ticket of 3 spots"))
        << Label("Label_check").toStdString();
    EXPECT_TRUE(Label("Label_check").contains("3: 1 in 72")) << Label("Label_check").toStdString();
    Grid("StringGrid_check")->setCurrentIndex(Grid("StringGrid_check")->model()->index(1, 0));
    EXPECT_TRUE(Label("Label_check").contains("A ticket of 10 spots"));
    // Only the first digit of 8,911,711 is asked for, so the locale's thousands mark does not
    // matter.
    EXPECT_TRUE(Label("Label_check").contains("10: 1 in 8"));
    // Filters on tickets of 3 spots: the rows and the count of 3 of 80, no
    // back-test.
    auto* spots = Control<QComboBox>(&Tickets(), "ComboBox_spots");
    EXPECT_FALSE(spots->isHidden());
    EXPECT_EQ(spots->currentText(), "20");
    spots->setCurrentIndex(spots->findText("3"));
    // Filters on 3 spots are those of a game of 3 numbers from 80, so the set, the constraints and
    // the measure table below are made for that game and not for keno.
    const Game& three = common::KOfN(3, 80);
    const FilterSet set = Parsed(three, "Sum = 30..60\n");
    Tickets().SetFilters(set);
    Settle();
    ASSERT_TRUE(Tickets().ShownCount());
    EXPECT_EQ(Tickets().ShownCount()->passing,
              CountPassing(MakeConstraints(three, set, Analysed().Draws()[0]))->passing);
    // C(80, 3) = 82160, the number of different tickets of 3 spots.
    EXPECT_EQ(Tickets().ShownCount()->total, 82160u);
    EXPECT_FALSE(Tickets().ShownBackTest());
    EXPECT_EQ(Label("Label_backTest"),
              "Past draws passing: none judged: a draw of 20 numbers is no ticket of 3 spots.");
    auto* grid = Control<QTableWidget>(&Tickets(), "StringGrid_filters");
    for (int row = 0; row < grid->rowCount(); ++row)
        EXPECT_NE(grid->item(row, 0)->text(), "E = O");  // 3 is odd
    // Generate: tickets of 3 spots that pass.
    Control<QSpinBox>(&Tickets(), "SpinEdit_count")->setValue(7);
    Control<QLineEdit>(&Tickets(), "Edit_seed")->setText("5");
    Control<QPushButton>(&Tickets(), "Button_generate")->click();
    Settle();
    ASSERT_EQ(Tickets().Generated().size(), 7u);
    for (const Ticket& t : Tickets().Generated()) {
        // Generated tickets have the size chosen in the spots box, not the 20 numbers of a draw.
        EXPECT_EQ(t.numbers.size(), 3u);
        EXPECT_TRUE(Passes(MeasureTable::Of(three), set, t.numbers, {})) << t.Text();
    }
    // Another game has no spots box.
    windows->mainWindow.ComboBox_gameChange(common::DravixGame());
    // The box is hidden and not destroyed, so the pointer taken earlier still holds.
    EXPECT_TRUE(spots->isHidden());
}

}  // namespace
}  // namespace analyzer
