/*
 * Small helpers the windows share: message box, Esc handling, key preview, frame height, clipboard
 * and font. A window passes InstallKeyPreview a callback, which may call ToggleMaximizedOnEsc; a
 * true result there stops the key from going further.
 */
#include "formutil.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMessageBox>
#include <QWidget>

namespace analyzer {

void ShowMessage(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok,
                    parent);
    box.exec();
}

bool ToggleMaximizedOnEsc(QWidget* window, const QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape) return false;
    if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        return false;
    // Esc is left alone while a mouse button is held, so the window does not change size in the
    // middle of a drag.
    if (QApplication::mouseButtons() != Qt::NoButton) return false;
    if (window->isMaximized()) {
        window->showNormal();
    } else {
        window->showMaximized();
    }
    return true;
}

namespace {

class KeyPreview : public QObject {
  public:
    // The form becomes the QObject parent and deletes the filter with itself.
    KeyPreview(QWidget* form, std::function<bool(QKeyEvent*)> onKey)
        : QObject(form), onKey_(std::move(onKey)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A key the callback declines goes on to its widget; if that ignores it, Qt offers it to
        // the parent, and the callback can see the same key again.
        if (event->type() == QEvent::KeyPress) return onKey_(static_cast<QKeyEvent*>(event));
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<bool(QKeyEvent*)> onKey_;
};

}  // namespace

void InstallKeyPreview(QWidget* form, std::function<bool(QKeyEvent*)> onKey) {
    auto* preview = new KeyPreview(form, std::move(onKey));
    form->installEventFilter(preview);
    // Reaches only the children that exist now, so call this after the form's widgets are created.
    for (QWidget* child : form->findChildren<QWidget*>())
        child->installEventFilter(preview);
}

int OuterHeight(const QWidget* window) {
    constexpr int kDesignFrameHeight = 27;
    const int framed = window->frameGeometry().height();
    // A frame at most 4 pixels taller than the window is not taken as a real title bar: 400 framed
    // as 404 gives 427, framed as 430 gives 430.
    return framed > window->height() + 4 ? framed : window->height() + kDesignFrameHeight;
}

void SetClipboardText(const std::string& text) {
    QApplication::clipboard()->setText(QString::fromStdString(text));
}

void SetDesignFont(QWidget* form) {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    form->setFont(font);
}

}  // namespace analyzer
