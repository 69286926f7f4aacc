// The updater's skin, drawn with plain Qt: the window has no system frame
// but a blue gradient caption strip of its own (28 pixels, rounded top
// corners, the title and a close button; dragging it moves the window), a
// client area in a vertical blue gradient, flat edits and navy bold
// gradient buttons.
#pragma once

#include <QWidget>

class QAbstractButton;
class QCheckBox;
class QLineEdit;
class QPushButton;

namespace updater {

inline constexpr int kCaptionHeight = 28;

class CaptionStrip : public QWidget {
  public:
    explicit CaptionStrip(QWidget* window);

    // The close button (the window's system menu stands for no more).
    QAbstractButton* CloseButton() const { return close_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QAbstractButton* close_;
};

// The client area: a vertical gradient, lightest in the middle.
class GradientArea : public QWidget {
  public:
    explicit GradientArea(QWidget* parent);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// Rounds the window's top corners (the caption strip's shape).
void RoundTopCorners(QWidget* window);
void StyleFlatEdit(QLineEdit* edit);
void StyleNavyButton(QPushButton* button);
// A check box with its box on the right of the text.
void PutBoxOnTheRight(QCheckBox* box);

}  // namespace updater
