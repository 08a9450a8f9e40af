#pragma once

#include <QString>
#include <QStringList>
#include <initializer_list>

namespace tsq {

// The one way SQL texts are put together here: fragments joined by CR LF, as the
// database's stored texts and the tests expect them, and user text only ever as a
// quoted literal with its apostrophes doubled.
inline QString SqlLines(std::initializer_list<QString> lines) {
  return QStringList(lines).join(QStringLiteral("\r\n"));
}

// The text with each apostrophe doubled, for use between two apostrophes.
inline QString SqlEscape(const QString& text) {
  QString out = text;
  out.replace('\'', QStringLiteral("''"));
  return out;
}

inline QString SqlQuote(const QString& text) { return '\'' + SqlEscape(text) + '\''; }

}  // namespace tsq
