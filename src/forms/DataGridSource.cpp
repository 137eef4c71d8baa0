/*
 * Presents a data grid to prints and exports as a flat table. The constructor fixes the visible
 * model columns in their shown order and, for a selection, the model row ranges with a running
 * count before each. Caption, width and kind look up the model column by output index, and Cell
 * maps an output row to a model row and reads its text through the grid's model.
 */
#include "DataGridSource.h"

#include "DataGrid.h"

#include <algorithm>

TDataGridSource::TDataGridSource(TDataGrid *grid, bool selectedOnly, const QString &title)
    : m_grid(grid), m_title(title), m_selectedOnly(selectedOnly)
{
    for (int column : grid->VisualColumns())
        if (grid->ColumnVisible(column))
            m_columns.append(column);
    // When only selected rows are asked for but the grid has no row selection, m_selected stays 0,
    // so RowCount gives 0.
    if (selectedOnly && grid->HasRowSelection()) {
        m_ranges = grid->SelectedRanges();
        for (const auto &r : std::as_const(m_ranges)) {
            m_before.append(m_selected);
            // Example: ranges (2,4) and (10,10) give m_before 0 and 3, and m_selected 4.
            m_selected += r.second - r.first + 1;
        }
    }
}

QString TDataGridSource::Caption(int column) const
{
    return m_grid->ColumnCaption(m_columns.value(column));
}

bool TDataGridSource::IsNumeric(int column) const
{
    const TKind kind = Kind(column);
    return kind == TKind::Number || kind == TKind::Money;
}

TGridOutputSource::TKind TDataGridSource::Kind(int column) const
{
    const TField *field = m_grid->FieldAt(m_columns.value(column));
    if (!field)
        return TKind::Text;
    switch (field->DataType()) {
    case Schema::ColumnType::Integer:
    case Schema::ColumnType::SmallInt:
    case Schema::ColumnType::Key: return TKind::Number;
    case Schema::ColumnType::Money: return TKind::Money;
    case Schema::ColumnType::Date: return TKind::Date;
    default: return TKind::Text;
    }
}

int TDataGridSource::ColumnWidth(int column) const
{
    return m_grid->columnWidth(m_columns.value(column));
}

int TDataGridSource::RowCount() const
{
    if (!m_grid || !m_grid->GridModel())
        return 0;
    return m_selectedOnly ? m_selected : m_grid->GridModel()->rowCount();
}

QString TDataGridSource::Cell(int row, int column) const
{
    int modelRow = row;
    if (m_selectedOnly) {
        // Example with m_before {0,3}: output row 3 has upper_bound past both entries, so range =
        // 2 - 1 = 1 and model row = 10 + 3 - 3 = 10.
        const auto after = std::upper_bound(m_before.cbegin(), m_before.cend(), row);
        const qsizetype range = after - m_before.cbegin() - 1;
        if (range < 0 || row >= m_selected)
            return {};
        modelRow = m_ranges[range].first + row - m_before[range];
    }
    return m_grid->GridModel()->CellText(modelRow, m_columns.value(column));
}
