#include "window/help_viewer_ui.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QWindow>

#include "window/resources_ui.h"

namespace {

const QString kContentsPage = QStringLiteral("qrc:/help/index.html");

// The one help window: the page browser and the buttons Inhalt, Zurück, Vorwärts, Schließen.
// It has no parent, so no dialog hides or deletes it, and an open help window does not keep
// the program running once the main window is closed.
class HelpWindow : public QDialog {
 public:
  HelpWindow() {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Hilfe - Klangora Musik"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowModality(Qt::NonModal);
    resize(620, 520);

    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("HelpBrowser"));
    browser_->setOpenLinks(true);
    browser_->setOpenExternalLinks(false);

    auto* contents = AddButton(QStringLiteral("ContentsButton"), QStringLiteral("&Inhalt"));
    auto* back = AddButton(QStringLiteral("BackButton"), QStringLiteral("&Zurück"));
    auto* forward = AddButton(QStringLiteral("ForwardButton"), QStringLiteral("&Vorwärts"));
    auto* close_button = AddButton(QStringLiteral("CloseButton"), QStringLiteral("&Schließen"));
    back->setEnabled(false);
    forward->setEnabled(false);

    connect(contents, &QPushButton::clicked, this, [this] { browser_->setSource(QUrl(kContentsPage)); });
    connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward, &QPushButton::clicked, browser_, &QTextBrowser::forward);
    connect(close_button, &QPushButton::clicked, this, &QDialog::close);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QPushButton::setEnabled);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {contents, back, forward}) buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(close_button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(browser_);
    layout->addLayout(buttons);
  }

  // The page takes the keys, so that the arrow and page keys scroll it at once.
  void ShowPage(const QUrl& url) {
    browser_->setSource(url);
    browser_->setFocus();
  }

 private:
  QPushButton* AddButton(const QString& name, const QString& caption) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
  }

  QTextBrowser* browser_ = nullptr;
};

QPointer<HelpWindow> the_help_window;

}  // namespace

QUrl HelpTopicUrl(int context) {
  LoadResources();
  if (context != 0) {
    const QString page = QStringLiteral("/help/%1.html").arg(context);
    if (QFile::exists(QLatin1Char(':') + page)) return QUrl(QStringLiteral("qrc:") + page);
  }
  return QUrl(kContentsPage);
}

void ShowHelpWindow(int context) {
  const QUrl page = HelpTopicUrl(context);
  if (the_help_window.isNull()) the_help_window = new HelpWindow;
  the_help_window->ShowPage(page);
  the_help_window->show();
  // While a modal dialog runs, Qt takes input only in that dialog and in the windows it owns;
  // the help window asked for from it is made its transient window, so that it scrolls and
  // closes. Asked for from the main window, it belongs to no window.
  QWidget* modal = QApplication::activeModalWidget();
  the_help_window->windowHandle()->setTransientParent(modal != nullptr ? modal->windowHandle() : nullptr);
  the_help_window->raise();
  the_help_window->activateWindow();
}
