// A string grid on screen: a TextGrid shown by a table view. Row 0 of the
// grid is the fixed header row and stays in view; the view holds no texts of
// its own, so 100,000 rows cost nothing but the grid's strings.
//
// Tab and Shift+Tab move the focus between the window's controls; the arrow
// keys move the current cell. A column is as wide as designed, or wider
// where its header or its widest cell needs more in the font actually used.
#pragma once

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <memory>

#include "analyzer/core/textgrid.h"

namespace analyzer {

class TextGridModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit TextGridModel(std::shared_ptr<const TextGrid> grid, QObject* parent = nullptr);

    const TextGrid& Grid() const { return *grid_; }
    // Shows another grid; the views follow.
    void SetGrid(std::shared_ptr<const TextGrid> grid);
    // The first rows below the header (count of them) are written in grey,
    // through the foreground role; 0 for none.
    void SetGreyedRows(int count);
    int GreyedRows() const { return greyedRows_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    std::shared_ptr<const TextGrid> grid_;
    int greyedRows_ = 0;
};

class StringGrid : public QTableView {
    Q_OBJECT
  public:
    StringGrid(std::shared_ptr<const TextGrid> grid, int defaultRowHeight, QWidget* parent);

    const TextGrid& Grid() const { return model_->Grid(); }
    // Shows another grid, column widths included.
    void SetGrid(std::shared_ptr<const TextGrid> grid);
    // The left column of the current selection (the cell just clicked).
    int SelectionLeft() const;
    // TextGridModel::SetGreyedRows.
    void SetGreyedRows(int count) { model_->SetGreyedRows(count); }

    // A click on a column's header sorts the rows by that column (CellLess:
    // values by value; ties keep the grid's order); a second click reverses
    // the order. The grid itself never changes; until the first click the
    // rows stand in the grid's order.
    void EnableSorting();
    // The grid as shown: the header row, then the rows in the order on screen.
    TextGrid ShownGrid() const;
    // What a cell adds to the width of its text: the style's margins on
    // both sides and the grid line.
    int CellMargins() const;

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void ApplyColumnWidths();

    TextGridModel* model_;
    QSortFilterProxyModel* proxy_ = nullptr;
};

}  // namespace analyzer
