/*
 * Builds the fixed-size window and connects it to the update run. Choosing a game copies its row
 * of kGames into the file names and the URL and mask fields. Pressing Update locks the controls,
 * sets running_ and calls the free function updater::RunUpdate, which gets the window as its
 * RunHost and reads the fields and shows names and messages through it. While running_ is set the
 * window refuses to close. The constructor must create the controls before it calls FormCreate,
 * which already uses them.
 */
#include "Unit_updater_main.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <initializer_list>

#include "games.h"
#include "radiogroup.h"
#include "skin.h"

namespace updater {
namespace {

// The client area as designed, in pixels; the caption strip stands above it.
constexpr int kClientWidth = 490;
constexpr int kClientHeight = 200;

// The length is passed on because a string_view need not end in a null character. The bytes are
// taken as UTF-8.
QString ToQString(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// A bold label at its designed place, sized to its text (the design's
// sizes are those of its text in the design font).
QLabel* BoldLabel(const QString& text, int left, int top, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->move(left, top);
    // Comes after setFont, since the size is worked out from the font in force; the bold text
    // would otherwise be cut off.
    label->adjustSize();
    return label;
}

// The items keep the order of kGames, so an index in the radio group is also an index into that
// table. RadioGroup1Click relies on this.
QStringList GameItems() {
    QStringList items;
    for (const Game& game : kGames)
        items << ToQString(game.itemText);
    return items;
}

// Disables controls for its lifetime: they come back however a run ends.
class DisabledWhileAlive {
  public:
    explicit DisabledWhileAlive(std::initializer_list<QWidget*> controls) : controls_(controls) {
        for (QWidget* c : controls_)
            c->setEnabled(false);
    }
    // Enables every control without regard to its earlier state, so only controls that are enabled
    // beforehand belong in the list. They must also outlive this object.
    ~DisabledWhileAlive() {
        for (QWidget* c : controls_)
            c->setEnabled(true);
    }
    // A copy would enable the controls when it is destroyed, while the run is still going on.
    DisabledWhileAlive(const DisabledWhileAlive&) = delete;
    DisabledWhileAlive& operator=(const DisabledWhileAlive&) = delete;

  private:
    std::vector<QWidget*> controls_;
};

}  // namespace

// The reader is kept by reference and must outlive the window, whereas the settings are moved in.
TForm_updater::TForm_updater(UpdaterSettings settings, ArchiveReader& reader, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      settings_(std::move(settings)),
      reader_(reader) {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    // A size in pixels, not points, keeps the text in step with the pixel positions below whatever
    // the screen's resolution.
    font.setPixelSize(11);
    setFont(font);
    setWindowTitle(QStringLiteral("Updater"));
    setFixedSize(kClientWidth, kCaptionHeight + kClientHeight);

    xpWindow1 = new CaptionStrip(this);
    xpWindow1->setGeometry(0, 0, kClientWidth, kCaptionHeight);
    auto* client = new GradientArea(this);
    client->setGeometry(0, kCaptionHeight, kClientWidth, kClientHeight);

    // From here on positions count from the client area, not from the window, so the caption
    // height is not added.
    Label1 = BoldLabel(QStringLiteral("Archive:"), 16, 8, client);
    ListBox1 = new QListWidget(client);
    ListBox1->setGeometry(8, 32, 121, 161);
    ListBox1->setStyleSheet(QStringLiteral("QListWidget::item { height: 13px; }"));
    Label2 = BoldLabel(QStringLiteral("URL:"), 144, 12, client);
    Edit1_url = new QLineEdit(client);
    Edit1_url->setGeometry(184, 8, 297, 21);
    StyleFlatEdit(Edit1_url);
    Label3 = BoldLabel(QStringLiteral("File in Archive:"), 144, 52, client);
    Edit2_mask = new QLineEdit(client);
    Edit2_mask->setGeometry(240, 48, 241, 21);
    StyleFlatEdit(Edit2_mask);
    RadioGroup1 = new RadioGroup(QStringLiteral("Lotto"), GameItems(), 2, client);
    RadioGroup1->setGeometry(144, 88, 337, 73);
    RadioGroup1->SetItemIndex(0);
    xpButton_Update = new QPushButton(QStringLiteral("Update"), client);
    xpButton_Update->setGeometry(152, 168, 75, 25);
    StyleNavyButton(xpButton_Update);
    xpCheckBox_dravix = new QCheckBox(QStringLiteral("Format 2"), client);
    xpCheckBox_dravix->setGeometry(288, 174, 73, 17);
    xpCheckBox_dravix->setChecked(true);
    PutBoxOnTheRight(xpCheckBox_dravix);
    xpButton_Close = new QPushButton(QStringLiteral("Close"), client);
    xpButton_Close->setGeometry(400, 167, 75, 25);
    StyleNavyButton(xpButton_Close);

    connect(RadioGroup1, &RadioGroup::Click, this, &TForm_updater::RadioGroup1Click);
    connect(xpButton_Update, &QPushButton::clicked, this, &TForm_updater::xpButton_UpdateClick);
    connect(xpButton_Close, &QPushButton::clicked, this, &TForm_updater::xpButton_CloseClick);

    FormCreate();
}

TForm_updater::~TForm_updater() = default;

void TForm_updater::FormCreate() {
    // The labels, the radio group and the check box paint no background of
    // their own, so the gradient shows through them; the update
    // notification needs no registration (common/notification.h).
    RadioGroup1->SetItemIndex(0);
    RadioGroup1Click();
    // Must follow RadioGroup1Click, which sets the visibility from the game table. Hiding the box
    // does not uncheck it, so Format2Checked still returns true.
    xpCheckBox_dravix->setVisible(false);
}

void TForm_updater::RadioGroup1Click() {
    // Needs a selected item: an index of -1 would become a huge subscript.
    const Game& game = kGames[static_cast<size_t>(RadioGroup1->ItemIndex())];
    xpCheckBox_dravix->setVisible(game.hasFormat2);
    ArchiveName = game.archiveName;
    DrawFileName = game.drawFileName;
    // Replaces whatever the user typed into the mask and URL fields. The URL is built from
    // ArchiveName, so that has to be set first.
    Edit2_mask->setText(ToQString(game.memberMask));
    Edit1_url->setText(ToQString(settings_.baseUrl + ArchiveName));
}

void TForm_updater::xpButton_UpdateClick() {
    // The URL and mask fields stay editable; the run reads them when it
    // needs them.
    const DisabledWhileAlive disabled{xpButton_Update, RadioGroup1, xpButton_Close,
                                      xpWindow1->CloseButton()};
    // Restores running_ even if the run throws. It is destroyed before the guard above, so the
    // window can be closed again by the time its buttons come back.
    const QScopedValueRollback<bool> running(running_, true);
    RunUpdate();
}

void TForm_updater::xpButton_CloseClick() {
    close();
}

void TForm_updater::RunUpdate() {
    RunServices services{http_, reader_, *this};
    const DrawFileTarget target{settings_.programFolder, DrawFileName, RadioGroup1->ItemIndex()};
    // The qualification is needed because the member of the same name hides the free function. The
    // previous outcome stays in place until this run returns.
    lastOutcome_ = updater::RunUpdate(target, services);
}

void TForm_updater::NotifyAnalyzers() {
    lastNotify_ = common::SendUpdateNotification(RadioGroup1->ItemIndex());
}

void TForm_updater::closeEvent(QCloseEvent* event) {
    // A run in progress keeps the window: it works on the window's fields.
    if (running_) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void TForm_updater::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    RoundTopCorners(this);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Centres the window in the area left free by panels, each time it is shown. For an area 1920
    // wide starting at 0, the centres are 959 and 244, so the left edge lands at 715.
    move(screen.center() - rect().center());
}

void TForm_updater::ShowMessage(const std::string& text) {
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), ToQString(text),
                    QMessageBox::Ok, this);
    // Blocks the run until the box is dismissed, but events are still handled meanwhile, so a
    // close request can arrive in the middle of a run.
    box.exec();
}

void TForm_updater::ClearMemberNames() {
    ListBox1->clear();
}

void TForm_updater::AddMemberName(const std::string& name) {
    // Member names are decoded in the system's local encoding, unlike the UTF-8 used for the other
    // texts here.
    ListBox1->addItem(QString::fromLocal8Bit(name.data(), static_cast<qsizetype>(name.size())));
}

std::string TForm_updater::UrlText() {
    return Edit1_url->text().toStdString();
}

std::string TForm_updater::MaskText() {
    return Edit2_mask->text().toStdString();
}

bool TForm_updater::Format2Checked() {
    return xpCheckBox_dravix->isChecked();
}

}  // namespace updater
