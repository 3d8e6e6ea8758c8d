#include "support/grid_text_ui.h"

#include <QFontMetricsF>
#include <QStyle>
#include <QTableView>

namespace musik::testing {

bool CellShowsWholeText(const QTableView* grid, const QModelIndex& index) {
  const QString text = index.data().toString();
  const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
  // The cell's rectangle leaves out the grid line already.
  const int room = grid->visualRect(index).width() - 2 * margin;
  return QFontMetricsF(grid->font()).horizontalAdvance(text) <= room;
}

}  // namespace musik::testing
