/*
 * Shows a TextGrid in a Qt table view through a model that owns the grid. Grid row 0 supplies the
 * horizontal header, so view row r reads grid row r + 1. Cell texts become QStrings only when the
 * view asks for them. Changes to the grid go through StringGrid::Change, which resets the model
 * and then sets the column widths again.
 */
#include "stringgrid.h"

#include <QHeaderView>
#include <algorithm>

namespace analyzer {

TextGridModel::TextGridModel(TextGrid grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(std::move(grid)) {}

// The callback may alter the shape as well as texts, so it runs inside a full model reset; views
// drop their selection and current cell.
void TextGridModel::Change(const std::function<void(TextGrid&)>& change) {
    beginResetModel();
    change(grid_);
    endResetModel();
}

int TextGridModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a table have no children. The lower bound keeps a
    // grid without rows from reporting -1.
    return parent.isValid() ? 0 : std::max(0, grid_.RowCount() - 1);
}

int TextGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : grid_.ColCount();
}

QVariant TextGridModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    const std::string_view text = grid_.Cell(index.column(), index.row() + 1);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QVariant TextGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section >= grid_.ColCount()) {
        return {};
    }
    const std::string_view text = grid_.Cell(section, 0);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

StringGrid::StringGrid(TextGrid grid, int defaultRowHeight, QWidget* parent)
    : QTableView(parent), model_(new TextGridModel(std::move(grid), this)) {
    setModel(model_);
    setEditTriggers(NoEditTriggers);
    setSelectionMode(ContiguousSelection);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(defaultRowHeight);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setFixedHeight(defaultRowHeight);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Comes after setModel, because the header has no sections to resize before that.
    ApplyColumnWidths();
}

void StringGrid::Change(const std::function<void(TextGrid&)>& change) {
    model_->Change(change);
    ApplyColumnWidths();
}

int StringGrid::SelectionLeft() const {
    const QItemSelection selection = selectionModel()->selection();
    // With no current cell the index is invalid and its column is -1, so the result falls back to
    // 0.
    if (selection.isEmpty()) return std::max(0, currentIndex().column());
    int left = selection.first().left();
    for (const QItemSelectionRange& range : selection)
        left = std::min(left, range.left());
    return left;
}

void StringGrid::ApplyColumnWidths() {
    const TextGrid& grid = model_->Grid();
    for (int c = 0; c < grid.ColCount(); ++c)
        horizontalHeader()->resizeSection(c, grid.ColWidth(c));
}

}  // namespace analyzer
