#pragma once

#include <QString>
#include <initializer_list>

namespace tsq {

// The line break of every generated batch. The batches are compared as text with what the
// suite's server expects, so the break is always CR LF and is produced only here.
inline const QString& SqlCrLf() {
  static const QString crlf = QStringLiteral("\r\n");
  return crlf;
}

// Fragments joined by CR LF, with no break after the last one.
inline QString SqlLines(std::initializer_list<QString> fragments) {
  QString out;
  bool first = true;
  for (const QString& f : fragments) {
    if (!first) out += SqlCrLf();
    out += f;
    first = false;
  }
  return out;
}

}  // namespace tsq
