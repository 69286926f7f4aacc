#include "analyzer/gui/stringgrid.h"

#include <QBrush>
#include <QEvent>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QStyle>
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "analyzer/core/numbersgrid.h"

namespace analyzer {
namespace {

QString CellText(const TextGrid& grid, int col, int row) {
    const std::string_view text = grid.Cell(col, row);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Sorts the rows of a TextGridModel with CellLess. Qt's proxy sorts stably,
// so rows that tie keep the grid's order, in either direction.
class CellOrderProxy : public QSortFilterProxyModel {
  public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

  protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override {
        const TextGrid& grid = static_cast<const TextGridModel*>(sourceModel())->Grid();
        return CellLess(grid.Cell(left.column(), left.row() + 1),
                        grid.Cell(right.column(), right.row() + 1));
    }
};

// The widths of cell texts in a font. An ASCII text is measured as the sum
// of its characters' advances, looked up in a table, so that a column of
// 100,000 cells costs a few milliseconds instead of shaping every cell;
// the widest of a column is then measured whole, which adds kerning where
// the font has any. Other texts are measured whole.
class TextWidths {
  public:
    explicit TextWidths(const QFont& font) : metrics_(font) {
        for (size_t ch = 0; ch < advance_.size(); ++ch)
            advance_[ch] = metrics_.horizontalAdvance(QChar(static_cast<char16_t>(ch)));
    }

    // What the widest text of the column needs, in whole pixels.
    int Widest(const TextGrid& grid, int col) const {
        qreal widest = 0;
        std::string_view widestText;
        for (int row = 1; row < grid.RowCount(); ++row) {
            const std::string_view text = grid.Cell(col, row);
            const qreal width = Of(text);
            if (width > widest) {
                widest = width;
                widestText = text;
            }
        }
        if (!widestText.empty()) widest = std::max(widest, Whole(widestText));
        return static_cast<int>(std::ceil(widest));
    }

  private:
    qreal Of(std::string_view text) const {
        qreal width = 0;
        for (const char c : text) {
            const auto ch = static_cast<unsigned char>(c);
            if (ch >= advance_.size()) return Whole(text);
            width += advance_[ch];
        }
        return width;
    }
    qreal Whole(std::string_view text) const {
        return metrics_.horizontalAdvance(
            QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    }

    QFontMetricsF metrics_;
    std::array<qreal, 128> advance_{};
};

}  // namespace

TextGridModel::TextGridModel(std::shared_ptr<const TextGrid> grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(std::move(grid)) {}

void TextGridModel::SetGrid(std::shared_ptr<const TextGrid> grid) {
    beginResetModel();
    grid_ = std::move(grid);
    endResetModel();
}

int TextGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : std::max(0, grid_->RowCount() - 1);
}

int TextGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : grid_->ColCount();
}

void TextGridModel::SetGreyedRows(int count) {
    if (count == greyedRows_) return;
    const int first = std::min(count, greyedRows_);
    const int last = std::min(std::max(count, greyedRows_), rowCount()) - 1;
    greyedRows_ = count;
    if (first <= last && columnCount() > 0)
        emit dataChanged(index(first, 0), index(last, columnCount() - 1), {Qt::ForegroundRole});
}

QVariant TextGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::ForegroundRole && index.row() < greyedRows_) return QBrush(Qt::gray);
    if (role != Qt::DisplayRole) return {};
    return CellText(*grid_, index.column(), index.row() + 1);
}

QVariant TextGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section >= grid_->ColCount()) {
        return {};
    }
    return CellText(*grid_, section, 0);
}

StringGrid::StringGrid(std::shared_ptr<const TextGrid> grid, int defaultRowHeight, QWidget* parent)
    : QTableView(parent), model_(new TextGridModel(std::move(grid), this)) {
    setModel(model_);
    setEditTriggers(NoEditTriggers);
    setSelectionMode(ContiguousSelection);
    setWordWrap(false);
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(defaultRowHeight);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setFixedHeight(defaultRowHeight);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ApplyColumnWidths();
}

void StringGrid::SetGrid(std::shared_ptr<const TextGrid> grid) {
    model_->SetGrid(std::move(grid));
    ApplyColumnWidths();
}

void StringGrid::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        ApplyColumnWidths();
}

int StringGrid::CellMargins() const {
    // A cell's text stands between two margins of the style's focus frame
    // and one more pixel each, in the cell less the grid line.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    return 2 * margin + (showGrid() ? 1 : 0);
}

void StringGrid::ApplyColumnWidths() {
    // The designed widths fit the design's 8-point font; the header's own
    // size hint is what its text needs in the font shown, and the widest
    // cell of the column what the cells need, so that no text is cut.
    const TextGrid& grid = model_->Grid();
    QHeaderView* header = horizontalHeader();
    const TextWidths widths(font());
    const int margins = CellMargins();
    for (int c = 0; c < grid.ColCount(); ++c) {
        header->resizeSection(c, std::max({grid.ColWidth(c), header->sectionSizeHint(c),
                                           widths.Widest(grid, c) + margins}));
    }
}

void StringGrid::EnableSorting() {
    if (proxy_) return;
    proxy_ = new CellOrderProxy(this);
    proxy_->setSourceModel(model_);
    proxy_->setDynamicSortFilter(true);
    setModel(proxy_);
    // No sort column yet: the grid's order. The view's own sorting keeps a
    // header click from selecting the column.
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    setSortingEnabled(true);
    ApplyColumnWidths();
}

TextGrid StringGrid::ShownGrid() const {
    const TextGrid& grid = model_->Grid();
    TextGrid shown(grid.ColCount(), grid.RowCount(), grid.DefaultColWidth());
    for (int c = 0; c < grid.ColCount(); ++c) {
        shown.SetColWidth(c, grid.ColWidth(c));
        shown.SetCell(c, 0, grid.Cell(c, 0));
    }
    for (int row = 1; row < grid.RowCount(); ++row) {
        const int source = proxy_ ? proxy_->mapToSource(proxy_->index(row - 1, 0)).row() + 1 : row;
        for (int c = 0; c < grid.ColCount(); ++c)
            shown.SetCell(c, row, grid.Cell(c, source));
    }
    return shown;
}

int StringGrid::SelectionLeft() const {
    const QItemSelection selection = selectionModel()->selection();
    if (selection.isEmpty()) return std::max(0, currentIndex().column());
    int left = selection.first().left();
    for (const QItemSelectionRange& range : selection)
        left = std::min(left, range.left());
    return left;
}

}  // namespace analyzer
