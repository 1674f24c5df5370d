/*
 * Sets column widths only when called: ToHeaders resets each column to its header's width, and
 * WidenToRows then grows it to the cells of the rows it is given.
 */
#include "dashboard/ColumnFit.h"

#include <QHeaderView>
#include <QTableView>
#include <algorithm>

namespace ColumnFit {

void ToHeaders(QTableView& table, std::span<const int> columns)
{
    QHeaderView* header = table.horizontalHeader();
    for (const int column : columns)
        header->resizeSection(column, header->sectionSizeHint(column));
}

void WidenToRows(QTableView& table, std::span<const int> columns, int first, int last)
{
    QHeaderView* header = table.horizontalHeader();
    // As the table measures a cell when it fits a column itself.
    const int grid = table.showGrid() ? 1 : 0;
    for (const int column : columns) {
        // Starting from the present width keeps a column from narrowing: 40 with a cell of 55 and
        // a grid becomes 56.
        int width = header->sectionSize(column);
        for (int row = first; row <= last; ++row)
            width = std::max(width, table.sizeHintForIndex(table.model()->index(row, column)).width() + grid);
        if (width > header->sectionSize(column))
            header->resizeSection(column, width);
    }
}

} // namespace ColumnFit
