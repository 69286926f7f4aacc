#include "analyzer/gui/formutil.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScreen>
#include <QWidget>

#include "analyzer/core/tables.h"

namespace analyzer {

namespace {

// A message box sizes itself only as it is shown; it is centred then, before
// the window system maps it, so that no window manager places it elsewhere.
class CentredMessageBox : public QMessageBox {
  public:
    CentredMessageBox(const QString& text, QWidget* window)
        : QMessageBox(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok,
                      window) {}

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

void CentreOn(QWidget* window, const QWidget* over) {
    const QRect area = over ? over->frameGeometry() : QGuiApplication::primaryScreen()->geometry();
    const QSize outer = window->frameGeometry().size();
    window->move(area.left() + (area.width() - outer.width()) / 2,
                 area.top() + (area.height() - outer.height()) / 2);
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

class KeyPreview : public QObject {
  public:
    KeyPreview(QWidget* form, std::function<bool(QKeyEvent*)> onKey)
        : QObject(form), onKey_(std::move(onKey)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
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
    for (QWidget* child : form->findChildren<QWidget*>())
        child->installEventFilter(preview);
}

int OuterHeight(const QWidget* window) {
    constexpr int kDesignFrameHeight = 27;
    const int framed = window->frameGeometry().height();
    return framed > window->height() + 4 ? framed : window->height() + kDesignFrameHeight;
}

void SettingsSaveNotice::Report(QWidget* window, bool saved, const std::filesystem::path& file) {
    if (saved) {
        shown_ = false;
    } else if (!shown_) {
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
    font.setPixelSize(11);
    form->setFont(font);
}

}  // namespace analyzer
