/*
 * Wraps a list of items into lines with one routine, Arrange, that both measures and places.
 * heightForWidth runs it without placing and setGeometry runs it with placing, so the height told
 * to Qt and the lines laid out follow the same rules. The items sit in one owned list that addItem
 * fills, takeAt hands out of and the destructor empties.
 */
#include "analyzer/gui/flowlayout.h"

#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace analyzer {

FlowLayout::FlowLayout(QWidget* parent) : QLayout(parent) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addSpacing(int width) {
    addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
}

void FlowLayout::addLayout(QLayout* layout) {
    // Gives the layout and its widgets their parent; addItem alone only stores the pointer.
    addChildLayout(layout);
    addItem(layout);
}

void FlowLayout::addItem(QLayoutItem* item) {
    items_.append(item);
}

int FlowLayout::count() const {
    return static_cast<int>(items_.size());
}

QLayoutItem* FlowLayout::itemAt(int index) const {
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

// The caller owns the item taken. An index out of range gives null, which ends the destructor's
// loop.
QLayoutItem* FlowLayout::takeAt(int index) {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const {
    return {};
}

bool FlowLayout::hasHeightForWidth() const {
    return true;
}

int FlowLayout::heightForWidth(int width) const {
    return Arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const {
    // As wide as the widest item: every other one can go to a line of its own.
    QSize size;
    for (const QLayoutItem* item : items_)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const {
    // All in one line.
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        // The gap goes only between items: widths 50 and 60 with a gap of 6 give 116.
        width += (width > 0 ? Spacing() : 0) + item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    Arrange(rect, true);
}

int FlowLayout::Spacing() const {
    if (spacing() >= 0) return spacing();
    const QWidget* parent = parentWidget();
    const int style =
        parent ? parent->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, parent)
               : -1;
    return style >= 0 ? style : 6;
}

int FlowLayout::Arrange(const QRect& rect, bool place) const {
    const QRect inner = rect.marginsRemoved(contentsMargins());
    const int gap = Spacing();
    int x = inner.x();
    int y = inner.y();
    int lineHeight = 0;
    // The items of the line being filled, placed once its height is known.
    QList<QPair<QLayoutItem*, QRect>> line;
    const auto endLine = [&] {
        for (auto& [item, r] : line) {
            // Centred in the line's height, as a box layout does.
            const int h = std::min(r.height(), lineHeight);
            if (place) item->setGeometry(QRect(r.x(), r.y() + (lineHeight - h) / 2, r.width(), h));
        }
        line.clear();
    };
    for (QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        const QSize hint = item->sizeHint().boundedTo(item->maximumSize());
        // An item wider than the line is narrowed to it, but never below its own minimum width.
        const int w = std::min(hint.width(), std::max(inner.width(), item->minimumSize().width()));
        // With 200 pixels, a gap of 6 and widths 80, 70 and 60, the third would reach from 162 to
        // 222 and so starts a new line. The first item of a line stays whatever its width, else an
        // empty line would come before it.
        if (!line.isEmpty() && x + w > inner.right() + 1) {
            endLine();
            x = inner.x();
            y += lineHeight + gap;
            lineHeight = 0;
        }
        line.append({item, QRect(x, y, w, hint.height())});
        x += w + gap;
        lineHeight = std::max(lineHeight, hint.height());
    }
    // No wrap follows the last line, so it is placed here.
    endLine();
    const QMargins m = contentsMargins();
    // y already holds the top margin: two lines of 20 with a gap of 6 and no margins give 46.
    return y + lineHeight - rect.y() + m.bottom();
}

QHBoxLayout* KeptTogether(std::initializer_list<QWidget*> widgets) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : widgets)
        row->addWidget(w);
    return row;
}

}  // namespace analyzer
