/*
 * Runs pdftotext and picks the page starts and the words out of its output with one regular
 * expression, in output order.
 */
#include "support/pdf_words_ui.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>

namespace musik::testing {

std::vector<Word> PdfWords(const std::string& pdf) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QString::fromStdString(pdf), QStringLiteral("-")});
  EXPECT_TRUE(p.waitForFinished(60000));
  const QString html = QString::fromUtf8(p.readAllStandardOutput());
  static const QRegularExpression re(QString::fromLatin1(
      R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
  std::vector<Word> words;
  int page = 0;
  for (auto it = re.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    // A page tag matches the first alternative, which captures nothing. It only raises the count,
    // so words after the second tag get page 2.
    if (m.captured(0).startsWith(QStringLiteral("<page"))) {
      ++page;
      continue;
    }
    words.push_back({page, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                     m.captured(4).toDouble(), m.captured(5)});
  }
  return words;
}

// The pointer refers into `words` and holds only while that vector lives unchanged. Passing a
// later `from` finds a repeated text.
const Word* Find(const std::vector<Word>& words, const QString& text, std::size_t from) {
  for (std::size_t i = from; i < words.size(); ++i) {
    if (words[i].text == text) return &words[i];
  }
  return nullptr;
}

}  // namespace musik::testing
