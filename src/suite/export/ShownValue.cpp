#include "suite/export/ShownValue.h"

#include <QDateTime>
#include <QLocale>

namespace tsq {

namespace {
constexpr int kSignificantDigits = 15;
}

QString ShownNumber::Pattern() const {
  QString pattern = grouped ? QStringLiteral("#,##0") : QStringLiteral("0");
  if (decimals > 0) pattern += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
  return pattern;
}

ShownNumber ReadShownNumber(const QString& text) {
  ShownNumber result;
  const qsizetype n = text.size();
  qsizetype i = 0;
  if (i < n && text[i] == QLatin1Char('-')) ++i;
  const qsizetype intStart = i;
  int intDigits = 0;
  int groupDigits = -1;  // digits since the last comma; -1 before the first comma
  bool commas = false;
  QByteArray plain;  // the number without its commas, for the conversion
  plain.reserve(n);
  if (intStart > 0) plain += '-';
  for (; i < n; ++i) {
    const QChar c = text[i];
    if (c.isDigit() && c.unicode() < 128) {
      ++intDigits;
      if (groupDigits >= 0) ++groupDigits;
      plain += static_cast<char>(c.unicode());
    } else if (c == QLatin1Char(',')) {
      // A comma follows one to three digits at first, then exactly three.
      if (intDigits == 0 || (groupDigits >= 0 && groupDigits != 3) ||
          (groupDigits < 0 && intDigits > 3))
        return result;
      commas = true;
      groupDigits = 0;
    } else {
      break;
    }
  }
  if (intDigits == 0 || (groupDigits >= 0 && groupDigits != 3)) return result;
  if (intDigits > 1 && text[intStart] == QLatin1Char('0')) return result;
  int decimals = 0;
  if (i < n && text[i] == QLatin1Char('.')) {
    plain += '.';
    for (++i; i < n && text[i].isDigit() && text[i].unicode() < 128; ++i) {
      ++decimals;
      plain += static_cast<char>(text[i].unicode());
    }
    if (decimals == 0) return result;
  }
  if (i != n) return result;
  // Significant digits: leading zeros of "0.00125" do not count.
  int significant = 0;
  bool leading = true;
  for (char c : plain) {
    if (c < '0' || c > '9') continue;
    if (leading && c == '0') continue;
    leading = false;
    ++significant;
  }
  if (significant > kSignificantDigits) return result;
  bool ok = false;
  result.value = QLocale::c().toDouble(QLatin1StringView(plain), &ok);
  if (!ok) return result;
  result.ok = true;
  result.decimals = decimals;
  // "123" shows the same with or without grouping; "1234" tells that the grid did not group.
  result.grouped = commas || intDigits <= 3;
  return result;
}

QDateTime ReadShownDate(const QString& text) {
  QDateTime when;
  if (text.size() == 10) {
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (date.isValid()) when = QDateTime(date, QTime(0, 0));
  } else if (text.size() == 19) {
    when = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  }
  if (!when.isValid() || when.date().year() < 1900) return QDateTime();
  return when;
}

}  // namespace tsq
