#include "db/sqlite/SqliteDialect.h"

#include "db/sqlite/DecimalDivision.h"
#include "db/sqlite/ExactDecimal.h"

#include <sqlite3.h>
#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "db/tsql/SqlValues.h"

namespace tsq {

namespace {

using exact::Fixed;
using exact::fromFixed;
using exact::kScale;
using exact::pow10;
using exact::toFixed;

// ---- text: folding, collation, LIKE, CHARINDEX ---------------------------------------

// Decodes one UTF-8 code point; invalid bytes read as themselves.
char32_t decodeUtf8(const unsigned char*& p, const unsigned char* end) {
  unsigned char c = *p++;
  if (c < 0x80) return c;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  char32_t cp = extra == 3 ? (c & 0x07) : extra == 2 ? (c & 0x0F) : (c & 0x1F);
  if (extra == 0) return c;
  for (int i = 0; i < extra && p < end; ++i) cp = (cp << 6) | (*p++ & 0x3F);
  return cp;
}

inline char32_t fold(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  // CJK ideographs and Hangul syllables have no case: most names are in these blocks, and
  // skipping the Unicode table for them keeps grouping on Chinese text cheap.
  if ((c >= 0x3400 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7A3)) return c;
  return QChar::toCaseFolded(c);
}

int trimmedLength(const char* text, int length) {
  while (length > 0 && text[length - 1] == ' ') --length;
  return length;
}

// SQL Server's default collation: case-insensitive, and trailing blanks do not count.
// Compares folded code points; ASCII, the common case, never leaves the byte loop.
int compareTsql(void*, int leftLength, const void* left, int rightLength, const void* right) {
  const auto* l = static_cast<const unsigned char*>(left);
  const auto* r = static_cast<const unsigned char*>(right);
  const unsigned char* le = l + trimmedLength(reinterpret_cast<const char*>(l), leftLength);
  const unsigned char* re = r + trimmedLength(reinterpret_cast<const char*>(r), rightLength);
  // Equal keys (the usual case when grouping) share a byte prefix that needs no folding; the
  // scan steps back to a character start so that a difference inside a multi-byte character
  // is still compared as code points.
  const unsigned char* const ls = l;
  while (l < le && r < re && *l == *r) ++l, ++r;
  while (l > ls && (*l & 0xC0) == 0x80) --l, --r;
  while (l < le && r < re) {
    if (*l < 0x80 && *r < 0x80) {
      unsigned char a = *l++, b = *r++;
      if (a == b) continue;
      a = (a >= 'A' && a <= 'Z') ? a + 32 : a;
      b = (b >= 'A' && b <= 'Z') ? b + 32 : b;
      if (a != b) return a < b ? -1 : 1;
      continue;
    }
    char32_t a = fold(decodeUtf8(l, le));
    char32_t b = fold(decodeUtf8(r, re));
    if (a != b) return a < b ? -1 : 1;
  }
  if (l < le) return 1;
  if (r < re) return -1;
  return 0;
}

std::u32string foldedCodePoints(const unsigned char* text, int length) {
  std::u32string out;
  out.reserve(length);
  const unsigned char* end = text + length;
  while (text < end) out.push_back(fold(decodeUtf8(text, end)));
  return out;
}

// A compiled LIKE pattern: literal code points, '_' (any one), '%' (any run) and classes.
struct LikePattern {
  enum Kind : char { Literal, One, Many, Class };
  struct Element {
    Kind kind = Literal;
    char32_t c = 0;
    bool negated = false;
    std::vector<std::pair<char32_t, char32_t>> ranges;
  };
  std::vector<Element> elements;

  static LikePattern compile(const std::u32string& p, char32_t escape, bool hasEscape) {
    LikePattern pattern;
    for (size_t i = 0; i < p.size(); ++i) {
      char32_t c = p[i];
      Element e;
      e.kind = Literal;
      if (hasEscape && c == escape && i + 1 < p.size()) {
        e.c = p[++i];
      } else if (c == '%') {
        if (!pattern.elements.empty() && pattern.elements.back().kind == Many) continue;
        e.kind = Many;
      } else if (c == '_') {
        e.kind = One;
      } else if (c == '[' && p.find(']', i + 1) != std::u32string::npos) {
        size_t close = p.find(']', i + 2 <= p.size() ? i + 2 : i + 1);
        if (i + 1 < p.size() && p[i + 1] == ']') close = p.find(']', i + 2);
        if (close == std::u32string::npos) {
          e.c = c;
        } else {
          e.kind = Class;
          size_t j = i + 1;
          if (j < close && p[j] == '^') {
            e.negated = true;
            ++j;
          }
          for (; j < close; ++j) {
            if (j + 2 < close && p[j + 1] == '-') {
              e.ranges.emplace_back(p[j], p[j + 2]);
              j += 2;
            } else {
              e.ranges.emplace_back(p[j], p[j]);
            }
          }
          i = close;
        }
      } else {
        e.c = c;
      }
      pattern.elements.push_back(std::move(e));
    }
    return pattern;
  }

  bool single(const Element& e, char32_t c) const {
    switch (e.kind) {
      case Literal:
        return e.c == c;
      case One:
        return true;
      case Class: {
        bool in = false;
        for (auto [lo, hi] : e.ranges)
          if (c >= lo && c <= hi) in = true;
        return in != e.negated;
      }
      case Many:
        return false;
    }
    return false;
  }

  // Wildcard matching with backtracking to the last '%': linear for the usual patterns.
  bool matches(const char32_t* s, size_t n) const {
    size_t pi = 0, si = 0;
    size_t starP = SIZE_MAX, starS = 0;
    const size_t m = elements.size();
    while (si < n) {
      if (pi < m && elements[pi].kind == Many) {
        starP = pi++;
        starS = si;
      } else if (pi < m && single(elements[pi], s[si])) {
        ++pi;
        ++si;
      } else if (starP != SIZE_MAX) {
        pi = starP + 1;
        si = ++starS;
      } else {
        return false;
      }
    }
    while (pi < m && elements[pi].kind == Many) ++pi;
    return pi == m;
  }
};

void deletePattern(void* p) { delete static_cast<LikePattern*>(p); }

// tsql_like(pattern, value [, escape]): SQL Server's LIKE with the default collation.
// Trailing blanks of the value do not count; those of the pattern do. The compiled pattern
// is kept with the statement while the pattern argument stays the same.
void likeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  auto* pattern = argc == 2 ? static_cast<LikePattern*>(sqlite3_get_auxdata(ctx, 0)) : nullptr;
  std::unique_ptr<LikePattern> fresh;
  if (!pattern) {
    std::u32string folded =
        foldedCodePoints(sqlite3_value_text(argv[0]), sqlite3_value_bytes(argv[0]));
    char32_t escape = 0;
    bool hasEscape = false;
    if (argc > 2 && sqlite3_value_type(argv[2]) != SQLITE_NULL) {
      std::u32string e =
          foldedCodePoints(sqlite3_value_text(argv[2]), sqlite3_value_bytes(argv[2]));
      if (e.size() != 1) {
        sqlite3_result_error(ctx, "The escape character of LIKE must be one character", -1);
        return;
      }
      escape = e[0];
      hasEscape = true;
    }
    fresh = std::make_unique<LikePattern>(LikePattern::compile(folded, escape, hasEscape));
    pattern = fresh.get();
  }
  const auto* v = sqlite3_value_text(argv[1]);
  int len = sqlite3_value_bytes(argv[1]);
  std::u32string value;
  value.reserve(len);
  const unsigned char* end = v + len;
  while (v < end) value.push_back(fold(decodeUtf8(v, end)));
  bool ok = pattern->matches(value.data(), value.size());
  if (!ok) {
    size_t n = value.size();
    while (n > 0 && value[n - 1] == ' ') --n;
    if (n != value.size()) ok = pattern->matches(value.data(), n);
  }
  sqlite3_result_int(ctx, ok ? 1 : 0);
  if (fresh && argc == 2) sqlite3_set_auxdata(ctx, 0, fresh.release(), deletePattern);
}

QString textOf(sqlite3_value* v) {
  return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                           sqlite3_value_bytes(v));
}

void resultText(sqlite3_context* ctx, const QString& text) {
  QByteArray utf8 = text.toUtf8();
  sqlite3_result_text(ctx, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
}

void resultText(sqlite3_context* ctx, const std::string& text) {
  sqlite3_result_text(ctx, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

bool anyNull(int argc, sqlite3_value** argv) {
  for (int i = 0; i < argc; ++i)
    if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return true;
  return false;
}

// tsql_charindex(needle, haystack [, start]): 1-based, case-insensitive, 0 when absent.
void charindexFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (anyNull(argc, argv)) {
    sqlite3_result_null(ctx);
    return;
  }
  std::u32string needle =
      foldedCodePoints(sqlite3_value_text(argv[0]), sqlite3_value_bytes(argv[0]));
  std::u32string hay = foldedCodePoints(sqlite3_value_text(argv[1]), sqlite3_value_bytes(argv[1]));
  sqlite3_int64 start = argc > 2 ? sqlite3_value_int64(argv[2]) : 1;
  if (start < 1) start = 1;
  if (needle.empty() || static_cast<size_t>(start - 1) > hay.size()) {
    sqlite3_result_int(ctx, 0);
    return;
  }
  size_t at = hay.find(needle, static_cast<size_t>(start - 1));
  sqlite3_result_int64(ctx, at == std::u32string::npos ? 0 : static_cast<sqlite3_int64>(at + 1));
}

void leftRight(sqlite3_context* ctx, sqlite3_value** argv, bool left) {
  if (anyNull(2, argv)) {
    sqlite3_result_null(ctx);
    return;
  }
  sqlite3_int64 n = sqlite3_value_int64(argv[1]);
  if (n < 0) {
    sqlite3_result_error(ctx,
                         left ? "Invalid length parameter passed to the left function"
                              : "Invalid length parameter passed to the right function",
                         -1);
    return;
  }
  QString text = textOf(argv[0]);
  resultText(ctx, left ? text.left(n) : text.right(n));
}
void leftFunction(sqlite3_context* ctx, int, sqlite3_value** argv) { leftRight(ctx, argv, true); }
void rightFunction(sqlite3_context* ctx, int, sqlite3_value** argv) { leftRight(ctx, argv, false); }

void substringFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (anyNull(argc, argv)) {
    sqlite3_result_null(ctx);
    return;
  }
  QString text = textOf(argv[0]);
  sqlite3_int64 start = sqlite3_value_int64(argv[1]);
  sqlite3_int64 length = sqlite3_value_int64(argv[2]);
  if (length < 0) {
    sqlite3_result_error(ctx, "Invalid length parameter passed to the substring function", -1);
    return;
  }
  sqlite3_int64 from = std::max<sqlite3_int64>(start, 1);
  sqlite3_int64 to = start + length;  // exclusive
  if (to <= from) {
    resultText(ctx, QString());
    return;
  }
  resultText(ctx, text.mid(from - 1, to - from));
}

void upperFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (anyNull(1, argv)) return sqlite3_result_null(ctx);
  resultText(ctx, textOf(argv[0]).toUpper());
}
void lowerFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (anyNull(1, argv)) return sqlite3_result_null(ctx);
  resultText(ctx, textOf(argv[0]).toLower());
}
// REPLACE compares with the collation, so case does not matter either.
void replaceFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
  QString text = textOf(argv[0]);
  QString what = textOf(argv[1]);
  if (what.isEmpty()) return resultText(ctx, text);
  resultText(ctx, text.replace(what, textOf(argv[2]), Qt::CaseInsensitive));
}

// ---- datetime ------------------------------------------------------------------------

struct Stamp {
  QDate date;
  int msec = 0;  // milliseconds since midnight
};

bool digitsAt(const unsigned char* p, int n, int& value) {
  value = 0;
  for (int i = 0; i < n; ++i) {
    if (p[i] < '0' || p[i] > '9') return false;
    value = value * 10 + (p[i] - '0');
  }
  return true;
}

// The stored form 'YYYY-MM-DD HH:MM:SS[.fff]' without going through the general parser.
bool parseCanonical(const unsigned char* p, int n, Stamp& out) {
  if (n == 10) {  // 'YYYY-MM-DD', midnight
    int y, mo, d;
    if (!digitsAt(p, 4, y) || p[4] != '-' || !digitsAt(p + 5, 2, mo) || p[7] != '-' ||
        !digitsAt(p + 8, 2, d) || y < 1753)
      return false;
    out.date = QDate(y, mo, d);
    out.msec = 0;
    return out.date.isValid();
  }
  if (n != 19 && n != 23) return false;
  int y, mo, d, h, mi, s, ms = 0;
  if (!digitsAt(p, 4, y) || p[4] != '-' || !digitsAt(p + 5, 2, mo) || p[7] != '-' ||
      !digitsAt(p + 8, 2, d) || p[10] != ' ' || !digitsAt(p + 11, 2, h) || p[13] != ':' ||
      !digitsAt(p + 14, 2, mi) || p[16] != ':' || !digitsAt(p + 17, 2, s))
    return false;
  if (n == 23 && (p[19] != '.' || !digitsAt(p + 20, 3, ms))) return false;
  if (y < 1753 || h > 23 || mi > 59 || s > 59) return false;
  out.date = QDate(y, mo, d);
  if (!out.date.isValid()) return false;
  out.msec = ((h * 60 + mi) * 60 + s) * 1000 + ms;
  return true;
}

// Style 0, 'Mon dd yyyy hh:miAM', the form a datetime takes in a character column; read
// without the general parser because report batches test every row of that form.
bool parseStyle0(const unsigned char* p, int n, Stamp& out) {
  if (n != 19 || p[3] != ' ' || p[6] != ' ' || p[11] != ' ' || p[14] != ':' || p[18] != 'M')
    return false;
  static const char* const months = "JanFebMarAprMayJunJulAugSepOctNovDec";
  int month = 0;
  for (int m = 0; m < 12; ++m)
    if (std::memcmp(p, months + 3 * m, 3) == 0) month = m + 1;
  if (!month) return false;
  auto padded = [](const unsigned char* q, int& value) {
    if (q[0] == ' ') return digitsAt(q + 1, 1, value);
    return digitsAt(q, 2, value);
  };
  int d, y, h, mi;
  if (!padded(p + 4, d) || !digitsAt(p + 7, 4, y) || !padded(p + 12, h) ||
      !digitsAt(p + 15, 2, mi) || (p[17] != 'A' && p[17] != 'P'))
    return false;
  if (h < 1 || h > 12 || mi > 59 || y < 1753) return false;
  if (h == 12) h = 0;
  if (p[17] == 'P') h += 12;
  out.date = QDate(y, month, d);
  out.msec = (h * 60 + mi) * 60000;
  return out.date.isValid();
}

// Writes value as exactly width decimal digits (zero-padded).
char* putDigits(char* out, int value, int width) {
  for (int i = width - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return out + width;
}

// 'YYYY-MM-DD', then with time ' HH:MM:SS', then with milliseconds '.fff'; answers the length.
int putStamp(char* buf, const Stamp& s, bool time, bool millis) {
  int year = 0, month = 0, day = 0;
  s.date.getDate(&year, &month, &day);  // one calendar conversion, not one per part
  char* p = putDigits(buf, year, 4);
  *p++ = '-';
  p = putDigits(p, month, 2);
  *p++ = '-';
  p = putDigits(p, day, 2);
  if (time) {
    int sec = s.msec / 1000;
    *p++ = ' ';
    p = putDigits(p, sec / 3600, 2);
    *p++ = ':';
    p = putDigits(p, sec / 60 % 60, 2);
    *p++ = ':';
    p = putDigits(p, sec % 60, 2);
    if (millis) {
      *p++ = '.';
      p = putDigits(p, s.msec % 1000, 3);
    }
  }
  return static_cast<int>(p - buf);
}

std::string formatCanonical(const Stamp& s) {
  char buf[40];
  return std::string(buf, putStamp(buf, s, true, s.msec % 1000 != 0));
}

const QDate kBaseDate(1900, 1, 1);

bool fromDays(double days, Stamp& out) {
  double whole = std::floor(days);
  out.date = kBaseDate.addDays(static_cast<qint64>(whole));
  out.msec = static_cast<int>(std::llround((days - whole) * 86400000.0));
  if (out.msec >= 86400000) {
    out.date = out.date.addDays(1);
    out.msec -= 86400000;
  }
  return out.date.isValid() && out.date.year() >= 1753 && out.date.year() <= 9999;
}

enum class StampResult { Ok, Null, Invalid };

// Reads a value as a datetime the way CONVERT(datetime, x) does: texts in any accepted
// form ('' is 1900-01-01), numbers as days since 1900-01-01.
StampResult readStamp(sqlite3_value* v, Stamp& out) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
      return StampResult::Null;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
      return fromDays(sqlite3_value_double(v), out) ? StampResult::Ok : StampResult::Invalid;
    default: {
      const auto* p = sqlite3_value_text(v);
      int n = sqlite3_value_bytes(v);
      if (parseCanonical(p, n, out) || parseStyle0(p, n, out)) return StampResult::Ok;
      QString text = QString::fromUtf8(reinterpret_cast<const char*>(p), n);
      if (text.trimmed().isEmpty()) {
        out.date = kBaseDate;
        out.msec = 0;
        return StampResult::Ok;
      }
      auto parsed = tsql::ParseSqlDateTime(text);
      if (!parsed) return StampResult::Invalid;
      out.date = parsed->date();
      out.msec = parsed->time().msecsSinceStartOfDay();
      return StampResult::Ok;
    }
  }
}

const char* kDateError = "Conversion failed when converting date and/or time from character string";

// Reads argument i as a datetime; answers false (with the context's result set) when the
// function's result is already decided (NULL or an error).
bool stampArg(sqlite3_context* ctx, sqlite3_value* v, Stamp& out) {
  switch (readStamp(v, out)) {
    case StampResult::Ok:
      return true;
    case StampResult::Null:
      sqlite3_result_null(ctx);
      return false;
    case StampResult::Invalid:
      sqlite3_result_error(ctx, kDateError, -1);
      return false;
  }
  return false;
}

void resultStamp(sqlite3_context* ctx, const Stamp& s) {
  if (!s.date.isValid() || s.date.year() < 1753 || s.date.year() > 9999) {
    sqlite3_result_error(ctx, "Adding a value to a 'datetime' column caused an overflow", -1);
    return;
  }
  resultText(ctx, formatCanonical(s));
}

void datetimeFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Stamp s;
  if (stampArg(ctx, argv[0], s)) resultStamp(ctx, s);
}

void isdateFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Stamp s;
  int type = sqlite3_value_type(argv[0]);
  if (type == SQLITE_NULL) return sqlite3_result_int(ctx, 0);
  if (type == SQLITE_TEXT) {
    const auto* p = sqlite3_value_text(argv[0]);
    int n = sqlite3_value_bytes(argv[0]);
    if (parseCanonical(p, n, s) || parseStyle0(p, n, s)) return sqlite3_result_int(ctx, 1);
    if (trimmedLength(reinterpret_cast<const char*>(p), n) == 0) return sqlite3_result_int(ctx, 0);
    QString text = QString::fromUtf8(reinterpret_cast<const char*>(p), n);
    return sqlite3_result_int(ctx, tsql::ParseSqlDateTime(text) ? 1 : 0);
  }
  // A number is read as its text, as SQL Server converts it before testing.
  QString text = textOf(argv[0]);
  sqlite3_result_int(ctx, tsql::ParseSqlDateTime(text) ? 1 : 0);
}

void datetextFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  Stamp s;
  if (!stampArg(ctx, argv[0], s)) return;
  int style = argc > 1 ? sqlite3_value_int(argv[1]) : 0;
  if (style == 0 || style == 100) {
    // The common case (a datetime stored in a character column), without building a
    // QDateTime for every row: 'Mon dd yyyy hh:miAM'.
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    int minutes = s.msec / 60000;
    int hour = minutes / 60 % 12;
    int year = 0, month = 0, day = 0;
    s.date.getDate(&year, &month, &day);
    char buf[40];
    int n = std::snprintf(buf, sizeof buf, "%s %2d %04d %2d:%02d%s", months[month - 1], day, year,
                          hour == 0 ? 12 : hour, minutes % 60, minutes / 60 < 12 ? "AM" : "PM");
    return sqlite3_result_text(ctx, buf, n, SQLITE_TRANSIENT);
  }
  if (style == 120 || style == 121 || style == 23) {
    // The ISO forms the reports convert every bill line with, written directly.
    char buf[40];
    int n = putStamp(buf, s, style != 23, style == 121);
    return sqlite3_result_text(ctx, buf, n, SQLITE_TRANSIENT);
  }
  QDateTime dt(s.date, QTime::fromMSecsSinceStartOfDay(s.msec), Qt::UTC);
  auto text = tsql::DateTimeWithStyle(dt, style);
  if (!text) return sqlite3_result_error(ctx, "Unknown datetime style", -1);
  resultText(ctx, *text);
}

void adddaysFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Stamp s;
  if (sqlite3_value_type(argv[1]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  if (!stampArg(ctx, argv[0], s)) return;
  double days = sqlite3_value_double(argv[1]);
  double total = (s.date.toJulianDay() - kBaseDate.toJulianDay()) + s.msec / 86400000.0 + days;
  Stamp r;
  if (!fromDays(total, r))
    return sqlite3_result_error(ctx, "Adding a value to a 'datetime' column caused an overflow",
                                -1);
  resultStamp(ctx, r);
}

void dateaddFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[1]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  Stamp s;
  if (!stampArg(ctx, argv[2], s)) return;
  std::string part(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])));
  qint64 n = static_cast<qint64>(sqlite3_value_double(argv[1]));  // truncated like int
  qint64 msec = 0;
  if (part == "yy")
    s.date = s.date.addYears(n);
  else if (part == "qq")
    s.date = s.date.addMonths(n * 3);
  else if (part == "mm")
    s.date = s.date.addMonths(n);
  else if (part == "dd" || part == "dy")
    s.date = s.date.addDays(n);
  else if (part == "wk")
    s.date = s.date.addDays(n * 7);
  else if (part == "hh")
    msec = n * 3600000;
  else if (part == "mi")
    msec = n * 60000;
  else if (part == "ss")
    msec = n * 1000;
  else if (part == "ms")
    msec = n;
  else
    return sqlite3_result_error(ctx, "Unsupported date part in DATEADD", -1);
  if (msec) {
    qint64 total = s.msec + msec;
    qint64 days = total >= 0 ? total / 86400000 : -((-total + 86399999) / 86400000);
    s.date = s.date.addDays(days);
    s.msec = static_cast<int>(total - days * 86400000);
  }
  resultStamp(ctx, s);
}

void datediffFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Stamp a, b;
  if (!stampArg(ctx, argv[1], a) || !stampArg(ctx, argv[2], b)) return;
  std::string part(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])));
  qint64 days = b.date.toJulianDay() - a.date.toJulianDay();
  qint64 r;
  if (part == "yy")
    r = b.date.year() - a.date.year();
  else if (part == "qq")
    r = (b.date.year() * 4 + (b.date.month() - 1) / 3) -
        (a.date.year() * 4 + (a.date.month() - 1) / 3);
  else if (part == "mm")
    r = (b.date.year() * 12 + b.date.month()) - (a.date.year() * 12 + a.date.month());
  else if (part == "dd" || part == "dy")
    r = days;
  else if (part == "wk")
    r = (b.date.toJulianDay() + 1) / 7 - (a.date.toJulianDay() + 1) / 7;
  else if (part == "hh")
    r = days * 24 + b.msec / 3600000 - a.msec / 3600000;
  else if (part == "mi")
    r = days * 1440 + b.msec / 60000 - a.msec / 60000;
  else if (part == "ss")
    r = days * 86400 + b.msec / 1000 - a.msec / 1000;
  else if (part == "ms")
    r = days * 86400000 + b.msec - a.msec;
  else
    return sqlite3_result_error(ctx, "Unsupported date part in DATEDIFF", -1);
  sqlite3_result_int64(ctx, r);
}

void datepartFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Stamp s;
  if (!stampArg(ctx, argv[1], s)) return;
  std::string part(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])));
  qint64 r;
  if (part == "yy")
    r = s.date.year();
  else if (part == "qq")
    r = (s.date.month() - 1) / 3 + 1;
  else if (part == "mm")
    r = s.date.month();
  else if (part == "dd")
    r = s.date.day();
  else if (part == "dy")
    r = s.date.dayOfYear();
  else if (part == "dw")
    r = s.date.dayOfWeek() % 7 + 1;  // Sunday is 1
  else if (part == "wk")
    r = (s.date.dayOfYear() + QDate(s.date.year(), 1, 1).dayOfWeek() % 7 - 1) / 7 + 1;
  else if (part == "hh")
    r = s.msec / 3600000;
  else if (part == "mi")
    r = s.msec / 60000 % 60;
  else if (part == "ss")
    r = s.msec / 1000 % 60;
  else if (part == "ms")
    r = s.msec % 1000;
  else
    return sqlite3_result_error(ctx, "Unsupported date part in DATEPART", -1);
  sqlite3_result_int64(ctx, r);
}

void getdateFunction(sqlite3_context* ctx, int, sqlite3_value**) {
  QDateTime now = QDateTime::currentDateTime();
  Stamp s{now.date(), now.time().msecsSinceStartOfDay()};
  resultStamp(ctx, s);
}

void daysFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Stamp s;
  if (!stampArg(ctx, argv[0], s)) return;
  sqlite3_result_double(ctx,
                        (s.date.toJulianDay() - kBaseDate.toJulianDay()) + s.msec / 86400000.0);
}

// ---- numbers -------------------------------------------------------------------------

bool valueToFixed(sqlite3_value* v, Fixed& out) {
  if (sqlite3_value_numeric_type(v) == SQLITE_INTEGER) {
    out = static_cast<Fixed>(sqlite3_value_int64(v)) * pow10(kScale);
    return true;
  }
  return toFixed(sqlite3_value_double(v), out);
}

void exactAddSub(sqlite3_context* ctx, sqlite3_value** argv, bool subtract) {
  if (anyNull(2, argv)) return sqlite3_result_null(ctx);
  int ta = sqlite3_value_numeric_type(argv[0]);
  int tb = sqlite3_value_numeric_type(argv[1]);
  if (ta == SQLITE_INTEGER && tb == SQLITE_INTEGER) {
    sqlite3_int64 a = sqlite3_value_int64(argv[0]), b = sqlite3_value_int64(argv[1]), r;
    if (subtract ? __builtin_sub_overflow(a, b, &r) : __builtin_add_overflow(a, b, &r))
      return sqlite3_result_error(ctx, "Arithmetic overflow error", -1);
    return sqlite3_result_int64(ctx, r);
  }
  if (ta == SQLITE_TEXT || ta == SQLITE_BLOB || tb == SQLITE_TEXT || tb == SQLITE_BLOB)
    return sqlite3_result_error(ctx, "Error converting data type varchar to numeric", -1);
  Fixed a, b;
  if (valueToFixed(argv[0], a) && valueToFixed(argv[1], b))
    return sqlite3_result_double(ctx, fromFixed(subtract ? a - b : a + b));
  double x = sqlite3_value_double(argv[0]), y = sqlite3_value_double(argv[1]);
  sqlite3_result_double(ctx, subtract ? x - y : x + y);
}
void daddFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  exactAddSub(ctx, argv, false);
}
void dsubFunction(sqlite3_context* ctx, int, sqlite3_value** argv) { exactAddSub(ctx, argv, true); }

// An operand of a decimal division as the exact decimal it holds.
bool decimalArg(sqlite3_value* v, exact::Decimal& out) {
  if (sqlite3_value_type(v) == SQLITE_INTEGER) {
    out = exact::DecimalOfInteger(sqlite3_value_int64(v));
    return true;
  }
  return exact::DecimalOfDouble(sqlite3_value_double(v), out);
}

// tsql_div(a, b [, decimal [, scale, integral digits]]): SQL Server raises an error on a zero
// divisor (SQLite would answer NULL); int / int truncates. A division of two decimals whose
// types the translator knows gives the exact quotient cut to the result type's scale (35.73/18
// is 1.985, not the double just below it); other non-integer divisions are float divisions.
void divFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (anyNull(2, argv)) return sqlite3_result_null(ctx);
  int ta = sqlite3_value_numeric_type(argv[0]);
  int tb = sqlite3_value_numeric_type(argv[1]);
  if (ta == SQLITE_TEXT || tb == SQLITE_TEXT)
    return sqlite3_result_error(ctx, "Error converting data type varchar to numeric", -1);
  if (sqlite3_value_double(argv[1]) == 0.0)
    return sqlite3_result_error(ctx, "Divide by zero error encountered.", -1);
  if (argc == 5) {
    exact::Decimal a, b;
    if (decimalArg(argv[0], a) && decimalArg(argv[1], b)) {
      double quotient = 0;
      switch (exact::DivideDecimalsToDouble(a, b, sqlite3_value_int(argv[3]),
                                            sqlite3_value_int(argv[4]), quotient)) {
        case exact::DivisionStatus::Ok:
          return sqlite3_result_double(ctx, quotient);
        case exact::DivisionStatus::DivideByZero:
          return sqlite3_result_error(ctx, "Divide by zero error encountered.", -1);
        case exact::DivisionStatus::Overflow:
          return sqlite3_result_error(
              ctx, "Arithmetic overflow error converting expression to data type numeric.", -1);
      }
    }
  }
  if (ta == SQLITE_INTEGER && tb == SQLITE_INTEGER && argc == 2) {
    sqlite3_int64 a = sqlite3_value_int64(argv[0]), b = sqlite3_value_int64(argv[1]);
    if (a == std::numeric_limits<sqlite3_int64>::min() && b == -1)
      return sqlite3_result_error(ctx, "Arithmetic overflow error", -1);
    return sqlite3_result_int64(ctx, a / b);
  }
  sqlite3_result_double(ctx, sqlite3_value_double(argv[0]) / sqlite3_value_double(argv[1]));
}

// tsql_iadd/isub/imul(a, b): int arithmetic. SQL Server raises an overflow where an int
// result leaves 32 bits; SQLite would go on in 64. An operand beyond int's range can only
// be a bigint value, whose arithmetic is held to 64 bits instead. Operands that are not
// integers (a decimal column read as int) are computed as SQLite would.
template <char Op>
void intArithmeticFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (anyNull(2, argv)) return sqlite3_result_null(ctx);
  const int ta = sqlite3_value_numeric_type(argv[0]);
  const int tb = sqlite3_value_numeric_type(argv[1]);
  if (ta == SQLITE_TEXT || tb == SQLITE_TEXT || ta == SQLITE_BLOB || tb == SQLITE_BLOB)
    return sqlite3_result_error(ctx,
                                "Conversion failed when converting the varchar value to "
                                "data type int.",
                                -1);
  if (ta != SQLITE_INTEGER || tb != SQLITE_INTEGER) {
    const double a = sqlite3_value_double(argv[0]), b = sqlite3_value_double(argv[1]);
    return sqlite3_result_double(ctx, Op == '+' ? a + b : Op == '-' ? a - b : a * b);
  }
  const sqlite3_int64 a = sqlite3_value_int64(argv[0]), b = sqlite3_value_int64(argv[1]);
  sqlite3_int64 r = 0;
  const bool overflow = Op == '+'   ? __builtin_add_overflow(a, b, &r)
                        : Op == '-' ? __builtin_sub_overflow(a, b, &r)
                                    : __builtin_mul_overflow(a, b, &r);
  auto fitsInt = [](sqlite3_int64 v) {
    return v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max();
  };
  if (overflow)
    return sqlite3_result_error(
        ctx, "Arithmetic overflow error converting expression to data type bigint.", -1);
  if (fitsInt(a) && fitsInt(b) && !fitsInt(r))
    return sqlite3_result_error(
        ctx, "Arithmetic overflow error converting expression to data type int.", -1);
  sqlite3_result_int64(ctx, r);
}

void roundFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (anyNull(2, argv)) return sqlite3_result_null(ctx);
  int digits = sqlite3_value_int(argv[1]);
  bool integer = sqlite3_value_numeric_type(argv[0]) == SQLITE_INTEGER;
  if (integer && digits >= 0) return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
  Fixed f;
  if (!valueToFixed(argv[0], f) || digits > kScale) {
    double x = sqlite3_value_double(argv[0]);
    double m = std::pow(10.0, digits);
    return sqlite3_result_double(ctx, std::round(x * m) / m);
  }
  int drop = kScale - digits;
  if (drop > 36) return integer ? sqlite3_result_int64(ctx, 0) : sqlite3_result_double(ctx, 0.0);
  Fixed unit = pow10(drop);
  Fixed q = f / unit, rem = f % unit;
  if (rem * 2 >= unit) ++q;
  if (-rem * 2 >= unit) --q;
  Fixed r = q * unit;
  if (integer) return sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(r / pow10(kScale)));
  sqlite3_result_double(ctx, fromFixed(r));
}

void intFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
      return sqlite3_result_null(ctx);
    case SQLITE_INTEGER:
      return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
    case SQLITE_FLOAT:
      return sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(sqlite3_value_double(argv[0])));
    default: {
      QString text = textOf(argv[0]);
      auto v = tsql::ParseSqlInt(text);
      if (!v) {
        std::string msg = "Conversion failed when converting the varchar value '" +
                          text.toStdString() + "' to data type int";
        return sqlite3_result_error(ctx, msg.c_str(), -1);
      }
      sqlite3_result_int64(ctx, *v);
    }
  }
}

void numFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
      return sqlite3_result_null(ctx);
    case SQLITE_INTEGER:
      return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
    case SQLITE_FLOAT:
      return sqlite3_result_double(ctx, sqlite3_value_double(argv[0]));
    default: {
      QString text = textOf(argv[0]);
      auto v = tsql::ParseSqlNumber(text);
      if (!v) {
        std::string msg =
            "Error converting data type varchar to numeric ('" + text.toStdString() + "')";
        return sqlite3_result_error(ctx, msg.c_str(), -1);
      }
      sqlite3_result_double(ctx, *v);
    }
  }
}

// `+` whose operand types the translator could not see: decided per value as SQL Server
// would decide it for those values' types.
void addFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (anyNull(2, argv)) return sqlite3_result_null(ctx);
  int ta = sqlite3_value_type(argv[0]);
  int tb = sqlite3_value_type(argv[1]);
  if (ta == SQLITE_TEXT && tb == SQLITE_TEXT) {
    std::string s(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])),
                  sqlite3_value_bytes(argv[0]));
    s.append(reinterpret_cast<const char*>(sqlite3_value_text(argv[1])),
             sqlite3_value_bytes(argv[1]));
    return resultText(ctx, s);
  }
  sqlite3_value* converted[2] = {argv[0], argv[1]};
  for (sqlite3_value* v : converted)
    if (sqlite3_value_type(v) == SQLITE_TEXT && !tsql::ParseSqlNumber(textOf(v)))
      return sqlite3_result_error(ctx, "Error converting data type varchar to numeric", -1);
  exactAddSub(ctx, argv, false);
}

// The exact decimal sum, registered as `sum` so that every SUM of the connection adds the
// stored decimal values exactly (plain SQLite gives 5.55e-17 for 0.1 + 0.2 - 0.3). It is a
// window function too, as the built-in one is.
struct SumState {
  unsigned char fixedBytes[sizeof(Fixed)];  // SQLite aligns aggregate memory to 8 only
  double approx;
  sqlite3_int64 integer;
  sqlite3_int64 count;
  sqlite3_int64 inexact;  // values outside the fixed range
  sqlite3_int64 reals;    // non-integer values
  bool overflow;
};

Fixed fixedOf(const SumState& s) {
  Fixed f;
  std::memcpy(&f, s.fixedBytes, sizeof f);
  return f;
}
void addFixed(SumState& s, Fixed delta) {
  Fixed f = fixedOf(s) + delta;
  std::memcpy(s.fixedBytes, &f, sizeof f);
}

// A kept sum: what a sum had added up, in a form a table can store and a later sum can add
// in to the last digit (month-end stock balances hold their quantities so). A double would
// keep only 15 to 17 digits of an exact total, and whether the total came from integers only
// (a sum of integers answers an integer). Layout: 'K', flags, the 128-bit scaled total, and
// the approximate total when a value lay outside the scaled range.
constexpr unsigned char kKeptMark = 'K';
constexpr unsigned char kKeptReals = 1;
constexpr unsigned char kKeptInexact = 2;
constexpr int kKeptSize = 2 + int(sizeof(Fixed));
constexpr int kKeptInexactSize = kKeptSize + int(sizeof(double));

bool isKept(sqlite3_value* v) {
  if (sqlite3_value_type(v) != SQLITE_BLOB) return false;
  const int n = sqlite3_value_bytes(v);
  const auto* b = static_cast<const unsigned char*>(sqlite3_value_blob(v));
  return (n == kKeptSize || n == kKeptInexactSize) && b && b[0] == kKeptMark;
}

struct Kept {
  Fixed fixed = 0;
  bool reals = false;
  bool inexact = false;
  double approx = 0;
};

Kept readKept(sqlite3_value* v) {
  const auto* b = static_cast<const unsigned char*>(sqlite3_value_blob(v));
  Kept k;
  k.reals = b[1] & kKeptReals;
  k.inexact = (b[1] & kKeptInexact) && sqlite3_value_bytes(v) == kKeptInexactSize;
  std::memcpy(&k.fixed, b + 2, sizeof(Fixed));
  k.approx = fromFixed(k.fixed);
  if (k.inexact) std::memcpy(&k.approx, b + kKeptSize, sizeof(double));
  return k;
}

// Adds a kept sum as if its values were added one by one: the integer total of a sum of
// integers is the scaled total itself.
void addKept(SumState* s, const Kept& k, int sign) {
  s->count += sign;
  s->reals += k.reals ? sign : 0;
  s->inexact += k.inexact ? sign : 0;
  s->approx += sign * k.approx;
  addFixed(*s, sign * k.fixed);
  if (!k.reals) {
    const Fixed whole = k.fixed / pow10(kScale);
    sqlite3_int64 r;
    if (whole > std::numeric_limits<sqlite3_int64>::max() ||
        whole < std::numeric_limits<sqlite3_int64>::min() ||
        (sign > 0 ? __builtin_add_overflow(s->integer, sqlite3_int64(whole), &r)
                  : __builtin_sub_overflow(s->integer, sqlite3_int64(whole), &r)))
      s->overflow = true;
    else
      s->integer = r;
  }
}

void sumStep(sqlite3_context* ctx, int, sqlite3_value** argv, int sign) {
  int type = sqlite3_value_numeric_type(argv[0]);
  if (type == SQLITE_NULL) return;
  auto* s = static_cast<SumState*>(sqlite3_aggregate_context(ctx, sizeof(SumState)));
  if (!s) return sqlite3_result_error_nomem(ctx);
  if (isKept(argv[0])) return addKept(s, readKept(argv[0]), sign);
  s->count += sign;
  if (type == SQLITE_INTEGER) {
    sqlite3_int64 v = sqlite3_value_int64(argv[0]);
    sqlite3_int64 r;
    if (sign > 0 ? __builtin_add_overflow(s->integer, v, &r)
                 : __builtin_sub_overflow(s->integer, v, &r))
      s->overflow = true;
    else
      s->integer = r;
    addFixed(*s, sign * static_cast<Fixed>(v) * pow10(kScale));
    s->approx += sign * static_cast<double>(v);
    return;
  }
  double d = sqlite3_value_double(argv[0]);
  s->reals += sign;
  s->approx += sign * d;
  Fixed f;
  if (toFixed(d, f))
    addFixed(*s, sign * f);
  else
    s->inexact += sign;
}
void sumStepForward(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  sumStep(ctx, argc, argv, 1);
}
void sumInverse(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  sumStep(ctx, argc, argv, -1);
}

void sumResult(sqlite3_context* ctx) {
  auto* s = static_cast<SumState*>(sqlite3_aggregate_context(ctx, 0));
  if (!s || s->count == 0) return sqlite3_result_null(ctx);
  if (s->reals == 0) {
    if (s->overflow)
      return sqlite3_result_error(
          ctx, "Arithmetic overflow error converting expression to data type int", -1);
    return sqlite3_result_int64(ctx, s->integer);
  }
  if (s->inexact) return sqlite3_result_double(ctx, s->approx);
  sqlite3_result_double(ctx, fromFixed(fixedOf(*s)));
}

// The exact sum in two steps, for a GROUP BY that first groups the rows of one table and then
// the groups (the dialect layer's eager aggregation): tsql_sum_partial hands on its group's
// whole running state, tsql_sum_merge adds such states and ends as sum does. The result is
// the one sum would give over all the rows, to the last digit, because the exact totals are
// added, never totals already rounded to a double.
void sumPartialResult(sqlite3_context* ctx) {
  auto* s = static_cast<SumState*>(sqlite3_aggregate_context(ctx, 0));
  if (!s || s->count == 0) return sqlite3_result_null(ctx);
  sqlite3_result_blob(ctx, s, sizeof(SumState), SQLITE_TRANSIENT);
}

// tsql_sum_keep: the sum kept for storing (see Kept); NULL when no value was added.
void sumKeepResult(sqlite3_context* ctx) {
  auto* s = static_cast<SumState*>(sqlite3_aggregate_context(ctx, 0));
  if (!s || s->count == 0) return sqlite3_result_null(ctx);
  unsigned char b[kKeptInexactSize];
  b[0] = kKeptMark;
  b[1] = (s->reals ? kKeptReals : 0) | (s->inexact ? kKeptInexact : 0);
  const Fixed f = fixedOf(*s);
  std::memcpy(b + 2, &f, sizeof f);
  std::memcpy(b + kKeptSize, &s->approx, sizeof(double));
  sqlite3_result_blob(ctx, b, s->inexact ? kKeptInexactSize : kKeptSize, SQLITE_TRANSIENT);
}

// tsql_kept_zero(k): 1 when a kept sum adds nothing to any later sum: an exact zero of
// integers. A zero made of fractions still makes a later sum answer a fraction, so it counts.
void keptZeroFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (!isKept(argv[0])) return sqlite3_result_int(ctx, 0);
  const Kept k = readKept(argv[0]);
  sqlite3_result_int(ctx, k.fixed == 0 && !k.reals && !k.inexact ? 1 : 0);
}

void sumMergeStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
  if (sqlite3_value_type(argv[0]) != SQLITE_BLOB ||
      sqlite3_value_bytes(argv[0]) != static_cast<int>(sizeof(SumState)))
    return sqlite3_result_error(ctx, "tsql_sum_merge takes the states of tsql_sum_partial", -1);
  SumState part;
  std::memcpy(&part, sqlite3_value_blob(argv[0]), sizeof part);
  auto* s = static_cast<SumState*>(sqlite3_aggregate_context(ctx, sizeof(SumState)));
  if (!s) return sqlite3_result_error_nomem(ctx);
  sqlite3_int64 r;
  if (part.overflow || __builtin_add_overflow(s->integer, part.integer, &r))
    s->overflow = true;
  else
    s->integer = r;
  addFixed(*s, fixedOf(part));
  s->approx += part.approx;
  s->count += part.count;
  s->inexact += part.inexact;
  s->reals += part.reals;
}

}  // namespace

void RegisterTsqlDialect(sqlite3* db) {
  sqlite3_create_collation(db, "TSQL", SQLITE_UTF8, nullptr, compareTsql);
  const int pure = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
  struct Scalar {
    const char* name;
    int args;
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
    bool deterministic;
  };
  const Scalar scalars[] = {
      {"tsql_like", 2, likeFunction, true},
      {"tsql_like", 3, likeFunction, true},
      {"tsql_charindex", 2, charindexFunction, true},
      {"tsql_charindex", 3, charindexFunction, true},
      {"tsql_left", 2, leftFunction, true},
      {"tsql_right", 2, rightFunction, true},
      {"tsql_substring", 3, substringFunction, true},
      {"tsql_upper", 1, upperFunction, true},
      {"tsql_lower", 1, lowerFunction, true},
      {"tsql_replace", 3, replaceFunction, true},
      {"tsql_datetime", 1, datetimeFunction, true},
      {"tsql_isdate", 1, isdateFunction, true},
      {"tsql_datetext", 1, datetextFunction, true},
      {"tsql_datetext", 2, datetextFunction, true},
      {"tsql_adddays", 2, adddaysFunction, true},
      {"tsql_dateadd", 3, dateaddFunction, true},
      {"tsql_datediff", 3, datediffFunction, true},
      {"tsql_datepart", 2, datepartFunction, true},
      {"tsql_getdate", 0, getdateFunction, false},
      {"tsql_days", 1, daysFunction, true},
      {"tsql_dadd", 2, daddFunction, true},
      {"tsql_dsub", 2, dsubFunction, true},
      {"tsql_div", 2, divFunction, true},
      {"tsql_div", 3, divFunction, true},
      {"tsql_div", 5, divFunction, true},
      {"tsql_round", 2, roundFunction, true},
      {"tsql_int", 1, intFunction, true},
      {"tsql_num", 1, numFunction, true},
      {"tsql_add", 2, addFunction, true},
      {"tsql_iadd", 2, intArithmeticFunction<'+'>, true},
      {"tsql_isub", 2, intArithmeticFunction<'-'>, true},
      {"tsql_imul", 2, intArithmeticFunction<'*'>, true},
  };
  for (const Scalar& s : scalars)
    sqlite3_create_function_v2(db, s.name, s.args, s.deterministic ? pure : SQLITE_UTF8, nullptr,
                               s.fn, nullptr, nullptr, nullptr);
  sqlite3_create_window_function(db, "sum", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                 sumStepForward, sumResult, sumResult, sumInverse, nullptr);
  sqlite3_create_function_v2(db, "tsql_sum_partial", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                             nullptr, sumStepForward, sumPartialResult, nullptr);
  sqlite3_create_function_v2(db, "tsql_sum_keep", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                             nullptr, sumStepForward, sumKeepResult, nullptr);
  sqlite3_create_function_v2(db, "tsql_kept_zero", 1, pure, nullptr, keptZeroFunction, nullptr,
                             nullptr, nullptr);
  sqlite3_create_function_v2(db, "tsql_sum_merge", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                             nullptr, sumMergeStep, sumResult, nullptr);
}

}  // namespace tsq
