#pragma once

#include <QString>
#include <atomic>
#include <memory>

#include "db/DbBackend.h"

namespace tsq {

// A database reached through ODBC (unixODBC): the suite's SQL Server through FreeTDS, or any
// other driver. Batches go to the server as they are written; there is no dialect layer, as
// the component's T-SQL is SQL Server's own.
//
// Where the driver returns several result sets from one call (SQL Server), a batch is one
// SQLExecDirect and the answer is the last result set that has columns, found by walking
// SQLMoreResults to the end. Drivers that take one statement per call get the batch's
// statements one by one, split at semicolons outside literals and comments.
//
// Values: integers as integers, decimal and numeric fetched as text and read into the
// nearest number (never through the driver's float conversion), dates and times as dates,
// every text as UTF-16, NULL as NULL. Errors throw DbError with the server's message, its
// native error number and SQLSTATE; afterwards the connection is usable again (on SQL Server
// an open transaction is rolled back and the batch's temporary tables are dropped).
//
// The connection string's password never leaves this class: DatabaseName() and every
// message show it as "***".
//
// A server that accepts the connection and never answers cannot hang a command: the login
// is bounded by LoginTimeout seconds (default 15) through the driver's own attribute
// (SQL_ATTR_LOGIN_TIMEOUT, and for FreeTDS a protocol version so that its own timeout holds)
// and by a watchdog that breaks the attempt off when the driver overruns it; each batch is
// bounded by QueryTimeout seconds (default 0: no limit but the user's patience) through
// SQL_ATTR_QUERY_TIMEOUT and by the waiting side, which cancels the statement (SQLCancel). Both
// are keys of the connection string that this class reads and the driver never sees. A timeout
// is a DbError naming the server and what timed out.
//
// A batch run under a BatchWatch (the window's 取消, the command line's progress) runs on a
// thread of its own while the caller's thread asks the watch, every 50 ms, with the rows
// fetched so far; when it says no, the statement is cancelled the same way and the batch fails
// with the watch's message ("查询已取消"), the connection cleaned up and usable.
class OdbcBackend : public DbBackend {
 public:
  // Connects by a full connection string ("DSN=..." or "DRIVER=..."); throws DbError with
  // the driver manager's or the driver's reason (e.g. no such data source).
  explicit OdbcBackend(const QString& connectionString);
  ~OdbcBackend() override;
  OdbcBackend(const OdbcBackend&) = delete;
  OdbcBackend& operator=(const OdbcBackend&) = delete;

  RecordsetPtr RunBatch(const QString& batch) override;
  // The connection string with its password masked.
  const QString& DatabaseName() const override { return name_; }

  // What the driver reports as the database product ("Microsoft SQL Server", "SQLite").
  const QString& DbmsName() const { return dbmsName_; }
  bool IsSqlServer() const override;
  // Whether one call may hold several statements that return results.
  bool BatchesInOneCall() const { return multipleResults_; }

  struct Handles;

  // The keys of the connection string this class reads itself.
  static constexpr const char* kLoginTimeoutKey = "LoginTimeout";
  static constexpr const char* kQueryTimeoutKey = "QueryTimeout";
  static constexpr int kDefaultLoginTimeout = 15;

 private:
  RecordsetPtr runOne(const QString& sql, const QString& source);
  // Counts the rows it fetched in `rows` (read by the thread that waits for it).
  RecordsetPtr fetchAll(void* statement, const QString& sql, const QString& source,
                        std::atomic<qint64>& rows);
  void recoverAfterError(const QString& batch);
  [[noreturn]] void fail(short handleType, void* handle, const QString& what,
                         const QString& statement);

  std::unique_ptr<Handles> h_;
  QString name_;
  QString password_;
  QString dbmsName_;
  QString server_;  // what messages call the server
  int queryTimeout_ = 0;
  bool multipleResults_ = false;
};

}  // namespace tsq
