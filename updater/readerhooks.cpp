/*
 * Links the application's event loop and Escape key to the ZIP reader through one pointer, set and
 * cleared by the lifetime of ReaderHooks.
 */
#include "readerhooks.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include "frame.h"

namespace updater {
namespace {

const ReaderHooks* g_current = nullptr;

}  // namespace

const zip::ReaderHooks* CurrentReaderHooks() {
    return g_current != nullptr ? &g_current->Hooks() : nullptr;
}

EscapeKeyState::EscapeKeyState(QObject* parent) : QObject(parent) {
    QCoreApplication::instance()->installEventFilter(this);
}

EscapeKeyState::~EscapeKeyState() {
    // instance() is null once the application object is gone.
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

bool EscapeKeyState::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) down_ = true;
            break;
        case QEvent::KeyRelease: {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Holding a key can produce auto-repeat releases, which would otherwise clear the flag
            // while Escape is still down.
            if (key->key() == Qt::Key_Escape && !key->isAutoRepeat()) down_ = false;
            break;
        }
        case QEvent::ApplicationStateChange:
            if (static_cast<QApplicationStateChangeEvent*>(event)->applicationState() !=
                Qt::ApplicationActive)
                down_ = false;
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

// The pump also delivers the key events that escape_ watches. The second lambda holds this, so a
// copy would still ask the original object.
ReaderHooks::ReaderHooks()
    : hooks_{[] { QCoreApplication::processEvents(); }, [this] { return escape_.IsDown(); }} {
    g_current = this;
}

ReaderHooks::~ReaderHooks() {
    // A newer instance may have taken the pointer over, and its hooks must stay.
    if (g_current == this) g_current = nullptr;
}

}  // namespace updater
