#include "suite/PropsString.h"

#include <stdexcept>

#include "db/odbc/ConnectionString.h"

namespace tsq {

namespace {

bool needsBraces(const QString& value) {
  return value.contains(';') || value.startsWith('{') || value != value.trimmed();
}

}  // namespace

QString MakePropsString(const PropsPairs& pairs) {
  QString out;
  for (const auto& [name, value] : pairs) {
    out += name + '=';
    if (needsBraces(value)) {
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

QString PropsValue(const QString& propsString, const QString& name) {
  const QString& s = propsString;
  qsizetype i = 0;
  const qsizetype n = s.size();
  while (i < n) {
    qsizetype eq = s.indexOf('=', i);
    qsizetype semi = s.indexOf(';', i);
    if (eq < 0 || (semi >= 0 && semi < eq)) {
      // A fragment without "=" (or an empty one between two ";") carries no pair.
      if (semi < 0) break;
      i = semi + 1;
      continue;
    }
    QString key = s.mid(i, eq - i).trimmed();
    qsizetype v = eq + 1;
    while (v < n && s[v] == ' ') ++v;
    QString value;
    qsizetype next;
    if (v < n && s[v] == '{') {
      qsizetype j = v + 1;
      bool closed = false;
      while (j < n) {
        if (s[j] == '}') {
          if (j + 1 < n && s[j + 1] == '}') {
            value += '}';
            j += 2;
            continue;
          }
          closed = true;
          break;
        }
        value += s[j++];
      }
      if (!closed)
        throw std::invalid_argument(
            QStringLiteral("PropsString: the value of %1 opens a brace that is never closed")
                .arg(key)
                .toStdString());
      next = s.indexOf(';', j + 1);
    } else {
      next = s.indexOf(';', v);
      value = s.mid(v, next < 0 ? -1 : next - v).trimmed();
    }
    if (key.compare(name, Qt::CaseInsensitive) == 0) return value.isNull() ? QString("") : value;
    if (next < 0) break;
    i = next + 1;
  }
  return QString();
}

QString LoginDatabase(const QString& propsString) {
  const QString connection = PropsValue(propsString, props::kConnectionString).trimmed();
  const QString dsn = PropsValue(propsString, props::kDSN).trimmed();
  if (connection.isEmpty() && dsn.isEmpty())
    return PropsValue(propsString, props::kDBPath).trimmed();
  odbc::ConnectionAttributes attributes =
      connection.isEmpty() ? odbc::ConnectionAttributes{{QStringLiteral("DSN"), dsn}}
                           : odbc::ParseConnectionString(connection);
  for (const char* key : {props::kUID, props::kPWD}) {
    const QString value = PropsValue(propsString, QString::fromLatin1(key));
    if (!value.isNull() && odbc::AttributeValue(attributes, QString::fromLatin1(key)).isNull())
      attributes.append({QString::fromLatin1(key), value});
  }
  return odbc::MakeConnectionString(attributes);
}

QString PropsFindPlain(const QString& propsString, const QString& name) {
  QString text = propsString;
  if (!text.endsWith(';')) text += ';';
  const QString needle = name + '=';
  qsizetype at = text.indexOf(needle, 0, Qt::CaseInsensitive);
  if (at < 0) return QString("");
  qsizetype from = at + needle.size();
  qsizetype end = text.indexOf(';', from);
  return text.mid(from, end - from);
}

}  // namespace tsq
