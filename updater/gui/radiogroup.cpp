/*
 * Lays out exclusive radio buttons in a titled frame, each with its list position as its id in the
 * button group, so that layout, reading and setting share one index.
 */
#include "updater/gui/radiogroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

namespace updater {

RadioGroup::RadioGroup(const QString& caption, const QStringList& items, int columns,
                       QWidget* parent)
    : QGroupBox(caption, parent), buttons_(new QButtonGroup(this)) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 2, 8, 2);
    grid->setSpacing(0);
    // Rounds up: 4 items in 2 columns give (4 + 1) / 2 = 2 rows, 5 items give 3.
    const int rows = (static_cast<int>(items.size()) + columns - 1) / columns;
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        buttons_->addButton(button, i);
        grid->addWidget(button, i % rows, i / rows);
    }
    // idClicked comes from clicks, not from setChecked, so SetItemIndex stays silent.
    connect(buttons_, &QButtonGroup::idClicked, this, [this] { emit Click(); });
}

int RadioGroup::ItemIndex() const {
    // -1 while no item is checked.
    return buttons_->checkedId();
}

void RadioGroup::SetItemIndex(int index) {
    // An index without a button leaves the choice as it is.
    if (QAbstractButton* button = buttons_->button(index)) button->setChecked(true);
}

}  // namespace updater
