/*
 * Reads and writes ODBC connection strings as ordered key/value lists through ForEachKeyValue and
 * JoinKeyValues. The rest builds on these: lookup by key, a password mask and a test for
 * connection-string text. Keys keep their order and repeats, and are compared without regard to
 * case.
 */
#include "db/odbc/ConnectionString.h"

#include <QRegularExpression>
#include <stdexcept>

#include "base/KeyValueText.h"

namespace tsq::odbc {

namespace {

// Both spellings of the password key match in any case.
bool isPasswordKey(const QString& key) {
  return key.compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0 ||
         key.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0;
}

// A value is braced when written bare it holds a semicolon, begins with an opening brace, holds a
// closing brace or has spaces at either end, for example " pw".
bool needsBraces(const QString& value) {
  return value.contains(';') || value.startsWith('{') || value.contains('}') ||
         value != value.trimmed();
}

}  // namespace

ConnectionAttributes ParseConnectionString(const QString& text) {
  ConnectionAttributes out;
  ForEachKeyValue(
      text,
      [&out](const QString& key, const QString& value) {
        // Repeated keys are all kept, in the order they appear.
        out.append({key, value});
        return true;
      },
      [](const QString& key) {
        throw std::invalid_argument(
            QStringLiteral("the ODBC connection string's value of %1 opens a brace that is never "
                           "closed")
                .arg(key)
                .toStdString());
      });
  return out;
}

QString MakeConnectionString(const ConnectionAttributes& attributes) {
  return JoinKeyValues(attributes, needsBraces);
}

// When a key repeats, the first value wins. An absent key gives a null QString, which callers can
// tell apart from an empty value given as KEY=.
QString AttributeValue(const ConnectionAttributes& attributes, const QString& key) {
  for (const auto& [k, v] : attributes)
    if (k.compare(key, Qt::CaseInsensitive) == 0) return v;
  return QString();
}

// When the text parses, every password value is replaced and the string is rebuilt, so its spacing
// and braces may differ from the input; text without a password key comes back as it is. When it
// does not parse, everything after the first key is cut, so DSN=x;PWD={ab becomes DSN=x;PWD=***.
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

// Only the start of the text is checked, so Server=x;DSN=y is not recognised.
bool LooksLikeConnectionString(const QString& text) {
  static const QRegularExpression start(QStringLiteral("^\\s*(DSN|FILEDSN|DRIVER)\\s*="),
                                        QRegularExpression::CaseInsensitiveOption);
  return start.match(text).hasMatch();
}

}  // namespace tsq::odbc
