/*
 * Turns a toolbar button's name into a QIcon painted in code, so no image files are loaded.
 * ToolbarIcon looks the name up in kPictures and has Render run the matching Draw function once
 * for each icon size. The Draw functions compose their pictures from shared helpers such as Page,
 * IndexCard, PlusBadge and Triangle, painting from back to front, so the order of their calls
 * decides what covers what. Pen and brush stay set on the painter from one helper to the next; a
 * shape must set those it depends on.
 */
#include "app/toolbar_icons_ui.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// All pictures are drawn on a 24x24 grid and scaled for larger sizes, with one palette so the
// buttons look alike: dark outlines, white paper, yellow cards and folders, blue arrows.
const QColor kOutline(55, 55, 60);
const QColor kPaper(255, 255, 255);
const QColor kPaperBack(222, 226, 232);
const QColor kTextLine(140, 150, 165);
const QColor kCard(255, 240, 185);
const QColor kCardEdge(150, 115, 50);
const QColor kCardRule(200, 60, 60);
const QColor kCardLine(110, 145, 205);
const QColor kFolderBack(214, 158, 40);
const QColor kFolderFront(250, 206, 90);
const QColor kFolderEdge(135, 95, 20);
const QColor kGreen(46, 160, 67);
const QColor kGreenEdge(20, 95, 35);
const QColor kRed(215, 35, 35);
const QColor kRedEdge(130, 15, 15);
const QColor kSteel(120, 130, 145);
const QColor kArrow(45, 100, 200);
const QColor kArrowEdge(20, 50, 120);
const QColor kBoard(176, 122, 62);
const QColor kBoardEdge(105, 68, 28);

// The width is in grid units and grows with the painter's scale: 1.0 gives one pixel at size 24
// and two at 48. Shapes mostly sit on .5 coordinates so that such a line fills whole pixels
// instead of blurring over two.
QPen Pen(const QColor& colour, qreal width = 1.0) {
  return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A portrait sheet with a folded top-right corner.
void Page(QPainter& p, const QRectF& r, const QColor& fill) {
  const qreal fold = 4;
  QPainterPath sheet;
  sheet.moveTo(r.left(), r.top());
  sheet.lineTo(r.right() - fold, r.top());
  sheet.lineTo(r.right(), r.top() + fold);
  sheet.lineTo(r.right(), r.bottom());
  sheet.lineTo(r.left(), r.bottom());
  sheet.closeSubpath();
  p.setPen(Pen(kOutline));
  p.setBrush(fill);
  p.drawPath(sheet);
  // Left open on purpose: the fill closes the triangle by itself, while the pen draws just the two
  // crease edges. The slanted edge already comes from the sheet's outline.
  QPainterPath corner;
  corner.moveTo(r.right() - fold, r.top());
  corner.lineTo(r.right() - fold, r.top() + fold);
  corner.lineTo(r.right(), r.top() + fold);
  p.setBrush(kPaperBack);
  p.drawPath(corner);
}

// Grey text lines inside a sheet.
void TextLines(QPainter& p, qreal left, qreal right, qreal top, int count, qreal step = 3) {
  p.setPen(Pen(kTextLine));
  for (int i = 0; i < count; ++i) p.drawLine(QPointF(left, top + i * step), QPointF(right, top + i * step));
}

// A landscape index card with its red head rule and blue lines.
void IndexCard(QPainter& p) {
  const QRectF card(1.5, 4.5, 19, 14);
  p.setPen(Pen(kCardEdge));
  p.setBrush(kCard);
  p.drawRoundedRect(card, 1.2, 1.2);
  p.setPen(Pen(kCardRule));
  p.drawLine(QPointF(3.5, 8.5), QPointF(18.5, 8.5));
  p.setPen(Pen(kCardLine));
  for (qreal y : {11.5, 14.5}) p.drawLine(QPointF(3.5, y), QPointF(18.5, y));
  // The last line stops at x = 10, short of the badge that the card pictures paint over the lower
  // right corner.
  p.drawLine(QPointF(3.5, 16.5), QPointF(10, 16.5));
}

// A green plus badge centred on (cx, cy).
void PlusBadge(QPainter& p, qreal cx, qreal cy) {
  const qreal arm = 5, half = 1.6;
  QPainterPath plus;
  plus.addRect(QRectF(cx - arm, cy - half, 2 * arm, 2 * half));
  plus.addRect(QRectF(cx - half, cy - arm, 2 * half, 2 * arm));
  // The two bars overlap in the middle. Winding fill keeps that square filled, where the default
  // odd-even rule would leave a hole, and simplified() merges the bars so that no edges are
  // stroked across the centre.
  plus.setFillRule(Qt::WindingFill);
  p.setPen(Pen(kGreenEdge));
  p.setBrush(kGreen);
  p.drawPath(plus.simplified());
}

// A red cross badge centred on (cx, cy), with a dark rim so it stands out on the card.
void CrossBadge(QPainter& p, qreal cx, qreal cy) {
  const qreal arm = 4.2;
  const QLineF a(cx - arm, cy - arm, cx + arm, cy + arm);
  const QLineF b(cx - arm, cy + arm, cx + arm, cy - arm);
  // Both dark strokes come before both red ones, otherwise the second rim would cut across the
  // first red bar. The rim shows (4.6 - 2.8) / 2 = 0.9 wide. Centred on 17.5, the cross reaches
  // 17.5 + 4.2 + 2.3 = 24, exactly the edge of the grid.
  p.setPen(Pen(kRedEdge, 4.6));
  p.drawLine(a);
  p.drawLine(b);
  p.setPen(Pen(kRed, 2.8));
  p.drawLine(a);
  p.drawLine(b);
}

// A triangle pointing left (direction -1) or right (+1) with its tip at x = tip.
void Triangle(QPainter& p, qreal tip, int direction) {
  // The base lies 10 units behind the tip: tip 8.5 with direction -1 gives 18.5, tip 17 with +1
  // gives 7.
  const qreal base = tip - direction * 10;
  QPainterPath arrow;
  arrow.moveTo(tip, 12);
  arrow.lineTo(base, 4.5);
  arrow.lineTo(base, 19.5);
  arrow.closeSubpath();
  p.setPen(Pen(kArrowEdge));
  p.setBrush(kArrow);
  p.drawPath(arrow);
}

void Bar(QPainter& p, qreal x) {
  p.setPen(Pen(kArrowEdge));
  p.setBrush(kArrow);
  p.drawRect(QRectF(x, 4.5, 3, 15));
}

void DrawNewDatabase(QPainter& p) {
  Page(p, QRectF(3.5, 1.5, 14, 20), kPaper);
  TextLines(p, 6, 13, 6.5, 3);
  PlusBadge(p, 17.5, 17.5);
}

void DrawOpenDatabase(QPainter& p) {
  QPainterPath back;
  back.moveTo(1.5, 19.5);
  back.lineTo(1.5, 4.5);
  back.lineTo(7.5, 4.5);
  back.lineTo(9.5, 6.5);
  back.lineTo(19.5, 6.5);
  back.lineTo(19.5, 19.5);
  back.closeSubpath();
  p.setPen(Pen(kFolderEdge));
  p.setBrush(kFolderBack);
  p.drawPath(back);
  // A sheet sticking out of the open folder.
  p.setPen(Pen(kOutline));
  p.setBrush(kPaper);
  p.drawRect(QRectF(5.5, 3.5, 11, 9));
  // Painted last, the front flap starts at y = 10.5 and hides the lower end of the sheet, which
  // reaches down to 12.5.
  QPainterPath front;
  front.moveTo(1.5, 19.5);
  front.lineTo(5.5, 10.5);
  front.lineTo(22.5, 10.5);
  front.lineTo(19.5, 19.5);
  front.closeSubpath();
  p.setPen(Pen(kFolderEdge));
  p.setBrush(kFolderFront);
  p.drawPath(front);
}

void DrawCut(QPainter& p) {
  // Blades first, so the pivot and the handles sit on top of them.
  p.setPen(Pen(kOutline, 2.6));
  p.drawLine(QPointF(9, 16), QPointF(16.5, 2));
  p.drawLine(QPointF(15, 16), QPointF(7.5, 2));
  p.setPen(Pen(kSteel, 1.2));
  p.drawLine(QPointF(9, 16), QPointF(16.5, 2));
  p.drawLine(QPointF(15, 16), QPointF(7.5, 2));
  p.setPen(Qt::NoPen);
  p.setBrush(kOutline);
  // The pivot sits where the blades cross: at x = 12 each has covered 0.4 of its length, so y = 16
  // - 0.4 * 14 = 10.4.
  p.drawEllipse(QPointF(12, 10.4), 1.3, 1.3);
  // Without this the handles would be filled with the pivot's dark brush instead of being open
  // rings.
  p.setBrush(Qt::NoBrush);
  p.setPen(Pen(kRed, 2.2));
  p.drawEllipse(QPointF(7, 18.5), 3.2, 3.2);
  p.drawEllipse(QPointF(17, 18.5), 3.2, 3.2);
}

void DrawCopy(QPainter& p) {
  Page(p, QRectF(2.5, 1.5, 12, 15), kPaperBack);
  Page(p, QRectF(8.5, 6.5, 12, 16), kPaper);
  TextLines(p, 11, 18, 11.5, 4);
}

void DrawPaste(QPainter& p) {
  p.setPen(Pen(kBoardEdge));
  p.setBrush(kBoard);
  p.drawRoundedRect(QRectF(3.5, 3.5, 17, 19), 1.5, 1.5);
  p.setPen(Pen(kOutline));
  p.setBrush(kPaper);
  p.drawRect(QRectF(6.5, 7.5, 11, 13));
  TextLines(p, 8.5, 15.5, 11.5, 3);
  p.setPen(Pen(kOutline));
  p.setBrush(kSteel);
  p.drawRoundedRect(QRectF(8.5, 1.5, 7, 4), 1, 1);
}

void DrawNewCard(QPainter& p) {
  IndexCard(p);
  PlusBadge(p, 17.5, 17.5);
}

void DrawDeleteCard(QPainter& p) {
  IndexCard(p);
  CrossBadge(p, 17.5, 17.5);
}

void DrawFirst(QPainter& p) {
  Bar(p, 4.5);
  Triangle(p, 8.5, -1);
}

void DrawPrevious(QPainter& p) { Triangle(p, 7, -1); }

void DrawNext(QPainter& p) { Triangle(p, 17, +1); }

// Mirror image of DrawFirst about x = 12: the bar spans 16.5 to 19.5 here and 4.5 to 7.5 there,
// one unit from the tip in both.
void DrawLast(QPainter& p) {
  Triangle(p, 15.5, +1);
  Bar(p, 16.5);
}

using Drawing = void (*)(QPainter&);

struct ButtonPicture {
  const char* name;
  Drawing draw;
};

// A new picture needs a drawing function and a row here. The names must match the strings passed
// to ToolbarIcon exactly, including case.
constexpr ButtonPicture kPictures[] = {
    {"BitBtn3", DrawNewDatabase}, {"BitBtn4", DrawOpenDatabase}, {"BitBtn6", DrawCut},
    {"BitBtn7", DrawCopy},        {"BitBtn8", DrawPaste},        {"BitBtn9", DrawNewCard},
    {"BitBtn10", DrawDeleteCard}, {"BitBtn11", DrawFirst},       {"BitBtn12", DrawPrevious},
    {"BitBtn13", DrawNext},       {"BitBtn14", DrawLast},
};

QPixmap Render(Drawing draw, int size) {
  QPixmap pixmap(size, size);
  // A new pixmap's contents are undefined, so it must be cleared before painting.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(size / 24.0, size / 24.0);
  draw(painter);
  return pixmap;
}

}  // namespace

// Needs a running QGuiApplication, as QPixmap does. A name without a row yields a null icon.
QIcon ToolbarIcon(const QString& button_name) {
  for (const ButtonPicture& picture : kPictures) {
    if (button_name != QLatin1String(picture.name)) continue;
    QIcon icon;
    icon.addPixmap(Render(picture.draw, 24));
    // Drawn again at 48 rather than stretched, which keeps the edges sharp on high-resolution
    // screens.
    icon.addPixmap(Render(picture.draw, 48));
    return icon;
  }
  return QIcon();
}
