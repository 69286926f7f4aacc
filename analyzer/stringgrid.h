// A string grid on screen: a TextGrid shown by a table view. Row 0 of the
// grid is the fixed header row and stays in view; the view holds no texts of
// its own, so 100,000 rows cost nothing but the grid's strings.
#pragma once

#include <QAbstractTableModel>
#include <QTableView>
#include <functional>

#include "textgrid.h"

namespace analyzer {

class TextGridModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit TextGridModel(TextGrid grid, QObject* parent = nullptr);

    const TextGrid& Grid() const { return grid_; }
    // Changes the grid's texts or shape; the views follow.
    void Change(const std::function<void(TextGrid&)>& change);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    TextGrid grid_;
};

class StringGrid : public QTableView {
    Q_OBJECT
  public:
    StringGrid(TextGrid grid, int defaultRowHeight, QWidget* parent);

    const TextGrid& Grid() const { return model_->Grid(); }
    // Changes the grid and shows the result, column widths included.
    void Change(const std::function<void(TextGrid&)>& change);
    // The left column of the current selection (the cell just clicked).
    int SelectionLeft() const;

  private:
    void ApplyColumnWidths();

    TextGridModel* model_;
};

}  // namespace analyzer
