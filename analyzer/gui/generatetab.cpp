/*
 * Draws tickets from a count and a seed on a background lane and shows, saves and prints them.
 * Generate collects the inputs on the window's side, hands them to the lane, and the finished
 * result is queued back to ShowGenerated, which fills the grid and the label. The run number ties
 * these steps together: progress or a result whose number is no longer the current one is ignored.
 * Saving reads the stored tickets, while printing reads the grid.
 */
#include "analyzer/gui/generatetab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>
#include <random>

#include "analyzer/core/tables.h"
#include "analyzer/gui/flowlayout.h"
#include "analyzer/gui/formutil.h"
#include "analyzer/gui/printing.h"
#include "analyzer/gui/stringgrid.h"
#include "analyzer/gui/ticketsparts.h"
#include "common/textfile.h"

namespace analyzer {

namespace {

// The grid: a ticket per row.
TextGrid GeneratedGrid(const std::vector<Ticket>& tickets, int width) {
    // One row more than there are tickets, for the heading: 10 tickets make 11 rows, and an empty
    // vector makes a grid of the heading alone.
    TextGrid grid(1, static_cast<int>(tickets.size()) + 1, width);
    grid.SetCell(0, 0, "Ticket");
    for (size_t i = 0; i < tickets.size(); ++i)
        grid.SetCell(0, static_cast<int>(i) + 1, tickets[i].Text());
    return grid;
}

}  // namespace

// The game and the folder are not owned: the folder must outlive the tab, and the game must live
// until SetGame replaces it. The source functions are stored here and first called when Generate
// runs.
GenerateTab::GenerateTab(const Game& game, TicketsFolder& folder, Sources sources, QWidget* parent)
    : QWidget(parent), game_(&game), folder_(folder), sources_(std::move(sources)) {
    setObjectName(QStringLiteral("TabSheet_generate"));
    auto* countLabel = new QLabel(QStringLiteral("Tickets:"), this);
    countSpin_ = new QSpinBox(this);
    countSpin_->setObjectName(QStringLiteral("SpinEdit_count"));
    countSpin_->setRange(1, static_cast<int>(kMaxGenerated));
    countSpin_->setValue(10);
    countLabel->setBuddy(countSpin_);
    auto* seedLabel = new QLabel(QStringLiteral("Seed:"), this);
    seedEdit_ = new QLineEdit(this);
    seedEdit_->setObjectName(QStringLiteral("Edit_seed"));
    // Nineteen digits at most keep any typed seed within 64 bits: 9999999999999999999 is below
    // 18446744073709551615, while twenty digits could exceed it. No digits at all is allowed too,
    // and Generate then fills in a seed.
    seedEdit_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,19}")), this));
    seedEdit_->setFixedWidth(150);
    seedEdit_->setToolTip(
        QStringLiteral("The same seed, filter set and game give the same tickets"));
    seedLabel->setBuddy(seedEdit_);
    newSeedButton_ = Button(QStringLiteral("New seed"), "Button_newSeed", this);
    generateButton_ = Button(QStringLiteral("Generate"), "Button_generate", this);
    saveGeneratedButton_ = Button(QStringLiteral("Save..."), "Button_saveGenerated", this);
    generateLabel_ = new QLabel(this);
    generateLabel_->setObjectName(QStringLiteral("Label_generate"));
    generateLabel_->setWordWrap(true);
    generateProgress_ = Progress("ProgressBar_generate", this);
    // Starts with the heading only, yet already at the ticket width of the game.
    generatedGrid_ =
        new StringGrid(Shared(GeneratedGrid({}, TicketWidth(*game_))), kTicketsRowHeight, this);
    generatedGrid_->setObjectName(QStringLiteral("StringGrid_generated"));
    // One line, or two in a narrow window: each box with its label.
    auto* generateRow = new FlowLayout;
    generateRow->setSpacing(12);
    printGeneratedButton_ = Button(QStringLiteral("Print..."), "Button_printGenerated", this);
    generateRow->addLayout(KeptTogether({countLabel, countSpin_}));
    generateRow->addLayout(KeptTogether({seedLabel, seedEdit_, newSeedButton_}));
    generateRow->addLayout(
        KeptTogether({generateButton_, saveGeneratedButton_, printGeneratedButton_}));
    auto* generateLayout = new QVBoxLayout(this);
    generateLayout->addLayout(generateRow);
    generateLayout->addWidget(generateLabel_);
    generateLayout->addWidget(generateProgress_);
    // The stretch of 1 gives the grid the spare height, and the controls above keep theirs.
    generateLayout->addWidget(generatedGrid_, 1);

    setTabOrder(countSpin_, seedEdit_);
    setTabOrder(seedEdit_, newSeedButton_);
    setTabOrder(newSeedButton_, generateButton_);
    setTabOrder(generateButton_, saveGeneratedButton_);
    setTabOrder(saveGeneratedButton_, generatedGrid_);

    connect(newSeedButton_, &QPushButton::clicked, this, &GenerateTab::NewSeed);
    connect(generateButton_, &QPushButton::clicked, this, &GenerateTab::Generate);
    connect(saveGeneratedButton_, &QPushButton::clicked, this, &GenerateTab::SaveGeneratedClick);
    // Tickets printed one a line in large type, in the order shown.
    connect(printGeneratedButton_, &QPushButton::clicked, this, [this] {
        const std::vector<PrintedTicket> tickets = TicketsOfGrid(generatedGrid_->ShownGrid());
        const QString title = QStringLiteral("Tickets of %1").arg(Q(std::string(game_->name)));
        // The tickets and the title are captured by value, so the printing function works on the
        // grid as it was at the click and needs nothing from the tab.
        PrintWithPreview(window(), QPageLayout::Portrait, [tickets, title](QPrinter& printer) {
            PrintTickets(printer, title, tickets);
        });
    });
    CopyColumnOnDoubleClick(generatedGrid_);

    // A seed is there from the start, so the first Generate can be repeated from the number in the
    // field.
    NewSeed();
    ShowGenerateHint();
}

GenerateTab::~GenerateTab() = default;

void GenerateTab::SetGame(const Game& game) {
    // The pointer changes first, because the width of the emptied grid is computed from it.
    game_ = &game;
    generated_.clear();
    generatedGrid_->SetGrid(Shared(GeneratedGrid({}, TicketWidth(*game_))));
    ShowGenerateHint();
}

std::vector<StringGrid*> GenerateTab::CopyGrids() const {
    return {generatedGrid_};
}

void GenerateTab::ShowGenerateHint() {
    generateLabel_->setText(
        QStringLiteral("\"Generate\" draws so many different tickets, every passing combination "
                       "as likely as any other, among the combinations that pass the set of "
                       "the \"Filters\" tab (all of them when it is empty). The same seed "
                       "gives the same tickets."));
}

void GenerateTab::NewSeed() {
    std::random_device device;
    // Two 32-bit values are joined into 64 bits and cut to at most twelve digits, 0 to
    // 999999999999, which fits the field's limit and is short enough to note down and type again.
    const uint64_t seed = (static_cast<uint64_t>(device()) << 32 | device()) % 1'000'000'000'000u;
    seedEdit_->setText(QString::number(static_cast<qulonglong>(seed)));
}

void GenerateTab::Generate() {
    // Raising the number first makes any earlier run stale, so whatever it still delivers fails
    // the comparison with generateRun_.
    const uint64_t run = ++generateRun_;
    // The new seed is put in the field rather than used silently, so the user can see it and
    // repeat the result.
    if (seedEdit_->text().isEmpty()) NewSeed();
    bool ok = false;
    const uint64_t seed = seedEdit_->text().toULongLong(&ok);
    if (!ok) {
        ShowMessage(window(), QStringLiteral("Error - the seed must be a whole number from 0 to "
                                             "18446744073709551615!"));
        return;
    }
    const auto count = static_cast<uint64_t>(countSpin_->value());
    // The inputs are taken here, before the job starts. The shared pointer keeps the history alive
    // for the job, and the filter set is a copy, so later edits in the other tab do not reach a
    // running job. The game is only referenced, so the object ticketGame returns must outlive the
    // run.
    const std::shared_ptr<const History> snapshot = sources_.snapshot();
    const FilterSet set = sources_.filters();
    const Game& game = sources_.ticketGame();
    generateLabel_->setText(QStringLiteral("Generating..."));
    generateProgress_->setValue(0);
    generateProgress_->show();
    auto progress = ProgressTo(this, [this, run](double done) {
        // The bar counts in thousandths: 0.25 done sets 250. Without the comparison an older run
        // could move the bar of the newer one.
        if (run == generateRun_) generateProgress_->setValue(static_cast<int>(done * 1000));
    });
    generateLane_.Start([this, run, snapshot, set, &game, count, seed,
                         progress](const std::atomic<bool>& cancel) {
        CountControl control;
        control.cancel = &cancel;
        control.progress = progress;
        // The first draw is the newest. With no draws a value-initialized DrawNumbers takes its
        // place, so index 0 is never read from an empty history.
        const DrawNumbers newest = snapshot->DrawCount() > 0 ? snapshot->Draws()[0] : DrawNumbers{};
        Generation g = GenerateTickets(MakeConstraints(game, set, newest), count, seed, control);
        // A cancelled run posts nothing, so its partial result never reaches the grid.
        if (g.cancelled) return;
        // Widgets may be touched only on their own thread, so the result is queued to this object
        // instead of being shown from the job. The generation is moved into the queued call, which
        // then no longer depends on the job's locals.
        QMetaObject::invokeMethod(
            this, [this, run, g = std::move(g), seed] { ShowGenerated(run, g, seed); },
            Qt::QueuedConnection);
    });
}

void GenerateTab::ShowGenerated(uint64_t run, Generation generation, uint64_t seed) {
    if (run != generateRun_) return;
    generateProgress_->hide();
    // Only the tickets are moved out; the totals in generation are still intact for the text
    // below.
    generated_ = std::move(generation.tickets);
    generatedGrid_->SetGrid(Shared(GeneratedGrid(generated_, TicketWidth(*game_))));
    // The arguments fill %1 to %5 in order. %2 becomes "about " when the total is an estimate and
    // nothing otherwise, so the sentence reads correctly in both cases.
    QString text = QStringLiteral(
                       "%1 tickets drawn uniformly among the %2%3 combinations that pass the set "
                       "of the \"Filters\" tab (%4 ranges), seed %5. Each is as likely to win "
                       "as any other combination.")
                       .arg(generated_.size())
                       .arg(generation.estimated ? QStringLiteral("about ") : QString())
                       .arg(WholeText(TimesText(generation.passing, generation.bonusWays)))
                       .arg(sources_.filters().ranges.size())
                       .arg(static_cast<qulonglong>(seed));
    if (generated_.size() < static_cast<size_t>(countSpin_->value()))
        text += QStringLiteral(" ") + Q(FewerPassMessage(generated_.size()));
    generateLabel_->setText(text);
}

// Writes the tickets in the order they were generated, whatever order the grid shows; printing
// follows the grid instead. A failure is shown to the user and also returned.
bool GenerateTab::SaveGenerated(const QString& path) {
    if (common::SaveFileAtomically(path.toStdString(), TicketsText(generated_))) return true;
    ShowMessage(window(), Q(StateFileNotWrittenMessage(path.toStdString())));
    return false;
}

void GenerateTab::SaveGeneratedClick() {
    const QString path =
        folder_.AskFile(window(), TicketsFolder::Dialog::Save, QStringLiteral("Save tickets"),
                        kTicketsFilter, QStringLiteral("tickets.txt"));
    // An empty path means no file was chosen, and nothing is written.
    if (!path.isEmpty()) SaveGenerated(path);
}

}  // namespace analyzer
