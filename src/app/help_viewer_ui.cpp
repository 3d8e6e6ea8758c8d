#include "app/help_viewer_ui.h"

#include <QDialog>
#include <QFile>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "app/resources_ui.h"

namespace {

const QString kContentsPage = QStringLiteral("qrc:/help/index.html");

// The one help window: the page browser and the buttons Inhalt, Zurück, Vorwärts, Schließen.
class HelpWindow : public QDialog {
 public:
  explicit HelpWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("HelpWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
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

  void ShowPage(const QUrl& url) { browser_->setSource(url); }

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

void ShowHelpWindow(QWidget* parent, const QString& help_file, int context) {
  const QUrl page = HelpTopicUrl(context);
  if (the_help_window.isNull()) the_help_window = new HelpWindow(parent);
  the_help_window->setWindowTitle(QStringLiteral("Hilfe - ") + help_file);
  the_help_window->ShowPage(page);
  the_help_window->show();
  the_help_window->raise();
  the_help_window->activateWindow();
}
