#pragma once

#include <sqlite3.h>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

namespace tsq::datatest {

// An open connection to a database of ours, closed when it goes.
class Connection {
 public:
  explicit Connection(const QString& path);
  ~Connection();
  sqlite3* handle() const { return db_; }
  // Runs statements; fails the test with the message on error.
  void exec(const QString& sql) const;
  // The rows of a query, each value as SQLite gives it (integer, real, text or null).
  std::vector<std::vector<QVariant>> rows(const QString& sql) const;
  qint64 number(const QString& sql) const;

 private:
  sqlite3* db_ = nullptr;
};

// A decimal(28,10) as an integer of 1e-10 units, read from SQLite's text of a number.
using Fixed = __int128;
Fixed ToFixed(const QVariant& value);
QString FixedText(Fixed value);

}  // namespace tsq::datatest
