// Copying the demo account set's rows to a database behind ODBC, tried on the SQLite ODBC
// driver (the row copy is the same for every server; the schema is the server's own).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QRegularExpression>

#include "OdbcFixture.h"
#include "common/DemoDatabase.h"
#include "common/RawDb.h"
#include "common/TestSupport.h"
#include "db/AppConnection.h"
#include "db/DbError.h"
#include "db/demo/DemoDatabase.h"
#include "db/demo/ServerDemo.h"

namespace tsq::test {
namespace {

std::vector<std::vector<QVariant>> rowsOf(sqlite3* db, const QString& table) {
  return ReadRows(db, QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table),
                  RealValues::AsText);
}

TEST(ServerDemo, EveryRowOfTheDemoArrivesAsItWasStored) {
  if (!RegisterSqliteOdbc()) GTEST_SKIP() << "the SQLite ODBC driver is not installed";
  ScratchDir scratch;
  const QString target = scratch.path("copy.db");
  // The target's tables, as a server's schema script would make them (without the dialect's
  // collation, which the ODBC driver's connection does not have); the suite script's rows
  // are already there, as on a server after its scripts.
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(target.toUtf8().constData(), &raw), SQLITE_OK);
  static const QRegularExpression collate(QStringLiteral("\\s+COLLATE\\s+TSQL"),
                                          QRegularExpression::CaseInsensitiveOption);
  QString schema = demo::DataScript("schema-sqlite.sql");
  ExecSql(raw, schema.remove(collate));
  QString suite = demo::DataScript("suite-sqlite.sql");
  ExecSql(raw, suite.remove(collate));
  sqlite3_close(raw);

  AppConnectionPtr odbc =
      AppConnection::OpenOdbc(QStringLiteral("Driver=SQLite3;Database=%1").arg(target));
  QStringList progress;
  const demo::CopySummary summary = demo::CopyDatabaseRows(
      *odbc, DemoDatabasePath(), [&](const QString& line) { progress << line; });
  EXPECT_GT(summary.rows, 3000);
  EXPECT_TRUE(summary.skipped.contains("t_AccessRight")) << summary.skipped.join(",").toStdString();

  sqlite3* source = nullptr;
  sqlite3* copy = nullptr;
  ASSERT_EQ(sqlite3_open_v2(DemoDatabasePath().toUtf8().constData(), &source, SQLITE_OPEN_READONLY,
                            nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_open(target.toUtf8().constData(), &copy), SQLITE_OK);
  RegisterTsqlDialect(source);
  int compared = 0;
  for (const auto& row : ReadRows(source,
                                  "SELECT name FROM sqlite_master WHERE type = 'table' "
                                  "AND name NOT LIKE 'sqlite_%'")) {
    const QString table = row[0].toString();
    if (summary.skipped.contains(table)) continue;
    SCOPED_TRACE(table.toStdString());
    // Values and their storage classes (texts of numbers stay texts, decimals the same
    // doubles, Chinese names the same characters).
    EXPECT_EQ(rowsOf(copy, table), rowsOf(source, table));
    ++compared;
  }
  EXPECT_GE(compared, 10);
  sqlite3_close(source);
  sqlite3_close(copy);

  // A second copy finds every table filled and adds nothing.
  const demo::CopySummary again = demo::CopyDatabaseRows(*odbc, DemoDatabasePath());
  EXPECT_EQ(again.rows, 0);

  // The server's own schema is for SQL Server only.
  EXPECT_THROW(demo::FillServerDatabase(*odbc, DemoDatabasePath()), DbError);
}

}  // namespace
}  // namespace tsq::test
