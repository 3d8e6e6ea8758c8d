#include "window/toolbar_icons_ui.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include "window/resources_ui.h"

namespace {

// The picture file of each button in the resource ":/icons". All pictures are drawn on a
// 24x24 grid with one palette: dark outlines, white paper, yellow cards and folders, blue
// arrows.
struct ButtonPicture {
  const char* name;
  const char* file;
};

constexpr ButtonPicture kPictures[] = {
    {"BitBtn3", "new_database"},  {"BitBtn4", "open_database"},  {"BitBtn6", "cut"},
    {"BitBtn7", "copy"},          {"BitBtn8", "paste"},          {"BitBtn9", "new_card"},
    {"BitBtn10", "delete_card"},  {"BitBtn11", "first_card"},    {"BitBtn12", "previous_card"},
    {"BitBtn13", "next_card"},    {"BitBtn14", "last_card"},
};

QPixmap Render(QSvgRenderer& picture, int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  picture.render(&painter);
  return pixmap;
}

// The picture of the file ":/icons/<file>.svg" at 24x24 and 48x48 pixels.
QIcon PictureIcon(const QString& file) {
  LoadResources();
  QSvgRenderer svg(QStringLiteral(":/icons/%1.svg").arg(file));
  if (!svg.isValid()) return QIcon();
  QIcon icon;
  icon.addPixmap(Render(svg, 24));
  icon.addPixmap(Render(svg, 48));
  return icon;
}

}  // namespace

QIcon ToolbarIcon(const QString& button_name) {
  for (const ButtonPicture& picture : kPictures) {
    if (button_name == QLatin1String(picture.name)) return PictureIcon(QLatin1String(picture.file));
  }
  return QIcon();
}

QIcon HelpButtonIcon() { return PictureIcon(QStringLiteral("help")); }
