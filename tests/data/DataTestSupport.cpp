#include "DataTestSupport.h"

#include <gtest/gtest.h>

#include "db/sqlite/SqliteDialect.h"

namespace tsq::datatest {

Connection::Connection(const QString& path) {
  if (sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
    ADD_FAILURE() << "cannot open " << path.toStdString() << ": " << sqlite3_errmsg(db_);
  RegisterTsqlDialect(db_);
}

Connection::~Connection() { sqlite3_close(db_); }

void Connection::exec(const QString& sql) const {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
    ADD_FAILURE() << sql.toStdString() << ": " << (message ? message : "?");
    sqlite3_free(message);
  }
}

std::vector<std::vector<QVariant>> Connection::rows(const QString& sql) const {
  std::vector<std::vector<QVariant>> result;
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &s, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sql.toStdString() << ": " << sqlite3_errmsg(db_);
    return result;
  }
  int columns = sqlite3_column_count(s);
  while (sqlite3_step(s) == SQLITE_ROW) {
    std::vector<QVariant> row;
    for (int c = 0; c < columns; ++c) {
      switch (sqlite3_column_type(s, c)) {
        case SQLITE_INTEGER:
          row.emplace_back(qint64(sqlite3_column_int64(s, c)));
          break;
        case SQLITE_FLOAT:
          // The text SQLite itself gives for a real keeps what the decimal column held.
          row.emplace_back(
              QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c))));
          break;
        case SQLITE_NULL:
          row.emplace_back();
          break;
        default:
          row.emplace_back(
              QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c))));
      }
    }
    result.push_back(std::move(row));
  }
  sqlite3_finalize(s);
  return result;
}

qint64 Connection::number(const QString& sql) const {
  auto r = rows(sql);
  return r.empty() || r[0].empty() ? -1 : r[0][0].toLongLong();
}

Fixed ToFixed(const QVariant& value) {
  QString text = value.toString().trimmed();
  bool negative = text.startsWith('-');
  if (negative) text.remove(0, 1);
  QString whole = text.section('.', 0, 0);
  QString fraction = text.section('.', 1, 1).leftJustified(10, '0');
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
  digits = digits.rightJustified(11, '0');
  QString text = digits.left(digits.size() - 10) + "." + digits.right(10);
  return negative ? "-" + text : text;
}

}  // namespace tsq::datatest
