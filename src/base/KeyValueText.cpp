#include "base/KeyValueText.h"

namespace tsq {

void ForEachKeyValue(const QString& text,
                     const std::function<bool(const QString& key, const QString& value)>& visit,
                     const std::function<void(const QString& key)>& unclosed) {
  const qsizetype n = text.size();
  qsizetype i = 0;
  while (i < n) {
    const qsizetype eq = text.indexOf('=', i);
    const qsizetype semi = text.indexOf(';', i);
    if (eq < 0 || (semi >= 0 && semi < eq)) {
      // A fragment without "=" (or an empty one between two ";") carries no pair.
      if (semi < 0) break;
      i = semi + 1;
      continue;
    }
    const QString key = text.mid(i, eq - i).trimmed();
    qsizetype v = eq + 1;
    while (v < n && text[v] == ' ') ++v;
    QString value;
    qsizetype next;
    if (v < n && text[v] == '{') {
      qsizetype j = v + 1;
      bool closed = false;
      while (j < n) {
        if (text[j] == '}') {
          if (j + 1 < n && text[j + 1] == '}') {
            value += '}';
            j += 2;
            continue;
          }
          closed = true;
          break;
        }
        value += text[j++];
      }
      if (!closed) {
        unclosed(key);
        return;
      }
      next = text.indexOf(';', j + 1);
    } else {
      next = text.indexOf(';', v);
      value = text.mid(v, next < 0 ? -1 : next - v).trimmed();
    }
    if (!visit(key, value.isNull() ? QString("") : value)) return;
    if (next < 0) break;
    i = next + 1;
  }
}

QString JoinKeyValues(const QList<QPair<QString, QString>>& pairs,
                      const std::function<bool(const QString& value)>& braced) {
  QString out;
  for (const auto& [key, value] : pairs) {
    out += key + '=';
    if (braced(value)) {
      QString escaped = value;
      escaped.replace("}", "}}");
      out += '{' + escaped + '}';
    } else {
      out += value;
    }
    out += ';';
  }
  return out;
}

}  // namespace tsq
