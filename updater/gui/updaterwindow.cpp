#include "updater/gui/updaterwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTimer>
#include <initializer_list>

#include "common/gamesfile.h"
#include "updater/core/games.h"
#include "updater/core/messages.h"
#include "updater/gui/radiogroup.h"
#include "updater/gui/settingsfile.h"
#include "updater/gui/skin.h"

namespace updater {
namespace {

// The client area as designed, in pixels; the caption strip stands above it.
constexpr int kClientWidth = 490;
constexpr int kClientHeight = 200;
// The status line below the designed controls: its text and a thin bar.
constexpr int kStatusLineHeight = 20;

// The length is passed along because a string_view need not end in a zero byte.
QString ToQString(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// A bold label at its designed place, sized to its text (the design's
// sizes are those of its text in the design font).
QLabel* BoldLabel(const QString& text, const char* name, int left, int top, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->move(left, top);
    // Follows the bold font, as the size is worked out from the font the label has now.
    label->adjustSize();
    return label;
}

QStringList GameItems(const std::vector<const common::Game*>& sourceGames) {
    QStringList items;
    for (const GameSite& game : kGameSites)
        items << ToQString(game.ItemText());
    for (const common::Game* game : sourceGames)
        items << ToQString(game->name);
    return items;
}

// The height a row of two more selector items takes.
constexpr int kSelectorRowHeight = 17;

// The user's games with a source in the settings, in the games file's order.
std::vector<const common::Game*> SourceGamesOf(const common::GameRegistry& games,
                                               const Settings& settings) {
    std::vector<const common::Game*> result;
    for (const common::Game* game : games.All())
        if (!game->IsOperatorGame() && SourceOf(settings, game->name)) result.push_back(game);
    return result;
}

// A message box centred on its parent window. It is placed once it has
// taken its size (in its first show) and before it is mapped, so that a
// window manager keeps the place.
class CentredMessageBox : public QMessageBox {
  public:
    using QMessageBox::QMessageBox;

  protected:
    // The box has its final size only after the base class's call, so the centre is worked out
    // after it. A visible parent is measured with its frame, one not yet shown by its plain
    // geometry.
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        const QWidget* window = parentWidget();
        const QRect over = window->isVisible() ? window->frameGeometry() : window->geometry();
        move(over.center() - rect().center());
    }
};

// Disables controls for its lifetime: they come back however a run ends.
class DisabledWhileAlive {
  public:
    // The destructor enables every control listed, whatever its state was before, so only controls
    // that are enabled outside a run belong in the list.
    explicit DisabledWhileAlive(std::initializer_list<QWidget*> controls) : controls_(controls) {
        for (QWidget* c : controls_)
            c->setEnabled(false);
    }
    ~DisabledWhileAlive() {
        for (QWidget* c : controls_)
            c->setEnabled(true);
    }
    // A copy would enable the controls as soon as it went away, in the middle of a run.
    DisabledWhileAlive(const DisabledWhileAlive&) = delete;
    DisabledWhileAlive& operator=(const DisabledWhileAlive&) = delete;

  private:
    std::vector<QWidget*> controls_;
};

}  // namespace

UpdaterWindow::UpdaterWindow(UpdaterSetup setup, ArchiveReader& reader, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      setup_(std::move(setup)),
      reader_(reader) {
    setObjectName(QStringLiteral("TForm_updater"));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    setFont(font);
    setWindowTitle(QStringLiteral("Updater"));
    std::string gamesError;
    games_ = common::GameRegistry(
        common::ReadGamesFile(setup_.programFolder / common::kGamesFileName, &gamesError));
    sourceGames_ = SourceGamesOf(games_, setup_.settings);
    // The selector grows by a row for every two games of the user's own
    // with a source; everything below it moves down as much.
    const int grow = static_cast<int>((sourceGames_.size() + 1) / 2) * kSelectorRowHeight;
    const int clientHeight = kClientHeight + grow;
    setFixedSize(kClientWidth, kCaptionHeight + clientHeight + kStatusLineHeight);

    caption_ = new CaptionStrip(this);
    caption_->setObjectName(QStringLiteral("xpWindow1"));
    caption_->setGeometry(0, 0, kClientWidth, kCaptionHeight);
    auto* client = new GradientArea(this);
    client->setGeometry(0, kCaptionHeight, kClientWidth, clientHeight + kStatusLineHeight);

    archiveLabel_ = BoldLabel(QStringLiteral("Archive:"), "Label1", 16, 8, client);
    memberList_ = new QListWidget(client);
    memberList_->setObjectName(QStringLiteral("ListBox1"));
    memberList_->setGeometry(8, 32, 121, 161 + grow);
    memberList_->setStyleSheet(QStringLiteral("QListWidget::item { height: 13px; }"));
    urlLabel_ = BoldLabel(QStringLiteral("URL:"), "Label2", 144, 12, client);
    urlEdit_ = new QLineEdit(client);
    urlEdit_->setObjectName(QStringLiteral("Edit1_url"));
    urlEdit_->setGeometry(184, 8, 297, 21);
    StyleFlatEdit(urlEdit_);
    maskLabel_ = BoldLabel(QStringLiteral("File in Archive:"), "Label3", 144, 52, client);
    maskEdit_ = new QLineEdit(client);
    maskEdit_->setObjectName(QStringLiteral("Edit2_mask"));
    maskEdit_->setGeometry(240, 48, 241, 21);
    StyleFlatEdit(maskEdit_);
    gameGroup_ = new RadioGroup(QStringLiteral("Lotto"), GameItems(sourceGames_), 2, client);
    gameGroup_->setObjectName(QStringLiteral("RadioGroup1"));
    gameGroup_->setGeometry(144, 88, 337, 73 + grow);
    gameGroup_->SetItemIndex(0);
    updateButton_ = new QPushButton(QStringLiteral("Update"), client);
    updateButton_->setObjectName(QStringLiteral("xpButton_Update"));
    updateButton_->setGeometry(152, 168 + grow, 75, 25);
    StyleNavyButton(updateButton_);
    format2Check_ = new QCheckBox(QStringLiteral("Format 2"), client);
    format2Check_->setObjectName(QStringLiteral("xpCheckBox_dravix"));
    format2Check_->setGeometry(288, 174 + grow, 73, 17);
    format2Check_->setChecked(setup_.settings.format2);
    PutBoxOnTheRight(format2Check_);
    closeButton_ = new QPushButton(QStringLiteral("Close"), client);
    closeButton_->setObjectName(QStringLiteral("xpButton_Close"));
    closeButton_->setGeometry(400, 167 + grow, 75, 25);
    StyleNavyButton(closeButton_);
    statusLabel_ = new QLabel(client);
    statusLabel_->setObjectName(QStringLiteral("Label_status"));
    statusLabel_->setGeometry(8, clientHeight, kClientWidth - 16, 14);
    progressBar_ = new QProgressBar(client);
    progressBar_->setObjectName(QStringLiteral("ProgressBar_run"));
    progressBar_->setGeometry(8, clientHeight + 15, kClientWidth - 16, 3);
    progressBar_->setTextVisible(false);
    progressBar_->setRange(0, 1000);
    progressBar_->hide();

    // Enter and Return press the focused button, as Space does.
    updateButton_->installEventFilter(this);
    closeButton_->installEventFilter(this);

    connect(gameGroup_, &RadioGroup::Click, this, &UpdaterWindow::RadioGroup1Click);
    connect(updateButton_, &QPushButton::clicked, this, &UpdaterWindow::UpdateOrCancelClick);
    connect(closeButton_, &QPushButton::clicked, this, &QWidget::close);
    connect(format2Check_, &QCheckBox::toggled, this, [this](bool checked) {
        setup_.settings.format2 = checked;
        std::string error;
        const bool saved = RememberFormat2(checked, setup_.settingsPath, &error);
        ReportSettingsSave(saved, error);
    });

    FormCreate();
}

UpdaterWindow::~UpdaterWindow() = default;

void UpdaterWindow::FormCreate() {
    // The labels, the radio group and the check box paint no background of
    // their own, so the gradient shows through them; the update
    // notification needs no registration (common/notification.h).
    gameGroup_->SetItemIndex(0);
    // SetItemIndex emits no Click, so the handler is called directly to fill in the fields for the
    // first game.
    RadioGroup1Click();
    // Has to follow the call above, which sets the visibility from the game; the next click on a
    // game sets it anew.
    format2Check_->setVisible(false);
}

const common::Game* UpdaterWindow::SelectedSourceGame() const {
    const int index = gameGroup_->ItemIndex() - kGameCount;
    return index >= 0 && index < static_cast<int>(sourceGames_.size())
               ? sourceGames_[static_cast<size_t>(index)]
               : nullptr;
}

void UpdaterWindow::RadioGroup1Click() {
    if (const common::Game* own = SelectedSourceGame()) {
        // A game of the user's own: its source's address and mask.
        const UserSource& source = *SourceOf(setup_.settings, own->name);
        format2Check_->setVisible(false);
        archiveName_.clear();
        drawFileName_ = own->DrawFileName();
        maskEdit_->setText(ToQString(source.mask));
        urlEdit_->setText(ToQString(source.url));
        ShowIdleStatus();
        return;
    }
    const int index = gameGroup_->ItemIndex();
    const GameSite& game = kGameSites[static_cast<size_t>(index)];
    format2Check_->setVisible(game.hasFormat2);
    archiveName_ = game.archiveName;
    drawFileName_ = game.DrawFileName();
    maskEdit_->setText(ToQString(MemberMask(setup_.settings, index)));
    urlEdit_->setText(ToQString(ArchiveUrl(setup_.settings, index)));
    ShowIdleStatus();
}

void UpdaterWindow::ShowIdleStatus() {
    if (const common::Game* own = SelectedSourceGame()) {
        statusLabel_->setText(
            ToQString("Source of " + own->name + ": " + SourceOf(setup_.settings, own->name)->url));
        return;
    }
    const int game = gameGroup_->ItemIndex();
    statusLabel_->setText(
        ToQString(LastUpdateLine(game, setup_.settings.lastUpdates[static_cast<size_t>(game)])));
}

void UpdaterWindow::UpdateOrCancelClick() {
    if (running_) {
        RequestStop();
        return;
    }
    {
        // "Update" turns into "Cancel"; the URL and mask fields stay
        // editable, the run reads them when it needs them.
        const DisabledWhileAlive disabled{gameGroup_, closeButton_};
        const QScopedValueRollback<bool> running(running_, true);
        stopRequested_ = false;
        updateButton_->setText(QStringLiteral("Cancel"));
        progressBar_->show();
        qApp->installEventFilter(this);
        RunUpdate();
        qApp->removeEventFilter(this);
        progressBar_->hide();
        updateButton_->setText(QStringLiteral("Update"));
        updateButton_->setEnabled(true);
        if (lastOutcome_ == RunOutcome::Stopped)
            statusLabel_->setText(QString::fromLatin1(kStoppedMessage));
        else if (lastOutcome_ == RunOutcome::Busy)
            statusLabel_->setText(QString::fromLatin1(kBusyText));
        else if (Succeeded(*lastOutcome_))
            ShowIdleStatus();
        else
            statusLabel_->setText(
                QStringLiteral("The update failed; the draw file was not changed."));
    }
    // The run's boxes, once it has let go of the folder and the window is
    // back as between runs.
    const std::vector<std::string> texts = std::move(runTexts_);
    runTexts_.clear();
    for (const std::string& text : texts)
        ExecCentred(QMessageBox::NoIcon, ToQString(text), QMessageBox::Ok);
    if (closeAfterRun_) {
        if (closeQuestion_) closeQuestion_->close();
        QTimer::singleShot(0, this, &QWidget::close);
    }
}

// Only sets a flag and returns at once. The comparison relies on the stages being declared in the
// order in which a run passes them. Outside a run the call does nothing, so the event filter need
// not check for one.
void UpdaterWindow::RequestStop() {
    // Once the user's files are being replaced the run finishes (it takes
    // a moment); before that it stops and changes nothing.
    if (running_ && stage_ < RunStage::Replacing) stopRequested_ = true;
}

void UpdaterWindow::RunUpdate() {
    RunServices services{http_, reader_, *this};
    services.limits = setup_.settings.limits;
    const common::Game* own = SelectedSourceGame();
    const int game = own ? -1 : gameGroup_->ItemIndex();
    DrawFileTarget target{setup_.programFolder, drawFileName_, game};
    target.importGame = own;
    const RunReport report = updater::RunUpdate(target, services);
    lastOutcome_ = report.outcome;
    if (Succeeded(report.outcome) && !own) {
        const LastUpdate last = LastUpdateNow(report.summary);
        setup_.settings.lastUpdates[static_cast<size_t>(game)] = last;
        std::string error;
        const bool saved = RememberLastUpdate(game, last, setup_.settingsPath, &error);
        ReportSettingsSave(saved, error);
    }
}

// Shows one box per series of failures: after failure, failure, success, failure, the user has
// seen the first and the last. A success arms the message again.
void UpdaterWindow::ReportSettingsSave(bool saved, const std::string& error) {
    if (saved) {
        settingsSaveFailureShown_ = false;
    } else if (!settingsSaveFailureShown_) {
        settingsSaveFailureShown_ = true;
        ExecCentred(QMessageBox::Warning, ToQString(error), QMessageBox::Ok);
    }
}

void UpdaterWindow::NotifyAnalyzers() {
    if (const common::Game* own = SelectedSourceGame()) {
        lastNotify_ = common::SendUpdateNotificationFor(own->name, kNotifyDeadlineMs);
        return;
    }
    lastNotify_ = common::SendUpdateNotification(gameGroup_->ItemIndex(), kNotifyDeadlineMs);
}

void UpdaterWindow::closeEvent(QCloseEvent* event) {
    if (running_) {
        // The run works on the window: it stops first, and the window closes
        // when it has.
        // The question waits for its answer without holding the run up (and
        // with it the folder's lock): the run goes on meanwhile.
        event->ignore();
        if (closeAfterRun_ || closeQuestion_) return;
        auto* box = new CentredMessageBox(QMessageBox::Question, QApplication::applicationName(),
                                          QStringLiteral("Stop the update and close?"),
                                          QMessageBox::Yes | QMessageBox::No, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        closeQuestion_ = box;
        connect(box, &QMessageBox::finished, this, [this, box] {
            if (box->standardButton(box->clickedButton()) != QMessageBox::Yes) return;
            if (!running_) {
                QTimer::singleShot(0, this, &QWidget::close);
                return;
            }
            closeAfterRun_ = true;
            RequestStop();
        });
        box->open();
        return;
    }
    QWidget::closeEvent(event);
}

bool UpdaterWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress &&
        (watched == updateButton_ || watched == closeButton_)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        auto* button = static_cast<QPushButton*>(watched);
        // Only a plain Enter counts. The keypad modifier is let through because the Enter key of
        // the number pad carries it; with Ctrl, Alt or Shift the event goes its usual way.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & ~Qt::KeypadModifier) && button->isEnabled() &&
            button->hasFocus()) {
            button->click();
            // Ends the handling of this key press. During a run the filter sits on both the
            // application and the button, and a second pass would click again.
            return true;
        }
    }
    // Escape anywhere in the program stops a run, as "Cancel" does, but for
    // the Escape that closes a message box of the run; the event goes on to
    // where it was sent.
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        QApplication::activeModalWidget() == nullptr)
        RequestStop();
    return QWidget::eventFilter(watched, event);
}

void UpdaterWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    RoundTopCorners(this);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Puts the window's middle on the middle of the free screen area. With 1920 by 1080 pixels
    // free from the origin and a window of 490 by 248, the centres are (959, 539) and (244, 123),
    // so the window moves to (715, 416).
    move(screen.center() - rect().center());
    // Only the first show gives the warning; hiding the window and showing it again does not
    // repeat it.
    if (!shownBefore_ && !setup_.settingsWarning.empty()) {
        // Once the window is up, so that the box stands over it.
        QTimer::singleShot(0, this, [this] {
            ExecCentred(QMessageBox::Warning, ToQString(setup_.settingsWarning), QMessageBox::Ok);
        });
    }
    shownBefore_ = true;
}

int UpdaterWindow::ExecCentred(QMessageBox::Icon icon, const QString& text,
                               QMessageBox::StandardButtons buttons) {
    CentredMessageBox box(icon, QApplication::applicationName(), text, buttons, this);
    // Runs an event loop of its own until the box is closed, so other handlers of this window can
    // be called before it returns.
    return box.exec();
}

void UpdaterWindow::ShowMessage(const std::string& text) {
    if (running_) {
        runTexts_.push_back(text);  // shown when the run is over
        return;
    }
    ExecCentred(QMessageBox::NoIcon, ToQString(text), QMessageBox::Ok);
}

void UpdaterWindow::ClearMemberNames() {
    memberList_->clear();
}

void UpdaterWindow::AddMemberName(const std::string& name) {
    // Decoded as local 8-bit text, unlike the texts that go through ToQString, which are taken as
    // UTF-8.
    memberList_->addItem(QString::fromLocal8Bit(name.data(), static_cast<qsizetype>(name.size())));
}

std::string UpdaterWindow::UrlText() {
    return urlEdit_->text().toStdString();
}

std::string UpdaterWindow::MaskText() {
    return maskEdit_->text().toStdString();
}

bool UpdaterWindow::Format2Checked() {
    // The state counts even while the box is hidden for the chosen game.
    return format2Check_->isChecked();
}

void UpdaterWindow::Progress(RunStage stage, int64_t done, int64_t total) {
    // Stored first, since RequestStop decides by it whether a stop is still possible.
    stage_ = stage;
    // From this stage on a stop is no longer taken, so "Cancel" is greyed out until
    // UpdateOrCancelClick enables the button after the run.
    if (stage >= RunStage::Replacing) updateButton_->setEnabled(false);
    statusLabel_->setText(ToQString(ProgressText(stage, done, total)));
    if (total > 0) {
        progressBar_->setRange(0, 1000);
        // Capping done at total keeps the value within the range when more arrives than was
        // announced. 3 of 8 MiB give 3 * 1000 / 8 = 375; the product is formed in 64 bits, so
        // large files do not overflow it.
        progressBar_->setValue(static_cast<int>(std::min<int64_t>(done, total) * 1000 / total));
    } else if (stage == RunStage::Waiting || stage == RunStage::Downloading ||
               stage == RunStage::Extracting) {
        progressBar_->setRange(0, 0);  // busy: the length is not known
    } else {
        // Other stages without a length show a full bar. The range is set again because a busy
        // stage before it may have left it at 0 to 0.
        progressBar_->setRange(0, 1000);
        progressBar_->setValue(1000);
    }
}

void UpdaterWindow::KeepResponsive() {
    // Handles waiting clicks, keys and close requests while RunUpdate is still on the call stack.
    // UpdateOrCancelClick and closeEvent can therefore be entered in the middle of a run, which is
    // why both look at running_ first.
    QCoreApplication::processEvents();
}

}  // namespace updater
