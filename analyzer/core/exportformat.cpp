/*
 * Turns a grid's rows into Copy All, TSV or CSV text and reads the two script formats back.
 * FormatGrid first measures how many columns hold text, then joins the trimmed cells, sending CSV
 * cells through CsvField. ParseExport reverses this: TSV is split at line ends and TABs, while CSV
 * runs through a small state machine that tracks whether it is inside quotes. Nothing is kept
 * between calls.
 */
#include "analyzer/core/exportformat.h"

#include <algorithm>

#include "common/textfile.h"

namespace analyzer {

std::optional<ExportFormat> ExportFormatOf(std::string_view name) {
    std::string lower(name);
    // Folds only A to Z, so the result does not depend on the locale.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    if (lower == "tsv") return ExportFormat::Tsv;
    if (lower == "csv") return ExportFormat::Csv;
    return std::nullopt;
}

std::string CsvField(std::string_view cell) {
    if (cell.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(cell);
    std::string field = "\"";
    for (const char c : cell) {
        if (c == '"') field += '"';
        field += c;
    }
    return field + '"';
}

std::string FormatGrid(const TextGrid& grid, int lastRow, ExportFormat format) {
    if (format == ExportFormat::CopyAll) return CopyAllText(grid, lastRow);
    // A lastRow past the grid is cut to the grid's last row; a lastRow of -1 writes no row.
    const int rows = std::min(lastRow, grid.RowCount() - 1) + 1;
    // Columns past the last one that holds a text in some row are left out.
    int cols = 0;
    for (int row = 0; row < rows; ++row) {
        // Scanning from the right down to cols looks only past the widest row so far: a text in
        // column 3 makes cols 4.
        for (int c = grid.ColCount() - 1; c >= cols; --c) {
            if (!TrimCell(grid.Cell(c, row)).empty()) {
                cols = c + 1;
                break;
            }
        }
    }
    const bool csv = format == ExportFormat::Csv;
    std::string text;
    for (int row = 0; row < rows; ++row) {
        for (int c = 0; c < cols; ++c) {
            if (c > 0) text += csv ? ',' : '\t';
            const std::string_view cell = TrimCell(grid.Cell(c, row));
            if (csv) {
                text += CsvField(cell);
            } else {
                text += cell;
            }
        }
        text += csv ? "\r\n" : "\n";
    }
    return text;
}

std::vector<std::vector<std::string>> ParseExport(std::string_view text, ExportFormat format) {
    std::vector<std::vector<std::string>> rows;
    if (format == ExportFormat::Tsv) {
        common::ForEachLine(text, [&](std::string_view line) {
            std::vector<std::string>& row = rows.emplace_back();
            size_t start = 0;
            for (size_t tab; (tab = line.find('\t', start)) != std::string_view::npos;
                 start = tab + 1)
                row.emplace_back(line.substr(start, tab - start));
            // The rest after the last TAB is a cell too, even when empty, so n TABs give n + 1
            // cells.
            row.emplace_back(line.substr(start));
        });
        return rows;
    }
    // RFC 4180: a record ends at CR LF outside quotes.
    std::vector<std::string> row;
    std::string field;
    bool quoted = false;
    // True once a record has begun, so a final CR LF adds no empty row but an unterminated last
    // record is kept.
    bool any = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        any = true;
        if (quoted) {
            // The doubled quote must be tested before the closing one, or the first of the pair
            // would end the field.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row.push_back(std::move(field));
            field.clear();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            row.push_back(std::move(field));
            field.clear();
            rows.push_back(std::move(row));
            row.clear();
            any = false;
            ++i;
        } else {
            field += c;
        }
    }
    if (any) {
        row.push_back(std::move(field));
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace analyzer
