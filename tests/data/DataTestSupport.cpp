/*
 * Wraps a raw SQLite handle so that errors become non-fatal test failures instead of exceptions.
 * Also converts SQLite's decimal text to and from 128-bit fixed-point integers with ten fractional
 * digits.
 */
#include "DataTestSupport.h"

#include <gtest/gtest.h>

#include "common/RawDb.h"
#include "db/sqlite/SqliteDialect.h"

namespace tsq::datatest {

Connection::Connection(const QString& path) {
  if (sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
    ADD_FAILURE() << "cannot open " << path.toStdString() << ": " << sqlite3_errmsg(db_);
  RegisterTsqlDialect(db_);
}

Connection::~Connection() { sqlite3_close(db_); }

void Connection::exec(const QString& sql) const {
  try {
    test::ExecSql(db_, sql);
  } catch (const std::exception& e) {
    ADD_FAILURE() << e.what();
  }
}

std::vector<std::vector<QVariant>> Connection::rows(const QString& sql) const {
  try {
    // Reals come back as text, so that ToFixed sees every decimal digit without going through a
    // double.
    return test::ReadRows(db_, sql, test::RealValues::AsText);
  } catch (const std::exception& e) {
    ADD_FAILURE() << e.what();
    return {};
  }
}

qint64 Connection::number(const QString& sql) const {
  auto r = rows(sql);
  // Gives -1 when the query returns no row or no column.
  return r.empty() || r[0].empty() ? -1 : r[0][0].toLongLong();
}

Fixed ToFixed(const QVariant& value) {
  QString text = value.toString().trimmed();
  bool negative = text.startsWith('-');
  if (negative) text.remove(0, 1);
  QString whole = text.section('.', 0, 0);
  // The fraction is padded to ten digits: "12.5" gives whole "12" and fraction "5000000000", which
  // read together give 125000000000.
  QString fraction = text.section('.', 1, 1).leftJustified(10, '0');
  // An exponent form would be misread digit by digit, so it is flagged as a test failure.
  EXPECT_FALSE(text.contains('e') || text.contains('E')) << text.toStdString();
  Fixed result = 0;
  for (QChar c : whole + fraction) result = result * 10 + (c.unicode() - '0');
  return negative ? -result : result;
}

QString FixedText(Fixed value) {
  bool negative = value < 0;
  if (negative) value = -value;
  QString digits;
  do {
    digits.prepend(QChar('0' + int(value % 10)));
    value /= 10;
  } while (value > 0);
  // Padding to at least eleven digits keeps one digit for the whole part: 5 becomes
  // "0.0000000005".
  digits = digits.rightJustified(11, '0');
  QString text = digits.left(digits.size() - 10) + "." + digits.right(10);
  return negative ? "-" + text : text;
}

}  // namespace tsq::datatest
