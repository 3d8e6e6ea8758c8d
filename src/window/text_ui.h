// Conversions between Qt strings and the code page 1252 bytes the core stores, between
// QString paths and file-system paths, and of the program's own UTF-8 texts.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <string>
#include <string_view>

// A text of the program (a literal of its UTF-8 source, a table entry, a core message) as a
// QString; no text (nullptr) gives an empty one.
inline QString Utf8(QByteArrayView text) { return QString::fromUtf8(text); }

QString FromCp1252(std::string_view bytes);
std::string ToCp1252(const QString& text);

// The Bemerkung keeps its line breaks as CR LF; the memo shows them as line feeds.
QString MemoTextFromStored(const std::string& bytes);
std::string StoredFromMemoText(const QString& text);

QString PathToQString(const std::string& path);
std::string PathFromQString(const QString& path);
