#include "window/target_database_ui.h"

#include "window/platform_ui.h"
#include "window/text_ui.h"
#include "store/record_file.h"
#include "store/store_change.h"

std::optional<musik::CardDatabase> ChooseTargetDatabase(Platform& platform, QWidget* parent,
                                                        const musik::CardDatabase& open,
                                                        OpenDatabaseTarget open_target) {
  const std::optional<QString> chosen = platform.GetSaveFileName(parent, QStringLiteral("Musik-Dateien (*.MUS)"));
  if (!chosen || chosen->isEmpty()) return std::nullopt;
  const musik::CardDatabase target = musik::DatabasePathsFor(musik::NewDatabasePath(PathFromQString(*chosen)));
  // The open database is recognised by its files, however the chosen name spells them.
  const bool is_open = !open.mus.empty() && musik::SameDatabase(target, open);
  if (is_open && open_target == OpenDatabaseTarget::kRefused) {
    platform.ShowNotice(parent, QString::fromUtf8("Die aktuelle Datei kann nicht überschrieben werden!"));
    return std::nullopt;
  }
  if (open_target == OpenDatabaseTarget::kRefused && musik::FileExists(target.mus) &&
      !platform.AskQuestion(parent, QString::fromUtf8("Die Datei existiert schon! Überschreiben?"))) {
    return std::nullopt;
  }
  // The open database holds its own lock; any other target is tried for another copy's lock
  // before the command goes on.
  if (!is_open) {
    try {
      const musik::DatabaseLock probe(target);
    } catch (const musik::DatabaseBusy&) {
      platform.ShowNotice(parent, QString::fromUtf8(musik::kDatabaseBusyNotice));
      return std::nullopt;
    }
  }
  return target;
}

std::string PickedDatabasePath(const QString& chosen) {
  const std::string path = PathFromQString(chosen);
  if (chosen.endsWith(QStringLiteral(".MUS"), Qt::CaseInsensitive)) return path;
  return musik::OpenDatabasePath(path);
}
