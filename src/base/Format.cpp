#include "base/Format.h"

#include <QDateTime>
#include <charconv>
#include <cmath>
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

Decimal FromDouble(double value) {
  Decimal d;
  d.negative = std::signbit(value);
  char buffer[64];
  // Shortest text that reads back as the same double: the decimal the value stands for.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                    std::chars_format::scientific);
  const std::string text(buffer, result.ptr);
  const std::size_t e = text.find('e');
  for (std::size_t i = 0; i < e; ++i) {
    if (text[i] != '.') d.digits += text[i];
  }
  d.intDigits = std::stoi(text.substr(e + 1)) + 1;
  d.Normalise();
  return d;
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

QString FormatNumber(Decimal value, const NumberPattern& p) {
  if (p.percent) value.intDigits += 2;
  value.intDigits -= 3 * p.scaleThousands;
  if (value.IsZero()) value.intDigits = 0;
  value.Round(p.fracMax);

  QString integer;
  for (int place = value.intDigits - 1; place >= 0; --place) integer += QChar(value.DigitAt(place));
  while (integer.size() < p.intZeros) integer.prepend(u'0');
  if (p.grouping) {
    for (qsizetype i = integer.size() - 3; i > 0; i -= 3) integer.insert(i, u',');
  }
  QString fraction;
  for (int place = -1; place >= -p.fracMax; --place) fraction += QChar(value.DigitAt(place));
  while (fraction.size() > p.fracZeros && fraction.endsWith(u'0')) fraction.chop(1);

  // A value that rounds to zero shows no sign: "-0.00" in a report helps nobody.
  QString text = value.negative && !value.IsZero() ? QStringLiteral("-") : QString();
  text += p.prefix + integer;
  if (p.hasPoint) text += u'.' + fraction;
  return text + p.suffix;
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
  bool afterHour = false;
  qsizetype i = 0;
  const auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QChar(u'0')); };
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
  return FormatNumber(*number, ParseNumberPattern(pattern));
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

}  // namespace tsq
