// The "Wheels" tab: a search run to its end and cancelled, the size beside
// the bound, the coverage against the plain count, verification, files.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <fstream>
#include <sstream>

#include "analyzer/core/wheels.h"
#include "analyzer/gui/wheelstab.h"
#include "tests/analyzer/temp_folder_test.h"

namespace analyzer {
namespace {

// Drives a real tab the way a user would: numbers and a guarantee go in, a search runs, and the
// wheel it leaves is compared with results worked out apart from the tab. Search and coverage
// finish while events are served, so a test calls Settle between starting work and reading its
// results. Wheel files go to the temporary folder of the base fixture.
struct WheelsTabTest : TempFolderTest {
    // Waits (events served) until the tab's search and coverage are done.
    static void Settle(WheelsTab& tab, bool coverage) {
        // After 60 seconds the loop gives up without failing by itself; the assertions after the
        // call then report what is still missing.
        QElapsedTimer timer;
        timer.start();
        while ((tab.Searching() || (coverage && tab.Coverage().empty())) && timer.elapsed() < 60000)
            QTest::qWait(10);
    }
};

TEST_F(WheelsTabTest, GeneratesVerifiesCoversAndSaves) {
    WheelsTab tab(3, 10);  // the 3-of-10 game
    tab.SetNumbers(QStringLiteral("1-6"));
    EXPECT_EQ(tab.Numbers(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    // The grid of numbers follows the list.
    EXPECT_TRUE(tab.findChild<QToolButton*>(QStringLiteral("Button_number6"))->isChecked());
    EXPECT_FALSE(tab.findChild<QToolButton*>(QStringLiteral("Button_number7"))->isChecked());
    tab.SetGuarantee(3, 2, 2, 5);
    ASSERT_TRUE(tab.Generate(1));
    Settle(tab, true);
    // C(6, 3, 2) = 6 meets the bound, so the search stops there.
    ASSERT_EQ(tab.Wheel().size(), 6u);
    // The bound by hand: each of the 6 numbers must meet 5 others and a ticket brings it 2, so it
    // needs 3 tickets; 6 x 3 places at 3 a ticket make 6 tickets.
    EXPECT_EQ(tab.StatusText(), "6 tickets; 2 if 2 on 6 numbers; verified; lower bound 6");
    std::vector<uint64_t> blocks;
    for (const std::vector<int>& ticket : tab.Wheel()) {
        uint64_t set = 0;
        for (const int x : ticket)
            set |= uint64_t{1} << (x - 1);
        blocks.push_back(set);
    }
    EXPECT_EQ(tab.Coverage(), CountCoveragePlain(10, 3, blocks));
    tab.Verify();
    EXPECT_TRUE(tab.VerifyText().startsWith("holds")) << tab.VerifyText().toStdString();
    const QString path = QString::fromStdString((folder / "wheel.txt").string());
    ASSERT_TRUE(tab.SaveWheel(path));
    // One ticket less: the check tells a pair no ticket holds.
    std::ifstream in(path.toStdString());
    std::stringstream text;
    text << in.rdbuf();
    std::string lines = text.str();
    // Cuts through the first newline, which drops one ticket and leaves five. That is below the
    // bound of 6, so the guarantee set above can no longer hold.
    lines.erase(0, lines.find('\n') + 1);
    Write(folder / "fewer.txt", lines);
    ASSERT_TRUE(tab.OpenWheel(QString::fromStdString((folder / "fewer.txt").string())));
    EXPECT_EQ(tab.Wheel().size(), 5u);
    tab.Verify();
    EXPECT_TRUE(tab.VerifyText().startsWith("fails: ")) << tab.VerifyText().toStdString();
    EXPECT_FALSE(tab.OpenWheel(QString::fromStdString((folder / "none.txt").string())));
}

TEST_F(WheelsTabTest, CancelShowsTheBestWheelSoFar) {
    WheelsTab tab(6, 52);
    tab.SetNumbers(QStringLiteral("1-30"));
    tab.SetGuarantee(6, 3, 3, 600);
    ASSERT_TRUE(tab.Generate(1));
    QTest::qWait(300);
    // Cancel interrupts something only if the search still runs here, so the task must be too
    // large to finish within the 300 ms.
    EXPECT_TRUE(tab.Searching());
    tab.Cancel();
    Settle(tab, false);
    EXPECT_FALSE(tab.Searching());
    EXPECT_TRUE(tab.StatusText().contains("(cancelled: the best so far)"))
        << tab.StatusText().toStdString();
    ASSERT_FALSE(tab.Wheel().empty());
    const WheelNumbers numbers = WheelNumbers::Range(30);
    std::vector<uint64_t> blocks;
    for (const std::vector<int>& ticket : tab.Wheel())
        blocks.push_back(*numbers.BlockOf(ticket));
    EXPECT_TRUE(VerifyWheel(30, 3, 3, blocks).Holds());
}

TEST_F(WheelsTabTest, AnotherGameFollowsKAndTheGridAndCountsOnlyItsOwnTickets) {
    WheelsTab tab(6, 52);
    Write(folder / "w.txt", "1 2 3 4 5 50\n6 7 8 9 10 11\n");
    ASSERT_TRUE(tab.OpenWheel(QString::fromStdString((folder / "w.txt").string())));
    Settle(tab, true);
    ASSERT_EQ(tab.Coverage().size(), 7u);
    // Number x is bit x - 1: 0x1F is 1 to 5 with bit 49 for 50, and 0x7E0 is bits 5 to 10 for 6 to
    // 11.
    EXPECT_EQ(tab.Coverage(), CountCoveragePlain(52, 6, {0x200000000001Fu, 0x7E0u}));
    tab.SetGame(5, 42);
    EXPECT_TRUE(tab.Coverage().empty());  // six numbers a ticket, and 50
    EXPECT_EQ(tab.findChild<QToolButton*>(QStringLiteral("Button_number43")), nullptr);
    EXPECT_NE(tab.findChild<QToolButton*>(QStringLiteral("Button_number42")), nullptr);
}

TEST_F(WheelsTabTest, WrongInputIsToldAndNothingStarts) {
    WheelsTab tab(6, 52);
    tab.SetNumbers(QStringLiteral("1-60"));
    EXPECT_TRUE(tab.Numbers().empty());
    EXPECT_FALSE(tab.Generate(1));
    tab.SetNumbers(QStringLiteral("1-10"));
    // The numbers are valid now, so the refusal comes from the guarantee: 4 and 3 in the middle
    // are turned down.
    tab.SetGuarantee(6, 4, 3, 5);
    EXPECT_FALSE(tab.Generate(1));
    EXPECT_TRUE(tab.StatusText().startsWith("Error - ")) << tab.StatusText().toStdString();
    EXPECT_FALSE(tab.Searching());
}

}  // namespace
}  // namespace analyzer
