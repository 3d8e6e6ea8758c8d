// Window tests of the tool-bar pictures and of the help pages and help window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTextBrowser>
#include <QTextDocument>
#include <QStyle>
#include <QWidget>

#include "window/help_viewer_ui.h"
#include "window/toolbar_icons_ui.h"
#include "cards/track_dialog_ui.h"
#include "lists/list_dialog_ui.h"

namespace {

// The names ToolbarIcon has to know. BitBtn5 is absent, and UnknownNameGivesNoPicture relies on
// that name having no picture.
const char* const kButtons[] = {"BitBtn3",  "BitBtn4",  "BitBtn6",  "BitBtn7",
                                "BitBtn8",  "BitBtn9",  "BitBtn10", "BitBtn11",
                                "BitBtn12", "BitBtn13", "BitBtn14"};

// The topic pages. Context 0 is left out because it leads to the contents page, which the link
// test adds by itself.
const int kContexts[] = {100, 101, 102, 200, 300, 400, 500, 600, 700, 800};

// Draws the icon at 24 by 24 and brings it into one pixel format, so that two pictures can be
// compared as whole images and read pixel by pixel as ARGB.
QImage Picture(const QString& name, QIcon::Mode mode = QIcon::Normal) {
  return ToolbarIcon(name).pixmap(QSize(24, 24), mode).toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST(ToolbarIcons, EveryButtonHasAVisiblePictureOfSeveralColours) {
  for (const char* name : kButtons) {
    SCOPED_TRACE(name);
    const QImage image = Picture(name);
    ASSERT_EQ(image.size(), QSize(24, 24));
    int painted = 0;
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QRgb pixel = image.pixel(x, y);
        if (qAlpha(pixel) == 0) continue;
        ++painted;
        // Just fully opaque pixels count as colours: a QRgb value includes the alpha, so one
        // colour at several strengths along a soft edge would pass for several colours.
        if (qAlpha(pixel) == 255) colours.insert(pixel);
      }
    }
    EXPECT_GE(painted, 60);
    EXPECT_GE(colours.size(), 2);
  }
}

// The "Hilfe" buttons show a white question mark on a blue disc, not the platform's own help
// picture (drawn as four red corners by the style in use).
TEST(ToolbarIcons, HelpButtonsShowTheQuestionMark) {
  TBtnBottomDlg5 list(nullptr);
  TBtnBottomDlg2 track(nullptr);
  const QImage standard = QApplication::style()
                              ->standardIcon(QStyle::SP_DialogHelpButton)
                              .pixmap(QSize(24, 24))
                              .toImage()
                              .convertToFormat(QImage::Format_ARGB32);
  for (QPushButton* button : {list.HelpBtn, track.HelpBtn}) {
    SCOPED_TRACE(button->window()->objectName().toStdString());
    const QImage image = button->icon().pixmap(QSize(24, 24)).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(24, 24));
    EXPECT_NE(image, standard);
    int blue = 0;
    int white = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = QColor::fromRgba(image.pixel(x, y));
        if (c.alpha() < 255) continue;
        // The two tests exclude each other: blue needs red below 100, white needs red above 240.
        // Blended pixels between disc and mark may fall in neither count.
        if (c.blue() > 150 && c.red() < 100) ++blue;
        if (c.red() > 240 && c.green() > 240 && c.blue() > 240) ++white;
      }
    }
    EXPECT_GE(blue, 150);
    EXPECT_GE(white, 20);
    // The question mark's dot lies in the middle column, below the bow.
    EXPECT_GT(QColor::fromRgba(image.pixel(12, 18)).lightness(), 200);
  }
}

TEST(ToolbarIcons, PicturesDifferFromEachOther) {
  for (const char* a : kButtons) {
    for (const char* b : kButtons) {
      if (QString(a) == QString(b)) continue;
      EXPECT_NE(Picture(a), Picture(b)) << a << " and " << b;
    }
  }
}

TEST(ToolbarIcons, DisabledPictureLooksDifferent) {
  for (const char* name : kButtons) {
    SCOPED_TRACE(name);
    const QImage disabled = Picture(name, QIcon::Disabled);
    // A null image would pass both checks that follow, since it differs from the normal picture
    // and has no pixel to count.
    ASSERT_FALSE(disabled.isNull());
    EXPECT_NE(disabled, Picture(name));
    // The disabled look drops the colour: its opaque pixels are (nearly) grey.
    int coloured = 0;
    for (int y = 0; y < disabled.height(); ++y) {
      for (int x = 0; x < disabled.width(); ++x) {
        const QColor c = QColor::fromRgba(disabled.pixel(x, y));
        // Saturation runs from 0 to 255, so 60 leaves room for slightly tinted greys. Partly
        // transparent pixels are counted too; just the wholly transparent ones are left out.
        if (c.alpha() > 0 && c.hsvSaturation() > 60) ++coloured;
      }
    }
    EXPECT_EQ(coloured, 0);
  }
}

TEST(ToolbarIcons, UnknownNameGivesNoPicture) {
  EXPECT_TRUE(ToolbarIcon("BitBtn5").isNull());
  EXPECT_TRUE(ToolbarIcon("").isNull());
  // The lookup is case-sensitive: BitBtn3 has a picture, bitbtn3 has none.
  EXPECT_TRUE(ToolbarIcon("bitbtn3").isNull());
}

// Turns the URL into a resource path: qrc:/help/300.html has the path /help/300.html, which
// becomes :/help/300.html. A page that cannot be opened gives an empty string, so a search for
// text in it fails.
QString PageText(const QUrl& url) {
  QFile file(QLatin1Char(':') + url.path());
  if (!file.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(file.readAll());
}

TEST(HelpPages, EveryContextHasItsOwnPage) {
  EXPECT_EQ(HelpTopicUrl(0), QUrl("qrc:/help/index.html"));
  for (int context : kContexts) {
    SCOPED_TRACE(context);
    const QUrl url = HelpTopicUrl(context);
    EXPECT_EQ(url, QUrl(QString("qrc:/help/%1.html").arg(context)));
    const QString text = PageText(url);
    EXPECT_TRUE(text.contains("<meta charset=\"utf-8\">"));
    EXPECT_TRUE(text.contains("href=\"index.html\""));  // the way back to the contents
  }
}

TEST(HelpPages, UnknownContextFallsBackToTheContents) {
  // 150 lies between two known contexts and still leads to the contents: an unknown number is not
  // rounded to a neighbouring topic.
  for (int context : {999, 1, 150, -1}) EXPECT_EQ(HelpTopicUrl(context), QUrl("qrc:/help/index.html"));
}

TEST(HelpPages, LinksLeadToExistingPages) {
  // Captures the target up to a quote or #, so 300.html#suche gives 300.html. A link that starts
  // with # stays on its page and does not match, since at least one character must come first.
  const QRegularExpression href("href=\"([^\"#]+)");
  QSet<QString> linked_from_index;
  for (int context : {0, 100, 101, 102, 200, 300, 400, 500, 600, 700, 800}) {
    const QString text = PageText(HelpTopicUrl(context));
    for (const QRegularExpressionMatch& m : href.globalMatch(text)) {
      const QString target = m.captured(1);
      EXPECT_TRUE(QFile::exists(":/help/" + target)) << context << " links to " << target.toStdString();
      // Links of the contents page are kept apart, because the last check asks that each topic can
      // be reached from there directly.
      if (context == 0) linked_from_index.insert(target);
    }
  }
  for (int context : kContexts) EXPECT_TRUE(linked_from_index.contains(QString("%1.html").arg(context))) << context;
}

// Menu captions (without the access-key ampersand), short-cuts and notions each page must name.
struct PageContent {
  int context;
  std::vector<const char*> texts;
};

TEST(HelpPages, PagesNameTheirCommands) {
  const PageContent pages[] = {
      {0, {".MUS", ".IDX", ".TAG", ".DAT", "Titelverzeichnis", "Herausgeber", "Klassifizierung",
           "Bewertung", "Gesamtdauer", "Bemerkung", "markiert", "OK", "Abbruch", "Titelreihenfolge"}},
      {100, {"Auswählen...", "F3", "Neue Datei anlegen", "Verzeichnis...", "Löschen...", "Info...",
             "Kalender...", "Umsch+F6", "Beenden", "Alt+F4", "Wollen Sie Klangora Musik beenden?"}},
      {101, {"Auswählen...", "F3", "Musikdatenbanken", "musik repair"}},
      {102, {"Neue Datei anlegen", "Auswählen...", "an der ersten Karte"}},
      {200, {"Editieren...", "F2", "Neu einfügen...", "F4", "F8", "Wiederherstellen...", "Duplizieren...",
             "Stammdaten", "F6", "F7", "Strg+T", "Strg+H", "Strg+B", " (DUPLIKAT)"}},
      {300, {"nach Titel suchen...", "Strg+F1", "Strg+F10", "in gesamter Karte suchen...", "UND", "ODER",
             "Weiter suchen?", "Vorwärts blättern", "Strg+V", "Strg+Z", "Nächste markierte"}},
      {400, {"Liste aller Karten...", "Umsch+F1", "Liste einer Art...", "Umsch+F5", "Gehe zu", "Fertig"}},
      {500, {"Markiere Karte", "Strg+M", "Karte nicht markieren", "Strg+K", "Markierungen invertieren...",
             "Lösche markierte Karten...", "Markierte Karten in Datei..."}},
      {600, {"Karteikarte", "Alle Karten drucken", "alle Markierten drucken", "Liste der markierten...",
             "Alle eines Suchbegriffs.", "Cassetteneinlage...", "Druckerfehler!"}},
      {700, {"CD-Player...", "Play", "Pause", "Stop", "Eject"}},
      {800, {"Listenanzeige...", "Titel, Herausgeber, Art", "Statuszeile...", "Farbe...",
             "Interpret übernehmen...", "Drucker einstellen...", "zavur20.pro"}},
  };
  for (const PageContent& page : pages) {
    // What the reader sees: the rendered text, with line breaks of the source collapsed.
    QTextDocument document;
    // Tags inside a phrase and character entities would break a search in the page source; setHtml
    // resolves both.
    document.setHtml(PageText(HelpTopicUrl(page.context)));
    const QString text = document.toPlainText();
    for (const char* wanted : page.texts) {
      EXPECT_TRUE(text.contains(QString::fromUtf8(wanted))) << page.context << " lacks " << wanted;
    }
  }
}

// Looks among the top-level widgets by object name. Hidden windows do not count, so a closed one
// is not found even if its object still exists. With several open, the last one found is returned
// and count tells how many there are.
QWidget* FindHelpWindow(int* count = nullptr) {
  QWidget* found = nullptr;
  int n = 0;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == "HelpWindow" && w->isVisible()) {
      found = w;
      ++n;
    }
  }
  if (count != nullptr) *count = n;
  return found;
}

void CloseHelpWindow() {
  if (QWidget* window = FindHelpWindow()) window->close();
  // Runs pending deleteLater calls at once; without an event loop the object of a closed window
  // could linger into the next test.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Delivers press and release straight to the target, so neither the focus nor an active window is
// needed. sendEvent handles the event before it returns, and the caller can check the result in
// the next line.
void Key(QWidget* target, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(target, &release);
}

class HelpWindowTest : public ::testing::Test {
 protected:
  // Runs after a failed assertion too, so a window left open by one test cannot be found by the
  // next.
  void TearDown() override { CloseHelpWindow(); }
};

TEST_F(HelpWindowTest, ShowsTheTopicOfTheContext) {
  ShowHelpWindow(300);
  QWidget* window = FindHelpWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Hilfe - Klangora Musik"));
  EXPECT_FALSE(window->isModal());
  auto* browser = window->findChild<QTextBrowser*>("HelpBrowser");
  ASSERT_NE(browser, nullptr);
  EXPECT_EQ(browser->source(), QUrl("qrc:/help/300.html"));
  const QString text = browser->toPlainText();
  EXPECT_TRUE(text.contains("Suchen"));
  EXPECT_TRUE(text.contains("ODER"));
  EXPECT_TRUE(text.contains("Vorwärts blättern"));  // umlauts arrive as written
}

TEST_F(HelpWindowTest, UnknownContextShowsTheContents) {
  ShowHelpWindow(999);
  QWidget* window = FindHelpWindow();
  ASSERT_NE(window, nullptr);
  auto* browser = window->findChild<QTextBrowser*>("HelpBrowser");
  EXPECT_EQ(browser->source(), QUrl("qrc:/help/index.html"));
  EXPECT_TRUE(browser->toPlainText().contains("Titelverzeichnis"));
}

TEST_F(HelpWindowTest, SecondCallReusesTheWindow) {
  ShowHelpWindow(300);
  QWidget* first = FindHelpWindow();
  ShowHelpWindow(700);
  int count = 0;
  QWidget* second = FindHelpWindow(&count);
  // Comparing the pointers alone would not do: a second visible window could exist beside the
  // first, which the count rules out.
  EXPECT_EQ(count, 1);
  EXPECT_EQ(first, second);
  auto* browser = second->findChild<QTextBrowser*>("HelpBrowser");
  EXPECT_EQ(browser->source(), QUrl("qrc:/help/700.html"));
  EXPECT_TRUE(browser->toPlainText().contains("CD-Player"));
}

TEST_F(HelpWindowTest, LinksButtonsAndContentsNavigate) {
  ShowHelpWindow(300);
  QWidget* window = FindHelpWindow();
  ASSERT_NE(window, nullptr);
  auto* browser = window->findChild<QTextBrowser*>("HelpBrowser");
  auto* contents = window->findChild<QPushButton*>("ContentsButton");
  auto* back = window->findChild<QPushButton*>("BackButton");
  ASSERT_NE(contents, nullptr);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(contents->text().remove('&'), "Inhalt");

  // Follow the first link of the topic page ("Inhalt") from the keyboard.
  Key(browser, Qt::Key_Tab);
  // Tab marks the first link and Return follows it. The expected target thus depends on the order
  // of the links in the page, and a new link placed before it changes the result.
  Key(browser, Qt::Key_Return);
  EXPECT_EQ(browser->source(), QUrl("qrc:/help/index.html"));
  // The first link of the contents page leads to the Datei topic.
  Key(browser, Qt::Key_Tab);
  Key(browser, Qt::Key_Return);
  EXPECT_EQ(browser->source(), QUrl("qrc:/help/100.html"));
  EXPECT_TRUE(back->isEnabled());
  // The history is now 300, index, 100, so one step back leads to the contents and not to the
  // topic the window was opened with.
  back->click();
  EXPECT_EQ(browser->source(), QUrl("qrc:/help/index.html"));

  // This call reuses the open window, so the browser and button pointers fetched above stay valid.
  ShowHelpWindow(500);
  contents->click();
  EXPECT_EQ(browser->source(), QUrl("qrc:/help/index.html"));
}

TEST_F(HelpWindowTest, ClosedWindowOpensAgain) {
  ShowHelpWindow(100);
  CloseHelpWindow();
  EXPECT_EQ(FindHelpWindow(), nullptr);
  ShowHelpWindow(200);
  QWidget* window = FindHelpWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->findChild<QTextBrowser*>("HelpBrowser")->source(), QUrl("qrc:/help/200.html"));
}

}  // namespace
