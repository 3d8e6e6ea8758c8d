// Conversions between Qt strings and the code page 1252 bytes the core stores, and between
// QString paths and file-system paths.
#pragma once

#include <QString>
#include <string>

QString FromCp1252(const std::string& bytes);
std::string ToCp1252(const QString& text);

// The Bemerkung keeps its line breaks as CR LF; the memo shows them as line feeds.
QString MemoTextFromStored(const std::string& bytes);
std::string StoredFromMemoText(const QString& text);

QString PathToQString(const std::string& path);
std::string PathFromQString(const QString& path);
