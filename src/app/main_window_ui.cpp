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

#include "app/combo_box_ui.h"
#include "app/dialog_look_ui.h"
#include "app/platform_ui.h"
#include "app/target_database_ui.h"
#include "app/text_ui.h"
#include "app/toolbar_icons_ui.h"
#include "lists/list_commands_ui.h"
#include "search/marking.h"
#include "search/marking_commands_ui.h"
#include "search/search_commands_ui.h"
#include "settings/settings_commands_ui.h"
#include "print/print_commands_ui.h"
#include "export/export_commands_ui.h"
#include "extras/accessories_commands_ui.h"
#include "extras/clipboard_commands_ui.h"
#include "cards/card_save.h"
#include "store/io_error.h"
#include "store/record_file.h"
#include "store/store_change.h"

namespace {

// When a command can be chosen. Every command but those marked kInEntry is off during card
// entry; a command that needs a database is off while none is open.
enum CommandNeeds : unsigned {
  kNoDatabase = 0,
  kDatabase = 1,
  kCard = 2 | kDatabase,  // a current card: off while the database has no card
  kInEntry = 4,           // stays on during card entry
};

// One entry of the menu bar: a menu (level 0), an item (level 1) or a submenu item (level 2).
struct MenuDef {
  int level;
  const char* name;
  const char* caption;   // nullptr: separator
  const char* shortcut;  // German key names as the menu shows them
  const char* hint;
  int help_context;      // -1: none
  unsigned needs = kNoDatabase;  // menus and separators: none, they are no commands
  bool checkable = false;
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
  {1, "nachTitelsuchen1", "nach &Titel suchen...", "Strg+F1", "Suche nach einem Titel oder Untertitel.", 300, kDatabase},
  {1, "nachAutorsuchen1", "nach &Herausgeber suchen...", "Strg+F2", "Suche nach einem Autor.", 300, kDatabase},
  {1, "nachSachgebiet1", "nach &Jahr suchen...", "Strg+F3", "Suche nach einem Sachgebiet.", 300, kDatabase},
  {1, "nachBandsuchen1", "nach A&rt suchen...", "Strg+F4", "Suche nach einem Band.", 300, kDatabase},
  {1, "nachVerlagsuchen1", "nach P&reis suchen...", "Strg+F5", "Suche nach einem Verlag.", 300, kDatabase},
  {1, "nachKlassifizierungsuchen1", "nach Klassi&fizierung suchen...", "Strg+F6", "Sie können nach Klassifizierungen suchen.", 300, kDatabase},
  {1, "nachBewertungsuchen1", "nach Be&wertung suchen...", "Strg+F7", "Sucht eine Bewertung.", 300, kDatabase},
  {1, "nachBemerkungsuchen1", "nach &Bemerkung suchen...", "Strg+F8", "Suche innerhalb der Bemerkung.", 300, kDatabase},
  {1, "ingesamterKartesuchen1", "&in gesamter Karte suchen...", "Strg+F9", "Suche nach einem Stichwort in allen Eingabefeldern.", 300, kDatabase},
  {1, "imTitelverzeichnissuchen1", "i&m Titelverzeichnis suchen...", "Strg+F10", "Sucht nach einem bestimmten Titel.", 300, kDatabase},
  {1, "N6", nullptr, nullptr, nullptr, 300},
  {1, "Vorwrtsblttern1", "&Vorwärts blättern", "Strg+V", "Blättert einen Datensatz weiter.", 300, kDatabase},
  {1, "Zurckblttern1", "&Zurück blättern", "Strg+Z", "Blättert einen Datensatz zurück.", 300, kDatabase},
  {1, "ErsteKarte1", "&Erste Karte", nullptr, "Blättert zur ersten Karte.", 300, kDatabase},
  {1, "LetzteKarte1", "&Letzte Karte", nullptr, "Blättert zur letzten Karte.", 300, kDatabase},
  {1, "Nchstemarkierte1", "Nä&chste markierte", nullptr, "Blättert zur nächsten markierten Karte.", 300, kCard},
  {1, "Vorherigemarkierte1", "V&orherige markierte", nullptr, "Blättert zur vorherigen markierten Karte.", 300, kCard},

  {0, "Liste1", "&Liste", nullptr, "Dieses Menü enthält Befehle zur Anzeige Ihrer Daten.", 400},
  {1, "ListeallerKarten1", "Li&ste aller Karten...", "Umsch+F1", "Zeigt eine Liste aller Karten an.", 400, kDatabase},
  {1, "N7", nullptr, nullptr, nullptr, 400},
  {1, "ListeeinesHerausgebers1", "&Liste eines Herausgebers...", "Umsch+F2", "Zeigt eine Liste aller Titel eines Herausgebers an.", 400, kDatabase},
  {1, "ListeeinerKlassifizierung1", "Liste einer &Klassifizierung...", "Umsch+F3", "Zeigt eine Liste aller Titel einer Klassifizierung an.", 400, kDatabase},
  {1, "ListeeinerBewertung1", "Liste einer &Bewertung...", "Umsch+F4", "Zeigt eine Liste aller Titel einer Bewertung an.", 400, kDatabase},
  {1, "ListeeinerArt1", "Liste einer &Art...", "Umsch+F5", "Zeigt alle Titel einer Art an.", 400, kDatabase},

  {0, "Markieren1", "&Markieren", nullptr, "Menü mit Funktionen zur Markierung.", 500},
  {1, "MarkiereKarte1", "&Markiere Karte", "Strg+M", "Markiert die aktuelle Karte.", 500, kCard},
  {1, "Kartenichtmarkieren1", "&Karte nicht markieren", "Strg+K", "Die aktuelle Markierung wird entfernt.", 500, kCard},
  {1, "N8", nullptr, nullptr, nullptr, 500},
  {1, "nach1", "nach &Titel markieren", nullptr, "Markiert alle Karten mit Ihrem Suchwort im Titel.", 500, kDatabase},
  {1, "nachAutormarkieren1", "nach &Herausgeber markieren", nullptr, "Markiert alle Karten mit Ihrem Suchwort im Feld Autor.", 500, kDatabase},
  {1, "nachJahrmarkieren1", "nach &Jahr markieren", nullptr, "Markiert alle Datensätze eines Jahres.", 500, kDatabase},
  {1, "nachArtmarkieren1", "nach &Art markieren", nullptr, "Markiert alle Daten einer Art.", 500, kDatabase},
  {1, "nachSachgebietmarkieren1", "nach &Klassifizierung markieren", nullptr, "Markiert alle Karten mit Ihrem Suchwort im Sachgebiet.", 500, kDatabase},
  {1, "nachBemerkungmarkieren1", "nach &Bemerkung markieren", nullptr, "Markiert alle Karten mit Ihrem Suchwort in der Bemerkung.", 500, kDatabase},
  {1, "nachTitelverzeichnismarkieren1", "nach &Titelverzeichnis markieren", nullptr, "Markiert alle Karten mit einem bestimmten Titel.", 500, kDatabase},
  {1, "N18", nullptr, nullptr, nullptr, 500},
  {1, "Alle1", "A&lle Markierungen aufheben...", nullptr, "Hebt alle Markierungen der Kartei auf.", 500, kDatabase},
  {1, "AlleKarten1", "Alle Ka&rten markieren...", nullptr, "Alle Karten der Kartei werden markiert.", 500, kDatabase},
  {1, "Markierungeninvertieren1", "Markier&ungen invertieren...", nullptr, "Markierungen werden gelöscht, nicht markierte Karten markiert.", 500, kDatabase},
  {1, "N9", nullptr, nullptr, nullptr, 500},
  {1, "Lsche1", "Lö&sche markierte Karten...", nullptr, "Alle markierten Karten werden gelöscht.", 500, kDatabase},
  {1, "MarkierteKarteninDatei1", "Markierte Karten in &Datei...", nullptr, "Alle markierten Karten können in einer neuen Datei gesichert werden.", 500, kDatabase},

  {0, "Ausdrucken1", "&Ausdrucken", nullptr, "Menü mit Druckfunktionen.", 600},
  {1, "Karteikarte1", "&Karteikarte", nullptr, "Druckt die aktuelle Karte aus.", 600, kCard},
  {1, "AlleKartendrucken1", "&Alle Karten drucken", nullptr, "Druckt alle Karten aus.", 600, kDatabase},
  {1, "alleMarkiertendrucken1", "alle &Markierten drucken", nullptr, "Druckt alle markierten Karten aus.", 600, kDatabase},
  {1, "N10", nullptr, nullptr, nullptr, 600},
  {1, "ListeallerKarten2", "&Liste aller Karten...", nullptr, "Druckt eine Liste aller Karten aus.", 600, kDatabase},
  {1, "Listedermarkierten1", "L&iste der markierten...", nullptr, "Druckt eine Liste aller markierten Karten.", 600, kDatabase},
  {1, "N11", nullptr, nullptr, nullptr, 600},
  {1, "Alleeines1", "All&e eines Suchbegriffs.", nullptr, "Druckt eine Liste aller Karten mit einem Suchbegriff aus.", 600, kDatabase},
  {1, "N12", nullptr, nullptr, nullptr, 600},
  {1, "Cassetteneinlage1", "&Cassetteneinlage...", nullptr, "Druckt eine Einlage für Ihre Cassettenhülle.", 600, kCard},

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
  QString keys = QString::fromUtf8(german);
  keys.replace(QStringLiteral("Strg"), QStringLiteral("Ctrl"));
  keys.replace(QStringLiteral("Umsch"), QStringLiteral("Shift"));
  return QKeySequence::fromString(keys, QKeySequence::PortableText);
}

constexpr int kClientWidth = 626;
constexpr int kClientHeight = 434;

}  // namespace

TForm1::TForm1(Platform& platform, QWidget* parent) : QMainWindow(parent), platform_(platform) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("[Unbenannt]") + Utf8(kProgramTitle) + QStringLiteral(" "));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  BuildMenus();
  BuildControls();
  setFixedSize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
  FormCreate();
  // Each subsystem connects its commands and creates its dialogs once, for the whole run.
  WireCardEntry();
  WireTrackList();
  WireSearch();
  WireSettings();
  WireMarking();
  WireLists();
  WirePrinting();
  WireExport();
  WireClipboard();
  WireAccessories();
  WireMaintenance();
}

TForm1::~TForm1() = default;

void TForm1::FormCreate() {
  SpeedButton1->setFixedWidth(width() - 3);
  SetGridCell(0, 0, QStringLiteral("Titel"));
  SetGridCell(0, 1, QStringLiteral("Interpret"));
  SetGridCell(0, 2, QStringLiteral("Zeit"));
  DisableDatabaseCommands();
}

void TForm1::BuildMenus() {
  menuBar()->setObjectName(QStringLiteral("MainMenu2"));
  QMenu* menu = nullptr;
  QMenu* submenu = nullptr;
  for (const MenuDef& d : kMenus) {
    const QString name = Utf8(d.name);
    QAction* action = nullptr;
    if (d.level == 0 && std::string_view(d.name) == "Player1") {
      action = menuBar()->addAction(Utf8(d.caption));
      menu = nullptr;
    } else if (d.level == 0) {
      menu = menuBar()->addMenu(Utf8(d.caption));
      menu->setObjectName(name);
      menu->installEventFilter(this);
      action = menu->menuAction();
    } else if (d.caption == nullptr) {
      action = menu->addSeparator();
    } else if (d.level == 1 && std::string_view(d.name) == "Listenanzeige1") {
      submenu = menu->addMenu(Utf8(d.caption));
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
        action->setShortcutContext(Qt::WindowShortcut);
      }
      action->setCheckable(d.checkable);
      action->setChecked(d.checked);
    }
    action->setObjectName(name);
    if (d.hint != nullptr) action->setStatusTip(Utf8(d.hint));
    if (d.help_context >= 0) action->setProperty("helpContext", d.help_context);
    actions_[name] = action;
  }
  OnTriggered("Auswhlen1", &TForm1::Auswhlen1Click);
  OnTriggered("NeueDateianlegen1", &TForm1::NeueDateianlegen1Click);
  OnTriggered("ErsteKarte1", &TForm1::ErsteKarte1Click);
  OnTriggered("Zurckblttern1", &TForm1::Zurckblttern1Click);
  OnTriggered("Vorwrtsblttern1", &TForm1::Vorwrtsblttern1Click);
  OnTriggered("LetzteKarte1", &TForm1::LetzteKarte1Click);
  OnTriggered("Titelverzeichnis1", &TForm1::Titelverzeichnis1Click);
  OnTriggered("Bemerkung1", &TForm1::Bemerkung1Click);
  OnTriggered("Titel1", &TForm1::Titel1Click);
  OnTriggered("Autor1", &TForm1::Autor1Click);
  OnTriggered("Sachgebiet1", &TForm1::Sachgebiet1Click);
  OnTriggered("Inhalt1", &TForm1::Inhalt1Click);
  // "&Hilfe verwenden" has no handler: choosing it does nothing.

  // F10 opens the menu bar, as the status line promises ("Alt oder F10 = Menü"): the first
  // menu drops down with its first item highlighted, as after Alt and a menu's letter.
  auto* menu_key = new QShortcut(QKeySequence(Qt::Key_F10), this);
  menu_key->setObjectName(QStringLiteral("MenuKey"));
  connect(menu_key, &QShortcut::activated, this, [this] {
    QAction* first = menuBar()->actions().value(0);
    if (first == nullptr || first->menu() == nullptr) return;
    menuBar()->setActiveAction(first);
    for (QAction* item : first->menu()->actions()) {
      if (!item->isSeparator() && item->isVisible() && item->isEnabled()) {
        first->menu()->setActiveAction(item);
        break;
      }
    }
  });
}

QPushButton* TForm1::AddToolButton(const char* name, int x, const char* hint) {
  auto* button = new QPushButton(centralWidget());
  button->setObjectName(Utf8(name));
  button->setGeometry(x, 4, 30, 28);
  button->setIcon(ToolbarIcon(Utf8(name)));
  button->setIconSize(QSize(24, 24));
  button->setToolTip(Utf8(hint));
  button->setStatusTip(Utf8(hint));
  button->setAccessibleName(Utf8(hint));
  button->setFocusPolicy(Qt::TabFocus);
  return button;
}

void TForm1::BuildControls() {
  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("ClientArea"));
  client->setFixedSize(kClientWidth, kClientHeight);
  setCentralWidget(client);

  SpeedButton1 = new QPushButton(client);
  SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
  SpeedButton1->setFlat(true);
  SpeedButton1->setEnabled(false);
  SpeedButton1->setGeometry(0, 0, kClientWidth - 3, 36);
  SpeedButton1->setAccessibleName(QStringLiteral("Symbolleiste"));

  // Four groups with a gap between them: databases, clipboard, new/delete, paging.
  BitBtn3 = AddToolButton("BitBtn3", 6, "Legt eine neue Datenbank an.");
  BitBtn4 = AddToolButton("BitBtn4", 38, "Öffnet eine Musikdatenbank.");
  BitBtn6 = AddToolButton("BitBtn6", 84, "Schneidet markierten Text aus und kopiert diesen in die Zwischenablage.");
  BitBtn7 = AddToolButton("BitBtn7", 116, "Kopiert Text in die Zwischenablage.");
  BitBtn8 = AddToolButton("BitBtn8", 148, "Fügt Daten aus Zwischenablage ein.");
  BitBtn9 = AddToolButton("BitBtn9", 194, "Fügt einen neuen Datensatz/Titel ein.");
  BitBtn10 = AddToolButton("BitBtn10", 226, "Löscht den aktuellen Datensatz/Titel.");
  BitBtn11 = AddToolButton("BitBtn11", 272, "Blättert zum ersten Eintrag der Datenbank.");
  BitBtn12 = AddToolButton("BitBtn12", 304, "Blättert einen Datensatz vor.");
  BitBtn13 = AddToolButton("BitBtn13", 336, "Blättert zum nächsten Datensatz.");
  BitBtn14 = AddToolButton("BitBtn14", 368, "Blättert zum letzten Datensatz.");
  OnClicked(BitBtn3, &TForm1::BitBtn3Click);
  OnClicked(BitBtn4, &TForm1::BitBtn4Click);
  OnClicked(BitBtn11, &TForm1::BitBtn11Click);
  OnClicked(BitBtn12, &TForm1::BitBtn12Click);
  OnClicked(BitBtn13, &TForm1::BitBtn13Click);
  OnClicked(BitBtn14, &TForm1::BitBtn14Click);

  TabbedNotebook1 = new QTabWidget(client);
  TabbedNotebook1->setObjectName(QStringLiteral("TabbedNotebook1"));
  TabbedNotebook1->setGeometry(4, 40, kClientWidth - 8, 358);
  auto* page1 = new QWidget;
  page1->setObjectName(QStringLiteral("Stammdaten"));
  auto* page2 = new QWidget;
  page2->setObjectName(QStringLiteral("Titelverz"));
  TabbedNotebook1->addTab(page1, QStringLiteral("Stammdaten"));
  TabbedNotebook1->addTab(page2, QStringLiteral("Titelverz."));

  auto label = [&](QLabel*& l, const char* name, const char* text, int x, int y) {
    l = new QLabel(Utf8(text), page1);
    l->setObjectName(Utf8(name));
    l->move(x, y);
  };
  auto edit = [&](QLineEdit*& e, const char* name, const char* accessible, const char* hint, int x, int y, int w,
                  int max_length) {
    e = new QLineEdit(page1);
    e->setObjectName(Utf8(name));
    e->setGeometry(x, y, w, 22);
    if (max_length > 0) e->setMaxLength(max_length);
    e->setToolTip(Utf8(hint));
    e->setStatusTip(Utf8(hint));
    e->setAccessibleName(Utf8(accessible));
    e->setEnabled(false);
    e->installEventFilter(this);
  };
  auto combo = [&](QComboBox*& c, const char* name, const char* accessible, const char* hint, int x, int y, int w) {
    c = new QComboBox(page1);
    c->setObjectName(Utf8(name));
    MakeSuggestionComboBox(c);
    c->lineEdit()->setMaxLength(25);
    c->setGeometry(x, y, w, 24);
    c->setToolTip(Utf8(hint));
    c->setStatusTip(Utf8(hint));
    c->setAccessibleName(Utf8(accessible));
    c->setEnabled(false);
  };

  CheckBox1 = new QCheckBox(page1);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  CheckBox1->move(10, 14);
  CheckBox1->setEnabled(false);
  CheckBox1->setAccessibleName(QStringLiteral("Markiert"));

  label(Label1, "Label1", "Titel", 34, 16);
  edit(Edit1, "Edit1", "Titel", "Feld für den Titel der CD.", 130, 12, 470, 50);
  label(Label2, "Label2", "Herausgeber", 34, 48);
  edit(Edit2, "Edit2", "Herausgeber", "Feld für den Herausgeber.", 130, 44, 470, 50);
  label(Label3, "Label3", "Klassifizierung", 34, 80);
  combo(ComboBox1, "ComboBox1", "Klassifizierung", "Klassifizierung des Musiktitels.", 130, 76, 220);
  label(Label4, "Label4", "Bew.", 370, 80);
  combo(ComboBox2, "ComboBox2", "Bew.", "Feld für Ihre Bewertung.", 410, 76, 190);
  label(Label5, "Label5", "Jahr", 34, 112);
  edit(Edit3, "Edit3", "Jahr", "Feld für das Erscheinungsjahr.", 130, 108, 70, 0);
  label(Label6, "Label6", "Art", 34, 144);
  edit(Edit4, "Edit4", "Art", "Feld für die Art der Aufnahme.", 130, 140, 100, 0);
  label(Label7, "Label7", "Preis", 34, 176);
  edit(Edit5, "Edit5", "Preis", "Feld für den Preis der CD.", 130, 172, 100, 0);
  label(Label8, "Label8", "Gesamtdauer", 34, 208);
  edit(Edit6, "Edit6", "Gesamtdauer", "Feld für die Gesamtdauer des Musikträgers.", 130, 204, 100, 0);

  Memo1 = new QPlainTextEdit(page1);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setGeometry(260, 108, 340, 210);
  Memo1->setToolTip(Utf8("Feld für Kurzinfos (verliehen an etc.)"));
  Memo1->setStatusTip(Utf8("Feld für Kurzinfos (verliehen an etc.)"));
  Memo1->setAccessibleName(QStringLiteral("Bemerkung"));
  Memo1->setTabChangesFocus(true);
  Memo1->setEnabled(false);
  Memo1->installEventFilter(this);

  auto* bevel = new QFrame(page1);
  bevel->setObjectName(QStringLiteral("Bevel6"));
  bevel->setFrameShape(QFrame::HLine);
  bevel->setFrameShadow(QFrame::Sunken);
  bevel->setGeometry(10, 236, 240, 4);

  BitBtn1 = new QPushButton(QStringLiteral("OK"), page1);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
  BitBtn1->setGeometry(34, 250, 100, 28);
  BitBtn1->setToolTip(Utf8("Speichert die Änderung/Neuanlage."));
  BitBtn1->setStatusTip(Utf8("Speichert die Änderung/Neuanlage."));
  BitBtn1->setAccessibleName(QStringLiteral("OK"));
  BitBtn1->setDefault(true);
  BitBtn1->hide();
  BitBtn2 = new QPushButton(QStringLiteral("Abbruch"), page1);
  BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
  BitBtn2->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
  BitBtn2->setGeometry(34, 286, 100, 28);
  BitBtn2->setToolTip(Utf8("Bricht diese Funktion ab."));
  BitBtn2->setStatusTip(Utf8("Bricht diese Funktion ab."));
  BitBtn2->setAccessibleName(QStringLiteral("Abbruch"));
  BitBtn2->hide();

  // The tab order of the card fields follows the order of the card.
  QWidget::setTabOrder(Edit1, Edit2);
  QWidget::setTabOrder(Edit2, ComboBox1);
  QWidget::setTabOrder(ComboBox1, ComboBox2);
  QWidget::setTabOrder(ComboBox2, Edit3);
  QWidget::setTabOrder(Edit3, Edit4);
  QWidget::setTabOrder(Edit4, Edit5);
  QWidget::setTabOrder(Edit5, Edit6);
  QWidget::setTabOrder(Edit6, Memo1);
  QWidget::setTabOrder(Memo1, BitBtn1);
  QWidget::setTabOrder(BitBtn1, BitBtn2);

  StringGrid1 = new QTableWidget(1, 3, page2);
  StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
  StringGrid1->setAccessibleName(QStringLiteral("Titelverzeichnis"));
  StringGrid1->setGeometry(4, 4, kClientWidth - 20, 320);
  StringGrid1->verticalHeader()->hide();
  StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  StringGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
  StringGrid1->setShowGrid(true);
  // Tab and Shift+Tab leave the grid for the next control; the arrow keys move inside it.
  StringGrid1->setTabKeyNavigation(false);
  // Titel and Interpret share the grid's width; Zeit is as wide as a time needs.
  const int time_width = CellWidthFor(StringGrid1, QStringLiteral("00:00"));
  StretchFirstColumn(StringGrid1, {(ColumnAreaWidth(StringGrid1) - time_width) / 2, time_width});
  SetGridRowCount(2);

  auto* status = new QFrame(client);
  status->setObjectName(QStringLiteral("Bevel2"));
  status->setFrameShape(QFrame::Panel);
  status->setFrameShadow(QFrame::Sunken);
  status->setGeometry(4, 404, 480, 26);
  auto* counter_frame = new QFrame(client);
  counter_frame->setObjectName(QStringLiteral("Bevel3"));
  counter_frame->setFrameShape(QFrame::Panel);
  counter_frame->setFrameShadow(QFrame::Sunken);
  counter_frame->setGeometry(490, 404, 132, 26);
  for (const char* name : {"Bevel4", "Bevel5"}) {
    auto* line = new QFrame(client);
    line->setObjectName(Utf8(name));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(0, name[5] == '4' ? 36 : 400, kClientWidth, 3);
  }
  Label9 = new QLabel(Utf8("Alt oder F10 = Menü"), client);
  Label9->setObjectName(QStringLiteral("Label9"));
  Label9->setGeometry(10, 408, 470, 18);
  // The two status labels change their text: a screen reader reads it as their name (which
  // stays unset, so it follows the text) and hears their role as the description.
  Label9->setAccessibleDescription(QStringLiteral("Statuszeile"));
  Label10 = new QLabel(QStringLiteral("1/1"), client);
  Label10->setObjectName(QStringLiteral("Label10"));
  Label10->setGeometry(494, 408, 124, 18);
  Label10->setAlignment(Qt::AlignCenter);
  Label10->setToolTip(Utf8("Die aktuelle/gesamte Datensatzanzeige."));
  Label10->setStatusTip(Utf8("Die aktuelle/gesamte Datensatzanzeige."));
  Label10->setAccessibleDescription(QStringLiteral("Datensatzanzeige"));
}

void TForm1::OnTriggered(const char* action_name, void (TForm1::*handler)()) {
  connect(Action(Utf8(action_name)), &QAction::triggered, this, [this, handler] { Run([this, handler] { (this->*handler)(); }); });
}

void TForm1::OnTriggered(const char* action_name, std::function<void()> handler) {
  connect(Action(Utf8(action_name)), &QAction::triggered, this, [this, handler] { Run(handler); });
}

void TForm1::OnClicked(QPushButton* button, std::function<void()> handler) {
  connect(button, &QPushButton::clicked, this, [this, handler] { Run(handler); });
}

void TForm1::OnClicked(QPushButton* button, void (TForm1::*handler)()) {
  connect(button, &QPushButton::clicked, this, [this, handler] { Run([this, handler] { (this->*handler)(); }); });
}

void TForm1::Run(const std::function<void()>& command) {
  try {
    command();
  } catch (const musik::Cancelled&) {
    // Stopped in its progress dialog: the command has undone what it must, nothing to say.
    SetBusy(false);
  } catch (const musik::DatabaseBusy&) {
    ShowNotice(Utf8(musik::kDatabaseBusyNotice));
  } catch (const musik::IoError& e) {
    SetBusy(false);
    platform_.ShowError(this, QString::fromStdString(e.what()));
  } catch (const std::bad_alloc&) {
    SetBusy(false);
    platform_.ShowError(this, QStringLiteral("Nicht genügend Speicher"));
  } catch (const std::exception& e) {
    SetBusy(false);
    platform_.ShowError(this, QString::fromStdString(e.what()));
  }
}

QAction* TForm1::Action(const QString& name) const {
  const auto it = actions_.find(name);
  return it == actions_.end() ? nullptr : it->second;
}

void TForm1::SetEnabled(std::initializer_list<const char*> names, bool enabled) {
  for (const char* n : names) Action(Utf8(n))->setEnabled(enabled);
}

void TForm1::ShowNotice(const QString& text) {
  SetBusy(false);
  platform_.ShowNotice(this, text);
}

bool TForm1::AskQuestion(const QString& text) {
  SetBusy(false);
  return platform_.AskQuestion(this, text);
}

void TForm1::SetBusy(bool busy) { platform_.SetBusyCursor(busy); }

void TForm1::SetCommandsEnabled(bool enabled, const std::function<bool(unsigned needs)>& which) {
  for (const MenuDef& d : kMenus) {
    QAction* action = Action(Utf8(d.name));
    if (action->isSeparator() || action->menu() != nullptr) continue;
    if (which(d.needs)) action->setEnabled(enabled);
  }
}

void TForm1::DisableDatabaseCommands() {
  SetCommandsEnabled(false, [](unsigned needs) { return (needs & kDatabase) != 0; });
  for (QPushButton* b : {BitBtn6, BitBtn7, BitBtn8, BitBtn9, BitBtn10, BitBtn11, BitBtn12, BitBtn13, BitBtn14}) {
    b->setEnabled(false);
  }
}

void TForm1::EnableDatabaseCommands() {
  SetCommandsEnabled(true, [](unsigned needs) { return needs == kDatabase; });
  for (QPushButton* b : {BitBtn9, BitBtn13, BitBtn14}) b->setEnabled(true);
  SetCardCommandsEnabled(card_file_.HoldsCard);
}

void TForm1::SetCardCommandsEnabled(bool enabled) {
  SetCommandsEnabled(enabled, [](unsigned needs) { return needs == kCard; });
  BitBtn10->setEnabled(enabled);
}

void TForm1::DisableCommandsForCardEntry() {
  DisableDatabaseCommands();
  SetCommandsEnabled(false, [](unsigned needs) { return (needs & kInEntry) == 0; });
}

void TForm1::EnableCommandsAfterCardEntry() {
  EnableDatabaseCommands();
  SetCommandsEnabled(true, [](unsigned needs) { return needs == kNoDatabase; });
}

bool TForm1::OnTrackListPage() const {
  return TabbedNotebook1->tabText(TabbedNotebook1->currentIndex()) == QStringLiteral("Titelverz.");
}

// ---- Hints in the status line ----

void TForm1::ShowStatusText(const QString& text) { Label9->setText(text); }

bool TForm1::event(QEvent* e) {
  if (e->type() == QEvent::StatusTip) {
    QString hint = static_cast<QStatusTipEvent*>(e)->tip();
    // While a menu is open the status line belongs to it. A control that the dropped-down menu
    // covers under the mouse pointer clears its hint as the pointer leaves it; the menu's
    // highlighted item (or, with none, the menu itself) keeps its hint in the line.
    if (hint.isEmpty()) {
      if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        hint = menu->activeAction() != nullptr ? menu->activeAction()->statusTip() : menu->menuAction()->statusTip();
      }
    }
    ShowStatusText(hint);
    return true;
  }
  if (e->type() == QEvent::Show && !activated_) {
    activated_ = true;
    // The start-up restore runs once, right after the window is first shown. It does not wait
    // for the window to become active: without a window manager, or with focus-stealing
    // prevention, that may never happen.
    QTimer::singleShot(0, this, [this] { Run([this] { settings_->FormActivate(); }); });
  }
  return QMainWindow::event(e);
}

bool TForm1::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::FocusIn) {
    // The clipboard buttons work on the card field that last received the focus.
    if (clipboard_) clipboard_->FieldEntered(watched);
  } else if (e->type() == QEvent::KeyPress && qobject_cast<QMenu*>(watched) != nullptr) {
    // F1 on a highlighted menu item opens the help at that item's context.
    auto* key = static_cast<QKeyEvent*>(e);
    auto* menu = static_cast<QMenu*>(watched);
    if (key->key() == Qt::Key_F1 && menu->activeAction() != nullptr) {
      const QVariant context = menu->activeAction()->property("helpContext");
      if (context.isValid()) {
        for (QWidget* w = QApplication::activePopupWidget(); w != nullptr; w = QApplication::activePopupWidget()) {
          w->close();
        }
        platform_.ShowHelp(this, HelpFile, context.toInt());
        return true;
      }
    }
  }
  return QMainWindow::eventFilter(watched, e);
}

void TForm1::Inhalt1Click() {
  HelpFile = QStringLiteral("musik.hlp");
  platform_.ShowHelp(this, HelpFile, 0);
}

// ---- Card fields ----

std::array<QWidget*, musik::kCardFieldCount> TForm1::CardFieldControls() const {
  return {Edit1, Edit2, ComboBox1, ComboBox2, Edit3, Edit4, Edit5, Edit6, Memo1};
}

QString TForm1::FieldText(musik::CardField field) const {
  QWidget* w = CardFieldControls()[static_cast<std::size_t>(field)];
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
  if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
  return static_cast<QPlainTextEdit*>(w)->toPlainText();
}

void TForm1::SetFieldText(musik::CardField field, const QString& text) {
  // A shown field starts at its first character (a single-line field puts its cursor at the
  // end of a new text and so shows a long text's end), the memo at its first line.
  QWidget* w = CardFieldControls()[static_cast<std::size_t>(field)];
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    e->setText(text);
    e->home(false);
  } else if (auto* c = qobject_cast<QComboBox*>(w)) {
    c->setEditText(text);
    c->lineEdit()->home(false);
  } else {
    auto* memo = static_cast<QPlainTextEdit*>(w);
    memo->setPlainText(text);
    memo->moveCursor(QTextCursor::Start);
    memo->verticalScrollBar()->setValue(0);
  }
}

std::array<std::string, musik::kCardFieldCount> TForm1::StoredFieldTexts() const {
  std::array<std::string, musik::kCardFieldCount> texts;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const auto field = static_cast<musik::CardField>(i);
    texts[i] = field == musik::CardField::Bemerkung ? StoredFromMemoText(FieldText(field)) : ToCp1252(FieldText(field));
  }
  return texts;
}

void TForm1::ClearCardFields() {
  for (std::size_t i = 0; i < musik::kCardFieldCount; ++i) SetFieldText(static_cast<musik::CardField>(i), QString());
}

// ---- The track grid: grid row 0 is the heading row, rows 1.. the tracks ----

int TForm1::GridRowCount() const { return StringGrid1->rowCount() + 1; }

void TForm1::SetGridRowCount(int rows) {
  rows = std::clamp(rows, 2, static_cast<int>(grid_cells_.size()));
  StringGrid1->setRowCount(rows - 1);
  for (int r = 1; r < rows; ++r) {
    for (int c = 0; c < 3; ++c) {
      QTableWidgetItem* item = StringGrid1->item(r - 1, c);
      if (item == nullptr) {
        StringGrid1->setItem(r - 1, c, new QTableWidgetItem(grid_cells_[r][c]));
      } else if (item->text() != grid_cells_[r][c]) {
        item->setText(grid_cells_[r][c]);
      }
    }
  }
}

void TForm1::SetGridCell(int row, int column, const QString& text) {
  grid_cells_[row][column] = text;
  if (row == 0) {
    StringGrid1->setHorizontalHeaderItem(column, new QTableWidgetItem(text));
  } else if (row < GridRowCount()) {
    QTableWidgetItem* item = StringGrid1->item(row - 1, column);
    if (item == nullptr) {
      StringGrid1->setItem(row - 1, column, new QTableWidgetItem(text));
    } else {
      item->setText(text);
    }
  }
}

QString TForm1::GridCell(int row, int column) const { return grid_cells_[row][column]; }

void TForm1::SetGridTrack(int row, const musik::Track& track) {
  SetGridCell(row, 0, FromCp1252(track.titel));
  SetGridCell(row, 1, FromCp1252(track.interpret));
  SetGridCell(row, 2, FromCp1252(track.zeit));
}

void TForm1::FillTrackGrid(bool correct_row_count) {
  for (int r = 1; r <= musik::TrackListRecord::kMaxRows; ++r) {
    for (int c = 0; c < 3; ++c) SetGridCell(r, c, QString());
  }
  int rows = 2;
  SetGridRowCount(rows);
  for (int r = 1; r <= card_file_.HeldTracks.row_count; ++r) {
    SetGridTrack(r, card_file_.HeldTracks.row(r));
    SetGridRowCount(++rows);
  }
  if (correct_row_count && card_file_.HeldTracks.row_count > 0) SetGridRowCount(card_file_.HeldTracks.row_count + 1);
}

// ---- Showing the current card and paging ----

void TForm1::ShowCurrentCard() {
  SetBusy(true);
  card_file_.LastIndexBuffer = musik::ReadLastIndex(card_file_.Database);
  if (card_file_.LastIndexBuffer < 0) {
    ShowEmptyDatabase();
    return;
  }
  if (card_file_.CurrentPosition > card_file_.LastIndexBuffer) {
    card_file_.CurrentPosition = card_file_.CurrentPosition - 1;
    SetBusy(false);
    ShowNotice(QStringLiteral("Letzten Eintrag erreicht."));
    return;
  }
  for (QPushButton* b : {BitBtn11, BitBtn12, BitBtn13, BitBtn14}) b->setEnabled(true);
  if (card_file_.CurrentPosition > 0) {
    BitBtn11->setEnabled(true);
    BitBtn12->setEnabled(true);
    SetEnabled({"Vorwrtsblttern1", "Zurckblttern1", "ErsteKarte1", "LetzteKarte1"}, true);
  } else {
    BitBtn11->setEnabled(false);
    BitBtn12->setEnabled(false);
    SetEnabled({"ErsteKarte1", "Zurckblttern1"}, false);
  }
  const bool at_end = card_file_.CurrentPosition == card_file_.LastIndexBuffer;
  BitBtn13->setEnabled(!at_end);
  BitBtn14->setEnabled(!at_end);
  SetEnabled({"Vorwrtsblttern1", "LetzteKarte1"}, !at_end);
  Label10->setText(QString::number(static_cast<qint64>(card_file_.CurrentPosition) + 1) + QStringLiteral("/") +
                   QString::number(static_cast<qint64>(card_file_.LastIndexBuffer) + 1));

  card_file_.HeldEntry = musik::ReadIndexEntry(card_file_.Database, card_file_.CurrentPosition);
  card_file_.HeldCard = musik::ReadCard(card_file_.Database, card_file_.HeldEntry.record_number);
  ClearCardFields();
  CheckBox1->setChecked(card_file_.HeldCard.marked != 0);
  for (std::size_t i = 0; i < musik::kCardFieldCount; ++i) {
    const auto field = static_cast<musik::CardField>(i);
    SetFieldText(field, field == musik::CardField::Bemerkung ? MemoTextFromStored(card_file_.HeldCard[field])
                                                             : FromCp1252(card_file_.HeldCard[field]));
  }
  card_file_.HeldTracks = musik::ReadTrackList(card_file_.Database, card_file_.HeldEntry.record_number);
  FillTrackGrid(true);
  card_file_.HoldsCard = true;
  SetCardCommandsEnabled(true);
  SetBusy(false);
}

void TForm1::ShowEmptyDatabase() {
  card_file_.CurrentPosition = 0;
  card_file_.HeldEntry = {};
  card_file_.HeldCard = {};
  card_file_.HeldTracks = {};
  ClearCardFields();
  CheckBox1->setChecked(false);
  FillTrackGrid(true);
  for (QPushButton* b : {BitBtn11, BitBtn12, BitBtn13, BitBtn14}) b->setEnabled(false);
  SetEnabled({"Vorwrtsblttern1", "Zurckblttern1", "ErsteKarte1", "LetzteKarte1"}, false);
  Label10->setText(QStringLiteral("0/0"));
  card_file_.HoldsCard = false;
  SetCardCommandsEnabled(false);
  SetBusy(false);
}

void TForm1::ShowStoredMark(int32_t last_index) {
  if (card_file_.CurrentPosition > last_index) return;
  card_file_.HeldCard.marked = musik::StoredMark(card_file_.Database, card_file_.CurrentPosition);
  ShowMark(card_file_.HeldCard.marked != 0);
}

void TForm1::ShowMark(bool marked) { CheckBox1->setChecked(marked); }

void TForm1::BitBtn11Click() {
  card_file_.CurrentPosition = 0;
  ShowCurrentCard();
}
void TForm1::ErsteKarte1Click() { BitBtn11Click(); }

void TForm1::BitBtn12Click() {
  card_file_.CurrentPosition = card_file_.CurrentPosition - 1;
  ShowCurrentCard();
}
void TForm1::Zurckblttern1Click() { BitBtn12Click(); }

void TForm1::BitBtn13Click() {
  card_file_.CurrentPosition = card_file_.CurrentPosition + 1;
  ShowCurrentCard();
}
void TForm1::Vorwrtsblttern1Click() { BitBtn13Click(); }

void TForm1::BitBtn14Click() {
  card_file_.CurrentPosition = musik::ReadLastIndex(card_file_.Database);
  ShowCurrentCard();
}
void TForm1::LetzteKarte1Click() { BitBtn14Click(); }

void TForm1::Titelverzeichnis1Click() { TabbedNotebook1->setCurrentIndex(0); }
void TForm1::Bemerkung1Click() { TabbedNotebook1->setCurrentIndex(1); }

void TForm1::JumpTo(QWidget* field) {
  // The fields take input only during card entry; outside it a jump does nothing.
  if (!field->isEnabled()) return;
  TabbedNotebook1->setCurrentIndex(0);
  field->setFocus();
}
void TForm1::Titel1Click() { JumpTo(Edit1); }
void TForm1::Autor1Click() { JumpTo(Edit2); }
void TForm1::Sachgebiet1Click() { JumpTo(Memo1); }

// ---- Naming and opening a database ----

void TForm1::SetDatabasePaths(const std::string& mus_path) {
  card_file_.Open(mus_path);
  setWindowTitle(PathToQString(mus_path) + Utf8(kProgramTitle));
}

void TForm1::NameNewDatabase(bool clear_fields) {
  const std::optional<musik::CardDatabase> target =
      ChooseTargetDatabase(platform_, this, card_file_.Database, OpenDatabaseTarget::kAllowed);
  if (!target) return;
  SetDatabasePaths(target->mus);
  EnableDatabaseCommands();
  // A name without files has no card to show: nothing of the last database stays on screen,
  // and paging stays off until the first card is saved.
  if (musik::IsNewDatabase(card_file_.Database)) {
    ShowEmptyDatabase();
    return;
  }
  if (!clear_fields) return;
  ClearCardFields();
  card_file_.CurrentPosition = 0;
}

void TForm1::NeueDateianlegen1Click() { NameNewDatabase(true); }
void TForm1::BitBtn3Click() { NameNewDatabase(false); }

void TForm1::OpenDatabase() {
  const std::optional<QString> chosen = platform_.GetOpenFileName(this, Utf8("Musikdatenbanken (*.MUS *.mus)"));
  if (!chosen || chosen->isEmpty()) return;
  SetDatabasePaths(musik::OpenDatabasePath(PathFromQString(*chosen)));
  EnableDatabaseCommands();
  card_file_.CurrentPosition = 0;
  ShowCurrentCard();
}

void TForm1::Auswhlen1Click() { OpenDatabase(); }
void TForm1::BitBtn4Click() { OpenDatabase(); }
