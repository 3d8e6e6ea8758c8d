#include "print/cd_insert.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <vector>

#include "print/card_printouts.h"

namespace musik {
namespace {

constexpr int Mm(double mm) { return static_cast<int>(mm * 300 / 25.4 + 0.5); }
// The size of a font in canvas units: a point is 1/72 inch.
constexpr int Em(int points) { return points * 300 / 72; }
// The height of a line of text (ascent and descent) in a font of that size.
constexpr int TextHeight(int points) { return Em(points) * 11 / 10; }

const char kFont[] = "Arial";
// "…" and "·" in code page 1252.
const char kEllipsis[] = "\x85";
const char kDot[] = " \xB7 ";

constexpr int kMarkGap = Mm(1);  // between a piece's corner and its cut marks
constexpr int kMarkLength = kCdMarkReach - kMarkGap;

// Front.
constexpr int kFrontMargin = Mm(8);
constexpr int kFrontTitleTop = Mm(22);
constexpr int kFrontTitleLines = 3;
// Tray card.
constexpr int kTrayMargin = Mm(3);     // from the outline and from the fold lines
constexpr int kSpineMargin = Mm(4);    // from the ends of a spine
constexpr int kHeadingPoints = 11;
constexpr int kFootPoints = 9;
constexpr int kRowPoints = 9;          // the track rows while they fit at this size
constexpr int kSmallestRowPoints = 4;
constexpr int kColumnGap = Mm(5);
constexpr int kCellGap = Mm(1.5);

void Outline(PrinterCanvas& canvas, int x, int y, int w, int h) {
  canvas.Line(x, y, x + w, y);
  canvas.Line(x, y, x, y + h);
  canvas.Line(x + w, y, x + w, y + h);
  canvas.Line(x, y + h, x + w, y + h);
}

// Two short marks out from each corner, along the edges that meet there.
void CutMarks(PrinterCanvas& canvas, int x, int y, int w, int h) {
  for (const auto& [cx, dx] : {std::pair{x, -1}, std::pair{x + w, 1}}) {
    for (const auto& [cy, dy] : {std::pair{y, -1}, std::pair{y + h, 1}}) {
      canvas.Line(cx + dx * kMarkGap, cy, cx + dx * kCdMarkReach, cy);
      canvas.Line(cx, cy + dy * kMarkGap, cx, cy + dy * kCdMarkReach);
    }
  }
}

// Draws a text only when there is one.
void TextAt(PrinterCanvas& canvas, int x, int y, std::string_view text) {
  if (!text.empty()) canvas.Text(x, y, text);
}

// A text centred in the width from x.
void Centred(PrinterCanvas& canvas, int x, int width, int y, std::string_view text) {
  const std::string fitted = FitText(canvas, text, width);
  TextAt(canvas, x + (width - canvas.TextWidth(fitted)) / 2, y, fitted);
}

// The words of the text in lines no wider than `width`; a word wider than that stands alone.
std::vector<std::string> WrapWords(PrinterCanvas& canvas, std::string_view text, int width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    const std::string_view word = text.substr(at, end - at);
    at = end + 1;
    if (word.empty()) continue;
    std::string longer = line.empty() ? std::string(word) : line + " " + std::string(word);
    if (line.empty() || canvas.TextWidth(longer) <= width) {
      line = std::move(longer);
    } else {
      lines.push_back(std::move(line));
      line = std::string(word);
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

// Sets the largest of the sizes at which the text fits the width; the last size when none does.
void SetFittingFont(PrinterCanvas& canvas, std::string_view text, int width, std::initializer_list<int> sizes) {
  for (int points : sizes) {
    canvas.Font(kFont, points);
    if (canvas.TextWidth(text) <= width) return;
  }
}

// Titel and Herausgeber read from bottom to top along a spine whose left edge is at x: the
// Titel from the lower end, the Herausgeber up to the upper end, each cut when both do not fit.
void Spine(PrinterCanvas& canvas, int x, int y, std::string_view titel, std::string_view herausgeber) {
  const int length = kCdTrayHeight - 2 * kSpineMargin;
  const int gap = Mm(6);
  int points = 8;
  canvas.Font(kFont, points);
  while (points > 5 && canvas.TextWidth(titel) + canvas.TextWidth(herausgeber) + gap > length) {
    canvas.Font(kFont, --points);
  }
  const int room = length - gap;
  const int titel_room = room - std::min(canvas.TextWidth(herausgeber), room / 2);
  const std::string t = FitText(canvas, titel, titel_room);
  const std::string h = FitText(canvas, herausgeber, room - canvas.TextWidth(t));
  const int tx = x + (kCdSpineWidth - TextHeight(points)) / 2;
  if (!t.empty()) canvas.TextUpwards(tx, y + kCdTrayHeight - kSpineMargin, t);
  if (!h.empty()) canvas.TextUpwards(tx, y + kSpineMargin + canvas.TextWidth(h), h);
}

// The track rows 1 to the row count in the box from (x, top), `width` wide and `height` high.
void TrackRows(PrinterCanvas& canvas, int x, int top, int width, int height, const TrackListView& tracks) {
  const int rows = tracks.row_count();
  if (rows == 0) return;
  const int columns = rows > kCdOneColumnRows ? 2 : 1;
  const int per_column = (rows + columns - 1) / columns;
  const int pitch = std::min(TextHeight(kRowPoints) * 6 / 5, height / per_column);
  int points = kRowPoints;
  while (points > kSmallestRowPoints && TextHeight(points) > pitch) --points;
  canvas.Font(kFont, points);
  const int column_width = (width - (columns - 1) * kColumnGap) / columns;
  const int number_width = canvas.TextWidth(std::to_string(rows) + ".");
  for (int r = 1; r <= rows; ++r) {
    const int cx = x + (r - 1) / per_column * (column_width + kColumnGap);
    const int y = top + (r - 1) % per_column * pitch;
    const std::string number = std::to_string(r) + ".";
    canvas.Text(cx + number_width - canvas.TextWidth(number), y, number);
    const std::string time = FitText(canvas, tracks.time(r), column_width / 4);
    const int time_width = time.empty() ? 0 : canvas.TextWidth(time) + kCellGap;
    TextAt(canvas, cx + column_width - canvas.TextWidth(time), y, time);
    const int title_x = cx + number_width + kCellGap;
    TextAt(canvas, title_x, y, FitText(canvas, tracks.title(r), cx + column_width - time_width - title_x));
  }
}

}  // namespace

std::string FitText(PrinterCanvas& canvas, std::string_view text, int width) {
  if (canvas.TextWidth(text) <= width) return std::string(text);
  std::string cut(text);
  while (!cut.empty()) {
    cut.pop_back();
    while (!cut.empty() && cut.back() == ' ') cut.pop_back();
    if (canvas.TextWidth(cut + kEllipsis) <= width) return cut + kEllipsis;
  }
  return cut;
}

void DrawCdFront(PrinterCanvas& canvas, int x, int y, const CardView& card) {
  constexpr int kSize = kCdFrontSize;
  Outline(canvas, x, y, kSize, kSize);
  CutMarks(canvas, x, y, kSize, kSize);
  const int inner_x = x + kFrontMargin;
  const int inner = kSize - 2 * kFrontMargin;

  // The Titel in the largest type in which it takes at most three lines.
  const std::string_view titel = card[CardField::Titel];
  std::vector<std::string> lines;
  int points = 0;
  for (int size : {28, 24, 20, 16, 14, 12, 10}) {
    points = size;
    canvas.Font(kFont, size);
    lines = WrapWords(canvas, titel, inner);
    const bool fits = std::all_of(lines.begin(), lines.end(),
                                  [&](const std::string& l) { return canvas.TextWidth(l) <= inner; });
    if (fits && lines.size() <= kFrontTitleLines) break;
  }
  if (lines.size() > kFrontTitleLines) {
    for (std::size_t i = kFrontTitleLines; i < lines.size(); ++i) lines[kFrontTitleLines - 1] += " " + lines[i];
    lines.resize(kFrontTitleLines);
  }
  int line_y = y + kFrontTitleTop;
  for (const std::string& line : lines) {
    Centred(canvas, inner_x, inner, line_y, line);
    line_y += Em(points) * 6 / 5;
  }

  const std::string_view herausgeber = card[CardField::Herausgeber];
  SetFittingFont(canvas, herausgeber, inner, {16, 14, 12, 10, 8});
  Centred(canvas, inner_x, inner, line_y + Mm(6), herausgeber);

  std::string foot(card[CardField::Jahr]);
  const std::string_view art = card[CardField::Art];
  if (!foot.empty() && !art.empty()) foot += kDot;
  foot += art;
  canvas.Font(kFont, 12);
  Centred(canvas, inner_x, inner, y + kSize - kFrontMargin - TextHeight(12), foot);
}

void DrawCdTray(PrinterCanvas& canvas, int x, int y, const CardView& card, const TrackListView& tracks) {
  constexpr int kW = kCdTrayWidth;
  constexpr int kH = kCdTrayHeight;
  Outline(canvas, x, y, kW, kH);
  const int left_fold = x + kCdSpineWidth;
  const int right_fold = x + kW - kCdSpineWidth;
  for (int fold : {left_fold, right_fold}) canvas.Line(fold, y, fold, y + kH);
  CutMarks(canvas, x, y, kW, kH);
  // The folds are marked above and below the card as well.
  for (int fold : {left_fold, right_fold}) {
    canvas.Line(fold, y - kMarkGap, fold, y - kCdMarkReach);
    canvas.Line(fold, y + kH + kMarkGap, fold, y + kH + kCdMarkReach);
  }

  const std::string_view titel = card[CardField::Titel];
  const std::string_view herausgeber = card[CardField::Herausgeber];
  Spine(canvas, x, y, titel, herausgeber);
  Spine(canvas, right_fold, y, titel, herausgeber);

  // The heading: the Titel at the left, the Herausgeber at the right, a rule below.
  const int inner_x = left_fold + kTrayMargin;
  const int inner = right_fold - kTrayMargin - inner_x;
  int line_y = y + kTrayMargin;
  canvas.Font(kFont, kHeadingPoints);
  const std::string publisher = FitText(canvas, herausgeber, inner / 2);
  const int publisher_width = publisher.empty() ? 0 : canvas.TextWidth(publisher) + kColumnGap;
  TextAt(canvas, inner_x, line_y, FitText(canvas, titel, inner - publisher_width));
  TextAt(canvas, inner_x + inner - canvas.TextWidth(publisher), line_y, publisher);
  line_y += TextHeight(kHeadingPoints) + Mm(1);
  canvas.Line(inner_x, line_y, inner_x + inner, line_y);
  const int rows_top = line_y + Mm(1.5);

  // The foot: the Gesamtdauer at the right.
  const int foot_y = y + kH - kTrayMargin - TextHeight(kFootPoints);
  const std::string_view total = card[CardField::Gesamtdauer];
  if (!total.empty()) {
    canvas.Font(kFont, kFootPoints);
    const std::string foot = FitText(canvas, "Gesamtdauer: " + std::string(total), inner);
    canvas.Text(inner_x + inner - canvas.TextWidth(foot), foot_y, foot);
  }
  TrackRows(canvas, inner_x, rows_top, inner, foot_y - Mm(1) - rows_top, tracks);
}

void DrawCdInsert(PrinterCanvas& canvas, const CardView& card, const TrackListView& tracks) {
  const CanvasArea area = canvas.PageArea();
  const int front_x = std::max(kCdMarkReach, (area.width - kCdFrontSize) / 2);
  const int tray_x = std::max(kCdMarkReach, (area.width - kCdTrayWidth) / 2);
  DrawCdFront(canvas, front_x, kCdMarkReach, card);
  // The marks of the two pieces keep apart.
  int tray_y = kCdMarkReach + kCdFrontSize + 2 * kCdMarkReach;
  if (tray_y + kCdTrayHeight + kCdMarkReach > area.height) {
    canvas.NewPage();
    tray_y = kCdMarkReach;
  }
  DrawCdTray(canvas, tray_x, tray_y, card, tracks);
  canvas.Font(kFont, 8);
}

bool PrintCdInsert(const CardDatabase& db, int32_t position, PrinterCanvas& canvas) {
  const CardAt at = ReadStoredCardAt(db, position);
  std::array<uint8_t, CardRecord::kSize> card_bytes;
  EncodeCard(at.card, card_bytes);
  std::array<uint8_t, TrackListRecord::kSize> list_bytes;
  EncodeTrackList(at.tracks, list_bytes);
  if (!canvas.Begin()) return false;
  DrawCdInsert(canvas, CardView(card_bytes.data()), TrackListView(list_bytes.data()));
  canvas.End();
  return true;
}

bool PrintMarkedCdInserts(const CardDatabase& db, PrinterCanvas& canvas, Progress* progress) {
  const int32_t last_index = ReadLastIndex(db);
  {
    CardScan scan(db, last_index, {.cards = true, .tracks = true});
    scan.ReportTo(progress);
    if (!canvas.Begin()) return false;
    bool first = true;
    try {
      // Only the marked cards' track lists are read, so they are not fetched ahead.
      scan.ForEach(
          0,
          [&](const ScanItem& item) {
            const CardView card = item.card();
            if (card.marked() != 1) return;
            if (!first) canvas.NewPage();
            first = false;
            DrawCdInsert(canvas, card, item.tracks());
          },
          ScanFiles{.cards = true});
    } catch (...) {
      canvas.Abort();
      throw;
    }
  }
  canvas.End();
  return true;
}

}  // namespace musik
