// Answers the modal message boxes a test provokes: polls every 10 ms for the
// active modal widget, records the text of each QMessageBox and closes it
// with its default button (or clicks answer, when set and the box has it),
// through a queued call (closing it inside the
// polling timer's slot can hang when the box opens a further modal level).
// Whatever is still open at the deadline is closed too, so a test fails
// instead of hanging.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class ModalBoxes {
  public:
    explicit ModalBoxes(int deadlineMs = 10000) {
        poll_.setInterval(10);
        QObject::connect(&poll_, &QTimer::timeout, [this] { Poll(); });
        poll_.start();
        deadline_.setSingleShot(true);
        QObject::connect(&deadline_, &QTimer::timeout, [this] {
            timedOut = true;
            while (QWidget* w = QApplication::activeModalWidget())
                w->close();
        });
        deadline_.start(deadlineMs);
    }

    // Texts of the boxes answered so far, in order.
    QStringList texts;
    // Titles of the boxes answered so far.
    QStringList titles;
    bool timedOut = false;
    // The button to click instead of accepting the box.
    QMessageBox::StandardButton answer = QMessageBox::NoButton;

  private:
    void Poll() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box == last_) return;
        last_ = box;
        texts << box->text();
        titles << box->windowTitle();
        QPointer<QMessageBox> target(box);
        QTimer::singleShot(0, [target, answer = answer] {
            if (!target) return;
            if (QAbstractButton* button = target->button(answer))
                button->click();
            else
                target->accept();
        });
    }

    QTimer poll_;
    QTimer deadline_;
    QPointer<QMessageBox> last_;
};
