#include "db/odbc/ConnectionString.h"

#include <QRegularExpression>
#include <stdexcept>

namespace tsq::odbc {

namespace {

bool isPasswordKey(const QString& key) {
  return key.compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0 ||
         key.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0;
}

bool needsBraces(const QString& value) {
  return value.contains(';') || value.startsWith('{') || value.contains('}') ||
         value != value.trimmed();
}

}  // namespace

ConnectionAttributes ParseConnectionString(const QString& text) {
  ConnectionAttributes out;
  const qsizetype n = text.size();
  qsizetype i = 0;
  while (i < n) {
    while (i < n && (text[i] == ';' || text[i].isSpace())) ++i;
    if (i >= n) break;
    qsizetype eq = text.indexOf('=', i);
    qsizetype semi = text.indexOf(';', i);
    if (eq < 0 || (semi >= 0 && semi < eq)) {
      // A fragment without "=" carries no attribute; drivers ignore it as well.
      if (semi < 0) break;
      i = semi + 1;
      continue;
    }
    const QString key = text.mid(i, eq - i).trimmed();
    qsizetype v = eq + 1;
    while (v < n && text[v] == ' ') ++v;
    QString value;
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
      if (!closed)
        throw std::invalid_argument(
            QStringLiteral("the ODBC connection string's value of %1 opens a brace that is never "
                           "closed")
                .arg(key)
                .toStdString());
      qsizetype next = text.indexOf(';', j + 1);
      i = next < 0 ? n : next + 1;
    } else {
      qsizetype next = text.indexOf(';', v);
      value = text.mid(v, next < 0 ? -1 : next - v).trimmed();
      i = next < 0 ? n : next + 1;
    }
    out.append({key, value.isNull() ? QString("") : value});
  }
  return out;
}

QString MakeConnectionString(const ConnectionAttributes& attributes) {
  QString out;
  for (const auto& [key, value] : attributes) {
    out += key + '=';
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

QString AttributeValue(const ConnectionAttributes& attributes, const QString& key) {
  for (const auto& [k, v] : attributes)
    if (k.compare(key, Qt::CaseInsensitive) == 0) return v;
  return QString();
}

QString MaskPasswords(const QString& text) {
  try {
    ConnectionAttributes attributes = ParseConnectionString(text);
    bool any = false;
    for (auto& [key, value] : attributes)
      if (isPasswordKey(key)) {
        value = QStringLiteral("***");
        any = true;
      }
    return any ? MakeConnectionString(attributes) : text;
  } catch (const std::invalid_argument&) {
    static const QRegularExpression key(QStringLiteral("(^|;)\\s*(PWD|Password)\\s*="),
                                        QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatch m = key.match(text);
    return m.hasMatch() ? text.left(m.capturedEnd()) + QStringLiteral("***") : text;
  }
}

bool LooksLikeConnectionString(const QString& text) {
  static const QRegularExpression start(QStringLiteral("^\\s*(DSN|FILEDSN|DRIVER)\\s*="),
                                        QRegularExpression::CaseInsensitiveOption);
  return start.match(text).hasMatch();
}

}  // namespace tsq::odbc
