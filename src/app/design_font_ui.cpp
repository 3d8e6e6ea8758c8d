/*
 * Builds a bold or regular font from a family list tried in order, sized in pixels.
 */
#include "app/design_font_ui.h"

#include <QStringList>

QFont DesignFont(int pixel_size, bool bold) {
  QFont f;
  f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Liberation Sans"),
                 QStringLiteral("Arial")});
  f.setPixelSize(pixel_size);
  f.setBold(bold);
  return f;
}
