// TForm1's menus, built from the menu table, and the command states the table gives.
#include "app/main_window_ui.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include "window/text_ui.h"
namespace {

// When a command can be chosen. Every command but those marked kInEntry is off during card
// entry; a command that needs a database is off while none is open.
enum CommandNeeds : unsigned {
  // No bit set: DisableDatabaseCommands passes these commands by, while card entry turns them off
  // because kInEntry is missing. EnableCommandsAfterCardEntry finds them again by equality, as
  // there is no bit to test for.
  kNoDatabase = 0,
  // A bit shared by kCard (3) and kOnlyInEntry (9). Testing the bit catches all three values;
  // testing for equality catches only the commands that need nothing beyond an open database.
  kDatabase = 1,
  kCard = 2 | kDatabase,  // a current card: off while the database has no card
  // Carries no database bit, so neither closing the database nor starting card entry turns such a
  // command off.
  kInEntry = 4,           // stays on during card entry
  // The value is 9. The database bit lets DisableDatabaseCommands reach it, but it equals neither
  // kDatabase nor kCard, so opening a database or showing a card leaves it off.
  kOnlyInEntry = 8 | kDatabase,  // on during card entry only
};

// One entry of the menu bar: a menu (level 0), an item (level 1) or a submenu item (level 2).
struct MenuDef {
  // The order of the rows forms the tree: an item joins the last menu above it, a submenu item the
  // last submenu. A level 1 row directly after Player1 would have no menu to join.
  int level;
  // The key of the action in actions_ and its object name. It must be unique, separators included:
  // a second row of the same name would replace the first in the map, and handlers and states
  // would then reach only the later one.
  const char* name;
  const char* caption;   // nullptr: separator
  const char* shortcut;  // German key names as the menu shows them
  const char* hint;
  // With -1 the action gets no helpContext property, and F1 on the highlighted item is then not
  // taken by eventFilter.
  int help_context;      // -1: none
  unsigned needs = kNoDatabase;  // menus and separators: none, they are no commands
  bool checkable = false;
  // Only the state at start-up, and it counts only for a checkable row.
  bool checked = false;
};

// clang-format off
const MenuDef kMenus[] = {
  {0, "MenuItem1", "&Datei", nullptr, "Menü mit Dateioperationen.", 100},
  {1, "Auswhlen1", "&Auswählen...", "F3", "Sie können eine Datei zur weiteren Bearbeitung auswählen.", 101, kNoDatabase},
  {1, "NeueDateianlegen1", "&Neue Datei anlegen", nullptr, "Legt eine neue Datenbank an.", 102, kNoDatabase},
  {1, "Verzeichnis1", "&Verzeichnis...", nullptr, "Zeigt das Verzeichnis des Laufwerks an.", 100, kNoDatabase},
  {1, "N1", nullptr, nullptr, nullptr, 100},
  {1, "Lschen1", "&Löschen...", nullptr, "Löschen einer Bücherdatenbank.", 100, kNoDatabase},
  {1, "Exportieren1", "&Exportieren...", nullptr, "Export die Datei.", 100, kDatabase},
  {1, "Importieren1", "I&mportieren...", nullptr, "Fügt die Zeilen einer Textdatei als neue Karten in die geöffnete Datei ein.", 103, kDatabase},
  {1, "N2", nullptr, nullptr, nullptr, 100},
  {1, "Info1", "&Info...", nullptr, "Zeigt Informationen zur aktuellen Datei an.", 100, kDatabase},
  {1, "N17", nullptr, nullptr, nullptr, 100},
  {1, "Kalender1", "&Kalender...", "Umsch+F6", "Ruft den internen Kalender auf.", 100, kNoDatabase},
  {1, "N3", nullptr, nullptr, nullptr, 100},
  {1, "Beenden1", "&Beenden", "Alt+F4", "Beendet Klangora Bücher für Windows.", 100, kNoDatabase},

  {0, "Bearbeitung1", "&Bearbeitung", nullptr, "Funktionen zur Veränderung und Erfassung von Daten.", 200},
  {1, "Editierungsichern1", "&Editieren...", "F2", "Sichert die Veränderungen, die aktuelle Karte.", 200, kCard},
  {1, "Neueinfgen1", "&Neu einfügen...", "F4", "Neue Karte anlegen und bearbeiten.", 200, kDatabase},
  {1, "N4", nullptr, nullptr, nullptr, 200},
  {1, "Lschen2", "&Löschen...", "F8", "Löschen der aktuellen Karte.", 200, kCard},
  {1, "CDeinlesen1", "&CD einlesen", nullptr, "Liest die Titel der eingelegten CD in das Titelverzeichnis.", 200, kOnlyInEntry},
  {1, "Wiederherstellen1", "&Wiederherstellen...", nullptr, "Wiederherstellen der zuletzt gelöschten Karte.", 200, kDatabase},
  {1, "Duplizieren1", "&Duplizieren...", nullptr, "Duplizieren (Kopieren) der aktuellen Karte.", 200, kCard},
  {1, "Exportieren2", "Ex&portieren...", nullptr, "Die aktuelle Karte in eine neue Datei exportieren.", 200, kCard},
  {1, "N5", nullptr, nullptr, nullptr, 200},
  {1, "Titelverzeichnis1", "Sta&mmdaten", "F6", "Ruft das Titelverzeichnis auf...", 200, kNoDatabase},
  {1, "Bemerkung1", "Titel&verzeichnis", "F7", "Zeigt die Bemerkung zum aktuellen Buch an.", 200, kNoDatabase},
  {1, "N15", nullptr, nullptr, nullptr, 200},
  {1, "Titel1", "&Titel", "Strg+T", "Eingabefeld direkt anspringen.", 200, kNoDatabase},
  {1, "Autor1", "&Herausgeber", "Strg+H", "Eingabefeld direkt anspringen.", 200, kNoDatabase},
  {1, "Sachgebiet1", "&Bemerkung", "Strg+B", "Eingabefeld direkt anspringen.", 200, kNoDatabase},

  {0, "Suchen1", "&Suchen", nullptr, "Menü mit Suchfunktionen.", 300},
  {1, "nachTitelsuchen1", "nach &Titel suchen...", "Strg+F1", "Suche nach einem Titel oder Untertitel.", 300, kCard},
  {1, "nachAutorsuchen1", "nach &Herausgeber suchen...", "Strg+F2", "Suche nach einem Autor.", 300, kCard},
  {1, "nachSachgebiet1", "nach &Jahr suchen...", "Strg+F3", "Suche nach einem Sachgebiet.", 300, kCard},
  {1, "nachBandsuchen1", "nach A&rt suchen...", "Strg+F4", "Suche nach einem Band.", 300, kCard},
  {1, "nachVerlagsuchen1", "nach P&reis suchen...", "Strg+F5", "Suche nach einem Verlag.", 300, kCard},
  {1, "nachKlassifizierungsuchen1", "nach Klassi&fizierung suchen...", "Strg+F6", "Sie können nach Klassifizierungen suchen.", 300, kCard},
  {1, "nachBewertungsuchen1", "nach Be&wertung suchen...", "Strg+F7", "Sucht eine Bewertung.", 300, kCard},
  {1, "nachBemerkungsuchen1", "nach &Bemerkung suchen...", "Strg+F8", "Suche innerhalb der Bemerkung.", 300, kCard},
  {1, "ingesamterKartesuchen1", "&in gesamter Karte suchen...", "Strg+F9", "Suche nach einem Stichwort in allen Eingabefeldern.", 300, kCard},
  {1, "imTitelverzeichnissuchen1", "i&m Titelverzeichnis suchen...", "Strg+F10", "Sucht nach einem bestimmten Titel.", 300, kCard},
  {1, "N6", nullptr, nullptr, nullptr, 300},
  {1, "Vorwrtsblttern1", "&Vorwärts blättern", "Strg+V", "Blättert einen Datensatz weiter.", 300, kDatabase},
  {1, "Zurckblttern1", "&Zurück blättern", "Strg+Z", "Blättert einen Datensatz zurück.", 300, kDatabase},
  {1, "ErsteKarte1", "&Erste Karte", nullptr, "Blättert zur ersten Karte.", 300, kDatabase},
  {1, "LetzteKarte1", "&Letzte Karte", nullptr, "Blättert zur letzten Karte.", 300, kDatabase},
  {1, "Nchstemarkierte1", "Nä&chste markierte", nullptr, "Blättert zur nächsten markierten Karte.", 300, kCard},
  {1, "Vorherigemarkierte1", "V&orherige markierte", nullptr, "Blättert zur vorherigen markierten Karte.", 300, kCard},

  {0, "Liste1", "&Liste", nullptr, "Dieses Menü enthält Befehle zur Anzeige Ihrer Daten.", 400},
  {1, "ListeallerKarten1", "Li&ste aller Karten...", "Umsch+F1", "Zeigt eine Liste aller Karten an.", 400, kCard},
  {1, "N7", nullptr, nullptr, nullptr, 400},
  {1, "ListeeinesHerausgebers1", "&Liste eines Herausgebers...", "Umsch+F2", "Zeigt eine Liste aller Titel eines Herausgebers an.", 400, kCard},
  {1, "ListeeinerKlassifizierung1", "Liste einer &Klassifizierung...", "Umsch+F3", "Zeigt eine Liste aller Titel einer Klassifizierung an.", 400, kCard},
  {1, "ListeeinerBewertung1", "Liste einer &Bewertung...", "Umsch+F4", "Zeigt eine Liste aller Titel einer Bewertung an.", 400, kCard},
  {1, "ListeeinerArt1", "Liste einer &Art...", "Umsch+F5", "Zeigt alle Titel einer Art an.", 400, kCard},
  {1, "N25", nullptr, nullptr, nullptr, 400},
  {1, "Statistik1", "S&tatistik...", nullptr, "Zeigt, woraus die Sammlung besteht.", 410, kCard},

  {0, "Markieren1", "&Markieren", nullptr, "Menü mit Funktionen zur Markierung.", 500},
  {1, "MarkiereKarte1", "&Markiere Karte", "Strg+M", "Markiert die aktuelle Karte.", 500, kCard},
  {1, "Kartenichtmarkieren1", "&Karte nicht markieren", "Strg+K", "Die aktuelle Markierung wird entfernt.", 500, kCard},
  {1, "N8", nullptr, nullptr, nullptr, 500},
  {1, "nach1", "nach &Titel markieren", nullptr, "Markiert alle Karten mit Ihrem Suchwort im Titel.", 500, kCard},
  {1, "nachAutormarkieren1", "nach &Herausgeber markieren", nullptr, "Markiert alle Karten mit Ihrem Suchwort im Feld Autor.", 500, kCard},
  {1, "nachJahrmarkieren1", "nach &Jahr markieren", nullptr, "Markiert alle Datensätze eines Jahres.", 500, kCard},
  {1, "nachArtmarkieren1", "nach &Art markieren", nullptr, "Markiert alle Daten einer Art.", 500, kCard},
  {1, "nachSachgebietmarkieren1", "nach &Klassifizierung markieren", nullptr, "Markiert alle Karten mit Ihrem Suchwort im Sachgebiet.", 500, kCard},
  {1, "nachBemerkungmarkieren1", "nach &Bemerkung markieren", nullptr, "Markiert alle Karten mit Ihrem Suchwort in der Bemerkung.", 500, kCard},
  {1, "nachTitelverzeichnismarkieren1", "nach &Titelverzeichnis markieren", nullptr, "Markiert alle Karten mit einem bestimmten Titel.", 500, kCard},
  {1, "DoppelteKartenmarkieren1", "D&oppelte Karten markieren", nullptr, "Markiert jede Karte, deren Titel und Herausgeber schon auf einer früheren Karte stehen.", 510, kCard},
  {1, "N18", nullptr, nullptr, nullptr, 500},
  {1, "Alle1", "A&lle Markierungen aufheben...", nullptr, "Hebt alle Markierungen der Kartei auf.", 500, kCard},
  {1, "AlleKarten1", "Alle Ka&rten markieren...", nullptr, "Alle Karten der Kartei werden markiert.", 500, kCard},
  {1, "Markierungeninvertieren1", "Markier&ungen invertieren...", nullptr, "Markierungen werden gelöscht, nicht markierte Karten markiert.", 500, kCard},
  {1, "N9", nullptr, nullptr, nullptr, 500},
  {1, "Lsche1", "Lö&sche markierte Karten...", nullptr, "Alle markierten Karten werden gelöscht.", 500, kCard},
  {1, "MarkierteKarteninDatei1", "Markierte Karten in &Datei...", nullptr, "Alle markierten Karten können in einer neuen Datei gesichert werden.", 500, kCard},

  {0, "Ausdrucken1", "&Ausdrucken", nullptr, "Menü mit Druckfunktionen.", 600},
  {1, "Karteikarte1", "&Karteikarte", nullptr, "Druckt die aktuelle Karte aus.", 600, kCard},
  {1, "AlleKartendrucken1", "&Alle Karten drucken", nullptr, "Druckt alle Karten aus.", 600, kCard},
  {1, "alleMarkiertendrucken1", "alle &Markierten drucken", nullptr, "Druckt alle markierten Karten aus.", 600, kCard},
  {1, "N10", nullptr, nullptr, nullptr, 600},
  {1, "ListeallerKarten2", "&Liste aller Karten...", nullptr, "Druckt eine Liste aller Karten aus.", 600, kCard},
  {1, "Listedermarkierten1", "L&iste der markierten...", nullptr, "Druckt eine Liste aller markierten Karten.", 600, kCard},
  {1, "N11", nullptr, nullptr, nullptr, 600},
  {1, "Alleeines1", "All&e eines Suchbegriffs.", nullptr, "Druckt eine Liste aller Karten mit einem Suchbegriff aus.", 600, kCard},
  {1, "N12", nullptr, nullptr, nullptr, 600},
  {1, "Cassetteneinlage1", "&Cassetteneinlage...", nullptr, "Druckt eine Einlage für Ihre Cassettenhülle.", 600, kCard},
  {1, "CDEinleger1", "C&D-Einleger", nullptr, "Druckt Einleger für eine CD-Hülle: Vorderseite und Rückseite mit Rücken.", 610, kCard},
  {1, "CDEinlegerdermarkiertenKarten1", "CD-Einleger der markier&ten Karten", nullptr, "Druckt die CD-Einleger aller markierten Karten.", 610, kCard},

  // The menu title "&Player" is itself the command.
  {0, "Player1", "&Player", nullptr, "Ruft den integrierten CD-Player auf.", 700, kInEntry},

  {0, "Einstellungen1", "&Einstellungen", nullptr, "Verschiedene Einstellmöglichkeiten.", 800},
  {1, "Listenanzeige1", "&Listenanzeige...", nullptr, "Konfiguriert die Listenausgabe.", 800},
  {2, "MatchCodeTitelUntertitel1", "&Titel, Herausgeber, Art", nullptr, "Zeigt eine Liste mit MatchCode, Titel und Untertitel an.", 800, kInEntry, true, true},
  {2, "TitelUntertitelAutor1", "&Titel, Art, Klassifizierung", nullptr, "Zeigt eine Liste mit Titel, Untertitel und Autor an.", 800, kInEntry, true, false},
  {2, "TitelAutorSachgebiet1", "Titel, &Art, Jahr", nullptr, "Zeigt eine Liste mit Titel, Autor und Sachgebiet an.", 800, kInEntry, true, false},
  {1, "Statuszeile1", "&Statuszeile...", nullptr, "Schaltet die Statuszeile an und aus...", 800, kInEntry, true, true},
  {1, "Farbe1", "&Farbe...", nullptr, "Bringt etwas Farbe ins Spiel.", 800, kInEntry, true, false},
  {1, "Interpretbernehmen1", "&Interpret übernehmen...", nullptr, "Übernimmt bei Titeleingabe den Interpreten aus den Stammdaten.", 800, kInEntry, true, true},
  {1, "N14", nullptr, nullptr, nullptr, 800},
  {1, "Druckereinstellen1", "&Drucker einstellen...", nullptr, "Sie können den Druckertreiber wählen.", 800, kInEntry},

  {0, "Hilfe1", "&Hilfe", nullptr, "Menü mit Hilfefunktionen.", -1},
  {1, "Inhalt1", "&Inhalt", "F1", "Ruft den Index der Hilfe auf.", -1, kInEntry},
  {1, "Hilfeverwenden1", "&Hilfe verwenden", nullptr, "Zeigt Hilfe zur Hilfe an.", -1, kInEntry},
  {1, "N13", nullptr, nullptr, nullptr, -1},
  {1, "ber1", "Ü&ber...", nullptr, "Zeigt Informationen über das Programm an.", -1, kInEntry},
};
// clang-format on

QKeySequence KeyFor(const char* german) {
  // Qt parses the portable form, which has English key names whatever the locale: "Strg+F1"
  // becomes "Ctrl+F1" and "Umsch+F6" becomes "Shift+F6", while "F3" and "Alt+F4" pass unchanged. A
  // table row using another German key name, such as "Entf", would need its replacement added
  // here.
  QString keys = QString::fromUtf8(german);
  keys.replace(QStringLiteral("Strg"), QStringLiteral("Ctrl"));
  keys.replace(QStringLiteral("Umsch"), QStringLiteral("Shift"));
  return QKeySequence::fromString(keys, QKeySequence::PortableText);
}

}  // namespace

// Walks the table once, with menu and submenu remembering where the next rows belong. It has to
// run before anything that looks up an action by name: the constructor calls it ahead of
// FormCreate, whose DisableDatabaseCommands already goes through every row of the table, and ahead
// of WireCommands.
void TForm1::BuildMenus() {
  menuBar()->setObjectName(QStringLiteral("MainMenu2"));
  QMenu* menu = nullptr;
  QMenu* submenu = nullptr;
  for (const MenuDef& d : kMenus) {
    const QString name = Utf8(d.name);
    QAction* action = nullptr;
    // Tested before the general level 0 case, which would give this title an empty menu. As a
    // plain action without a menu it also counts as a command in SetCommandsEnabled.
    if (d.level == 0 && std::string_view(d.name) == "Player1") {
      action = menuBar()->addAction(Utf8(d.caption));
      menu = nullptr;
    } else if (d.level == 0) {
      menu = menuBar()->addMenu(Utf8(d.caption));
      menu->setObjectName(name);
      // An open menu receives the key presses itself, so the filter has to sit on the menu for
      // eventFilter to see F1 on a highlighted item. The submenu needs its own for the same
      // reason.
      menu->installEventFilter(this);
      // The action that stands for the menu in the bar takes the name, hint and help context
      // below. event() reads its status tip when the menu is open with no item highlighted.
      action = menu->menuAction();
    } else if (d.caption == nullptr) {
      // Separators are entered in actions_ like the other rows, so that SetCommandsEnabled can
      // look up each row without a null result and then skip them.
      action = menu->addSeparator();
    } else if (d.level == 1 && std::string_view(d.name) == "Listenanzeige1") {
      submenu = menu->addMenu(Utf8(d.caption));
      // The suffix keeps the submenu's object name, "Listenanzeige1Menu", apart from that of its
      // action, which gets the plain name below.
      submenu->setObjectName(name + QStringLiteral("Menu"));
      submenu->installEventFilter(this);
      action = submenu->menuAction();
    } else {
      QMenu* target = d.level == 2 ? submenu : menu;
      QString text = Utf8(d.caption);
      // The text after the tab is what the menu shows as the short-cut, in German key names.
      if (d.shortcut != nullptr) text += QStringLiteral("\t") + Utf8(d.shortcut);
      action = target->addAction(text);
      if (d.shortcut != nullptr) {
        action->setShortcut(KeyFor(d.shortcut));
        // The key works wherever the focus is in the window. Qt does not fire the short-cut of a
        // disabled action, so the command states below govern the keys as well as the menu items.
        action->setShortcutContext(Qt::WindowShortcut);
      }
      action->setCheckable(d.checkable);
      action->setChecked(d.checked);
      // The other commands start enabled, as Qt creates them, until FormCreate turns off those
      // that need a database.
      if (d.needs == kOnlyInEntry) action->setEnabled(false);
    }
    action->setObjectName(name);
    // Qt sends the tip as a StatusTip event when the item is highlighted; event() puts it into the
    // status line.
    if (d.hint != nullptr) action->setStatusTip(Utf8(d.hint));
    // Read back by eventFilter: F1 on "Importieren1" closes the open menus and shows the help at
    // context 103.
    if (d.help_context >= 0) action->setProperty("helpContext", d.help_context);
    actions_[name] = action;
  }
  // Must follow the loop, since OnTriggered looks the action up in actions_. This handler serves
  // F1 while no menu is open; inside an open menu eventFilter takes the key first.
  OnTriggered("Inhalt1", [this] { Inhalt1Click(); });
  // "&Hilfe verwenden" has no handler: choosing it does nothing.

  // F10 opens the menu bar, as the status line promises ("Alt oder F10 = Menü"): the first
  // menu drops down with its first item highlighted, as after Alt and a menu's letter.
  auto* menu_key = new QShortcut(QKeySequence(Qt::Key_F10), this);
  menu_key->setObjectName(QStringLiteral("MenuKey"));
  connect(menu_key, &QShortcut::activated, this, [this] {
    // value(0) gives nullptr for an empty menu bar, where indexing would be out of range.
    QAction* first = menuBar()->actions().value(0);
    // A title can be a bare command, as Player1 is; such a one has nothing to drop down.
    if (first == nullptr || first->menu() == nullptr) return;
    menuBar()->setActiveAction(first);
    for (QAction* item : first->menu()->actions()) {
      // During card entry the table's states leave every item of the first menu disabled. The menu
      // then still drops down, but with no item highlighted.
      if (!item->isSeparator() && item->isVisible() && item->isEnabled()) {
        first->menu()->setActiveAction(item);
        break;
      }
    }
  });
}

// The names must be spelled as in the table: Action returns nullptr for an unknown name, and the
// result is used without a test.
void TForm1::SetEnabled(std::initializer_list<const char*> names, bool enabled) {
  for (const char* n : names) Action(Utf8(n))->setEnabled(enabled);
}

// Sets one state on the commands whose needs the predicate accepts and leaves the rest as they
// are. Callers therefore build a full state from several calls, and where two predicates overlap
// the later call wins.
void TForm1::SetCommandsEnabled(bool enabled, const std::function<bool(unsigned needs)>& which) {
  for (const MenuDef& d : kMenus) {
    QAction* action = Action(Utf8(d.name));
    // Menu titles and separators carry the default kNoDatabase. Without this skip, card entry
    // would disable the titles too, and the commands that stay on could not be reached through
    // them.
    if (action->isSeparator() || action->menu() != nullptr) continue;
    if (which(d.needs)) action->setEnabled(enabled);
  }
}

// Tests the bit, not equality, so commands needing a card (3) and those for card entry only (9) go
// off along with the plain database ones (1).
void TForm1::DisableDatabaseCommands() {
  SetCommandsEnabled(false, [](unsigned needs) { return (needs & kDatabase) != 0; });
  // The buttons are not in the menu table and need their own list. On entering a card,
  // SetCardEntryControls turns BitBtn6, BitBtn7 and BitBtn8 on again, which works only because it
  // does so after this call.
  for (QPushButton* b : {BitBtn6, BitBtn7, BitBtn8, BitBtn9, BitBtn10, BitBtn11, BitBtn12, BitBtn13, BitBtn14}) {
    b->setEnabled(false);
  }
}

// Takes no account of the position in the file: the paging commands all go on here, and
// ShowCurrentCard fits them to the card. With a last index of 4 and position 4 it turns the
// forward ones off and shows "5/5".
void TForm1::EnableDatabaseCommands() {
  SetCommandsEnabled(true, [](unsigned needs) { return needs == kDatabase; });
  for (QPushButton* b : {BitBtn9, BitBtn13, BitBtn14}) b->setEnabled(true);
  // HoldsCard must be up to date before this call, as it decides the card commands and the
  // new-card command.
  SetCardCommandsEnabled(card_file_.HoldsCard);
}

// Matches kCard exactly, so commands that need only a database keep their state in an empty one.
// ShowCurrentCard and ShowEmptyDatabase set HoldsCard first, because the last step here reads it.
void TForm1::SetCardCommandsEnabled(bool enabled) {
  SetCommandsEnabled(enabled, [](unsigned needs) { return needs == kCard; });
  BitBtn10->setEnabled(enabled);
  SetNewCommandForPage();
}

// Narrows what the table gives Neueinfgen1: in an open database it is off only when there is no
// card and the track list page is showing. Changing the page runs this again.
void TForm1::SetNewCommandForPage() {
  // A page change during card entry must not turn the command back on, nor one while no database
  // is open. SetCardEntryControls clears in_card_entry_ before it restores the commands, so that
  // this step takes effect then.
  if (in_card_entry_ || !card_file_.IsOpen()) return;
  const bool enabled = card_file_.HoldsCard || !OnTrackListPage();
  Action(QStringLiteral("Neueinfgen1"))->setEnabled(enabled);
  BitBtn9->setEnabled(enabled);
}

// Leaves on just the commands marked kInEntry or kOnlyInEntry. The first call is needed for the
// buttons, which the table does not cover.
void TForm1::DisableCommandsForCardEntry() {
  DisableDatabaseCommands();
  SetCommandsEnabled(false, [](unsigned needs) { return (needs & kInEntry) == 0; });
  // Has to come last: kOnlyInEntry is 9 and lacks the kInEntry bit (4), so both calls above turn
  // these commands off.
  SetCommandsEnabled(true, [](unsigned needs) { return needs == kOnlyInEntry; });
}

// Expects an open database, since it turns the database commands on without asking. The kInEntry
// commands need no step here because they stayed on. The three calls match different values of
// needs, so their order does not matter.
void TForm1::EnableCommandsAfterCardEntry() {
  EnableDatabaseCommands();
  SetCommandsEnabled(true, [](unsigned needs) { return needs == kNoDatabase; });
  SetCommandsEnabled(false, [](unsigned needs) { return needs == kOnlyInEntry; });
}
