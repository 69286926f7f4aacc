// A row of controls that wraps: its items stand left to right, as wide as
// they prefer, and go on in a new line where the next one would pass the
// right edge. A window whose row of buttons is wider than a small screen
// (or a large scale factor) so keeps every control in reach. A layout
// added (a label and its box) moves as one item.
//
//     auto* row = new FlowLayout;
//     row->addWidget(openButton);
//     row->addWidget(saveButton);
//     page->addLayout(row);
#pragma once

#include <QHBoxLayout>
#include <QLayout>
#include <QList>
#include <initializer_list>

namespace analyzer {

class FlowLayout : public QLayout {
  public:
    explicit FlowLayout(QWidget* parent = nullptr);
    ~FlowLayout() override;

    // A fixed room before the next item of the line.
    void addSpacing(int width);
    // A layout of its own (a label and its box), kept together in a line.
    void addLayout(QLayout* layout);
    // Nothing: the room right of the last item of a line is left free.
    void addStretch() {}

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

  private:
    // Places the items in rect (only measures when place is false): the
    // height the lines take.
    int Arrange(const QRect& rect, bool place) const;
    int Spacing() const;

    QList<QLayoutItem*> items_;
};

// Widgets kept side by side as one item of a flow (a box and its label),
// so that a line breaks between such items, never inside one.
QHBoxLayout* KeptTogether(std::initializer_list<QWidget*> widgets);

}  // namespace analyzer
