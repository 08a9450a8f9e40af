/*
 * Converts between SQL Server style datetime text and QDateTime, and reads integer and number
 * text. ParseSqlDateTime trims the input and turns an ISO 'T' into a blank. It then tries, in
 * order, all-digit dates, dates with '-', '/' or '.' separators, and month-name dates. Each form
 * hands its leftover text to parseTime and its fields to make, which checks the year range and
 * builds a UTC value. CanonicalDateTime writes the fixed-width stored form that
 * ParseStoredDateTime reads back, and DateTimeWithStyle maps CONVERT style numbers to output
 * formats.
 */
#include "db/tsql/SqlValues.h"

#include <QList>

namespace tsq::tsql {

namespace {

// kMonths holds lowercase abbreviations for matching input; kMonthNames holds capitalised ones for
// style 0 output, indexed by month minus one.
const char* const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                               "jul", "aug", "sep", "oct", "nov", "dec"};
const char* const kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Returns 1..12 for an abbreviation or a full English month name in any case, else 0; "ma" is
// refused by the length check, while "MAR" gives 3.
int monthFromName(QStringView word) {
  if (word.size() < 3) return 0;
  QString lower = word.toString().toLower();
  static const char* const full[] = {"january",   "february", "march",    "april",
                                     "may",       "june",     "july",     "august",
                                     "september", "october",  "november", "december"};
  for (int i = 0; i < 12; ++i)
    if (lower == QLatin1String(kMonths[i]) || lower == QLatin1String(full[i])) return i + 1;
  return 0;
}

// Reads "H:MM[:SS[.fff]] [AM|PM]" or "HAM" from the rest of the text.
bool parseTime(QStringView rest, QTime& time) {
  // A blank or missing time means midnight.
  QString text = rest.toString().trimmed().toUpper();
  if (text.isEmpty()) {
    time = QTime(0, 0);
    return true;
  }
  // ampm is 0 for none, 1 for AM, 2 for PM; the suffix is cut off and the rest trimmed, so "3 PM"
  // and "3PM" both leave "3".
  int ampm = 0;
  if (text.endsWith(QLatin1String("AM")) || text.endsWith(QLatin1String("PM"))) {
    ampm = text.endsWith(QLatin1String("AM")) ? 1 : 2;
    text.chop(2);
    text = text.trimmed();
  }
  QStringList parts = text.split(':');
  // A bare hour is accepted only with AM/PM: "3PM" parses, "15" is refused.
  if (parts.size() > 3 || (parts.size() == 1 && ampm == 0)) return false;
  bool ok = true;
  int h = parts[0].toInt(&ok);
  if (!ok || parts[0].size() > 2) return false;
  int m = 0, s = 0, ms = 0;
  if (parts.size() >= 2) {
    if (parts[1].size() != 2 && parts[1].size() != 1) return false;
    m = parts[1].toInt(&ok);
    if (!ok) return false;
  }
  if (parts.size() == 3) {
    QString sec = parts[2];
    int dot = sec.indexOf('.');
    if (dot >= 0) {
      QString frac = sec.mid(dot + 1);
      sec = sec.left(dot);
      if (frac.isEmpty() || frac.size() > 3) return false;
      while (frac.size() < 3) frac += '0';
      ms = frac.toInt(&ok);
      if (!ok) return false;
    }
    if (sec.size() != 2 && sec.size() != 1) return false;
    s = sec.toInt(&ok);
    if (!ok) return false;
  }
  if (ampm) {
    if (h < 1 || h > 12) return false;
    // Converts 12-hour to 24-hour time: 12AM gives 0, 12PM stays 12, and 3PM gives 15.
    if (ampm == 1 && h == 12) h = 0;
    if (ampm == 2 && h != 12) h += 12;
  }
  time = QTime(h, m, s, ms);
  // Fields of the right shape can still be out of range (for example minute 75), and QTime then
  // reports invalid.
  return time.isValid();
}

bool allDigits(QStringView s) {
  if (s.isEmpty()) return false;
  for (QChar c : s)
    if (!c.isDigit() || c.unicode() > 127) return false;
  return true;
}

std::optional<QDateTime> make(int y, int mo, int d, const QTime& time) {
  // Checks the year before building the QDate; an impossible day such as Feb 30 also yields
  // nullopt. UTC keeps local offsets out of the value.
  if (y < 1753 || y > 9999) return std::nullopt;
  QDate date(y, mo, d);
  if (!date.isValid()) return std::nullopt;
  return QDateTime(date, time, Qt::UTC);
}

}  // namespace

bool ParseStoredDateTime(const char* p, int n, QDate& date, QTime& time) {
  // The length is 19 without milliseconds and 23 with ".fff".
  if (n != 19 && n != 23) return false;
  // Reads a fixed-width decimal field in place, failing on any non-digit character.
  auto digits = [&](int at, int count, int& value) {
    value = 0;
    for (int i = at; i < at + count; ++i) {
      if (p[i] < '0' || p[i] > '9') return false;
      value = value * 10 + (p[i] - '0');
    }
    return true;
  };
  int y, mo, d, h, mi, sec, ms = 0;
  if (!digits(0, 4, y) || p[4] != '-' || !digits(5, 2, mo) || p[7] != '-' || !digits(8, 2, d) ||
      p[10] != ' ' || !digits(11, 2, h) || p[13] != ':' || !digits(14, 2, mi) || p[16] != ':' ||
      !digits(17, 2, sec))
    return false;
  if (n == 23 && (p[19] != '.' || !digits(20, 3, ms))) return false;
  date = QDate(y, mo, d);
  time = QTime(h, mi, sec, ms);
  // Text of the right shape can still name an impossible date or time, such as month 13.
  return date.isValid() && time.isValid();
}

QDateTime BaseDateTime() { return QDateTime(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC); }

QString CanonicalDateTime(const QDateTime& value) {
  QTime t = value.time();
  // Milliseconds are written only when they are nonzero, so whole seconds give the 19-character
  // form; ParseStoredDateTime accepts both lengths.
  if (t.msec() != 0) return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
  return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

std::optional<QDateTime> ParseSqlDateTime(QStringView input) {
  QString text = input.toString().trimmed();
  if (text.isEmpty()) return std::nullopt;
  // ISO 8601 with T separator.
  int tpos = text.indexOf('T');
  // "2024-03-05T10:00:00" becomes "2024-03-05 10:00:00" so the split below sees a date word and a
  // time; this applies only when 'T' sits at index 10 and text follows it.
  if (tpos == 10 && text.size() > 11 && text[4] == '-') text[10] = ' ';
  // Numeric date forms: the date is the first blank-separated word.
  int blank = text.indexOf(' ');
  QString first = blank < 0 ? text : text.left(blank);
  QString rest = blank < 0 ? QString() : text.mid(blank + 1);
  QTime time;
  // Each date form passes its leftover text here; a time that does not parse makes the whole value
  // fail.
  auto withTime = [&](int y, int m, int d, const QString& timeText) -> std::optional<QDateTime> {
    if (!parseTime(timeText, time)) return std::nullopt;
    return make(y, m, d, time);
  };
  if (allDigits(first)) {
    // An eight-digit word is yyyymmdd: "20240305 10:00" gives 2024-03-05 at 10:00.
    if (first.size() == 8)
      return withTime(first.left(4).toInt(), first.mid(4, 2).toInt(), first.mid(6, 2).toInt(),
                      rest);
    // A bare four-digit year means January 1 of that year.
    if (first.size() == 4 && rest.isEmpty()) return make(first.toInt(), 1, 1, QTime(0, 0));
    if (first.size() == 6 && rest.isEmpty())  // yymmdd
      return std::nullopt;
  }
  // The first separator that splits the word into exactly three parts decides the result; a
  // non-digit part fails at once instead of trying the next separator.
  for (QChar sep : {QChar('-'), QChar('/'), QChar('.')}) {
    QStringList parts = first.split(sep);
    if (parts.size() != 3) continue;
    if (!allDigits(parts[0]) || !allDigits(parts[1]) || !allDigits(parts[2])) return std::nullopt;
    if (parts[0].size() == 4)  // y-m-d
      return withTime(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), rest);
    // A month-first date: "3/5/2024" is March 5, 2024. Shapes such as "05-03-24" are refused.
    if (parts[2].size() == 4 && parts[0].size() <= 2 && parts[1].size() <= 2)  // m/d/y
      return withTime(parts[2].toInt(), parts[0].toInt(), parts[1].toInt(), rest);
    return std::nullopt;
  }
  // Alphabetic month: "Mon d yyyy [time]" or "d Mon yyyy [time]".
  QStringList words = text.split(' ', Qt::SkipEmptyParts);
  // "Mar 5, 2024 3:00PM" gives month 3, day "5," with its comma removed, and year 2024, with
  // "3:00PM" as the time; the year word must have four characters.
  if (words.size() >= 3) {
    int month = monthFromName(words[0]);
    int day = 0, year = 0;
    bool ok1 = false, ok2 = false;
    if (month) {
      day = words[1].remove(',').toInt(&ok1);
      year = words[2].toInt(&ok2);
    } else if ((month = monthFromName(words[1]))) {
      day = words[0].toInt(&ok1);
      year = words[2].toInt(&ok2);
    }
    if (month && ok1 && ok2 && words[2].size() == 4) {
      QString timeText = words.mid(3).join(' ');
      return withTime(year, month, day, timeText);
    }
  }
  return std::nullopt;
}

QString DateTimeStyle0(const QDateTime& value) {
  QDate d = value.date();
  QTime t = value.time();
  // Uses a 12-hour clock: hour 0 shows as 12 and hour 13 as 1; 09:07 on 2024-03-05 gives "Mar  5
  // 2024  9:07AM", with day and hour padded by spaces.
  int hour = t.hour() % 12;
  if (hour == 0) hour = 12;
  return QStringLiteral("%1 %2 %3 %4:%5%6")
      .arg(QLatin1String(kMonthNames[d.month() - 1]))
      .arg(d.day(), 2, 10, QChar(' '))
      .arg(d.year())
      .arg(hour, 2, 10, QChar(' '))
      .arg(t.minute(), 2, 10, QChar('0'))
      .arg(t.hour() < 12 ? QLatin1String("AM") : QLatin1String("PM"));
}

// Styles 0 and 100 share one format; any other unlisted style yields nullopt.
std::optional<QString> DateTimeWithStyle(const QDateTime& value, int style) {
  switch (style) {
    case 0:
    case 100:
      return DateTimeStyle0(value);
    case 101:
      return value.toString(QStringLiteral("MM/dd/yyyy"));
    case 102:
      return value.toString(QStringLiteral("yyyy.MM.dd"));
    case 103:
      return value.toString(QStringLiteral("dd/MM/yyyy"));
    case 111:
      return value.toString(QStringLiteral("yyyy/MM/dd"));
    case 112:
      return value.toString(QStringLiteral("yyyyMMdd"));
    case 120:
      return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case 121:
      return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    case 23:
      return value.toString(QStringLiteral("yyyy-MM-dd"));
    default:
      return std::nullopt;
  }
}

std::optional<qint64> ParseSqlInt(QStringView input) {
  QString text = input.toString().trimmed();
  // Empty or blank text gives 0, unlike ParseSqlNumber.
  if (text.isEmpty()) return 0;
  bool ok = false;
  // Fails on a fraction such as "1.5" and on values beyond the qint64 range.
  qint64 v = text.toLongLong(&ok);
  if (!ok) return std::nullopt;
  return v;
}

std::optional<double> ParseSqlNumber(QStringView input) {
  QString text = input.toString().trimmed();
  if (text.isEmpty()) return std::nullopt;
  bool ok = false;
  double v = text.toDouble(&ok);
  if (!ok) return std::nullopt;
  return v;
}

}  // namespace tsq::tsql

namespace tsq::tsql {

// Walks the UCS-4 code points: "12-3" gives true, while "a" and the empty text give false.
bool SearchableWithoutFolding(const QString& text) {
  if (text.isEmpty()) return false;
  for (char32_t c : text.toUcs4()) {
    // Folding maps cased letters (and a few marks and signs) to cased letters; whatever is
    // no letter with case and folds to itself can neither change nor be folded into.
    switch (QChar::category(c)) {
      case QChar::Letter_Uppercase:
      case QChar::Letter_Lowercase:
      case QChar::Letter_Titlecase:
      case QChar::Letter_Modifier:
      case QChar::Mark_NonSpacing:
      case QChar::Mark_SpacingCombining:
      case QChar::Mark_Enclosing:
      // Surrogates and unassigned code points cannot be judged, so they are refused.
      case QChar::Other_Surrogate:
      case QChar::Other_NotAssigned:
        return false;
      default:
        break;
    }
    if (QChar::toCaseFolded(c) != c || QChar::toUpper(c) != c || QChar::toLower(c) != c)
      return false;
  }
  return true;
}

}  // namespace tsq::tsql
