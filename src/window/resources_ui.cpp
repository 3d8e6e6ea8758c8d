/*
 * A static local's initialiser registers both resource sets on the first call.
 */
#include "window/resources_ui.h"

#include <QtGlobal>

void LoadResources() {
  static const bool loaded = [] {
    Q_INIT_RESOURCE(help);
    Q_INIT_RESOURCE(icons);
    return true;
  }();
  (void)loaded;
}
