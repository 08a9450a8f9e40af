#pragma once

#include <sqlite3.h>

#include <QString>
#include <QVariant>
#include <stdexcept>
#include <vector>

#include "db/sqlite/SqliteDialect.h"

namespace tsq::test {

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

  void exec(const QString& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
      std::string text = message ? message : "?";
      sqlite3_free(message);
      throw std::runtime_error(text + " in " + sql.toStdString());
    }
  }

  // Every row of a query, each value as a QVariant (NULL as an invalid one).
  std::vector<std::vector<QVariant>> rows(const QString& sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
      throw std::runtime_error(std::string(sqlite3_errmsg(db_)) + " in " + sql.toStdString());
    std::vector<std::vector<QVariant>> out;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      std::vector<QVariant> row;
      for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
        switch (sqlite3_column_type(stmt, i)) {
          case SQLITE_INTEGER:
            row.emplace_back(qlonglong(sqlite3_column_int64(stmt, i)));
            break;
          case SQLITE_FLOAT:
            row.emplace_back(sqlite3_column_double(stmt, i));
            break;
          case SQLITE_NULL:
            row.emplace_back();
            break;
          default:
            row.emplace_back(
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i))));
        }
      }
      out.push_back(std::move(row));
    }
    sqlite3_finalize(stmt);
    return out;
  }

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace tsq::test
