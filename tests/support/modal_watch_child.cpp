// Tests run by modal_watch_test as a program of their own, one at a time:
// what the test main does with modal windows a test opens.
#include <gtest/gtest.h>

#include <QDialog>
#include <QMessageBox>

#include "tests/support/modal_boxes.h"

namespace {

TEST(ModalWatchChild, AnUnexpectedMessageBox) {
    QMessageBox::warning(nullptr, "Error", "Nobody answers this box");
}

TEST(ModalWatchChild, AnUnexpectedBoxWithoutAnEscapeButton) {
    QMessageBox box(QMessageBox::Question, "Question", "Yes or no, but no escape",
                    QMessageBox::NoButton);
    box.addButton("Yes", QMessageBox::YesRole);
    box.addButton("No", QMessageBox::NoRole);
    box.exec();
}

TEST(ModalWatchChild, AnUnexpectedDialog) {
    QDialog dialog;
    dialog.setObjectName("TForm_Unanswered");
    dialog.setWindowTitle("Unanswered");
    dialog.exec();
}

TEST(ModalWatchChild, ExpectedBoxes) {
    ModalBoxes boxes;
    QMessageBox::information(nullptr, "Information", "First expected box");
    boxes.answer = QMessageBox::No;
    EXPECT_EQ(QMessageBox::question(nullptr, "Question", "Second expected box"), QMessageBox::No);
    EXPECT_EQ(boxes.texts, (QStringList{"First expected box", "Second expected box"}));
    EXPECT_FALSE(boxes.timedOut);
}

}  // namespace
