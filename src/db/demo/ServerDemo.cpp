/*
 * Sets up a SQL Server database for the demo. FillServerDatabase refuses a target that is not SQL
 * Server or already holds tables, runs each bundled SQL Server script through RunServerScript (the
 * schema first, as SqlServerScripts orders them), and then copies the rows of a SQLite file with
 * CopyDatabaseRows. The copy opens the file read-only and lists its tables. For each one whose
 * target table exists and is empty, it builds multi-row INSERTs of literal values and sends
 * several INSERTs in each execution. Each literal follows the storage class of the stored value:
 * N'' texts and 0x blobs for SQL Server, plain quoted texts and X'' blobs otherwise.
 */
#include "db/demo/ServerDemo.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <charconv>
#include <memory>

#include "base/SqlQuote.h"
#include "base/Variant.h"
#include "db/AppConnection.h"
#include "db/DbBackend.h"
#include "db/DbError.h"
#include "db/demo/DemoDatabase.h"

namespace tsq::demo {

namespace {

// Rows per INSERT (SQL Server takes at most 1000 in one VALUES list) and per batch.
constexpr int kRowsPerInsert = 500;
// With 500 rows per INSERT and 4 INSERTs per batch, one execution carries at most 2000 rows.
constexpr int kInsertsPerBatch = 4;

// The N prefix makes SQL Server read the literal as an nvarchar text.
QString quoted(const QString& text, bool unicodePrefix) {
  return (unicodePrefix ? QStringLiteral("N") : QString()) + SqlQuote(text);
}

// A closing bracket inside the name is doubled, so a]b becomes [a]]b] and the name cannot end the
// brackets early.
QString bracketed(const QString& name) {
  QString out = name;
  out.replace(']', "]]");
  return '[' + out + ']';
}

// A stored value as a literal. Decimals are kept in SQLite as doubles: the shortest text that
// reads back as the same double is the decimal that was stored.
QString literal(sqlite3_stmt* stmt, int column, bool sqlServer) {
  // The switch follows the storage class of this row's value, not the column's declared type, so
  // one column may give different kinds of literal from row to row.
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL:
      return QStringLiteral("NULL");
    case SQLITE_INTEGER:
      return QString::number(sqlite3_column_int64(stmt, column));
    case SQLITE_FLOAT: {
      char buffer[64];
      // std::to_chars writes no terminator, so result.ptr minus buffer is the length of the text.
      auto result =
          std::to_chars(buffer, buffer + sizeof buffer, sqlite3_column_double(stmt, column));
      return QString::fromLatin1(buffer, result.ptr - buffer);
    }
    case SQLITE_BLOB: {
      const QByteArray bytes(static_cast<const char*>(sqlite3_column_blob(stmt, column)),
                             sqlite3_column_bytes(stmt, column));
      // For the bytes 01 AB this gives 0x01ab for SQL Server and X'01ab' otherwise.
      return sqlServer ? QStringLiteral("0x") + QString::fromLatin1(bytes.toHex())
                       : QStringLiteral("X'") + QString::fromLatin1(bytes.toHex()) + '\'';
    }
    default:
      // The default case takes the remaining storage class, text, and reads it by its byte count.
      return quoted(
          QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                            sqlite3_column_bytes(stmt, column)),
          sqlServer);
  }
}

using SqliteHandle = std::unique_ptr<sqlite3, int (*)(sqlite3*)>;
using StatementHandle = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;

// The returned handle finalizes the statement when it leaves scope, also when an exception
// unwinds. A failed prepare throws with SQLite's message and the SQL.
StatementHandle prepare(sqlite3* db, const QString& sql) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
    throw DbError(QString::fromUtf8(sqlite3_errmsg(db)), sql);
  return StatementHandle(stmt, sqlite3_finalize);
}

}  // namespace

// removeAll followed by prepend keeps the schema script once, at the front, whatever its place in
// the name order.
QStringList SqlServerScripts() {
  QStringList names = QDir(":/data").entryList({"*-sqlserver.sql"}, QDir::Files, QDir::Name);
  names.removeAll("schema-sqlserver.sql");
  names.prepend("schema-sqlserver.sql");
  return names;
}

void RunServerScript(AppConnection& server, const QString& script, const QString& scriptName) {
  // A line that holds only GO, in any case and with surrounding spaces, separates batches.
  // MultilineOption makes ^ and $ match at each line, and GO itself is never sent.
  static const QRegularExpression go(
      QStringLiteral("^\\s*GO\\s*$"),
      QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
  for (const QString& batch : script.split(go)) {
    // Consecutive GO lines and a trailing GO leave empty pieces, which are skipped.
    if (batch.trimmed().isEmpty()) continue;
    try {
      server.ExecuteRaiseErr(batch);
    } catch (const DbError& e) {
      // Batches before the failing one have already run and are not undone; the failing batch
      // becomes the error's statement.
      throw DbError(QStringLiteral("script %1: %2").arg(scriptName, e.message()), batch);
    }
  }
}

CopySummary CopyDatabaseRows(AppConnection& target, const QString& sqlitePath,
                             const std::function<void(const QString&)>& progress) {
  const bool sqlServer = target.backend().IsSqlServer();
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(QFile::encodeName(sqlitePath).constData(), &raw, SQLITE_OPEN_READONLY,
                           nullptr);
  // The handle is owned even when the open fails, so it is closed on that path too, after its
  // message is read for the error.
  SqliteHandle source(raw, sqlite3_close);
  if (rc != SQLITE_OK)
    throw DbError(QStringLiteral("cannot read the demo database %1: %2")
                      .arg(sqlitePath, QString::fromUtf8(raw ? sqlite3_errmsg(raw) : "?")));
  // Reading rows compares no texts, but a column declared with the collation needs it known.
  sqlite3_create_collation(raw, "TSQL", SQLITE_UTF8, nullptr,
                           [](void*, int, const void*, int, const void*) { return 0; });

  // The tables come in name order, without SQLite's internal sqlite_ tables. The inner block
  // finalizes the listing before any rows are read.
  QStringList tables;
  {
    StatementHandle list = prepare(raw,
                                   "SELECT name FROM sqlite_master WHERE type = 'table' AND name "
                                   "NOT LIKE 'sqlite_%' ORDER BY name");
    while (sqlite3_step(list.get()) == SQLITE_ROW)
      tables << QString::fromUtf8(
          reinterpret_cast<const char*>(sqlite3_column_text(list.get(), 0)));
  }

  CopySummary summary;
  // This prefix goes with every batch. NOCOUNT keeps the row-count messages out, and DATEFORMAT
  // ymd makes date texts read in year-month-day order.
  const QString prefix =
      sqlServer ? QStringLiteral("SET NOCOUNT ON;\r\nSET DATEFORMAT ymd;\r\n") : QString();
  for (const QString& table : tables) {
    // The target's table: missing, or already filled by a script, means leave it alone.
    qint64 existing = -1;
    // Only a count of exactly 0 goes on. A failing COUNT (no such table) or a missing recordset
    // gives -1, and a table that already has rows gives its count; all of these are skipped.
    try {
      RecordsetPtr count =
          target.Execute(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(bracketed(table)));
      existing = count ? ToLong(count->Value(0)) : -1;
    } catch (const DbError&) {
      existing = -1;
    }
    if (existing != 0) {
      summary.skipped << table;
      continue;
    }
    // The column list of the INSERT comes from SQLite's columns, so the target's columns are
    // matched by name, not by position.
    StatementHandle rows = prepare(raw, QStringLiteral("SELECT * FROM \"%1\"").arg(table));
    const int columns = sqlite3_column_count(rows.get());
    QStringList names;
    for (int c = 0; c < columns; ++c)
      names << bracketed(QString::fromUtf8(sqlite3_column_name(rows.get(), c)));
    const QString insert =
        QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(bracketed(table), names.join(", "));
    // batch gathers finished INSERTs, and statement holds the value rows of the current one.
    // inStatement counts its rows and inBatch counts the finished INSERTs.
    QString batch, statement;
    int inStatement = 0, inBatch = 0;
    qint64 copied = 0;
    // Returning early on zero rows keeps an empty VALUES list out of the batch.
    auto flushStatement = [&] {
      if (inStatement == 0) return;
      batch += insert + statement + QStringLiteral(";\r\n");
      statement.clear();
      inStatement = 0;
      ++inBatch;
    };
    // The pending INSERT is closed first so that its rows go too. The whole batch is sent with the
    // prefix as one execution.
    auto flushBatch = [&] {
      flushStatement();
      if (inBatch == 0) return;
      try {
        target.ExecuteRaiseErr(prefix + batch);
      } catch (const DbError& e) {
        throw DbError(QStringLiteral("copying the rows of %1: %2").arg(table, e.message()),
                      e.statement());
      }
      batch.clear();
      inBatch = 0;
    };
    // Trace for 2300 rows: rows 500, 1000, 1500 and 2000 each close an INSERT, and the fourth
    // sends the batch. The last 300 rows are sent by the flushBatch after the loop.
    while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
      QStringList values;
      for (int c = 0; c < columns; ++c) values << literal(rows.get(), c, sqlServer);
      if (inStatement > 0) statement += QStringLiteral(",\r\n");
      statement += '(' + values.join(", ") + ')';
      ++copied;
      if (++inStatement == kRowsPerInsert) flushStatement();
      if (inBatch == kInsertsPerBatch) flushBatch();
    }
    // The loop stops on any result but SQLITE_ROW, and only SQLITE_DONE means the whole table was
    // read. Batches already sent stay in the target.
    if (rc != SQLITE_DONE)
      throw DbError(QStringLiteral("reading %1 of the demo database: %2")
                        .arg(table, QString::fromUtf8(sqlite3_errmsg(raw))));
    flushBatch();
    // An empty source table whose target was empty is neither counted here nor named in skipped.
    if (copied > 0) ++summary.tables;
    summary.rows += copied;
    if (progress) progress(QStringLiteral("%1: %2 rows").arg(table).arg(copied));
  }
  return summary;
}

CopySummary FillServerDatabase(AppConnection& server, const QString& sqlitePath,
                               const std::function<void(const QString&)>& progress) {
  // This check comes before anything is changed on the server.
  if (!server.backend().IsSqlServer())
    throw DbError(QStringLiteral("%1 is not a SQL Server database: the demo schema "
                                 "(schema-sqlserver.sql) is written for SQL Server")
                      .arg(server.DatabaseName()));
  // Only base tables count, so views alone do not make the database non-empty.
  RecordsetPtr tables = server.Execute(
      "SELECT COUNT(*) AS n FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_TYPE = 'BASE TABLE'");
  // When no recordset comes back, the database is taken as empty.
  const qint64 existing = tables ? ToLong(tables->Value(0)) : 0;
  if (existing > 0)
    throw DbError(QStringLiteral("the database %1 already holds %2 tables; the demo account set "
                                 "is made only in an empty database")
                      .arg(server.DatabaseName())
                      .arg(existing));
  // The scripts run before the copy, so it finds their tables. Any table a script fills is no
  // longer empty and is skipped by the copy.
  for (const QString& name : SqlServerScripts()) {
    RunServerScript(server, DataScript(name), name);
    if (progress) progress(QStringLiteral("ran %1").arg(name));
  }
  return CopyDatabaseRows(server, sqlitePath, progress);
}

}  // namespace tsq::demo
