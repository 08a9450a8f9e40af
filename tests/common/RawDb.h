#pragma once

#include <sqlite3.h>

#include <QString>
#include <QVariant>
#include <stdexcept>
#include <vector>

#include "db/sqlite/SqliteDialect.h"

namespace tsq::test {

// How a REAL value comes back from ReadRows: as a double, or as the text SQLite itself gives
// for it, which keeps what a decimal column held.
enum class RealValues { AsDouble, AsText };

// Runs statements on a plain SQLite handle; throws with SQLite's message and the SQL.
inline void ExecSql(sqlite3* db, const QString& sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
    std::string text = message ? message : "?";
    sqlite3_free(message);
    throw std::runtime_error(text + " in " + sql.toStdString());
  }
}

// Every row of a query, each value as a QVariant (NULL as an invalid one); throws when the
// query cannot be prepared.
inline std::vector<std::vector<QVariant>> ReadRows(sqlite3* db, const QString& sql,
                                                   RealValues reals = RealValues::AsDouble) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
    throw std::runtime_error(std::string(sqlite3_errmsg(db)) + " in " + sql.toStdString());
  std::vector<std::vector<QVariant>> out;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    std::vector<QVariant> row;
    for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
      const int type = sqlite3_column_type(stmt, i);
      if (type == SQLITE_INTEGER)
        row.emplace_back(qlonglong(sqlite3_column_int64(stmt, i)));
      else if (type == SQLITE_FLOAT && reals == RealValues::AsDouble)
        row.emplace_back(sqlite3_column_double(stmt, i));
      else if (type == SQLITE_NULL)
        row.emplace_back();
      else
        row.emplace_back(
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i))));
    }
    out.push_back(std::move(row));
  }
  sqlite3_finalize(stmt);
  return out;
}

// Plain SQLite access for tests: reads the raw tables to compute what an answer should be,
// and changes a copied database. No dialect layer is involved.
class RawDb {
 public:
  explicit RawDb(const QString& path) {
    if (sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK)
      throw std::runtime_error("cannot open " + path.toStdString());
    // Text columns are declared with the dialect's collation.
    RegisterTsqlDialect(db_);
  }
  ~RawDb() { sqlite3_close(db_); }
  RawDb(const RawDb&) = delete;
  RawDb& operator=(const RawDb&) = delete;

  void exec(const QString& sql) { ExecSql(db_, sql); }
  std::vector<std::vector<QVariant>> rows(const QString& sql) { return ReadRows(db_, sql); }

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace tsq::test
