#include "window/dialog_look_ui.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QShortcut>
#include <QStringList>
#include <QStyle>
#include <QTableView>
#include <QWidget>
#include <cmath>

QFont DesignFont(int pixel_size, bool bold) {
  QFont f;
  f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Liberation Sans"),
                 QStringLiteral("Arial")});
  f.setPixelSize(pixel_size);
  f.setBold(bold);
  return f;
}

void CentreOnScreen(QWidget* window) {
  const QScreen* s = window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
  if (s == nullptr) return;
  // The window's own area is centred by its own size. A window manager tells the frame only
  // once the window has been shown, so centring the frame put the first opening elsewhere
  // than the later ones.
  QRect area(QPoint(), window->size());
  area.moveCenter(s->availableGeometry().center());
  window->setGeometry(area);
}

void HelpOnF1(QWidget* dialog, QAbstractButton* help_button) {
  auto* key = new QShortcut(QKeySequence(Qt::Key_F1), dialog);
  QObject::connect(key, &QShortcut::activated, help_button, &QAbstractButton::click);
}

int CellWidthFor(const QTableView* grid, const QString& text) {
  // The item delegate keeps this margin on either side of a cell's text.
  const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
  // The text is laid out at its exact width, which the whole pixels must not cut.
  const int text_width = static_cast<int>(std::ceil(QFontMetricsF(grid->font()).horizontalAdvance(text)));
  return text_width + 2 * margin + (grid->showGrid() ? 1 : 0);
}

int ColumnAreaWidth(const QTableView* grid) {
  return grid->width() - 2 * grid->frameWidth() - grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
}

void StretchFirstColumn(QTableView* grid, const std::vector<int>& widths) {
  QHeaderView* heads = grid->horizontalHeader();
  heads->setStretchLastSection(false);
  heads->setSectionResizeMode(0, QHeaderView::Stretch);
  for (std::size_t i = 0; i < widths.size(); ++i) {
    const int column = static_cast<int>(i) + 1;
    heads->setSectionResizeMode(column, QHeaderView::Fixed);
    heads->resizeSection(column, widths[i]);
  }
  grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}
