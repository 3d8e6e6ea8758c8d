#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QTextDocument>

#include "window/help_viewer_ui.h"
#include "support/form_fixture_ui.h"

namespace musik::testing {
namespace {

using HelpTopicsTest = FormTest;

// The text of a help page as the viewer shows it, without markup.
QString TopicText(int context) {
  QFile file(QLatin1Char(':') + HelpTopicUrl(context).path());
  if (!file.open(QIODevice::ReadOnly)) return QString();
  QTextDocument doc;
  doc.setHtml(QString::fromUtf8(file.readAll()));
  return doc.toPlainText().simplified();
}

// Every menu item is described on the help page of its help context, by its caption; the
// items of "&Hilfe", which have none, on the contents page.
TEST_F(HelpTopicsTest, EveryMenuItemIsDescribedOnThePageOfItsContext) {
  int checked = 0;
  for (QAction* action : form->findChildren<QAction*>()) {
    if (action->isSeparator() || action->text().isEmpty() || action->objectName().isEmpty()) continue;
    const QVariant context = action->property("helpContext");
    const int page = context.isValid() ? context.toInt() : 0;
    QString caption = action->text().section(QChar('\t'), 0, 0);
    caption.remove(QChar('&'));
    EXPECT_TRUE(TopicText(page).contains(caption))
        << "page " << page << " lacks " << caption.toStdString() << " (" << action->objectName().toStdString() << ")";
    ++checked;
  }
  EXPECT_GT(checked, 80);
}

}  // namespace
}  // namespace musik::testing
