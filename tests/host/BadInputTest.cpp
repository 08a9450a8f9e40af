// Bad input and a bad database get a clear message and a non-zero status; nothing waits for
// a person and nothing falls back to something the user did not ask for.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/DemoDatabase.h"
#include "common/TestSupport.h"
#include "db/sqlite/SqliteDialect.h"
#include "host/ProgramRun.h"
#include "query/ConditionSet.h"
#include "query/ReportRequest.h"

namespace tsq {
namespace {

using test::RunProgram;

// Runs SQL on the file from outside the program, as another program would.
void Outside(const QString& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
  RegisterTsqlDialect(db);
  char* message = nullptr;
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
  const std::string why = message ? message : "";
  sqlite3_free(message);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << why;
}

TEST(Screenshots, AFailingReportEndsWithAMessageInsteadOfWaitingForAPerson) {
  test::ScratchDir dir;
  const QString path = test::CopyDemoDatabase(dir.path("broken.db"));
  Outside(path, "ALTER TABLE ICInventory RENAME TO ICInventoryAway");
  const QString picture = dir.path("shot.png");
  test::RunOptions options;
  options.timeoutMs = 60000;
  const test::ProgramRun run =
      RunProgram({"browse", "--db", path, "--query", "stock", "--screenshot", picture}, options);
  ASSERT_TRUE(run.finished) << "the window waited for somebody to close a message";
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.contains("ICInventory")) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains("no picture was written")) << run.err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(picture));
}

TEST(Screenshots, AGoodReportIsWrittenAndAnUnwritableNameIsReported) {
  test::ScratchDir dir;
  const QString db = test::DemoDatabasePath();
  const QString picture = dir.path("shot.png");
  test::ProgramRun run =
      RunProgram({"browse", "--db", db, "--query", "avail", "--screenshot", picture});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  QFile png(picture);
  ASSERT_TRUE(png.open(QIODevice::ReadOnly));
  EXPECT_TRUE(png.read(8).startsWith("\x89PNG"));
  const QString nowhere = dir.path("gone/shot.png");
  run = RunProgram({"browse", "--db", db, "--query", "avail", "--screenshot", nowhere});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.contains("cannot write " + nowhere + ": the folder"))
      << run.err.toStdString();
  EXPECT_TRUE(run.err.contains("does not exist")) << run.err.toStdString();
}

TEST(Conditions, KeysTheReportDoesNotReadAndDatesItCannotCountToAreRefused) {
  const QDate today(2026, 6, 15);
  struct Case {
    int queryType;
    const char* setting;
    const char* says;  // nullptr: accepted
  };
  const Case cases[] = {
      {2, "BStock=01", "not read by the available-stock report; it reads Date, InstantStock"},
      {2, "ExpandByBatchNo=0", "not read by the available-stock report"},
      {1, "IncludeGQ=1", "not read by the stock report"},
      {2, "IncludeGQ=1", nullptr},
      {1, "BStock=01", nullptr},
      {1, "Date=9999-12-31", "the date '9999-12-31' is too late"},
      {2, "Date=9999-12-31", "last date a report can count to is 9999-12-30"},
      {1, "Date=9999-12-30", nullptr},
      {1, "Date=0001-01-01", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    if (!c.says) {
      EXPECT_NO_THROW(ConditionsFromSettings(c.queryType, {c.setting}, today));
      continue;
    }
    try {
      ConditionsFromSettings(c.queryType, {c.setting}, today);
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_TRUE(QString::fromUtf8(e.what()).contains(c.says)) << e.what();
    }
  }
  // A condition set from elsewhere (a saved scheme, a host) meets the same limit where the
  // report reads it, with the date as it was given.
  Dictionary late = DefaultStockConditions(today);
  late.SetValue("Date", "9999-12-31");
  EXPECT_THROW(ConditionDate(late, "Date"), std::invalid_argument);
}

TEST(Conditions, TheLastDateAReportCanCountToRunsOnTheDatabase) {
  for (const char* query : {"stock", "avail"}) {
    SCOPED_TRACE(query);
    const test::ProgramRun run =
        RunProgram({"report", "--db", test::DemoDatabasePath(), "--query", query, "--set",
                    "InstantStock=0", "--set", "Date=9999-12-30", "--format", "csv"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_GT(run.out.count('\n'), 1);
  }
}

TEST(HostLogin, AnUnknownUserOrAnUnusableFileIsRefusedWithItsCause) {
  test::ScratchDir dir;
  const QString empty = dir.path("empty.db");
  const QString text = dir.path("notes.db");
  // A database of another program: tables, none of ours.
  const QString tablesOnly = dir.path("other.db");
  Outside(tablesOnly, "CREATE TABLE notes(id integer, body text)");
  for (const auto& [name, bytes] :
       {std::pair{empty, QByteArray()}, std::pair{text, QByteArray("stock list\n")}}) {
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  struct Case {
    QString db;
    const char* user;
    const char* says;
  };
  const Case cases[] = {
      {test::DemoDatabasePath(), "99", "用户 99 不存在"},
      {dir.path("missing.db"), "1", "does not exist"},
      {empty, "1", "它没有用户表 t_User，不是本系统的账套数据库"},
      {tablesOnly, "1", "它没有用户表 t_User，不是本系统的账套数据库"},
      {text, "1", "is not a readable database: file is not a database"},
  };
  for (const Case& c : cases) {
    for (const bool picture : {true, false}) {
      SCOPED_TRACE(c.says + std::string(picture ? " (picture)" : " (no display)"));
      QStringList args{"host", "--db", c.db, "--user", c.user};
      if (picture) args << "--screenshot" << dir.path("host.png");
      const test::ProgramRun run = RunProgram(args);
      ASSERT_TRUE(run.finished);
      EXPECT_EQ(run.exitCode, 1);
      EXPECT_TRUE(run.err.contains(c.says)) << run.err.toStdString();
      EXPECT_FALSE(run.err.contains("DBPath")) << run.err.toStdString();
      EXPECT_FALSE(QString::fromUtf8(run.out).contains("administrator"));
      EXPECT_FALSE(QFileInfo::exists(dir.path("host.png")));
    }
  }
}

TEST(LockedDatabase, SaysAnotherProgramHoldsItAndHowLongItWaited) {
  test::ScratchDir dir;
  const QString path = test::CopyDemoDatabase(dir.path("locked.db"));
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  for (const QStringList& args : {QStringList{"report", "--db", path, "--query", "stock"},
                                  QStringList{"host", "--db", path}}) {
    SCOPED_TRACE(args.first().toStdString());
    const test::ProgramRun run = RunProgram(args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("is in use by another program")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("the 5 seconds this command waited")) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains("not a readable database")) << run.err.toStdString();
  }
  sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
  const test::ProgramRun after = RunProgram({"report", "--db", path, "--query", "stock"});
  EXPECT_EQ(after.exitCode, 0) << "the file itself was never damaged";
}

TEST(Messages, AChangeInAFolderThatIsNotWritableNamesTheFolder) {
  // The superuser writes in any folder; it runs the program as nobody instead.
  test::RunOptions options;
  if (geteuid() == 0) {
    if (!QFileInfo::exists("/usr/bin/setpriv")) GTEST_SKIP() << "no setpriv to drop the rights";
    options.wrapper = QStringList{"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                  "--clear-groups",   "env",           "XDG_RUNTIME_DIR=/tmp",
                                  "HOME=/tmp"};
  }
  test::ScratchDir dir;
  const QString folder = dir.path("readonly");
  QDir().mkpath(folder);
  const QString path = test::CopyDemoDatabase(folder + "/demo.db");
  const auto all = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther | QFile::ExeOwner |
                   QFile::ExeGroup | QFile::ExeOther;
  QFile::setPermissions(dir.path(""), all | QFile::WriteOwner);
  QFile::setPermissions(path, all | QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther);
  QFile::setPermissions(folder, all);
  options.input = "UPDATE t_Stock SET FName = FName + 'x'";
  const test::ProgramRun run = RunProgram({"exec", "--db", path}, options);
  QFile::setPermissions(folder, all | QFile::WriteOwner);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.contains("The folder '" + folder + "' of the database is not writable"))
      << run.err.toStdString();
}

TEST(Messages, LongArgumentsAreCutInMessages) {
  const QString huge(100000, QLatin1Char('x'));
  const QString db = test::DemoDatabasePath();
  const QStringList cases[] = {
      {"report", "--db", db, "--query", huge},
      {"report", "--db", db, "--query", "stock", "--set", "Date=" + huge},
      {"report", "--db", db, "--query", "stock", "--set", huge + "=1"},
      {"report", "--db", huge, "--query", "stock"},
      {"report", "--db", db, "--query", "stock", "--format", huge},
      {"report", "--" + huge},
      {"browse", "--db", db, "--query", "stock", "--screenshot", huge},
      {"qty", "--db", db, huge, "1.01"},
      {huge},
  };
  for (const QStringList& args : cases) {
    const test::ProgramRun run = RunProgram(args);
    SCOPED_TRACE(run.err.left(300).toStdString());
    EXPECT_NE(run.exitCode, 0);
    EXPECT_LT(run.err.size(), 2000);
    EXPECT_TRUE(run.err.contains("(100000 characters)"));
  }
}

// The command line asks for the same query right as the host before a report runs: the demo's
// user 3 holds no right of the stock query's subsystem, user 2 holds the query rights only (not
// the export right a file asks for), user 1 is an administrator.
TEST(Rights, AUserWithoutTheQueryRightGetsNoReportInAnyForm) {
  test::ScratchDir dir;
  const QString db = test::DemoDatabasePath();
  struct Case {
    const char* user;
    const char* query;
    QStringList output;  // format and file
    bool allowed;
  };
  const Case cases[] = {
      {"3", "stock", {"--format", "csv"}, false},
      {"3", "stock", {"--format", "summary"}, false},
      {"3", "avail", {"--format", "csv", "--out", "out.csv"}, false},
      {"3", "stock", {"--format", "xlsx", "--out", "out.xlsx"}, false},
      {"2", "stock", {"--format", "csv"}, true},
      {"1", "stock", {"--format", "csv", "--out", "out.csv"}, true},
      {"2", "avail", {"--format", "json"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.user) + " " + c.query + " " + c.output.join(' ').toStdString());
    QStringList args{"report", "--db", db, "--query", c.query, "--user", c.user};
    QString file;
    for (const QString& a : c.output) {
      if (a.contains('.')) file = dir.path(a);
      args << (a.contains('.') ? file : a);
    }
    const test::ProgramRun run = RunProgram(args);
    if (c.allowed) {
      EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
      if (!file.isEmpty()) {
        EXPECT_TRUE(QFileInfo::exists(file));
      }
    } else {
      EXPECT_EQ(run.exitCode, 1);
      EXPECT_TRUE(run.err.contains(QStringLiteral("没有权限"))) << run.err.toStdString();
      EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
      if (!file.isEmpty()) {
        EXPECT_FALSE(QFileInfo::exists(file));
      }
    }
    if (!file.isEmpty()) QFile::remove(file);
  }
}

TEST(Qty, AnUnknownCodeIsSaidToBeUnknownAndAKnownOneAnswers) {
  const QString db = test::DemoDatabasePath();
  struct Case {
    const char* stock;
    const char* item;
    const char* says;  // nullptr: a quantity is printed
  };
  const Case cases[] = {
      {"NOPE", "1.01.001.001", "stock code 'NOPE' is unknown"},
      {"01.01", "1.01", "material code '1.01' is unknown"},  // a prefix of real numbers
      {"01.01", "", "material code '' is unknown"},
      {"01.01", "1.01.001.001", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    const test::ProgramRun run = RunProgram({"qty", "--db", db, c.stock, c.item});
    if (c.says) {
      EXPECT_EQ(run.exitCode, 1);
      EXPECT_TRUE(run.err.contains(c.says)) << run.err.toStdString();
      EXPECT_TRUE(run.out.isEmpty());
    } else {
      EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
      bool number = false;
      run.out.trimmed().toDouble(&number);
      EXPECT_TRUE(number) << run.out.toStdString();
    }
  }
}

}  // namespace
}  // namespace tsq
