// The fixture of the maintenance window tests: a database shown in the window, the safety
// copy's files and the questions of deleting and restoring.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <filesystem>

#include "window/platform_ui.h"
#include "maintenance/card_maintenance.h"
#include "maintenance/file_info_dialog_ui.h"
#include "store/index.h"
#include "store/record_file.h"
#include "store/store_change.h"
#include "support/db_builder.h"
#include "support/form_fixture_ui.h"
#include "support/modal_ui.h"

namespace musik::testing {


inline constexpr char kReallyDelete[] = "Wollen Sie diesen Datensatz wirklich löschen?";
inline constexpr char kSafetyCopy[] = "Soll eine Sicherheitskopie erstellt werden?";
inline constexpr char kLastCard[] = "Achtung!\rEin Datensatz muß in der Datei bestehen bleiben. Löschung nicht möglich!";
inline constexpr char kNoSafetyCopy[] = "Es gibt keine Sicherheitskopie zum Wiederherstellen.";
inline constexpr char kRestored[] = "Datensatz wurde eingefügt.";
inline constexpr char kExists[] = "Die Datei existiert schon! Überschreiben?";
inline constexpr char kExported[] = "Datensatz wurde in neue Datei exportiert.";

inline QString U(const char* s) { return QString::fromUtf8(s); }

inline const std::vector<std::string> kSafetyFiles = {"sicher.id$", "sicher.ta$", "sicher.mu$", "sicher.da$"};

class MaintenanceTest : public FormTest {
 protected:
  // Builds a database of the cards, opens it and shows the card at `position`.
  void Start(const std::vector<TestCard>& cards, int32_t position = 0, const std::string& name = "jazz.MUS") {
    db = BuildDatabase(Path(name), cards);
    Open(db.mus);
    form->card_file().CurrentPosition = position;
    form->ShowCurrentCard();
  }

  // The keys of the valid index entries, in index order.
  std::vector<std::string> Keys(const CardDatabase& d) const {
    std::vector<std::string> keys;
    for (int32_t p = 0, last = ReadLastIndex(d); p <= last; ++p) keys.push_back(ReadIndexEntry(d, p).key);
    return keys;
  }
  std::vector<std::string> Keys() const { return Keys(db); }

  // Deletes the current card with the menu item, answering the two questions.
  void Delete(bool really, bool safety_copy) {
    platform.answers = {really};
    if (really) platform.answers.push_back(safety_copy);
    Trigger("Lschen2");
  }

  bool SafetyFilesPresent() const {
    for (const std::string& f : kSafetyFiles) {
      if (!std::filesystem::exists(Path(f))) return false;
    }
    return true;
  }

  CardDatabase db;
};

}  // namespace musik::testing
