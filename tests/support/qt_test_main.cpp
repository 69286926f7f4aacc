// Main of the test programs that need Qt widgets: an offscreen QApplication
// (unless a platform was chosen) around GoogleTest, and a watch on modal
// windows that fails the test at once when one is left open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

namespace {

// How long a modal window may stay the active one, in polls of the event
// loop: 100 of 50 ms, 5 s while events are handled (time the test spends
// without handling events, the window open, does not count).
constexpr int kPollMs = 50;
constexpr int kUnexpectedModalPolls = 100;

// What a modal window says: a message box's title and text, else the
// window's title and object name.
std::string Describe(QWidget& window) {
    if (auto* box = qobject_cast<QMessageBox*>(&window)) {
        QString text = box->text();
        if (!box->informativeText().isEmpty()) text += "\n" + box->informativeText();
        return "message box \"" + box->windowTitle().toStdString() + "\": " + text.toStdString();
    }
    return "window \"" + window.windowTitle().toStdString() + "\" (" +
           window.objectName().toStdString() + ", " + window.metaObject()->className() + ")";
}

// Closes a modal window whatever buttons it has: a dialog ends its exec(),
// another window is hidden.
void Dismiss(QWidget* window) {
    if (auto* dialog = qobject_cast<QDialog*>(window))
        dialog->done(QDialog::Rejected);
    else
        window->close();
}

// Polls the active modal window while the event loop runs (a modal window's
// exec() runs one). A test that expects a window answers it within
// milliseconds (ModalBoxes, or its own timer); one that is still the active
// modal window after kUnexpectedModalPolls is not expected: the test fails with
// its text and the window is closed, so that the test ends at once instead
// of waiting for its time-out.
class UnexpectedModalWatch {
  public:
    UnexpectedModalWatch() {
        poll_.setInterval(kPollMs);
        QObject::connect(&poll_, &QTimer::timeout, [this] { Poll(); });
        poll_.start();
    }

  private:
    void Poll() {
        QWidget* const modal = QApplication::activeModalWidget();
        if (modal != watched_.data() || modal == nullptr) {
            watched_ = modal;
            polls_ = 0;
            since_.start();
            return;
        }
        if (++polls_ < kUnexpectedModalPolls) return;
        ADD_FAILURE() << "A modal " << Describe(*modal) << " was left open for "
                      << (since_.elapsed() + 500) / 1000 << " s; closed by the test main";
        watched_ = nullptr;
        // Closed from a queued call: closing inside this timer's slot can
        // hang when the window opens a further modal level.
        QTimer::singleShot(0, [target = QPointer<QWidget>(modal)] {
            if (target) Dismiss(target.data());
        });
    }

    QTimer poll_;
    QPointer<QWidget> watched_;
    int polls_ = 0;  // in which watched_ was the active modal window
    QElapsedTimer since_;
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const UnexpectedModalWatch watch;
    return RUN_ALL_TESTS();
}
