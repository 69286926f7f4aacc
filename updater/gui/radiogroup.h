// A titled frame of radio buttons laid out in columns, as the form design's
// radio group has them: the items fill the first column from top to bottom,
// then the next. The item index is the index of the checked item.
#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;

namespace updater {

class RadioGroup : public QGroupBox {
    Q_OBJECT
  public:
    RadioGroup(const QString& caption, const QStringList& items, int columns,
               QWidget* parent = nullptr);

    int ItemIndex() const;
    void SetItemIndex(int index);  // checks the item; emits nothing

  signals:
    // The user checked an item.
    void Click();

  private:
    QButtonGroup* buttons_;
};

}  // namespace updater
