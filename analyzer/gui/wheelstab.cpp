/*
 * Lets the user choose numbers, searches for tickets that meet a guarantee and tells how they
 * cover the game's draws. The text list holds the choice, and the number buttons mirror it in both
 * directions. A wheel comes from Generate() or OpenWheel() and passes through ShowTickets() into
 * wheel_, which the coverage, Verify() and SaveWheel() read. The search and the coverage count run
 * on a lane each and reach the widgets only through calls queued to this tab. Each start takes a
 * new run number, and a result that bears an older one is dropped.
 */
#include "analyzer/gui/wheelstab.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <memory>
#include <random>

#include "analyzer/core/textgrid.h"
#include "analyzer/gui/flowlayout.h"
#include "analyzer/gui/formutil.h"
#include "analyzer/gui/stringgrid.h"
#include "common/textfile.h"

namespace analyzer {

namespace {

constexpr int kRowHeight = 20;
constexpr int kGridColumns = 10;
constexpr auto kProgressStep = std::chrono::milliseconds(50);
const QString kTicketsFilter = QStringLiteral("Tickets (*.txt);;All files (*)");

// The helpers here are local to this file. ticketsparts.h declares some of the same names in the
// enclosing namespace, so including it here would make calls such as this one ambiguous.
QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

QString Whole(uint64_t value) {
    return QLocale::system().toString(static_cast<qulonglong>(value));
}

std::string TicketText(const std::vector<int>& ticket) {
    std::string text;
    for (const int x : ticket)
        text.append(text.empty() ? "" : " ").append(std::to_string(x));
    return text;
}

QPushButton* Button(const QString& text, const char* name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    // In a dialog a push button is auto-default unless told otherwise, and Return typed in the
    // numbers field could then press it.
    button->setAutoDefault(false);
    return button;
}

QSpinBox* Spin(const char* name, int low, int high, int value, QWidget* parent) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QString::fromLatin1(name));
    // The range goes first because setValue() clamps to the range in force: with the default
    // maximum of 99, a start value of 200 would become 99.
    spin->setRange(low, high);
    spin->setValue(value);
    return spin;
}

std::shared_ptr<const TextGrid> WheelGrid(const std::vector<std::vector<int>>& tickets) {
    // Row 0 is the heading, so ticket i stands in row i + 1. Without tickets the grid is the
    // heading alone.
    TextGrid grid(1, static_cast<int>(tickets.size()) + 1, 200);
    grid.SetCell(0, 0, "Ticket");
    for (size_t i = 0; i < tickets.size(); ++i)
        grid.SetCell(0, static_cast<int>(i) + 1, TicketText(tickets[i]));
    return std::make_shared<const TextGrid>(std::move(grid));
}

// j, the draws whose best ticket shares exactly j numbers, their share.
std::shared_ptr<const TextGrid> CoverageGrid(const std::vector<uint64_t>& counts) {
    // The index in counts is j, and the rows run from the highest j down. Counts {5, 3, 2} give
    // the rows 2, 1, 0 with the shares 20.0000%, 30.0000% and 50.0000%. Empty counts leave just
    // the heading.
    TextGrid grid(3, static_cast<int>(counts.size()) + 1, 110);
    grid.SetColWidth(0, 70);
    grid.SetCell(0, 0, "Best shares");
    grid.SetCell(1, 0, "Draws");
    grid.SetCell(2, 0, "Share");
    uint64_t total = 0;
    for (const uint64_t c : counts)
        total += c;
    for (size_t i = 0; i < counts.size(); ++i) {
        const size_t j = counts.size() - 1 - i;
        const int row = static_cast<int>(i) + 1;
        grid.SetCell(0, row, std::to_string(j));
        grid.SetCell(1, row, Whole(counts[j]).toStdString());
        char share[32];
        // When every count is zero the share is written as 0, which avoids a division by zero.
        std::snprintf(
            share, sizeof share, "%.4f%%",
            total ? 100.0 * static_cast<double>(counts[j]) / static_cast<double>(total) : 0.0);
        grid.SetCell(2, row, share);
    }
    return std::make_shared<const TextGrid>(std::move(grid));
}

}  // namespace

WheelsTab::WheelsTab(int k, int n, QWidget* parent)
    : QWidget(parent), gameK_(k), gameN_(n), folder_(QDir::homePath()) {
    setObjectName(QStringLiteral("TabSheet_wheels"));

    noticeLabel_ = new QLabel(
        QStringLiteral("<b>A wheel does not change the chance of any ticket.</b> It arranges "
                       "which combinations are played: whenever M of the drawn numbers are "
                       "among the chosen ones, some ticket holds at least T of them. Each ticket "
                       "still wins as often as any other."),
        this);
    noticeLabel_->setObjectName(QStringLiteral("Label_wheelNotice"));
    noticeLabel_->setWordWrap(true);

    numbersEdit_ = new QLineEdit(this);
    numbersEdit_->setObjectName(QStringLiteral("Edit_wheelNumbers"));
    numbersEdit_->setToolTip(QStringLiteral("Numbers and ranges: 1-10, 14, 22"));
    auto* numbersLabel = new QLabel(QStringLiteral("Numbers:"), this);
    numbersLabel->setBuddy(numbersEdit_);
    numberButtons_ = new QGridLayout;
    numberButtons_->setSpacing(2);

    kSpin_ = Spin("SpinEdit_wheelK", 1, 20, k, this);
    tSpin_ = Spin("SpinEdit_wheelT", 1, 20, 3, this);
    mSpin_ = Spin("SpinEdit_wheelM", 1, 20, 3, this);
    secondsSpin_ = Spin("SpinEdit_wheelSeconds", 1, 3600, 10, this);
    generateButton_ = Button(QStringLiteral("Generate"), "Button_generateWheel", this);
    cancelButton_ = Button(QStringLiteral("Cancel"), "Button_cancelWheel", this);
    openButton_ = Button(QStringLiteral("Open..."), "Button_openWheel", this);
    verifyButton_ = Button(QStringLiteral("Verify"), "Button_verifyWheel", this);
    saveButton_ = Button(QStringLiteral("Save..."), "Button_saveWheel", this);
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("ProgressBar_wheel"));
    // The bar counts in thousandths; ShowProgress() multiplies the fraction by the same 1000.
    progress_->setRange(0, 1000);
    progress_->setTextVisible(false);
    progress_->setMaximumHeight(12);
    progress_->hide();
    statusLabel_ = new QLabel(this);
    statusLabel_->setObjectName(QStringLiteral("Label_wheelStatus"));
    statusLabel_->setWordWrap(true);
    verifyLabel_ = new QLabel(this);
    verifyLabel_->setObjectName(QStringLiteral("Label_wheelVerify"));
    verifyLabel_->setWordWrap(true);
    wheelGrid_ = new StringGrid(WheelGrid({}), kRowHeight, this);
    wheelGrid_->setObjectName(QStringLiteral("StringGrid_wheel"));
    coverageLabel_ = new QLabel(this);
    coverageLabel_->setObjectName(QStringLiteral("Label_wheelCoverage"));
    coverageLabel_->setWordWrap(true);
    coverageGrid_ = new StringGrid(CoverageGrid({}), kRowHeight, this);
    coverageGrid_->setObjectName(QStringLiteral("StringGrid_wheelCoverage"));

    auto* numbersRow = new QHBoxLayout;
    numbersRow->addWidget(numbersLabel);
    numbersRow->addWidget(numbersEdit_, 1);
    // The rows of controls wrap in a narrow window (a small screen, a large
    // scale factor), each box with its label.
    auto* guaranteeRow = new FlowLayout;
    guaranteeRow->setSpacing(12);
    guaranteeRow->addLayout(KeptTogether({new QLabel(QStringLiteral("Ticket of"), this), kSpin_}));
    guaranteeRow->addLayout(KeptTogether({new QLabel(QStringLiteral("Guarantee"), this), tSpin_,
                                          new QLabel(QStringLiteral("if"), this), mSpin_}));
    guaranteeRow->addLayout(
        KeptTogether({new QLabel(QStringLiteral("Seconds"), this), secondsSpin_}));
    auto* buttonsRow = new FlowLayout;
    for (QPushButton* button :
         {generateButton_, cancelButton_, openButton_, verifyButton_, saveButton_})
        buttonsRow->addWidget(button);
    // The left column scrolls where the window is smaller than its numbers
    // and controls (the keno game's 80 numbers at a large scale factor).
    auto* leftPage = new QWidget;
    auto* leftScroll = new QScrollArea(this);
    leftScroll->setObjectName(QStringLiteral("ScrollBox_wheel"));
    leftScroll->setFrameShape(QFrame::NoFrame);
    leftScroll->setWidgetResizable(true);
    auto* left = new QVBoxLayout(leftPage);
    left->setContentsMargins(0, 0, 0, 0);
    left->addLayout(numbersRow);
    left->addLayout(numberButtons_);
    left->addLayout(guaranteeRow);
    left->addLayout(buttonsRow);
    left->addWidget(progress_);
    left->addWidget(statusLabel_);
    left->addWidget(verifyLabel_);
    left->addWidget(coverageLabel_);
    left->addWidget(coverageGrid_, 1);
    // The page was made without a parent; from here the scroll area owns it.
    leftScroll->setWidget(leftPage);
    auto* columns = new QHBoxLayout;
    columns->addWidget(leftScroll, 1);
    columns->addWidget(wheelGrid_);
    wheelGrid_->setFixedWidth(240);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(noticeLabel_);
    layout->addLayout(columns, 1);

    // textEdited is sent for typing but not for setText(). So SetNumbers() and NumberClicked() can
    // write the list without setting off this slot, and call NumbersEdited() themselves.
    connect(numbersEdit_, &QLineEdit::textEdited, this, &WheelsTab::NumbersEdited);
    connect(generateButton_, &QPushButton::clicked, this, [this] {
        std::random_device device;
        // Two 32-bit values make one 64-bit seed. The first is widened before the shift, since
        // shifting a 32-bit value by 32 is undefined.
        Generate((uint64_t{device()} << 32) ^ device());
    });
    connect(cancelButton_, &QPushButton::clicked, this, &WheelsTab::Cancel);
    connect(openButton_, &QPushButton::clicked, this, &WheelsTab::OpenClick);
    connect(verifyButton_, &QPushButton::clicked, this, &WheelsTab::Verify);
    connect(saveButton_, &QPushButton::clicked, this, &WheelsTab::SaveClick);

    // SetGame() writes to the labels, the grids and the button layout, so it has to follow their
    // creation. SetNumbers() comes after it because it checks the list against gameN_ and marks
    // the buttons made there.
    SetGame(k, n);
    SetNumbers(QStringLiteral("1-12"));
    SetSearching(false);
}

WheelsTab::~WheelsTab() {
    // Both tasks hold a pointer to this tab, so both are told to stop when it goes. Calls already
    // queued to the tab are dropped by Qt together with their receiver.
    searchLane_.Cancel();
    coverageLane_.Cancel();
}

// Makes the buttons anew for 1 to n and tests the typed list and the wheel against the new game.
// Both are kept: a list with a number above n then counts as no choice, and StartCoverage()
// decides whether the wheel still fits.
void WheelsTab::SetGame(int k, int n) {
    gameK_ = k;
    gameN_ = n;
    kSpin_->setValue(k);
    // Deleting a button also takes it out of numberButtons_, so the cells are free for the new
    // ones.
    for (QToolButton* button : buttons_)
        delete button;
    buttons_.clear();
    for (int x = 1; x <= n; ++x) {
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("Button_number%1").arg(x));
        button->setText(QString::number(x));
        button->setCheckable(true);
        button->setFixedSize(30, 24);
        // A chosen number stands out as a marked slip's does.
        button->setStyleSheet(
            QStringLiteral("QToolButton:checked { background: #2f6db5; color: white; }"));
        // Ten to a row: number 23 goes to row 2, column 2, both counted from 0. Adding the button
        // also moves it from this tab into the scrolled page that the layout belongs to.
        numberButtons_->addWidget(button, (x - 1) / kGridColumns, (x - 1) % kGridColumns);
        // clicked comes from the user, not from setChecked(), so the marking done in
        // NumbersEdited() does not call back into NumberClicked().
        connect(button, &QToolButton::clicked, this, [this] { NumberClicked(); });
        buttons_.push_back(button);
    }
    NumbersEdited();
    coverage_.clear();
    coverageGrid_->SetGrid(CoverageGrid({}));
    StartCoverage();
}

// Gives an empty list both for text that does not parse and for a number above the game's highest;
// the parser's own message is not passed on.
std::vector<int> WheelsTab::Numbers() const {
    std::string error;
    const std::optional<WheelNumbers> numbers =
        ParseWheelNumbers(numbersEdit_->text().toStdString(), error);
    // Testing only the last number relies on the parser giving a non-empty list in ascending
    // order. The binary search in NumbersEdited() needs that order too.
    if (!numbers || numbers->numbers.back() > gameN_) return {};
    return numbers->numbers;
}

void WheelsTab::SetNumbers(const QString& list) {
    numbersEdit_->setText(list);
    NumbersEdited();
}

void WheelsTab::SetGuarantee(int k, int t, int m, int seconds) {
    // The spin boxes clamp what they are given: k, t and m to 1 to 20, the seconds to 1 to 3600. A
    // t of 25 is taken as 20.
    kSpin_->setValue(k);
    tSpin_->setValue(t);
    mSpin_->setValue(m);
    secondsSpin_->setValue(seconds);
}

void WheelsTab::NumbersEdited() {
    const std::vector<int> numbers = Numbers();
    // Button i stands for the number i + 1. A refused list is empty here, so it clears every
    // button.
    for (size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setChecked(
            std::binary_search(numbers.begin(), numbers.end(), static_cast<int>(i) + 1));
    // During a search the label belongs to the progress report and is left alone. An empty field
    // is no error and reads as 0 numbers chosen.
    if (!Searching())
        statusLabel_->setText(
            numbers.empty() && !numbersEdit_->text().isEmpty()
                ? QStringLiteral("The numbers must be 1 to %1, such as 1-10, 14.").arg(gameN_)
                : QStringLiteral("%1 numbers chosen.").arg(numbers.size()));
}

// Rebuilds the text from the checked buttons alone. If the typed list was refused, no button was
// checked, so clicking 7 replaces the whole text with "7".
void WheelsTab::NumberClicked() {
    std::vector<int> numbers;
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i]->isChecked()) numbers.push_back(static_cast<int>(i) + 1);
    // The list written back with its runs as ranges.
    QString text;
    for (size_t i = 0; i < numbers.size();) {
        size_t j = i;
        while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1)
            ++j;
        if (!text.isEmpty()) text += QStringLiteral(", ");
        // Runs of three or more become a range, and a run of two is written as two numbers: 1 2 3
        // 5 6 9 gives "1-3, 5, 6, 9".
        text += j > i + 1 ? QStringLiteral("%1-%2").arg(numbers[i]).arg(numbers[j])
                          : QString::number(numbers[i]);
        if (j == i + 1) text += QStringLiteral(", %1").arg(numbers[j]);
        i = j + 1;
    }
    numbersEdit_->setText(text);
    NumbersEdited();
}

// Reads every control before the search starts, so the worker uses copies alone. True means that a
// search was started, not that a wheel was found.
bool WheelsTab::Generate(uint64_t seed) {
    const std::vector<int> numbers = Numbers();
    if (numbers.empty()) {
        statusLabel_->setText(QStringLiteral("Choose the numbers first (1 to %1).").arg(gameN_));
        return false;
    }
    // Only the count of the chosen numbers enters the problem: for 4, 9 and 17 it is 3. The blocks
    // found are turned back into the real numbers in ShowWheel().
    const WheelProblem problem{static_cast<int>(numbers.size()), kSpin_->value(), tSpin_->value(),
                               mSpin_->value()};
    if (const std::string error = WheelProblemError(problem); !error.empty()) {
        statusLabel_->setText(Q(error));
        return false;
    }
    // From here on, whatever an earlier search still delivers bears an older number and is
    // ignored.
    const uint64_t run = ++searchRun_;
    const WheelSettings settings{.seconds = static_cast<double>(secondsSpin_->value()),
                                 .seed = seed};
    const WheelNumbers wheelNumbers{numbers};
    SetSearching(true);
    verifyLabel_->clear();
    statusLabel_->setText(QStringLiteral("Searching..."));
    searchLane_.Start(
        [this, run, problem, settings, wheelNumbers](const std::atomic<bool>& cancel) {
            // Set one step back so that the first report passes at once. With reports at 0, 20 and
            // 60 ms, the first and the third are shown.
            auto last = std::chrono::steady_clock::now() - kProgressStep;
            WheelResult result =
                GenerateWheel(problem, settings, &cancel, [&](const WheelProgress& progress) {
                    const auto now = std::chrono::steady_clock::now();
                    if (now - last < kProgressStep) return;
                    last = now;
                    // The callback runs on the worker, and widgets may be touched only on the GUI
                    // thread, so the report is queued to the tab.
                    QMetaObject::invokeMethod(
                        this, [this, run, progress] { ShowProgress(run, progress); },
                        Qt::QueuedConnection);
                });
            // The lambda is mutable so that the result can be moved on into ShowWheel() instead of
            // copied.
            QMetaObject::invokeMethod(
                this,
                [this, run, result = std::move(result), problem, wheelNumbers]() mutable {
                    ShowWheel(run, std::move(result), problem, wheelNumbers);
                },
                Qt::QueuedConnection);
        });
    return true;
}

void WheelsTab::Cancel() {
    // The search ends with its best wheel so far, shown as any result.
    searchLane_.Cancel();
}

bool WheelsTab::Searching() const {
    return searching_;
}

QString WheelsTab::StatusText() const {
    return statusLabel_->text();
}

QString WheelsTab::VerifyText() const {
    return verifyLabel_->text();
}

void WheelsTab::SetSearching(bool searching) {
    searching_ = searching;
    // "Generate" during a search starts it again; "Cancel" with none does
    // nothing.
    openButton_->setEnabled(!searching);
    verifyButton_->setEnabled(!searching);
    saveButton_->setEnabled(!searching);
    progress_->setVisible(searching);
    if (searching) progress_->setValue(0);
}

void WheelsTab::ShowProgress(uint64_t run, const WheelProgress& progress) {
    // Drops the reports of a search that was replaced or has ended, which would otherwise
    // overwrite a newer status text.
    if (run != searchRun_ || !searching_) return;
    // A fraction of 0.25 sets 250; anything above 1 is held at the bar's end.
    progress_->setValue(static_cast<int>(std::min(1.0, progress.fraction) * 1000));
    statusLabel_->setText(QStringLiteral("Searching: the best so far %1 tickets; trying %2.")
                              .arg(progress.best)
                              .arg(progress.trying));
}

void WheelsTab::ShowWheel(uint64_t run, WheelResult result, WheelProblem problem,
                          WheelNumbers numbers) {
    // Tested before SetSearching(false), or the end of a replaced search would enable the buttons
    // while the new one is still running.
    if (run != searchRun_) return;
    SetSearching(false);
    std::vector<std::vector<int>> tickets;
    // Uses the numbers taken at the start of the search, as the field may have been edited since.
    for (const uint64_t block : result.blocks)
        tickets.push_back(numbers.NumbersOf(block));
    // Shown only once checked over every set of M numbers.
    if (!VerifyWheel(problem.v, problem.t, problem.m, result.blocks).Holds()) {
        statusLabel_->setText(QStringLiteral("The wheel found fails its check; nothing shown."));
        return;
    }
    ShowTickets(tickets);
    statusLabel_->setText(
        Q(WheelSummary(problem, result.blocks.size(), SchoenheimBound(problem))) +
        (result.cancelled ? QStringLiteral(" (cancelled: the best so far)") : QString()));
}

// The one place where wheel_ changes, for a found wheel and an opened one alike, so the grid and
// the coverage follow it each time.
void WheelsTab::ShowTickets(const std::vector<std::vector<int>>& tickets) {
    wheel_ = tickets;
    wheelGrid_->SetGrid(WheelGrid(wheel_));
    StartCoverage();
}

void WheelsTab::StartCoverage() {
    // Raised before the early returns too, so a count finished for the last wheel or game cannot
    // fill a grid that was just emptied.
    const uint64_t run = ++coverageRun_;
    coverage_.clear();
    coverageGrid_->SetGrid(CoverageGrid({}));
    if (wheel_.empty()) {
        coverageLabel_->setText(QString());
        coverageLane_.Cancel();
        return;
    }
    const bool inGame = std::all_of(wheel_.begin(), wheel_.end(), [&](const auto& ticket) {
        // The size is compared first, which keeps back() from an empty ticket. Taking back() for
        // the highest number relies on ascending tickets.
        return static_cast<int>(ticket.size()) == gameK_ && ticket.back() <= gameN_;
    });
    // Each number needs a bit of its own in a 64-bit set, hence the limit of 64. The binomial is
    // worked out only after that test; for 6 of 49 it is 13,983,816 draws.
    if (!inGame || gameN_ > 64 || Binomial(gameN_, gameK_) > kMaxCoverageDraws) {
        coverageLabel_->setText(
            QStringLiteral("The coverage of the game's draws needs tickets of the game's %1 "
                           "numbers of 1 to %2, and a game of at most %3 draws.")
                .arg(gameK_)
                .arg(gameN_)
                .arg(Whole(kMaxCoverageDraws)));
        coverageLane_.Cancel();
        return;
    }
    std::vector<uint64_t> tickets;
    for (const std::vector<int>& ticket : wheel_) {
        // Number x sets bit x - 1: the ticket 1 3 6 becomes 1 + 4 + 32 = 37. The one being shifted
        // must be 64 bits wide, as numbers above 32 need the upper half.
        uint64_t set = 0;
        for (const int x : ticket)
            set |= uint64_t{1} << (x - 1);
        tickets.push_back(set);
    }
    coverageLabel_->setText(QStringLiteral("Counting the coverage of all %1 draws...")
                                .arg(Whole(Binomial(gameN_, gameK_))));
    // Copied because SetGame() may change the members on the GUI thread while the worker counts.
    const int n = gameN_;
    const int k = gameK_;
    coverageLane_.Start([this, run, n, k, tickets](const std::atomic<bool>& cancel) {
        std::optional<std::vector<uint64_t>> counts = CountCoverage(n, k, tickets, &cancel);
        if (!counts) return;
        QMetaObject::invokeMethod(
            this,
            [this, run, counts = std::move(*counts)]() mutable {
                ShowCoverage(run, std::move(counts));
            },
            Qt::QueuedConnection);
    });
}

void WheelsTab::ShowCoverage(uint64_t run, std::vector<uint64_t> counts) {
    // SetGame() starts a new run as well, so counts that pass this test belong to the present
    // gameK_ and gameN_, which the label below uses.
    if (run != coverageRun_) return;
    coverage_ = std::move(counts);
    coverageGrid_->SetGrid(CoverageGrid(coverage_));
    coverageLabel_->setText(
        QStringLiteral("Of all %1 draws of the game, by the most numbers a ticket shares:")
            .arg(Whole(Binomial(gameN_, gameK_))));
}

// Checks the wheel against the T and M now in the spin boxes, which may differ from those it was
// searched with. It runs on the GUI thread and returns only when the check is done.
void WheelsTab::Verify() {
    if (wheel_.empty()) {
        verifyLabel_->setText(QStringLiteral("No wheel to verify: generate or open one."));
        return;
    }
    const std::vector<int> chosen = Numbers();
    // The chosen numbers when they hold the wheel's, else the wheel's own.
    WheelNumbers numbers{chosen};
    // Which numbers are taken matters for the result: a wheel on 1 to 10 with 1-12 chosen and M =
    // 3 is checked over 220 sets, but on its own ten numbers over 120.
    std::vector<uint64_t> blocks;
    for (const std::vector<int>& ticket : wheel_) {
        const std::optional<uint64_t> block = numbers.BlockOf(ticket);
        if (!block) {
            numbers = NumbersUsed(wheel_);
            break;
        }
        blocks.push_back(*block);
    }
    // The loop above stops before adding the ticket that did not fit, so a shorter list means the
    // numbers were replaced and all blocks must be made again. The dereference relies on
    // NumbersUsed() covering each ticket.
    if (blocks.size() != wheel_.size()) {
        blocks.clear();
        for (const std::vector<int>& ticket : wheel_)
            blocks.push_back(*numbers.BlockOf(ticket));
    }
    const int v = static_cast<int>(numbers.numbers.size());
    const int t = tSpin_->value();
    const int m = mSpin_->value();
    // No set of M exists when M exceeds the numbers, and no ticket can share more than M of them.
    // The binomial comes last, once the earlier limits hold.
    if (m > v || t > m || v > kMaxWheelNumbers || Binomial(v, m) > kMaxWheelSets) {
        verifyLabel_->setText(
            QStringLiteral("Cannot verify %1 if %2 on %3 numbers.").arg(t).arg(m).arg(v));
        return;
    }
    const WheelCheck check = VerifyWheel(v, t, m, blocks);
    if (check.Holds()) {
        verifyLabel_->setText(QStringLiteral("holds: %1 if %2 on %3 numbers").arg(t).arg(m).arg(v));
    } else {
        // The example is turned back from positions into the numbers played, so the user can look
        // it up among the tickets.
        verifyLabel_->setText(QStringLiteral("fails: %1 of %2 sets of %3 numbers meet no ticket "
                                             "in %4 numbers; for example: %5")
                                  .arg(Whole(check.uncovered), Whole(check.sets))
                                  .arg(m)
                                  .arg(t)
                                  .arg(Q(TicketText(numbers.NumbersOf(check.example)))));
    }
}

// A file that cannot be read or parsed returns before ShowTickets(), so the present wheel stays.
// The chosen numbers are not changed; Verify() falls back on the wheel's own if they do not fit.
bool WheelsTab::OpenWheel(const QString& path) {
    const std::optional<std::string> text = common::ReadFileBytes(path.toStdString());
    if (!text) {
        statusLabel_->setText(QStringLiteral("Error - file %1 not found!").arg(path));
        return false;
    }
    const WheelTickets tickets = ReadWheelTickets(*text);
    if (!tickets.error.empty()) {
        statusLabel_->setText(Q(tickets.error));
        return false;
    }
    // The last verdict was about the wheel now being replaced.
    verifyLabel_->clear();
    ShowTickets(tickets.tickets);
    // The file name is filled in last, so a percent sign and digit inside it are not taken for a
    // marker. The length given is that of the first ticket.
    statusLabel_->setText(QStringLiteral("%1 tickets of %2 numbers from %3.")
                              .arg(tickets.tickets.size())
                              .arg(tickets.tickets.front().size())
                              .arg(QFileInfo(path).fileName()));
    return true;
}

// Writes one ticket a line with spaces between its numbers, such as "3 14 22". An empty wheel
// would give an empty file; SaveClick() turns that case away beforehand.
bool WheelsTab::SaveWheel(const QString& path) {
    std::string text;
    for (const std::vector<int>& ticket : wheel_)
        text += TicketText(ticket) + "\n";
    std::string error;
    if (!common::SaveFileAtomically(path.toStdString(), text, &error)) {
        ShowMessage(this, Q(error));
        return false;
    }
    return true;
}

void WheelsTab::OpenClick() {
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("Open tickets"), folder_, kTicketsFilter);
    if (path.isEmpty()) return;
    // Kept even if the file then fails to open, so the next dialog starts where the user last
    // chose a file.
    folder_ = QFileInfo(path).absolutePath();
    OpenWheel(path);
}

void WheelsTab::SaveClick() {
    if (wheel_.empty()) return;
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Save tickets"), QDir(folder_).filePath(QStringLiteral("wheel.txt")),
        kTicketsFilter);
    if (path.isEmpty()) return;
    folder_ = QFileInfo(path).absolutePath();
    SaveWheel(path);
}

}  // namespace analyzer
