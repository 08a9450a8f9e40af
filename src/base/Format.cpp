#include "base/Format.h"

#include <QDateTime>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>

#include "base/Variant.h"

namespace tsq {

namespace {

// A non-negative decimal number as digits: value = 0.d1d2d3... x 10^intDigits. Rounding
// works on these digits, so 2.675 rounds to 2.68 although the nearest double is below it.
struct Decimal {
  bool negative = false;
  std::string digits;  // no leading zeros; empty for zero
  int intDigits = 0;

  void Normalise() {
    std::size_t lead = 0;
    while (lead < digits.size() && digits[lead] == '0') ++lead;
    digits.erase(0, lead);
    intDigits -= static_cast<int>(lead);
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    if (digits.empty()) intDigits = 0;
  }

  bool IsZero() const { return digits.empty(); }

  // Half away from zero at the given number of decimals.
  void Round(int decimals) {
    const long keep = static_cast<long>(intDigits) + decimals;
    if (keep < 0) {
      digits.clear();
      Normalise();
      return;
    }
    if (static_cast<std::size_t>(keep) >= digits.size()) return;
    const bool up = digits[keep] >= '5';
    digits.resize(keep);
    if (up) {
      long i = keep - 1;
      while (i >= 0 && digits[i] == '9') digits[i--] = '0';
      if (i >= 0) {
        ++digits[i];
      } else {
        digits.insert(digits.begin(), '1');
        ++intDigits;
      }
    }
    Normalise();
  }

  // The digit at a place: 0 the units, 1 the tens, -1 the tenths, ...
  char DigitAt(int place) const {
    const long index = static_cast<long>(intDigits) - 1 - place;
    if (index < 0 || index >= static_cast<long>(digits.size())) return '0';
    return digits[index];
  }
};

// The digits and exponent of a number written by to_chars in scientific form.
Decimal FromScientific(bool negative, const char* begin, const char* end) {
  Decimal d;
  d.negative = negative;
  const char* p = begin;
  for (; p < end && *p != 'e'; ++p) {
    if (*p != '.') d.digits += *p;
  }
  int exponent = 0;
  bool minus = false;
  if (p < end) ++p;  // 'e'
  if (p < end && (*p == '+' || *p == '-')) minus = *p++ == '-';
  for (; p < end; ++p) exponent = exponent * 10 + (*p - '0');
  d.intDigits = (minus ? -exponent : exponent) + 1;
  d.Normalise();
  return d;
}

Decimal FromDouble(double value) {
  char buffer[64];
  // Shortest text that reads back as the same double: the decimal the value stands for.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                    std::chars_format::scientific);
  return FromScientific(std::signbit(value), buffer, result.ptr);
}

// The value rounded to fifteen significant digits, as its text with fifteen digits gives it;
// nothing when the value lies on (or within a hair of) the midpoint between two such
// decimals, where ways of rounding differ.
std::optional<Decimal> FifteenDigits(double value) {
  char exact[80];
  const auto wide = std::to_chars(exact, exact + sizeof exact, std::fabs(value),
                                  std::chars_format::scientific, 40);
  // exact[0] is the first digit, exact[1] the point, then the 2nd, 3rd, ... digits.
  char* sixteenth = exact + 16;
  if (wide.ptr - exact < 42) return std::nullopt;
  if (*sixteenth == '5' && std::all_of(sixteenth + 1, exact + 42, [](char c) { return c == '0'; }))
    return std::nullopt;
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                    std::chars_format::scientific, 14);
  return FromScientific(std::signbit(value), buffer, result.ptr);
}

Decimal FromInteger(qlonglong value) {
  Decimal d;
  d.negative = value < 0;
  // Through the unsigned magnitude, so the most negative value has a magnitude too.
  const qulonglong magnitude =
      d.negative ? qulonglong(0) - static_cast<qulonglong>(value) : static_cast<qulonglong>(value);
  d.digits = std::to_string(magnitude);
  d.intDigits = static_cast<int>(d.digits.size());
  d.Normalise();
  return d;
}

struct NumberPattern {
  QString prefix;
  QString suffix;
  int intZeros = 0;  // least number of integer digits
  bool grouping = false;
  int scaleThousands = 0;  // commas right before the point divide by 1000 each
  bool hasPoint = false;
  int fracZeros = 0;  // decimals always shown
  int fracMax = 0;    // decimals shown at most (zeros and #)
  bool percent = false;
};

bool IsDigitPlaceholder(QChar c) { return c == u'0' || c == u'#'; }

NumberPattern ParseNumberPattern(const QString& pattern) {
  NumberPattern p;
  qsizetype first = -1;
  qsizetype last = -1;
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    const QChar c = pattern[i];
    if (IsDigitPlaceholder(c) || c == u'.' || (c == u',' && first >= 0)) {
      if (first < 0) first = i;
      last = i;
    }
  }
  if (first < 0) {
    p.prefix = pattern;
    return p;
  }
  p.prefix = pattern.left(first);
  p.suffix = pattern.mid(last + 1);
  p.percent = p.prefix.contains(u'%') || p.suffix.contains(u'%');
  const QString core = pattern.mid(first, last - first + 1);
  const qsizetype point = core.indexOf(u'.');
  p.hasPoint = point >= 0;
  const QString integer = p.hasPoint ? core.left(point) : core;
  const QString fraction = p.hasPoint ? core.mid(point + 1) : QString();
  qsizetype lastPlaceholder = -1;
  for (qsizetype i = 0; i < integer.size(); ++i) {
    if (IsDigitPlaceholder(integer[i])) lastPlaceholder = i;
    if (integer[i] == u'0') ++p.intZeros;
  }
  for (qsizetype i = 0; i < integer.size(); ++i) {
    if (integer[i] != u',') continue;
    if (i < lastPlaceholder) {
      p.grouping = true;
    } else {
      ++p.scaleThousands;
    }
  }
  for (const QChar c : fraction) {
    if (c == u'0') ++p.fracZeros;
    if (IsDigitPlaceholder(c)) ++p.fracMax;
  }
  return p;
}

// `fracZeros` overrides the pattern's always-shown decimals (a quantity drops its trailing
// zeros whatever its pattern asks).
QString FormatNumber(Decimal value, const NumberPattern& p, int fracZeros) {
  if (p.percent) value.intDigits += 2;
  value.intDigits -= 3 * p.scaleThousands;
  if (value.IsZero()) value.intDigits = 0;
  value.Round(p.fracMax);

  // Laid out in one buffer: this runs for every number cell of a report.
  std::string integer;  // short numbers stay in the string's own buffer
  for (int place = value.intDigits - 1; place >= 0; --place) integer += value.DigitAt(place);
  const int intLength = static_cast<int>(integer.size());
  const int leadingZeros = std::max(0, p.intZeros - intLength);
  const int intTotal = intLength + leadingZeros;
  int fracLength = p.fracMax;
  while (fracLength > fracZeros && value.DigitAt(-fracLength) == '0') --fracLength;

  // A value that rounds to zero shows no sign: "-0.00" in a report helps nobody.
  const bool minus = value.negative && !value.IsZero();
  QString text;
  text.reserve(1 + p.prefix.size() + intTotal + intTotal / 3 + 1 + fracLength + p.suffix.size());
  if (minus) text += u'-';
  text += p.prefix;
  for (int i = 0; i < intTotal; ++i) {
    const int fromRight = intTotal - i;
    if (p.grouping && i > 0 && fromRight % 3 == 0) text += u',';
    text += QChar(i < leadingZeros ? '0' : integer[i - leadingZeros]);
  }
  if (p.hasPoint) {
    text += u'.';
    for (int place = 1; place <= fracLength; ++place) text += QChar(value.DigitAt(-place));
  }
  text += p.suffix;
  return text;
}

QString FormatNumber(const Decimal& value, const NumberPattern& p) {
  return FormatNumber(value, p, p.fracZeros);
}

// The parsed form of the last pattern a thread used: a report formats a whole column with
// one pattern, cell after cell.
const NumberPattern& CachedNumberPattern(const QString& pattern) {
  thread_local QString last;
  thread_local NumberPattern parsed;
  thread_local bool filled = false;
  if (!filled || pattern != last) {
    parsed = ParseNumberPattern(pattern);
    last = pattern;
    filled = true;
  }
  return parsed;
}

bool IsDatePattern(const QString& pattern) {
  for (const QChar c : pattern) {
    switch (c.toLower().unicode()) {
      case u'y':
      case u'm':
      case u'd':
      case u'h':
      case u'n':
      case u's':
        return true;
      default:
        break;
    }
  }
  return false;
}

// y = year, m = month (minutes right after an hour), d = day, h = hour, n = minute,
// s = second; doubled letters pad to two digits, "yyyy" is the full year, "yy" two digits.
QString FormatDate(const QDateTime& dt, const QString& pattern) {
  QString out;
  out.reserve(pattern.size() + 8);
  bool afterHour = false;
  qsizetype i = 0;
  const auto two = [](int n) {
    if (n < 0 || n > 99) return QStringLiteral("%1").arg(n, 2, 10, QChar(u'0'));
    const QChar digits[2] = {QChar(u'0' + n / 10), QChar(u'0' + n % 10)};
    return QString(digits, 2);
  };
  while (i < pattern.size()) {
    const QChar c = pattern[i].toLower();
    qsizetype run = 1;
    while (i + run < pattern.size() && pattern[i + run].toLower() == c) ++run;
    switch (c.unicode()) {
      case u'y':
        out += run >= 4 ? QString::number(dt.date().year()) : two(dt.date().year() % 100);
        if (run > 4) out += QString(run - 4, pattern[i]);
        break;
      case u'm':
        if (afterHour) {
          out += run >= 2 ? two(dt.time().minute()) : QString::number(dt.time().minute());
        } else {
          out += run >= 2 ? two(dt.date().month()) : QString::number(dt.date().month());
        }
        break;
      case u'd':
        out += run >= 2 ? two(dt.date().day()) : QString::number(dt.date().day());
        break;
      case u'h':
        out += run >= 2 ? two(dt.time().hour()) : QString::number(dt.time().hour());
        break;
      case u'n':
        out += run >= 2 ? two(dt.time().minute()) : QString::number(dt.time().minute());
        break;
      case u's':
        out += run >= 2 ? two(dt.time().second()) : QString::number(dt.time().second());
        break;
      default:
        out += pattern.mid(i, run);
        break;
    }
    if (c == u'h') {
      afterHour = true;
    } else if (c != u':' && c != u' ' && c != u'm') {
      afterHour = false;
    }
    i += run;
  }
  return out;
}

std::optional<Decimal> AsDecimal(const QVariant& value) {
  switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
      return FromInteger(value.toLongLong());
    case QMetaType::QString: {
      double number = 0;
      if (!IsNumericText(value.toString(), &number)) return std::nullopt;
      return FromDouble(number);
    }
    default: {
      double number = 0;
      try {
        number = ToDouble(value);
      } catch (const ConversionError&) {
        return std::nullopt;
      }
      if (!std::isfinite(number)) return std::nullopt;
      return FromDouble(number);
    }
  }
}

}  // namespace

QString Format(const QVariant& value, const QString& pattern) {
  // Nothing to show for a missing value, whatever the pattern.
  if (IsEmptyOrNull(value)) return QString();
  if (IsDatePattern(pattern)) {
    QDateTime dt;
    const int type = value.metaType().id();
    if (type == QMetaType::QString) {
      if (!IsDateText(value.toString(), &dt)) return value.toString();
    } else {
      try {
        dt = ToDate(value);
      } catch (const ConversionError&) {
        return ToText(value);
      }
    }
    return FormatDate(dt, pattern);
  }
  const std::optional<Decimal> number = AsDecimal(value);
  if (!number) return ToText(value);
  if (pattern.isEmpty()) return ToText(value);
  return FormatNumber(*number, CachedNumberPattern(pattern));
}

QString FormatQtyText(const QString& valueText, int decimals) {
  if (!IsNumericText(valueText)) return valueText;
  const QString pattern =
      decimals > 0 ? QStringLiteral("#,##0.") + QString(decimals, u'0') : QStringLiteral("#,##0");
  QString text = Format(valueText, pattern);
  if (!text.contains(u'.')) return text;
  while (text.endsWith(u'0')) text.chop(1);
  if (text.endsWith(u'.')) text.chop(1);
  return text;
}

QString FormatIsoDate(const QDate& date) {
  const int month = date.month();
  const int day = date.day();
  QString text = QString::number(date.year());
  const QChar tail[6] = {u'-', QChar(u'0' + month / 10), QChar(u'0' + month % 10),
                         u'-', QChar(u'0' + day / 10),   QChar(u'0' + day % 10)};
  text.append(tail, 6);
  return text;
}

QString FormatQtyNumber(double value, int decimals) {
  // Subnormal values fall outside the fifteen-digit guarantee the shortcuts below rest on.
  // Near the largest double, the fifteen-digit text may read back as infinity.
  if (!std::isfinite(value) || std::fabs(value) >= 1e308 ||
      (value != 0 && std::fabs(value) < 1e-300))
    return FormatQtyText(ToText(value), decimals);
  // The quantity text of a double is its fifteen-digit text read back. When the shortest
  // text of the double has at most fifteen digits, that text is the fifteen-digit one without
  // its trailing zeros and reads back as the same double, so its digits serve directly.
  Decimal digits = FromDouble(value);
  if (digits.digits.size() > 15) {
    // Otherwise its fifteen-digit text is what the quantity text reads.
    const std::optional<Decimal> rounded = FifteenDigits(value);
    if (!rounded) return FormatQtyText(ToText(value), decimals);
    digits = *rounded;
  }
  NumberPattern pattern;
  pattern.intZeros = 1;
  pattern.grouping = true;
  pattern.hasPoint = decimals > 0;
  pattern.fracMax = std::max(decimals, 0);
  QString text = FormatNumber(digits, pattern, 0);
  if (text.endsWith(u'.')) text.chop(1);
  return text;
}

}  // namespace tsq
