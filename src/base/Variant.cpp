#include "base/Variant.h"

#include <QLocale>
#include <cmath>
#include <limits>
#include <optional>

namespace tsq {

namespace {

// Day 0 of the suite's date numbers (a date as a number counts days from here).
const QDate kDateZero(1899, 12, 30);

QString Describe(const QVariant& v) {
  if (IsEmpty(v)) return QStringLiteral("Empty");
  if (IsNull(v)) return QStringLiteral("Null");
  if (v.metaType().id() == QMetaType::QString) return QStringLiteral("\"%1\"").arg(v.toString());
  return QStringLiteral("%1 (%2)").arg(ToText(v), QString::fromLatin1(v.typeName()));
}

[[noreturn]] void Fail(const QVariant& v, const char* type) {
  throw ConversionError(
      QStringLiteral("Cannot convert %1 to %2.").arg(Describe(v), QString::fromLatin1(type)));
}

[[noreturn]] void Overflow(const QVariant& v, const char* type) {
  throw ConversionError(QStringLiteral("Overflow: %1 is outside the range of %2.")
                            .arg(Describe(v), QString::fromLatin1(type)));
}

int DigitValue(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (u >= u'a' && u <= u'f') return u - u'a' + 10;
  if (u >= u'A' && u <= u'F') return u - u'A' + 10;
  return -1;
}

bool IsBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

std::optional<bool> ReadBooleanText(const QString& text) {
  const QString t = text.trimmed();
  if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
  if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
  return std::nullopt;
}

// A whole text as a number, as the suite's conversions read it: blanks around it, a sign,
// digits with "," thousands separators between them, a "." fraction and an E exponent,
// or a &H hexadecimal / &O octal whole number. Anything else is not a number.
std::optional<double> ReadNumberText(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return std::nullopt;
  if (t.startsWith(u'&') && t.size() > 2) {
    const QChar kind = t[1].toUpper();
    const int base = kind == u'H' ? 16 : (kind == u'O' ? 8 : 0);
    if (base == 0) return std::nullopt;
    bool ok = false;
    const qulonglong value = t.mid(2).toULongLong(&ok, base);
    if (!ok) return std::nullopt;
    return static_cast<double>(value);
  }
  QString plain;
  plain.reserve(t.size());
  qsizetype i = 0;
  if (t[i] == u'+' || t[i] == u'-') plain += t[i++];
  bool digits = false;
  bool inFraction = false;
  for (; i < t.size(); ++i) {
    const QChar c = t[i];
    if (c.isDigit() && c.unicode() < 128) {
      plain += c;
      digits = true;
    } else if (c == u',' && !inFraction && digits && i + 1 < t.size() && t[i + 1].isDigit()) {
      continue;  // thousands separator
    } else if (c == u'.' && !inFraction) {
      plain += c;
      inFraction = true;
    } else {
      break;
    }
  }
  if (!digits) return std::nullopt;
  if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
    plain += u'e';
    ++i;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) plain += t[i++];
    bool expDigits = false;
    for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i) {
      plain += t[i];
      expDigits = true;
    }
    if (!expDigits) return std::nullopt;
  }
  if (i != t.size()) return std::nullopt;
  bool ok = false;
  const double value = QLocale::c().toDouble(plain, &ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

double DateToNumber(const QDateTime& dt) {
  const double days = static_cast<double>(kDateZero.daysTo(dt.date()));
  const double fraction = dt.time().msecsSinceStartOfDay() / 86400000.0;
  // Before day 0 the fraction counts away from zero, as the suite's date numbers do.
  return days < 0 ? days - fraction : days + fraction;
}

QDateTime NumberToDate(double number, const QVariant& original) {
  if (!std::isfinite(number) || std::fabs(number) > 2958465.0) Overflow(original, "Date");
  const double whole = std::trunc(number);
  const auto ms = static_cast<qint64>(std::llround(std::fabs(number - whole) * 86400000.0));
  QDateTime dt(kDateZero.addDays(static_cast<qint64>(whole)), QTime(0, 0));
  return dt.addMSecs(ms);
}

// A run of 1..`most` ASCII digits at `i`, as a number; advances `i`.
std::optional<int> ReadDigits(QStringView t, qsizetype& i, int least, int most) {
  int value = 0;
  int count = 0;
  while (i < t.size() && count < most && t[i].unicode() >= u'0' && t[i].unicode() <= u'9') {
    value = value * 10 + (t[i].unicode() - u'0');
    ++count;
    ++i;
  }
  if (count < least) return std::nullopt;
  return value;
}

// The forms a database writes ("2024-04-15", "2024-04-15 00:00:00", "2024/4/15 9:05"), read
// by hand: reading them through the general parser costs microseconds per value, which a
// report with a date column pays for every row. Anything else, or anything out of range,
// is left to the general parser, so both ways read the same texts the same way.
std::optional<QDateTime> ReadCommonDateText(QStringView t) {
  qsizetype i = 0;
  const auto year = ReadDigits(t, i, 4, 4);
  if (!year || i >= t.size() || (t[i] != u'-' && t[i] != u'/')) return std::nullopt;
  const QChar separator = t[i++];
  const auto month = ReadDigits(t, i, 1, 2);
  if (!month || i >= t.size() || t[i] != separator) return std::nullopt;
  ++i;
  const auto day = ReadDigits(t, i, 1, 2);
  if (!day) return std::nullopt;
  int hour = 0;
  int minute = 0;
  int second = 0;
  if (i < t.size()) {
    if (t[i] != u' ' && !(t[i] == u'T' && separator == u'-')) return std::nullopt;
    const bool isoT = t[i] == u'T';
    ++i;
    const auto h = ReadDigits(t, i, 1, 2);
    if (!h || i >= t.size() || t[i] != u':') return std::nullopt;
    ++i;
    const auto m = ReadDigits(t, i, 1, 2);
    if (!m) return std::nullopt;
    hour = *h;
    minute = *m;
    if (i < t.size()) {
      if (t[i] != u':') return std::nullopt;
      ++i;
      const auto sec = ReadDigits(t, i, 1, 2);
      if (!sec) return std::nullopt;
      second = *sec;
    } else if (isoT) {
      return std::nullopt;  // the T form always has seconds
    }
    if (i != t.size()) return std::nullopt;
  }
  const QDate date(*year, *month, *day);
  const QTime time(hour, minute, second);
  if (!date.isValid() || !time.isValid()) return std::nullopt;
  QDateTime dt(date, time);
  if (!dt.isValid() || dt.date() != date || dt.time() != time) return std::nullopt;
  return dt;
}

std::optional<QDateTime> ReadDateText(const QString& text) {
  const QString t = text.trimmed();
  if (auto common = ReadCommonDateText(t)) return common;
  static const char* const forms[] = {
      "yyyy-M-d H:m:s", "yyyy-M-d H:m", "yyyy-M-d",       "yyyy/M/d H:m:s",   "yyyy/M/d H:m",
      "yyyy/M/d",       "yyyy.M.d",     "yyyy-M-dTH:m:s", "yyyy-M-d H:m:s.z",
  };
  for (const char* form : forms) {
    const QDateTime dt = QDateTime::fromString(t, QLatin1String(form));
    if (dt.isValid()) return dt;
  }
  const QDate chinese = QDate::fromString(t, QStringLiteral("yyyy年M月d日"));
  if (chinese.isValid()) return QDateTime(chinese, QTime(0, 0));
  return std::nullopt;
}

// Whole-number conversions: round half to even, then check the range.
qint64 ToWhole(const QVariant& v, qint64 low, qint64 high, const char* type) {
  if (IsEmpty(v)) return 0;
  switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::SChar: {
      const qint64 n = v.toLongLong();
      if (n < low || n > high) Overflow(v, type);
      return n;
    }
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UShort:
    case QMetaType::UChar: {
      const qulonglong n = v.toULongLong();
      if (n > static_cast<qulonglong>(high)) Overflow(v, type);
      return static_cast<qint64>(n);
    }
    default:
      break;
  }
  double d = 0;
  try {
    d = ToDouble(v);
  } catch (const ConversionError&) {
    Fail(v, type);
  }
  const double r = std::nearbyint(d);  // the default rounding mode: half to even
  if (!(r >= static_cast<double>(low) && r <= static_cast<double>(high))) Overflow(v, type);
  return static_cast<qint64>(r);
}

}  // namespace

QVariant Null() { return QVariant::fromValue(nullptr); }
bool IsEmpty(const QVariant& v) { return !v.isValid(); }
bool IsNull(const QVariant& v) { return v.metaType().id() == QMetaType::Nullptr; }
bool IsEmptyOrNull(const QVariant& v) { return IsEmpty(v) || IsNull(v); }

qint16 ToInteger(const QVariant& v) {
  return static_cast<qint16>(ToWhole(v, std::numeric_limits<qint16>::min(),
                                     std::numeric_limits<qint16>::max(), "Integer"));
}

qint32 ToLong(const QVariant& v) {
  return static_cast<qint32>(
      ToWhole(v, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), "Long"));
}

double ToDouble(const QVariant& v) {
  if (IsEmpty(v)) return 0.0;
  switch (v.metaType().id()) {
    case QMetaType::Nullptr:
      Fail(v, "Double");
    case QMetaType::Bool:
      return v.toBool() ? -1.0 : 0.0;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Float:
    case QMetaType::Double:
      return v.toDouble();
    case QMetaType::QString: {
      const QString text = v.toString();
      if (auto number = ReadNumberText(text)) return *number;
      if (auto boolean = ReadBooleanText(text)) return *boolean ? -1.0 : 0.0;
      Fail(v, "Double");
    }
    case QMetaType::QDate:
      return DateToNumber(QDateTime(v.toDate(), QTime(0, 0)));
    case QMetaType::QDateTime:
      return DateToNumber(v.toDateTime());
    default:
      Fail(v, "Double");
  }
}

bool ToBoolean(const QVariant& v) {
  if (IsEmpty(v)) return false;
  switch (v.metaType().id()) {
    case QMetaType::Nullptr:
      Fail(v, "Boolean");
    case QMetaType::Bool:
      return v.toBool();
    case QMetaType::QString: {
      const QString text = v.toString();
      if (auto boolean = ReadBooleanText(text)) return *boolean;
      if (auto number = ReadNumberText(text)) return *number != 0.0;
      Fail(v, "Boolean");
    }
    default:
      break;
  }
  try {
    return ToDouble(v) != 0.0;
  } catch (const ConversionError&) {
    Fail(v, "Boolean");
  }
}

QString ToText(const QVariant& v) {
  if (IsEmptyOrNull(v)) return QString();
  switch (v.metaType().id()) {
    case QMetaType::Bool:
      return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float: {
      // Fifteen significant digits (seven for a single), so that 0.1 + 0.2 reads "0.3"; an
      // exponent only for very large or very small values, written "1E+15" / "1E-05".
      const double d = v.toDouble();
      if (d == 0) return QStringLiteral("0");
      const int digits = v.metaType().id() == QMetaType::Float ? 7 : 15;
      QString text = QString::number(d, 'g', digits);
      const qsizetype e = text.indexOf(u'e');
      if (e >= 0) text[e] = u'E';
      return text;
    }
    case QMetaType::QDate:
      return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: {
      const QDateTime dt = v.toDateTime();
      if (dt.time().msecsSinceStartOfDay() == 0) return dt.toString(QStringLiteral("yyyy-MM-dd"));
      return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    default:
      return v.toString();
  }
}

QDateTime ToDate(const QVariant& v) {
  if (IsEmpty(v)) return QDateTime(kDateZero, QTime(0, 0));
  switch (v.metaType().id()) {
    case QMetaType::Nullptr:
      Fail(v, "Date");
    case QMetaType::QDate:
      return QDateTime(v.toDate(), QTime(0, 0));
    case QMetaType::QDateTime:
      return v.toDateTime();
    case QMetaType::QString: {
      if (auto dt = ReadDateText(v.toString())) return *dt;
      if (auto number = ReadNumberText(v.toString())) return NumberToDate(*number, v);
      Fail(v, "Date");
    }
    case QMetaType::Bool:
      Fail(v, "Date");
    default:
      break;
  }
  double number = 0;
  try {
    number = ToDouble(v);
  } catch (const ConversionError&) {
    Fail(v, "Date");
  }
  return NumberToDate(number, v);
}

bool IsNumericText(const QString& text, double* value) {
  const auto number = ReadNumberText(text);
  if (number && value) *value = *number;
  return number.has_value();
}

bool IsDateText(const QString& text, QDateTime* value) {
  const auto dt = ReadDateText(text);
  if (dt && value) *value = *dt;
  return dt.has_value();
}

namespace {

// A conversion that answers `fallback` where it would fail. Null never converts and is answered
// without raising and catching the error: subtotal rows hold Null in many fields, and a large
// result has thousands of them.
template <typename T, typename Convert>
T ConvertOr(const QVariant& v, T fallback, Convert convert) {
  if (IsNull(v)) return fallback;
  try {
    return convert(v);
  } catch (const ConversionError&) {
    return fallback;
  }
}

}  // namespace

qint16 ToIntegerOr(const QVariant& v, qint16 fallback) { return ConvertOr(v, fallback, ToInteger); }

qint32 ToLongOr(const QVariant& v, qint32 fallback) { return ConvertOr(v, fallback, ToLong); }

double ToDoubleOr(const QVariant& v, double fallback) { return ConvertOr(v, fallback, ToDouble); }

double Val(const QString& text) {
  // Blanks are skipped wherever they stand; reading stops at the first character that
  // cannot continue a number, so "12abc" is 12 and "1,234" is 1.
  QString compact;
  compact.reserve(text.size());
  for (const QChar c : text) {
    if (!IsBlank(c)) compact += c;
  }
  if (compact.startsWith(u'&') && compact.size() > 1) {
    const QChar kind = compact[1].toUpper();
    const int base = kind == u'H' ? 16 : (kind == u'O' ? 8 : 0);
    if (base == 0) return 0.0;
    qsizetype end = 2;
    while (end < compact.size() && DigitValue(compact[end]) >= 0 &&
           DigitValue(compact[end]) < base) {
      ++end;
    }
    bool ok = false;
    const qlonglong value = compact.mid(2, end - 2).toLongLong(&ok, base);
    return ok ? static_cast<double>(value) : 0.0;
  }
  qsizetype i = 0;
  QString plain;
  if (i < compact.size() && (compact[i] == u'+' || compact[i] == u'-')) plain += compact[i++];
  bool digits = false;
  bool fraction = false;
  for (; i < compact.size(); ++i) {
    const QChar c = compact[i];
    if (c.isDigit() && c.unicode() < 128) {
      plain += c;
      digits = true;
    } else if (c == u'.' && !fraction) {
      plain += c;
      fraction = true;
    } else {
      break;
    }
  }
  if (!digits) return 0.0;
  if (i < compact.size() &&
      (compact[i] == u'e' || compact[i] == u'E' || compact[i] == u'd' || compact[i] == u'D')) {
    QString exponent = QStringLiteral("e");
    qsizetype j = i + 1;
    if (j < compact.size() && (compact[j] == u'+' || compact[j] == u'-')) exponent += compact[j++];
    bool expDigits = false;
    for (; j < compact.size() && compact[j].isDigit() && compact[j].unicode() < 128; ++j) {
      exponent += compact[j];
      expDigits = true;
    }
    if (expDigits) plain += exponent;
  }
  bool ok = false;
  const double value = QLocale::c().toDouble(plain, &ok);
  return ok && std::isfinite(value) ? value : 0.0;
}

}  // namespace tsq
