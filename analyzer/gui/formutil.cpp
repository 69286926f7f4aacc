/*
 * Gives the windows their message boxes, placement, key handling and colours. Placement rests on
 * FrameSize, which supplies a designed frame while the real one is unknown, and on PlaceInside,
 * which clamps a rectangle to an area; KeepOnScreen and PlaceBeside build on them, and
 * PlaceBesideMain applies the result to a window. The helper objects that outlive a call
 * (BesidePlacer, KeyPreview, ErrorColourKeeper) are children of the widget they serve and are
 * deleted with it.
 */
#include "analyzer/gui/formutil.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "analyzer/core/tables.h"

namespace analyzer {

namespace {

// A message box sizes itself only as it is shown; it is centred then, before
// the window system maps it, so that no window manager places it elsewhere.
class CentredMessageBox : public QMessageBox {
  public:
    CentredMessageBox(const QString& text, QWidget* window, Icon icon = QMessageBox::NoIcon,
                      StandardButtons buttons = QMessageBox::Ok)
        : QMessageBox(icon, QApplication::applicationName(), text, buttons, window) {}

  protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        CentreOn(this, parentWidget());
    }
};

}  // namespace

void ShowMessage(QWidget* window, const QString& text) {
    CentredMessageBox box(text, window);
    box.exec();
}

bool Ask(QWidget* window, const QString& text, const QString& yes, const QString& no) {
    CentredMessageBox box(text, window, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No);
    box.button(QMessageBox::Yes)->setText(yes);
    box.button(QMessageBox::No)->setText(no);
    box.setDefaultButton(QMessageBox::Yes);
    // Esc or closing the box counts as no. The new button texts don't change the standard button
    // values that exec returns.
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void TellRefusal(QLineEdit* edit, const std::string& why) {
    const QString tip = QString::fromStdString(why);
    // The tooltip doubles as the memory of the last reason told, so the same refusal at the next
    // keystroke doesn't pop up again.
    if (edit->toolTip() == tip) return;
    edit->setToolTip(tip);
    if (tip.isEmpty())
        QToolTip::hideText();
    else if (edit->hasFocus())
        QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), tip, edit);
}

// The size is cut before the move, as the move relies on the frame fitting. In an area from 0 to
// 999, a frame 300 wide at 900 moves to 1000 - 300 = 700.
QRect PlaceInside(QRect frame, const QRect& area) {
    frame.setWidth(std::min(frame.width(), area.width()));
    frame.setHeight(std::min(frame.height(), area.height()));
    frame.moveLeft(std::max(area.left(), std::min(frame.left(), area.right() - frame.width() + 1)));
    frame.moveTop(std::max(area.top(), std::min(frame.top(), area.bottom() - frame.height() + 1)));
    return frame;
}

QSize FrameSize(const QWidget* window) {
    constexpr QSize kDesignFrame{8, 27};
    const QSize framed = window->frameGeometry().size() - window->size();
    // No extra height means the window isn't framed yet, except for a frameless window, whose zero
    // is its real frame.
    if (framed.height() > 0 || (window->windowFlags() & Qt::FramelessWindowHint)) return framed;
    return kDesignFrame;
}

void KeepOnScreen(QWidget* window, const QScreen* screen) {
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect available = screen->availableGeometry();
    const QSize frame = FrameSize(window);
    // Larger than the area: as large as it allows (resize keeps the minimum).
    const QSize room = available.size() - frame;
    if (window->width() > room.width() || window->height() > room.height())
        window->resize(window->size().boundedTo(room));
    // The size is read again after the resize, because the window's minimum may have kept it
    // larger than the room. The frame is added by hand, since frameGeometry doesn't include it
    // before the window is framed.
    const QRect outer(window->frameGeometry().topLeft(), window->size() + frame);
    const QRect inside = PlaceInside(outer, available);
    if (inside.topLeft() != outer.topLeft()) window->move(inside.topLeft());
}

// Tries both sides, each already pushed inside the area, and keeps the one that covers less of the
// main window. In an area 1920 wide with the main window from 1000 to 1799, a window 400 wide is
// pushed back to 1520 on the right and covers 280 columns, while at 600 on the left it covers
// none, so left wins.
QRect PlaceBeside(QSize outer, const QRect& mainFrame, const QRect& area,
                  const std::vector<QRect>& others, QSize minimum) {
    const QRect right =
        PlaceInside(QRect(QPoint(mainFrame.right() + 1, mainFrame.top()), outer), area);
    const QRect left =
        PlaceInside(QRect(QPoint(mainFrame.left() - outer.width(), mainFrame.top()), outer), area);
    const auto overlap = [&mainFrame](const QRect& r) {
        const QRect both = r.intersected(mainFrame);
        // Widened before the product, so that the area of large rectangles can't overflow an int.
        return both.isEmpty() ? 0LL : static_cast<long long>(both.width()) * both.height();
    };
    // On a tie the right side is taken.
    const QRect first = overlap(left) < overlap(right) ? left : right;
    const auto taken = [&others](const QRect& r) {
        return std::any_of(others.begin(), others.end(),
                           [&r](const QRect& o) { return o.topLeft() == r.topLeft(); });
    };
    // Cascaded: 30 pixels down and right a step, made smaller (down to its
    // minimum) where the area ends, else moved back inside it.
    constexpr int kCascade = 30;
    QRect place = first;
    for (int step = 1; taken(place) && step <= 20; ++step) {
        const QPoint at = first.topLeft() + QPoint(step * kCascade, step * kCascade);
        QRect r(at, first.size());
        // With an area ending at 1919, a window 400 wide cascaded from 1500 to 1530 would end at
        // 1929 and is cut to 390.
        r.setRight(std::min(r.right(), area.right()));
        r.setBottom(std::min(r.bottom(), area.bottom()));
        // The minimum may push the edge past the area again, and PlaceInside then moves the window
        // back: at a minimum of 395 the window above lands at 1525. The minimum counts only up to
        // the starting size, so a cascade never enlarges the window.
        r.setWidth(std::max(r.width(), std::min(minimum.width(), first.width())));
        r.setHeight(std::max(r.height(), std::min(minimum.height(), first.height())));
        place = PlaceInside(r, area);
    }
    // After 20 steps with no free corner the first place is used, though another window has it.
    return taken(place) ? first : place;
}

namespace {

// A window manager frames a window only after it is shown, and tells the
// frame's size later still, with no event when it does: the window is
// placed again from the real frame as soon as it is known (looked for every
// 50 ms for a second after each placing).
class BesidePlacer : public QObject {
  public:
    BesidePlacer(QWidget* window, const QWidget* main)
        : QObject(window), window_(window), main_(main) {
        timer_.setInterval(50);
        connect(&timer_, &QTimer::timeout, this, &BesidePlacer::Check);
    }
    // Placed with this frame: looked at again while it may change.
    void Placed(QSize frame) {
        frame_ = frame;
        // A placing during a running watch only updates the frame; the count of ticks goes on.
        if (!timer_.isActive()) {
            ticks_ = 0;
            timer_.start();
        }
    }

  private:
    void Check() {
        // The window must be visible by the first tick, or the watch ends there. It also ends for
        // a maximised or minimised window, whose geometry isn't to be touched.
        if (!window_->isVisible() || ++ticks_ > 20 || window_->windowState() != Qt::WindowNoState) {
            timer_.stop();
            return;
        }
        const QSize framed = window_->frameGeometry().size() - window_->size();
        if (framed.height() <= 0) return;
        // Stopped before placing again, so that Placed starts a fresh watch. Placed with 8 x 27
        // and then framed with 2 x 30, the window is placed once more with 2 x 30; the next tick
        // finds the same frame and ends the watch.
        timer_.stop();
        if (framed != frame_) PlaceBesideMain(window_, main_);
    }

    QWidget* window_;
    // The main window may be destroyed while the timer runs; the pointer is then null, which
    // PlaceBesideMain accepts.
    QPointer<const QWidget> main_;
    QSize frame_;
    QTimer timer_;
    int ticks_ = 0;
};

}  // namespace

void PlaceBesideMain(QWidget* window, const QWidget* main) {
    BesidePlacer* placer = nullptr;
    for (QObject* child : window->children()) {
        // One placer serves a window for all its placings. BesidePlacer has no Q_OBJECT, so
        // qobject_cast can't find it.
        if ((placer = dynamic_cast<BesidePlacer*>(child))) break;
    }
    if (!placer) placer = new BesidePlacer(window, main);
    placer->Placed(FrameSize(window));
    const QScreen* screen =
        main && main->screen() ? main->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen->availableGeometry();
    const QSize frame = FrameSize(window);
    // Larger than the area: as large as it allows (resize keeps the minimum).
    const QSize room = area.size() - frame;
    if (window->width() > room.width() || window->height() > room.height())
        window->resize(window->size().boundedTo(room));
    std::vector<QRect> others;
    for (const QWidget* w : QApplication::topLevelWidgets()) {
        if (w != window && w->isVisible()) others.push_back(w->frameGeometry());
    }
    // With no main window, a single pixel at the centre of the area stands in for it.
    const QRect mainFrame = main ? main->frameGeometry() : QRect(area.center(), QSize(1, 1));
    const QRect place =
        PlaceBeside(window->size() + frame, mainFrame, area, others,
                    window->minimumSizeHint().expandedTo(window->minimumSize()) + frame);
    // The client area's place inside the frame: the window system may take
    // a move for the frame's or the client's corner, a geometry never.
    const bool framed = window->frameGeometry().height() > window->height();
    // Before the frame is known, its width is split evenly between the sides and the bottom border
    // is taken to be as thick as one side: 8 x 27 gives an inset of 4 and 23.
    const QPoint inset = framed ? window->geometry().topLeft() - window->frameGeometry().topLeft()
                                : QPoint(frame.width() / 2, frame.height() - frame.width() / 2);
    // PlaceBeside worked with outer sizes, so the frame is taken off again here.
    window->setGeometry(QRect(place.topLeft() + inset, place.size() - frame));
}

void CentreOn(QWidget* window, const QWidget* over) {
    const QScreen* screen =
        over && over->screen() ? over->screen() : QGuiApplication::primaryScreen();
    const QRect area = over ? over->frameGeometry() : screen->availableGeometry();
    const QSize outer = window->frameGeometry().size();
    window->move(area.left() + (area.width() - outer.width()) / 2,
                 area.top() + (area.height() - outer.height()) / 2);
    // Centring over a window near a screen edge can put this one partly outside, so it is moved in
    // afterwards.
    KeepOnScreen(window, screen);
}

bool ToggleMaximizedOnEsc(QWidget* window, const QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape) return false;
    if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        return false;
    if (QApplication::mouseButtons() != Qt::NoButton) return false;
    if (window->isMaximized()) {
        window->showNormal();
    } else {
        window->showMaximized();
    }
    return true;
}

namespace {

// Enter or Return with no modifier (the keypad's Enter included) on a push
// button that has the focus.
bool IsEnterOnButton(QWidget* widget, const QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) return false;
    // The keypad's Enter carries KeypadModifier, so that one is let through.
    if (event->modifiers() & ~Qt::KeypadModifier) return false;
    auto* button = qobject_cast<QPushButton*>(widget);
    return button && button->isEnabled() && button->hasFocus();
}

class KeyPreview : public QObject {
  public:
    KeyPreview(QWidget* form, std::function<bool(QKeyEvent*)> onKey)
        : QObject(form), form_(form), onKey_(std::move(onKey)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        auto* widget = qobject_cast<QWidget*>(watched);
        // A popup is a window of its own: its keys are its own.
        if (!widget || widget->window() != form_) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // Tested before onKey, which therefore never sees an Enter that presses a button.
        if (IsEnterOnButton(widget, key)) {
            static_cast<QPushButton*>(widget)->click();
            return true;
        }
        // onKey should return true for each key it handles: Qt passes a key that a control ignores
        // on to its parent, where this filter meets the same press again.
        return onKey_(key);
    }

  private:
    QWidget* form_;
    std::function<bool(QKeyEvent*)> onKey_;
};

}  // namespace

// Call this once the form's controls exist, as a widget added later gets no filter.
void InstallKeyPreview(QWidget* form, std::function<bool(QKeyEvent*)> onKey) {
    auto* preview = new KeyPreview(form, std::move(onKey));
    form->installEventFilter(preview);
    for (QWidget* child : form->findChildren<QWidget*>())
        child->installEventFilter(preview);
}

int OuterHeight(const QWidget* window) {
    constexpr int kDesignFrameHeight = 27;
    const int framed = window->frameGeometry().height();
    // Up to 4 extra pixels count as a border without a caption. A window 400 high framed at 430
    // gives 430, but one framed at 402 gives 400 + 27 = 427.
    return framed > window->height() + 4 ? framed : window->height() + kDesignFrameHeight;
}

void SettingsSaveNotice::Report(QWidget* window, bool saved, const std::filesystem::path& file) {
    if (saved) {
        shown_ = false;
    } else if (!shown_) {
        // Set before the box opens: its event loop keeps running timers and events, and another
        // failed save meanwhile must not open a second box.
        shown_ = true;
        ShowMessage(window, QString::fromStdString(StateFileNotWrittenMessage(file.string())));
    }
}

void SetClipboardText(const std::string& text) {
    QApplication::clipboard()->setText(QString::fromStdString(text));
}

void SetDesignFont(QWidget* form) {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    // A size in pixels, not points, keeps the text in step with layouts designed in pixels.
    font.setPixelSize(11);
    form->setFont(font);
}

bool IsDark(const QPalette& palette) {
    // Lightness runs from 0 to 255, so 128 splits it in the middle.
    return palette.color(QPalette::Window).lightness() < 128;
}

namespace {
// Undoes the sRGB curve of each channel, then weights the channels by how bright they look; black
// gives 0 and white 1.
double Luminance(const QColor& c) {
    const auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// Follows the palette of its label: the error colour again after a change.
class ErrorColourKeeper : public QObject {
  public:
    explicit ErrorColourKeeper(QLabel* label) : QObject(label), label_(label) { Apply(); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // setPalette in Apply sends the label another PaletteChange at once; without the applying_
        // flag the two would call each other without end.
        if (watched == label_ && event->type() == QEvent::PaletteChange && !applying_) Apply();
        // The event goes on to the label, which still has to repaint itself.
        return false;
    }

  private:
    void Apply() {
        applying_ = true;
        QPalette palette = label_->palette();
        // The background is the parent's, since a plain label lets it show through; a label with
        // no parent uses its own.
        palette.setColor(QPalette::WindowText,
                         ErrorColour(label_->parentWidget()
                                         ? label_->parentWidget()->palette().color(QPalette::Window)
                                         : palette.color(QPalette::Window)));
        label_->setPalette(palette);
        applying_ = false;
    }
    QLabel* label_;
    bool applying_ = false;
};
}  // namespace

// The order of the colours doesn't matter. Black and white give 1.05 / 0.05 = 21, two equal
// colours 1.
double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ErrorColour(const QColor& background) {
    // The darker red where it stands out more, else the lighter one: each
    // reads at a contrast of 4.5 or more on the backgrounds of its side.
    const QColor dark(0xB0, 0, 0);
    const QColor light(0xFF, 0x8A, 0x8A);
    // On white the dark red has a contrast of about 7.4 and the light one about 2.3, so the dark
    // one is taken.
    return ContrastRatio(dark, background) >= ContrastRatio(light, background) ? dark : light;
}

void ShowAsError(QLabel* label) {
    // The keeper's constructor colours the label at once; the filter then only answers later
    // palette changes.
    label->installEventFilter(new ErrorColourKeeper(label));
}

QPalette DarkPalette() {
    QPalette p;
    const QColor window(0x2D, 0x2D, 0x30);
    const QColor base(0x1E, 0x1E, 0x1E);
    const QColor text(0xE6, 0xE6, 0xE6);
    const QColor disabled(0x80, 0x80, 0x80);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, disabled);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Light, window.lighter(150));
    p.setColor(QPalette::Midlight, window.lighter(125));
    p.setColor(QPalette::Mid, window.darker(120));
    p.setColor(QPalette::Dark, window.darker(150));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Link, QColor(0x6A, 0xB0, 0xFF));
    p.setColor(QPalette::Highlight, QColor(0x2A, 0x6F, 0xC9));
    p.setColor(QPalette::HighlightedText, Qt::white);
    // This must follow the calls above: setColor without a group sets the colour for every group
    // and would overwrite the disabled grey.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    return p;
}

}  // namespace analyzer
