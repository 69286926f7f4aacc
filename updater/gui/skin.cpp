/*
 * Gives a frameless window its look and the work of a title bar. The caption strip acts on the
 * window it stands in: it paints that window's title, hands a left press to the system as a move
 * and closes the window through its button. A resize keeps the button at the right edge, and the
 * title is drawn only up to a little before it. The other functions are applied once to a given
 * widget; the corner mask is cut for the window's size at the time of the call, so a new size
 * needs a new call.
 */
#include "updater/gui/skin.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QWindow>

namespace updater {
namespace {

constexpr int kCornerRadius = 8;
constexpr int kCloseSize = 21;

// The colours of the blue skin.
const QColor kCaptionTop(0x3D, 0x95, 0xFF);
const QColor kCaptionMiddle(0x00, 0x58, 0xEE);
const QColor kCaptionBottom(0x00, 0x46, 0xD5);
const QColor kBackgroundStart(0xEE, 0xF3, 0xFC);  // the middle of the client area
const QColor kBackgroundEnd(0xB9, 0xCF, 0xF2);    // its top and bottom edges

}  // namespace

CaptionStrip::CaptionStrip(QWidget* window) : QWidget(window) {
    auto* close = new QPushButton(QStringLiteral("\u00D7"), this);
    close->setObjectName(QStringLiteral("CloseButton"));
    // Neither a click nor the Tab key moves the keyboard focus here from the control that has it.
    close->setFocusPolicy(Qt::NoFocus);
    close->setStyleSheet(
        QStringLiteral("QPushButton { color: white; font: bold 15px; border: 1px solid white;"
                       " border-radius: 3px; background: qlineargradient(x1:0, y1:0, x2:1, y2:1,"
                       " stop:0 #E97B5C, stop:1 #C1381A); }"
                       "QPushButton:pressed { background: #A52A10; }"
                       "QPushButton:disabled { color: #F0C0B0; }"));
    // Goes through QWidget::close, so the window's closeEvent can still refuse.
    connect(close, &QPushButton::clicked, window, &QWidget::close);
    close_ = close;
}

void CaptionStrip::resizeEvent(QResizeEvent*) {
    // Five pixels from the right edge and centred in height: in a strip of 490 by 28 the button
    // stands at x = 464, y = 3.
    close_->setGeometry(width() - kCloseSize - 5, (height() - kCloseSize) / 2, kCloseSize,
                        kCloseSize);
}

void CaptionStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0.0, kCaptionTop);
    gradient.setColorAt(0.45, kCaptionMiddle);
    gradient.setColorAt(1.0, kCaptionBottom);
    p.fillRect(rect(), gradient);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(13);
    p.setFont(font);
    p.setPen(Qt::white);
    // The text area ends 31 pixels before the right edge and the button begins 26 before it, so 5
    // pixels stay free between them.
    p.drawText(rect().adjusted(8, 0, -kCloseSize - 10, 0), Qt::AlignLeft | Qt::AlignVCenter,
               window()->windowTitle());
}

void CaptionStrip::mousePressEvent(QMouseEvent* event) {
    // The window handle is null until the native window exists. From the press on, the system
    // moves the window, so no mouse moves are tracked here.
    if (event->button() == Qt::LeftButton && window()->windowHandle())
        window()->windowHandle()->startSystemMove();
}

GradientArea::GradientArea(QWidget* parent) : QWidget(parent) {}

void GradientArea::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0.0, kBackgroundEnd);
    gradient.setColorAt(0.5, kBackgroundStart);
    gradient.setColorAt(1.0, kBackgroundEnd);
    p.fillRect(rect(), gradient);
}

void RoundTopCorners(QWidget* window) {
    // A rounded rectangle reaching below the window, cut at its bottom edge.
    QPainterPath path;
    // A window 248 pixels high gets a rectangle of 264, whose lower corners begin to curve at 256,
    // below the window's edge; the cut therefore leaves the bottom corners square.
    path.addRoundedRect(QRectF(window->rect()).adjusted(0, 0, 0, 2 * kCornerRadius), kCornerRadius,
                        kCornerRadius);
    window->setMask(QRegion(path.toFillPolygon().toPolygon()) & QRegion(window->rect()));
}

void StyleFlatEdit(QLineEdit* edit) {
    edit->setFrame(false);
    edit->setStyleSheet(QStringLiteral(
        "QLineEdit { border: 1px solid #7F9DB9; background: white; padding: 0 2px; }"));
}

void StyleNavyButton(QPushButton* button) {
    // Starts from the button's own font, so that family and size stay and only the weight changes.
    QFont font = button->font();
    font.setBold(true);
    button->setFont(font);
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: navy; border: 1px solid #003C74; border-radius: 3px;"
                       " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #FFFFFF,"
                       " stop:0.85 #E3E1D6, stop:1 #C9C5B5); }"
                       "QPushButton:hover { border-color: #E5A335; }"
                       "QPushButton:pressed { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
                       " stop:0 #C9C5B5, stop:1 #F2F1EA); }"
                       "QPushButton:disabled { color: #A8A8A0; border-color: #C9C7BA; }"));
}

void PutBoxOnTheRight(QCheckBox* box) {
    // A check box draws its box on the leading side, which is the right one in a right-to-left
    // layout.
    box->setLayoutDirection(Qt::RightToLeft);
}

}  // namespace updater
