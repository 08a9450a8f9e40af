// The dialect's loadable extension in the standard sqlite3 shell, on the demo database.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

#include "common/DemoDatabase.h"

namespace tsq::test {
namespace {

struct ShellRun {
  int exitCode = -1;
  QString out;
  QString err;
};

ShellRun runShell(const QStringList& arguments) {
  QProcess shell;
  shell.start(QStringLiteral("sqlite3"), arguments);
  ShellRun run;
  if (!shell.waitForStarted(10000) || !shell.waitForFinished(60000)) return run;
  run.exitCode = shell.exitCode();
  run.out = QString::fromUtf8(shell.readAllStandardOutput()).trimmed();
  run.err = QString::fromUtf8(shell.readAllStandardError()).trimmed();
  return run;
}

TEST(SqliteExtension, TheShellOpensTheDemoDatabaseWithTheExtensionLoaded) {
  if (QStandardPaths::findExecutable("sqlite3").isEmpty())
    GTEST_SKIP() << "the sqlite3 shell is not installed (scripts/setup.sh installs it)";
  const QString db = DemoDatabasePath();
  // Text columns are declared with the TSQL collation: case and trailing blanks do not
  // count, as on the server.
  const QString query = QStringLiteral(
      "select count(*) from t_ICItem where FNumber = (select upper(FNumber) || '  ' from "
      "t_ICItem where FNumber like '%.%' order by FItemID limit 1);");

  const ShellRun without = runShell({"-batch", db, query});
  EXPECT_NE(without.exitCode, 0);
  EXPECT_TRUE(without.err.contains("no such collation sequence: TSQL"))
      << without.err.toStdString();

  const ShellRun with =
      runShell({"-batch", "-cmd", ".load " + QStringLiteral(TSQ_SQLITE_EXTENSION), db, query});
  EXPECT_EQ(with.exitCode, 0) << with.err.toStdString();
  EXPECT_EQ(with.out, "1");

  // The dialect's functions come along: exact decimal sums and T-SQL's CharIndex.
  const ShellRun functions =
      runShell({"-batch", "-cmd", ".load " + QStringLiteral(TSQ_SQLITE_EXTENSION), db,
                "select sum(v) = 0, tsql_charindex('库', '仓库') from (select 0.1 as v union "
                "all select 0.2 union all select -0.3);"});
  EXPECT_EQ(functions.exitCode, 0) << functions.err.toStdString();
  EXPECT_EQ(functions.out, "1|2");
}

}  // namespace
}  // namespace tsq::test
