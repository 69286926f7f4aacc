// The "Charts" window and `dravix --chart` on the offscreen platform: the
// button in the main window, the Qt chart built from the chart model
// (series, bar values, axis ranges, title), the choices and their settings
// file, reloads and thresholds followed, "Save..." and "Copy", and the
// command line without a display.
#include <gtest/gtest.h>

#include <QAreaSeries>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <QValueAxis>
#include <cstdio>

#include "analyzer/core/chartdata.h"
#include "analyzer/gui/chartview.h"
#include "analyzer/gui/dravixwindows.h"
#include "tests/analyzer/program_folder_test.h"
#include "tests/analyzer/three_draws.h"

namespace analyzer {
namespace {

// Finds the one axis of an orientation for ExpectChartOf. A count other than one fails the test
// but does not stop it; no axis, or one that is not a QValueAxis, comes back as nullptr, and the
// caller has to check for that.
QValueAxis* Axis(const QChart* chart, Qt::Orientation orientation) {
    const QList<QAbstractAxis*> axes = chart->axes(orientation);
    EXPECT_EQ(axes.size(), 1);
    return axes.isEmpty() ? nullptr : qobject_cast<QValueAxis*>(axes.front());
}

// The Qt chart shows what the model says.
void ExpectChartOf(const QChart* chart, const ChartModel& model) {
    // An ASSERT that fails here returns from this helper only, so the calling test goes on with
    // its next line, marked as failed.
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->title().toStdString(), model.title);
    const QValueAxis* x = Axis(chart, Qt::Horizontal);
    const QValueAxis* y = Axis(chart, Qt::Vertical);
    // Both pointers are dereferenced below, so a null axis must end the comparison here and not
    // merely be noted.
    ASSERT_TRUE(x && y);
    EXPECT_EQ(x->min(), model.x.min);
    EXPECT_EQ(x->max(), model.x.max);
    EXPECT_EQ(y->min(), model.y.min);
    EXPECT_EQ(y->max(), model.y.max);
    EXPECT_EQ(x->titleText().toStdString(), model.x.title);
    const QList<QAbstractSeries*> series = chart->series();
    // Equal counts let the loop index both lists with the same i; without this stop a surplus Qt
    // series would read past the end of model.series.
    ASSERT_EQ(series.size(), static_cast<qsizetype>(model.series.size()));
    for (qsizetype i = 0; i < series.size(); ++i) {
        const ChartSeries& s = model.series[static_cast<size_t>(i)];
        SCOPED_TRACE(s.name);
        // The model's kind decides which Qt class the series at the same position must have. A
        // cast to the wrong class gives nullptr, which each case asserts on before it reads
        // anything.
        switch (s.kind) {
            case ChartSeries::Kind::Bars: {
                auto* bars = qobject_cast<QBarSeries*>(series[i]);
                ASSERT_NE(bars, nullptr);
                ASSERT_EQ(bars->count(), 1);
                // The set is indexed by the x value, not by the bar's position in the model: a
                // series whose first bar stands at x = 1 is compared from at(1), not at(0).
                const QBarSet* set = bars->barSets().front();
                EXPECT_EQ(set->label().toStdString(), s.name);
                // Value v of the set is the bar at x = v.
                for (size_t k = 0; k < s.x.size(); ++k)
                    EXPECT_EQ(set->at(static_cast<qsizetype>(s.x[k])), s.y[k]) << s.x[k];
                break;
            }
            case ChartSeries::Kind::Band: {
                // A band is an area between two lines: the model's upper values make the upper
                // edge and its y values the lower one. Only the number of upper points and the
                // first point of each edge are compared, so the band must hold at least one point.
                auto* area = qobject_cast<QAreaSeries*>(series[i]);
                ASSERT_NE(area, nullptr);
                EXPECT_EQ(area->upperSeries()->count(), static_cast<qsizetype>(s.upper.size()));
                EXPECT_EQ(area->upperSeries()->at(0).y(), s.upper[0]);
                EXPECT_EQ(area->lowerSeries()->at(0).y(), s.y[0]);
                break;
            }
            case ChartSeries::Kind::Line: {
                auto* line = qobject_cast<QLineSeries*>(series[i]);
                ASSERT_NE(line, nullptr);
                EXPECT_EQ(line->name().toStdString(), s.name);
                ASSERT_EQ(line->count(), static_cast<qsizetype>(s.x.size()));
                // The points are compared in order, x and y together. QPointF's == allows for
                // rounding, unlike the exact comparison of the axis ranges above.
                for (qsizetype k = 0; k < line->count(); ++k)
                    EXPECT_EQ(line->at(k),
                              QPointF(s.x[static_cast<size_t>(k)], s.y[static_cast<size_t>(k)]));
                break;
            }
        }
    }
}

// Tests write the draw file, and the state or settings file where they need one, before they call
// Start or Open, so that the windows come up with them. References and pointers into the windows
// end with the next Start or Open, which builds new ones.
struct ChartsWindowTest : ProgramFolderTest {
    std::unique_ptr<DravixWindows> windows;

    // Destroys the windows before the fixture itself is taken down. A test that never called Start
    // resets an empty pointer, which does nothing.
    void TearDown() override { windows.reset(); }
    ChartsWindow& Start() {
        // The old windows must be gone before the new ones are built. The assignment alone would
        // construct the new set while the old one still lived, which is no true restart of the
        // program.
        windows.reset();
        windows = std::make_unique<DravixWindows>(Settings());
        return windows->chartsWindow;
    }
    // Goes through the main window's button as a user would, so the tests that use it depend on
    // that button as well. A second call in one test acts as a restart on the same folder.
    ChartsWindow& Open() {
        Start();
        Control<QPushButton>(&windows->mainWindow, "Button_charts")->click();
        return windows->chartsWindow;
    }
    // Looked up anew at each call, so Kind() and Measure() still fit after a second Open has
    // replaced the windows.
    QComboBox* Kind() { return Control<QComboBox>(&windows->chartsWindow, "ComboBox_kind"); }
    QComboBox* Measure() { return Control<QComboBox>(&windows->chartsWindow, "ComboBox_measure"); }
    // Picks an entry as a user does. QComboBox emits activated only for a user's choice, not for
    // setCurrentIndex, so the signal is emitted by hand. The text must match a whole entry: "Sum"
    // does not find "Sum of 1..18".
    static void Choose(QComboBox* box, const QString& text) {
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
};

TEST_F(ChartsWindowTest, ButtonBetweenNumbersAndRunsOpensTheWindow) {
    Write("6x52.txt", kThreeDraws);
    Start();
    const QWidget& main = windows->mainWindow;
    auto* charts = Control<QPushButton>(&main, "Button_charts");
    const QPushButton* numbers = Control<QPushButton>(&main, "Button_numbers");
    const QPushButton* runs = Control<QPushButton>(&main, "Button_runs");
    const QPushButton* table = Control<QPushButton>(&main, "Button_Table");
    const QPushButton* table2 = Control<QPushButton>(&main, "Button_Table_2");
    EXPECT_EQ(charts->text(), "Charts");
    EXPECT_EQ(charts->size(), numbers->size());
    EXPECT_EQ(charts->y(), numbers->y());
    EXPECT_EQ(charts->font(), numbers->font());
    // The distance between two neighbouring table buttons serves as the pitch of the row. "Charts"
    // has to stand one pitch right of "Numbers", and "Runs" one pitch right of "Charts", so the
    // test holds no pixel positions of its own.
    const int step = table2->x() - table->x();
    EXPECT_EQ(charts->x() - numbers->x(), step);
    EXPECT_EQ(runs->x() - charts->x(), step);
    EXPECT_LE(runs->geometry().right(), main.width());  // every button inside

    charts->click();
    ChartsWindow& window = windows->chartsWindow;
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.objectName(), "TForm_Charts");
    EXPECT_EQ(window.windowTitle(), "Charts");
}

TEST_F(ChartsWindowTest, EachKindDrawsItsModel) {
    Write("6x52.txt", kThreeDraws);
    // The last line, 40, is the threshold of "Sum"; it is checked below as the first y of the
    // "Threshold" series. The draws' median is 57, so a chart that ignored this file would show
    // another value.
    Write("state_dravix.txt",
          "1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n40\r\n");
    ChartsWindow& window = Open();
    // The first chart: number frequency.
    EXPECT_EQ(Kind()->currentText(), "Number frequency");
    // The frequency chart counts numbers and takes no measure, so the box has nothing to choose
    // for it.
    EXPECT_FALSE(Measure()->isEnabled());
    ExpectChartOf(window.Chart(), BuildFrequencyChart(windows->history));
    EXPECT_EQ(window.Model().series[0].y[0], 2);  // number 1, twice

    Choose(Kind(), "Measure over time");
    Choose(Measure(), "Sum");
    const auto* average = Control<QLineEdit>(&window, "Edit_average");
    EXPECT_TRUE(average->isEnabled());
    // No Return is sent, so the chart has to follow each keystroke. The text passes through "2", a
    // valid window too, and the chart must end at 22.
    QTest::keyClick(Control<QLineEdit>(&window, "Edit_average"), Qt::Key_Backspace);
    QTest::keyClicks(Control<QLineEdit>(&window, "Edit_average"), "2");  // "20" -> "2" -> "22"
    // Built straight from the history and the state file, without the window, so the comparison
    // shows that the window passed on the measure, the average and the thresholds it was given.
    ChartModel expected =
        BuildMeasureChart(windows->history, "Sum", 22,
                          BoardThresholds(common::DravixGame(), folder / "state_dravix.txt"));
    ExpectChartOf(window.Chart(), expected);
    ASSERT_EQ(window.Model().series.back().name, "Threshold");
    EXPECT_EQ(window.Model().series.back().y[0], 40);  // "Sum" in the state file

    Choose(Kind(), "Observed against expected");
    // The box is filled anew for this kind, with the measures that have an exact distribution.
    EXPECT_EQ(Measure()->count(), 9);
    Choose(Measure(), "Prev");
    ExpectChartOf(window.Chart(), BuildDistributionChart(windows->history, "Prev"));

    // The choices are kept for the next start.
    const ChartSettings kept =
        ReadChartSettings(folder / kChartsSettingsFileName, common::DravixGame());
    // Each kind keeps a measure of its own: choosing "Prev" for the distribution leaves "Sum" in
    // place for the chart over time. The average is the final 22, not the 2 passed on the way. The
    // file is read while the windows are still open, so it must have been written by then.
    EXPECT_EQ(kept.kind, ChartKind::Distribution);
    EXPECT_EQ(kept.timeMeasure, "Sum");
    EXPECT_EQ(kept.distributionMeasure, "Prev");
    EXPECT_EQ(kept.movingAverage, 22);
    Open();
    EXPECT_EQ(Kind()->currentText(), "Observed against expected");
    EXPECT_EQ(Measure()->currentText(), "Prev");
}

TEST_F(ChartsWindowTest, ARefusedOrTooLongMovingAverageShowsTheOneInUseAndWhy) {
    Write("6x52.txt", kThreeDraws);
    ChartsWindow& window = Open();
    Choose(Kind(), "Measure over time");
    Choose(Measure(), "Sum");
    window.activateWindow();
    // Focus changes reach the line edit only in an active window, and both the typing and the Tab
    // below depend on them.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* average = Control<QLineEdit>(&window, "Edit_average");
    // Replaces the whole text: what is typed overwrites the selection. An empty text has no keys
    // to send, so Backspace deletes the selection instead. The focus is set each time because Tab
    // has moved it away after the second case.
    const auto type = [&](const char* text) {
        average->setFocus();
        average->selectAll();
        if (*text)
            QTest::keyClicks(average, text);
        else
            QTest::keyClick(average, Qt::Key_Backspace);
    };
    // An edit can end by Return or by leaving the box, and both ways have to bring back the number
    // in use.
    struct Case {
        const char* name;
        const char* typed;
        Qt::Key endsTheEdit;
    };
    for (const Case& c :
         {Case{"zero, Return", "0", Qt::Key_Return}, Case{"empty, Tab away", "", Qt::Key_Tab}}) {
        SCOPED_TRACE(c.name);
        type(c.typed);
        // The chart keeps its window and the box says why at once.
        EXPECT_EQ(average->text(), c.typed);
        // The window in use is still the default 20. With 3 draws it has no line, and the title
        // says so; the refused text must not appear in it.
        EXPECT_EQ(window.Model().title,
                  "Sum over 3 draws, moving average of 20 (not drawn: more "
                  "than the 3 draws), threshold median 57");
        const QString why = QString::fromStdString(MovingAverageRefusal(c.typed, 20));
        // The box's own tooltip is one thing and the popup on the screen another: QToolTip::text()
        // is the text shown right now, so the reason must appear without the mouse resting on the
        // box.
        EXPECT_EQ(average->toolTip(), why);
        EXPECT_EQ(QToolTip::text(), why);
        // The edit ends: the box shows the window in use.
        QTest::keyClick(average, c.endsTheEdit);
        EXPECT_EQ(average->text(), "20");
        EXPECT_EQ(average->toolTip(), why);
        // Return in the line edit must not close the window.
        EXPECT_TRUE(window.isVisible());
    }
    // A window the history holds draws its line; the tooltip goes.
    type("2");
    EXPECT_EQ(window.Model().title, "Sum over 3 draws, moving average of 2, threshold median 57");
    EXPECT_EQ(average->toolTip(), "");
    ASSERT_EQ(window.Model().series.size(), 3u);  // the measure, its average, the threshold
    // An average of 2 starts at the second draw, so 3 draws give 3 - 2 + 1 = 2 points.
    EXPECT_EQ(window.Model().series[1].x.size(), 2u);
    // One longer than the history is taken, and the chart says it draws no
    // line.
    type("3000");
    EXPECT_EQ(window.Model().title,
              "Sum over 3 draws, moving average of 3000 (not drawn: more than the 3 draws), "
              "threshold median 57");
    EXPECT_EQ(window.Model().series[1].name,
              "Moving average of 3000 (not drawn: more than the 3 draws)");
    // The series stays in the model without points, so its name can still carry the explanation.
    EXPECT_TRUE(window.Model().series[1].x.empty());
}

TEST_F(ChartsWindowTest, FollowsReloadsAndSavedThresholds) {
    Write("6x52.txt", kThreeDraws);
    // Written before Open, so the window starts with the "Sum" chart and a moving average of 2,
    // with no choice made in the boxes.
    Write("charts_dravix.ini", "[Charts]\nKind=measure\nMeasure=Sum\nMovingAverage=2\n");
    ChartsWindow& window = Open();
    ASSERT_EQ(window.Model().series[0].y.size(), 3u);
    // No state file: "State" starts at 1, and the chart draws the median
    // of the sums 21, 57 and 76 instead.
    EXPECT_EQ(window.Model().series.back().y[0], 57);

    // A reload that shrinks the history.
    Write("6x52.txt", "9 09.09.2009 40 41 42 43 44 45\r\n");
    windows->notifier.Load(folder / "6x52.txt", true);
    // One draw is left, fewer than the average of 2 needs. The empty thresholds stand for the
    // missing state file, so the model takes the median again.
    ExpectChartOf(window.Chart(), BuildMeasureChart(windows->history, "Sum", 2, {}));
    // 40 + 41 + 42 + 43 + 44 + 45 = 255.
    EXPECT_EQ(window.Model().series[0].y, std::vector<double>{255});

    // A threshold saved in "State" shows when "State" closes.
    Write("state_dravix.txt",
          "1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n99\r\n");
    // Refresh is called directly and no "State" window is opened here. The 99 from the file has to
    // replace the median, which is 255 after the reload.
    windows->chartsWindow.Refresh();
    EXPECT_EQ(window.Model().series.back().y[0], 99);
}

TEST_F(ChartsWindowTest, TheChartFollowsThePalette) {
    Write("6x52.txt", kThreeDraws);
    ChartsWindow& window = Open();
    EXPECT_EQ(window.Chart()->theme(), QChart::ChartThemeLight);
    // A dark theme chosen while the window is open: the chart in Qt Charts'
    // dark theme, its background dark; a saved image stays light.
    window.setPalette(DarkPalette());
    EXPECT_EQ(window.Chart()->theme(), QChart::ChartThemeDark);
    EXPECT_LT(window.Chart()->backgroundBrush().color().lightness(), 128);
    // The image is drawn from the model alone, without the window's palette. The pixel at (2, 2)
    // lies in the corner, on the background; lightness runs from 0 to 255.
    EXPECT_GT(RenderChart(window.Model(), QSize(200, 150)).pixelColor(2, 2).lightness(), 200);
    window.setPalette(QPalette());
    EXPECT_EQ(window.Chart()->theme(), QChart::ChartThemeLight);
}

TEST_F(ChartsWindowTest, SaveWritesPngOrSvgAndCopyPutsTheImageOnTheClipboard) {
    Write("6x52.txt", kThreeDraws);
    ChartsWindow& window = Open();
    const QString png = QString::fromStdString((folder / "chart.png").string());
    // The ending in capitals is on purpose: the format must be recognised whatever the case.
    const QString svg = QString::fromStdString((folder / "chart.SVG").string());
    ASSERT_TRUE(window.SaveTo(png));
    ASSERT_TRUE(window.SaveTo(svg));
    QImage image;
    // Naming the format makes the load fail if the file holds anything but PNG data, whatever its
    // ending says.
    ASSERT_TRUE(image.load(png, "PNG"));
    EXPECT_FALSE(image.isNull());
    QFile file(svg);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.startsWith("<?xml")) << text.left(40).toStdString();
    EXPECT_TRUE(text.contains("<svg"));
    // The title is in the drawing as text.
    EXPECT_TRUE(text.contains("Number frequency in 3 draws"));

    // Emptied first, so that an image found afterwards can only come from the click.
    QApplication::clipboard()->clear();
    Control<QPushButton>(&window, "Button_copy")->click();
    const QImage copied = QApplication::clipboard()->image();
    EXPECT_FALSE(copied.isNull());
    // "Copy" takes the chart at the size it has on the screen, not at a fixed image size.
    EXPECT_EQ(copied.size(), Control<QWidget>(&window, "ChartView1")->size());
}

TEST_F(ChartsWindowTest, EnterPressesTheFocusedButton) {
    Write("6x52.txt", kThreeDraws);
    ChartsWindow& window = Open();
    // Cleared so that the image at the end proves that Enter pressed "Copy".
    QApplication::clipboard()->clear();
    ExpectEnterPressesTheFocusedButton(&window);  // "Save..." opens its dialog, closed again
    EXPECT_FALSE(QApplication::clipboard()->image().isNull());  // "Copy"
}

TEST_F(ChartsWindowTest, RenderedImageIsNotBlank) {
    // The history is loaded from text in memory, so this test needs neither a folder nor a window.
    const History history = [] {
        History h{".", common::DravixGame()};
        h.LoadText(kThreeDraws, true);
        return h;
    }();
    const QImage image = RenderChart(BuildFrequencyChart(history), QSize(400, 300));
    ASSERT_EQ(image.size(), QSize(400, 300));
    // Bars and text make more than the white background.
    int coloured = 0;
    // Every second pixel in both directions gives 200 x 150 = 30000 samples; more than 500 of them
    // must differ from white.
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            coloured += image.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(coloured, 500);
}

// --- dravix --chart -----------------------------------------------------------------

struct ChartCommandTest : ProgramFolderTest {
    // Holds the output of the latest Run only, as each call clears it. Messages must be checked
    // before the next Run.
    std::string err;
    // Runs the program without a display; its stderr in err.
    int Run(const std::string& args) {
        // With the display variables and the Qt platform removed, the program has to find a way to
        // draw by itself. The arguments go to the shell as they are, so callers put quotes around
        // paths and around names with spaces. Standard output is caught along with the errors.
        const std::string command =
            "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '" DRAVIX_BIN_DIR
            "/dravix' --data-dir '" +
            folder.string() + "' --chart " + args + " 2>&1";
        FILE* pipe = ::popen(command.c_str(), "r");
        EXPECT_NE(pipe, nullptr);
        err.clear();
        char buffer[256];
        // Reads until fread returns 0 at the end of the output. Closing the pipe earlier could cut
        // the program off while it still writes and change its exit status.
        while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
            err.append(buffer, n);
        const int status = ::pclose(pipe);
        // A program ended by a signal has no exit status; -1 stands for that and equals none of
        // the codes the tests expect.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(ChartCommandTest, WritesPngAndSvgWithoutADisplay) {
    Write("6x52.txt", kThreeDraws);
    const std::string png = (folder / "f.png").string();
    const std::string svg = (folder / "d.svg").string();
    EXPECT_EQ(Run("frequency --out '" + png + "'"), 0) << err;
    // "Sum of 1..18" has no exact distribution and is refused with 2, while the same measure over
    // time is drawn below into the same file.
    EXPECT_EQ(Run("'distribution:Sum of 1..18' --out '" + svg + "'"), 2) << err;  // no law
    EXPECT_EQ(Run("'measure:Sum of 1..18' --out '" + svg + "'"), 0) << err;
    QImage image;
    EXPECT_TRUE(image.load(QString::fromStdString(png), "PNG"));
    // No size is given on the command line, so the image has the default one.
    EXPECT_EQ(image.size(), kChartImageSize);
    QFile file(QString::fromStdString(svg));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.startsWith("<?xml"));
    EXPECT_TRUE(text.contains("<svg"));
    EXPECT_TRUE(text.contains("Sum of 1..18 over 3 draws"));
    // A draw file named on the command line.
    Write("other.txt", "1 1.1 1 2 3 4 5 6\n");
    EXPECT_EQ(Run("distribution:Odd '" + (folder / "other.txt").string() + "' --out '" + png + "'"),
              0)
        << err;
}

TEST_F(ChartCommandTest, AsOfDrawNIsTheChartOfTheFileCutThere) {
    // Draw 2 twice: the newest line that carries it counts.
    Write("6x52.txt", std::string("4 04.01.2001 20 21 22 23 24 25\r\n") + kThreeDraws +
                          "2 00.01.2001 30 31 32 33 34 35\r\n");
    // The expected history: kThreeDraws from its draw 2 on, then the repeated draw 2, which makes
    // three lines. Had --as-of stopped at the other, oldest line of draw 2, one draw would be
    // left, and the check for "3 draws" would fail.
    Write("cut.txt", std::string(kThreeDraws).substr(std::string(kThreeDraws).find("2 ")) +
                         "2 00.01.2001 30 31 32 33 34 35\r\n");
    const auto svgText = [](const std::filesystem::path& path) {
        QFile file(QString::fromStdString(path.string()));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    for (const char* kind : {"frequency", "measure:Sum", "distribution:Odd"}) {
        SCOPED_TRACE(kind);
        const std::filesystem::path asOf = folder / "as-of.svg";
        const std::filesystem::path cut = folder / "cut.svg";
        ASSERT_EQ(Run(std::string(kind) + " --as-of 2 --out '" + asOf.string() + "'"), 0) << err;
        ASSERT_EQ(Run(std::string(kind) + " '" + (folder / "cut.txt").string() + "' --out '" +
                      cut.string() + "'"),
                  0)
            << err;
        // A file that cannot be opened reads as empty, and two empty texts would be equal. The
        // check for "3 draws" rules that out before the drawings are compared byte for byte.
        const QByteArray drawn = svgText(asOf);
        EXPECT_TRUE(drawn.contains("3 draws")) << drawn.left(2000).toStdString();
        EXPECT_EQ(drawn, svgText(cut));
    }
    const std::string out = " --out '" + (folder / "x.png").string() + "'";
    EXPECT_EQ(Run("frequency --as-of 7" + out), 2);
    EXPECT_NE(err.find("Error - no draw numbered 7 in "), std::string::npos) << err;
    // The next word is --out, an option, so it must not be taken as the missing draw number.
    EXPECT_EQ(Run("frequency --as-of" + out), 2);
    EXPECT_FALSE(std::filesystem::exists(folder / "x.png"));
}

TEST_F(ChartCommandTest, WrongNameOrKindListsTheValidNamesWithExitTwo) {
    Write("6x52.txt", kThreeDraws);
    const std::string out = " --out '" + (folder / "x.png").string() + "'";
    // A chart the program cannot make out ends with 2, and the message lists what can be asked
    // for, so a typing error can be put right from it.
    EXPECT_EQ(Run("measure:Bogus" + out), 2);
    EXPECT_NE(err.find("unknown chart \"measure:Bogus\"; the measures are \"Max-Min\", "
                       "\"Average\""),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("\"Max Even\""), std::string::npos) << err;
    EXPECT_EQ(Run("distribution:First" + out), 2);
    EXPECT_NE(err.find("the measures with an exact distribution are \"Sum\", \"Max-Min\""),
              std::string::npos)
        << err;
    EXPECT_EQ(Run("pie" + out), 2);
    EXPECT_NE(err.find("the charts are frequency, measure:NAME"), std::string::npos) << err;
    EXPECT_EQ(Run("frequency"), 2);  // no --out
    // Only the ending is wrong here: .gif is refused as a usage error, and err below belongs to
    // this run.
    EXPECT_EQ(Run("frequency --out '" + (folder / "x.gif").string() + "'"), 2);
    EXPECT_NE(err.find("usage: dravix --chart"), std::string::npos) << err;
    // None of the refused charts may leave a file behind, although most of the runs named x.png.
    EXPECT_FALSE(std::filesystem::exists(folder / "x.png"));
    // A draw file that cannot be read: 1, with the message.
    EXPECT_EQ(Run("frequency" + out + " '" + (folder / "none.txt").string() + "'"), 1);
    EXPECT_NE(err.find("not found!"), std::string::npos) << err;
}

}  // namespace
}  // namespace analyzer
