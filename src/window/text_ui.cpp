/*
 * Converts text character by character between code page 1252 bytes and QString; the memo
 * functions build on this and exchange the line breaks as well. Paths go through QFile's file-name
 * encoding instead, so characters outside code page 1252 are not lost to it.
 */
#include "window/text_ui.h"

#include <QFile>

#include "store/cp1252.h"

QString FromCp1252(std::string_view bytes) {
  QString out;
  out.reserve(static_cast<qsizetype>(bytes.size()));
  for (char c : bytes) out.append(QChar(static_cast<char16_t>(musik::Cp1252ToUnicode(static_cast<unsigned char>(c)))));
  return out;
}

std::string ToCp1252(const QString& text) {
  std::string out;
  out.reserve(static_cast<std::size_t>(text.size()));
  // By code point, so that a character beyond U+FFFF (a surrogate pair) becomes one '?'.
  for (const char32_t c : text.toUcs4()) out += static_cast<char>(musik::UnicodeToCp1252(c));
  return out;
}

QString MemoTextFromStored(const std::string& bytes) {
  QString text = FromCp1252(bytes);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}

std::string StoredFromMemoText(const QString& text) {
  QString stored = text;
  // CR LF is first reduced to LF, or the next step would turn it into CR CR LF.
  stored.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  stored.replace(QChar('\n'), QStringLiteral("\r\n"));
  return ToCp1252(stored);
}

QString PathToQString(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

std::string PathFromQString(const QString& path) { return QFile::encodeName(path).toStdString(); }
