// CellShowsWholeText: whether a grid cell shows its text without cutting it short.
#pragma once

class QModelIndex;
class QTableView;

namespace musik::testing {

// True when the cell's text fits the cell at its exact width, inside the margins the item
// view keeps beside the text; a longer text is drawn ending in "…".
bool CellShowsWholeText(const QTableView* grid, const QModelIndex& index);

}  // namespace musik::testing
