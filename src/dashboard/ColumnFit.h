#pragma once
// Table columns fitted by the dashboard itself: a header that fits its
// columns to their contents measures every row again at each cell that
// changes, which at line rate costs more than all the rest of the table.
#include <span>

class QTableView;

namespace ColumnFit {

// Each of `columns` as wide as its header's text.
void ToHeaders(QTableView& table, std::span<const int> columns);
// Each of `columns` widened, never narrowed, to the cells of rows
// `first`..`last` of the table's model.
void WidenToRows(QTableView& table, std::span<const int> columns, int first, int last);

} // namespace ColumnFit
