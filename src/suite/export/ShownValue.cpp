#include "suite/export/ShownValue.h"

#include <QDateTime>

namespace tsq {

namespace {
constexpr int kSignificantDigits = 15;
// Powers of ten that a double holds exactly.
constexpr int kExactPowers = 22;
constexpr double kPowersOfTen[kExactPowers + 1] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
}  // namespace

QString ShownNumber::Pattern() const {
  QString pattern = grouped ? QStringLiteral("#,##0") : QStringLiteral("0");
  if (decimals > 0) pattern += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
  return pattern;
}

ShownNumber ReadShownNumber(const QString& text) {
  ShownNumber result;
  const qsizetype n = text.size();
  const QChar* p = text.constData();
  qsizetype i = 0;
  const bool negative = n > 0 && p[0] == QLatin1Char('-');
  if (negative) ++i;
  const qsizetype intStart = i;
  int intDigits = 0;
  int groupDigits = -1;  // digits since the last comma; -1 before the first comma
  bool commas = false;
  // The digits as one integer: at most 15 significant digits fit exactly in a double, so the
  // value is that integer divided by a power of ten, rounded once, as a full conversion gives.
  qint64 mantissa = 0;
  int significant = 0;
  auto digit = [&](char16_t c) {
    if (significant == 0 && c == u'0') return;
    if (++significant <= kSignificantDigits) mantissa = mantissa * 10 + (c - u'0');
  };
  for (; i < n; ++i) {
    const char16_t c = p[i].unicode();
    if (c >= u'0' && c <= u'9') {
      ++intDigits;
      if (groupDigits >= 0) ++groupDigits;
      digit(c);
    } else if (c == u',') {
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
  if (intDigits > 1 && p[intStart] == QLatin1Char('0')) return result;
  int decimals = 0;
  if (i < n && p[i] == QLatin1Char('.')) {
    for (++i; i < n && p[i].unicode() >= u'0' && p[i].unicode() <= u'9'; ++i) {
      ++decimals;
      digit(p[i].unicode());
    }
    if (decimals == 0) return result;
  }
  if (i != n || significant > kSignificantDigits || decimals > kExactPowers) return result;
  double value = static_cast<double>(mantissa);
  if (decimals > 0) value /= kPowersOfTen[decimals];
  result.ok = true;
  result.value = negative ? -value : value;
  result.decimals = decimals;
  // "123" shows the same with or without grouping; "1234" tells that the grid did not group.
  result.grouped = commas || intDigits <= 3;
  return result;
}

ShownDate ReadShownDate(const QString& text) {
  // Read by hand: a date column of a long export has a date in nearly every row.
  const qsizetype n = text.size();
  if (n != 10 && n != 19) return {};
  const QChar* p = text.constData();
  auto number = [p](qsizetype at, int digits, int* value) {
    *value = 0;
    for (int k = 0; k < digits; ++k) {
      const char16_t c = p[at + k].unicode();
      if (c < u'0' || c > u'9') return false;
      *value = *value * 10 + (c - u'0');
    }
    return true;
  };
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!number(0, 4, &year) || p[4] != u'-' || !number(5, 2, &month) || p[7] != u'-' ||
      !number(8, 2, &day))
    return {};
  if (n == 19 && (p[10] != u' ' || !number(11, 2, &hour) || p[13] != u':' ||
                  !number(14, 2, &minute) || p[16] != u':' || !number(17, 2, &second)))
    return {};
  const QDate date(year, month, day);
  const QTime time(hour, minute, second);
  if (!date.isValid() || !time.isValid() || year < 1900) return {};
  return {date, time, n == 19};
}

}  // namespace tsq
