/*
 * Helpers for message boxes, window placement, key handling, fonts and save notices. Placement
 * builds up in steps: CentreOn moves a window and hands it to KeepOnScreen, which takes the frame
 * from FrameSize and the final position from PlaceInside. Keys pass through one event filter per
 * InstallKeyPreview call, which serves the form and its child widgets.
 */
#include "analyzer/gui/formutil.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QToolTip>
#include <QWidget>
#include <algorithm>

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
    // Esc and the box's close button count as No, so only an explicit yes returns true.
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void TellRefusal(QLineEdit* edit, const std::string& why) {
    const QString tip = QString::fromStdString(why);
    // The tooltip doubles as the memory of the last answer: the same reason again, or a further
    // accepted entry, changes nothing, so the tip does not pop up anew at each keystroke.
    if (edit->toolTip() == tip) return;
    edit->setToolTip(tip);
    if (tip.isEmpty())
        QToolTip::hideText();
    else if (edit->hasFocus())
        QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), tip, edit);
}

QRect PlaceInside(QRect frame, const QRect& area) {
    frame.setWidth(std::min(frame.width(), area.width()));
    frame.setHeight(std::min(frame.height(), area.height()));
    // The size is cut first because the position depends on it. QRect::right() is left + width -
    // 1, hence the + 1: in an area from 0 to 1919, a frame 400 wide at 1800 moves to 1520. The
    // outer max lets the top left corner win.
    frame.moveLeft(std::max(area.left(), std::min(frame.left(), area.right() - frame.width() + 1)));
    frame.moveTop(std::max(area.top(), std::min(frame.top(), area.bottom() - frame.height() + 1)));
    return frame;
}

QSize FrameSize(const QWidget* window) {
    constexpr QSize kDesignFrame{8, 27};
    const QSize framed = window->frameGeometry().size() - window->size();
    // No difference in height means that no frame is known yet, so the design frame stands in,
    // except for a frameless window, which will not get one.
    if (framed.height() > 0 || (window->windowFlags() & Qt::FramelessWindowHint)) return framed;
    return kDesignFrame;
}

void KeepOnScreen(QWidget* window, const QScreen* screen) {
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect available = screen->availableGeometry();
    // The area less the frame is what the window itself may take: 1920 x 1040 with a frame of 8 x
    // 27 leaves 1912 x 1013.
    const QSize frame = FrameSize(window);
    // Larger than the area: as large as it allows (resize keeps the minimum).
    const QSize room = available.size() - frame;
    if (window->width() > room.width() || window->height() > room.height())
        window->resize(window->size().boundedTo(room));
    // Measured after the resize, since a minimum size may have kept the window larger than asked.
    // move() also works on the frame's corner, so the result can be passed on as it is.
    const QRect outer(window->frameGeometry().topLeft(), window->size() + frame);
    const QRect inside = PlaceInside(outer, available);
    if (inside.topLeft() != outer.topLeft()) window->move(inside.topLeft());
}

void CentreOn(QWidget* window, const QWidget* over) {
    const QScreen* screen =
        over && over->screen() ? over->screen() : QGuiApplication::primaryScreen();
    const QRect area = over ? over->frameGeometry() : screen->availableGeometry();
    const QSize outer = window->frameGeometry().size();
    // Over an area at left 100 and 800 wide, a window 300 wide goes to 350. A window wider than
    // the area starts left of it, and KeepOnScreen then corrects what leaves the screen.
    window->move(area.left() + (area.width() - outer.width()) / 2,
                 area.top() + (area.height() - outer.height()) / 2);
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
    // The keypad's Enter carries KeypadModifier, which is masked out here; Shift, Ctrl or Alt with
    // Enter is left to the other handlers.
    if (event->modifiers() & ~Qt::KeypadModifier) return false;
    auto* button = qobject_cast<QPushButton*>(widget);
    return button && button->isEnabled() && button->hasFocus();
}

// The event filter behind InstallKeyPreview. It is a child of the form, so Qt deletes it with the
// form and its pointer to the form stays valid.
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
        if (IsEnterOnButton(widget, key)) {
            // IsEnterOnButton has already checked the type, so the static cast holds. Returning
            // true consumes the key: neither onKey_ nor the button itself sees it.
            static_cast<QPushButton*>(widget)->click();
            return true;
        }
        return onKey_(key);
    }

  private:
    QWidget* form_;
    std::function<bool(QKeyEvent*)> onKey_;
};

}  // namespace

void InstallKeyPreview(QWidget* form, std::function<bool(QKeyEvent*)> onKey) {
    auto* preview = new KeyPreview(form, std::move(onKey));
    form->installEventFilter(preview);
    // findChildren searches all levels, so controls nested in panels are covered too. Call this
    // after the controls have been created.
    for (QWidget* child : form->findChildren<QWidget*>())
        child->installEventFilter(preview);
}

int OuterHeight(const QWidget* window) {
    constexpr int kDesignFrameHeight = 27;
    const int framed = window->frameGeometry().height();
    // Up to 4 pixels of extra height count as no caption. A window 400 high gives 427 both with a
    // 27 pixel frame and with none.
    return framed > window->height() + 4 ? framed : window->height() + kDesignFrameHeight;
}

void SettingsSaveNotice::Report(QWidget* window, bool saved, const std::filesystem::path& file) {
    if (saved) {
        shown_ = false;
    } else if (!shown_) {
        // Set before the message opens: the box runs its own event loop, and another failed save
        // meanwhile must not open a second one.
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
    // A size in pixels, unlike one in points, does not change with the screen's logical DPI, so
    // text keeps its proportion to the pixel layout.
    font.setPixelSize(11);
    form->setFont(font);
}

}  // namespace analyzer
