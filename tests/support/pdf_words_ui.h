// The words of a PDF file with their boxes, as `pdftotext -bbox` reads them, for tests of
// printed output.
#pragma once

#include <QString>
#include <string>
#include <vector>

namespace musik::testing {

// A word of a PDF page, in points from the page's top left corner; pages count from 1.
struct Word {
  int page;
  double x0, y0, x1, y1;
  QString text;
};

std::vector<Word> PdfWords(const std::string& pdf);

// The first word from `from` on that reads `text`; null when there is none.
const Word* Find(const std::vector<Word>& words, const QString& text, std::size_t from = 0);

}  // namespace musik::testing
