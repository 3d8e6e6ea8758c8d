// How the program's dialogs look and where they open: the design font, the screen's centre,
// F1 for their help button, and grid columns that fit the grid's width.
#pragma once

#include <QFont>
#include <vector>

class QAbstractButton;
class QString;
class QTableView;
class QWidget;

// "MS Sans Serif" at the given pixel size. Linux desktops rarely have it, and the usual
// fallback (DejaVu Sans) runs about a fifth wider, so texts laid out for it would be clipped;
// Liberation Sans (Arial's widths) comes close to it and is installed with the program.
QFont DesignFont(int pixel_size, bool bold);

// Moves a window that is about to be shown to the centre of its screen (not over its parent,
// where Qt puts a dialog), at the same place at every opening.
void CentreOnScreen(QWidget* window);

// F1 in the dialog presses its help button, so that both open the same topic.
void HelpOnF1(QWidget* dialog, QAbstractButton* help_button);

// The width a cell of `grid` needs to show `text` whole: the text, the cell's margins and its
// grid line.
int CellWidthFor(const QTableView* grid, const QString& text);
// The width the grid's columns share while its vertical scroll bar shows.
int ColumnAreaWidth(const QTableView* grid);
// Gives the columns after the first the widths `widths` and the first column the rest of the
// grid's width, so that every column lies inside the grid and it never scrolls sideways.
void StretchFirstColumn(QTableView* grid, const std::vector<int>& widths);
