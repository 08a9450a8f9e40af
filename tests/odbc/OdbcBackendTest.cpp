// The ODBC backend against a real driver: the SQLite ODBC driver, with plain SQL.
#include <gtest/gtest.h>

#include <QFile>
#include <cmath>
#include <functional>

#include "OdbcFixture.h"
#include "base/Variant.h"
#include "common/TestSupport.h"
#include "db/AppConnection.h"
#include "db/DbError.h"
#include "db/odbc/OdbcBackend.h"

namespace tsq::test {
namespace {

class OdbcBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!RegisterSqliteOdbc())
      GTEST_SKIP() << "the SQLite ODBC driver (libsqliteodbc) is not installed";
  }
  QString connectionString(const QString& file) const {
    return QStringLiteral("Driver=SQLite3;Database=%1;NoCreat=0").arg(file);
  }
  AppConnectionPtr open(const QString& name = "t.db") {
    return AppConnection::OpenOdbc(connectionString(scratch_.path(name)));
  }
  QString errorOf(const std::function<void()>& body) {
    try {
      body();
    } catch (const DbError& e) {
      return e.message();
    }
    ADD_FAILURE() << "no DbError";
    return QString();
  }
  ScratchDir scratch_;
};

TEST_F(OdbcBackendTest, ConnectsByDriverAndByDataSourceAndSaysWhatServerItIs) {
  AppConnectionPtr db = open();
  auto& backend = dynamic_cast<OdbcBackend&>(db->backend());
  EXPECT_EQ(backend.DbmsName(), "SQLite");
  EXPECT_FALSE(backend.IsSqlServer());
  RecordsetPtr rs = db->Execute("select 41+1 as answer");
  ASSERT_TRUE(rs);
  EXPECT_EQ(ToLong(rs->Value("answer")), 42);

  AppConnectionPtr byDsn = AppConnection::OpenOdbc("DSN=TsqOdbcTest");
  byDsn->Execute("create table if not exists d(a int)");
  EXPECT_TRUE(QFile::exists(DsnDatabasePath()));
}

TEST_F(OdbcBackendTest, ConnectionFailuresSayWhyAndNeverShowThePassword) {
  struct Case {
    QString text;
    QString expected;  // part of the message
  };
  QFile junk(scratch_.path("junk.db"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write(QByteArray(4096, 'x'));
  junk.close();
  const Case cases[] = {
      {"DSN=NoSuchSource;PWD=s3cret", "Data source name not found"},
      {"Driver=NoSuchDriver;PWD={s3cret;x}", "NoSuchDriver"},
      {"Database=/tmp/x.db;PWD=s3cret", "names no data source"},
      {QStringLiteral("Driver=SQLite3;Database=%1;NoCreat=1;PWD=s3cret")
           .arg(scratch_.path("missing/none.db")),
       "cannot connect"},
      {"Driver=SQLite3;Database={unclosed;PWD=s3cret", "never closed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    const QString message = errorOf([&] { AppConnection::OpenOdbc(c.text); });
    EXPECT_TRUE(message.contains(c.expected)) << message.toStdString();
    EXPECT_FALSE(message.contains("s3cret")) << message.toStdString();
  }
  // A file that is not a database: the driver finds out on connecting or on the first query,
  // and says so either way.
  const QString message = errorOf([&] {
    AppConnectionPtr db = AppConnection::OpenOdbc(
        QStringLiteral("Driver=SQLite3;Database=%1;PWD=s3cret").arg(junk.fileName()));
    EXPECT_FALSE(db->DatabaseName().contains("s3cret"));
    EXPECT_TRUE(db->DatabaseName().contains("PWD=***"));
    db->Execute("select count(*) from sqlite_master");
  });
  EXPECT_TRUE(message.contains("not a database")) << message.toStdString();
  EXPECT_FALSE(message.contains("s3cret"));
}

TEST_F(OdbcBackendTest, TypesNullsAndChineseTextsReadBack) {
  AppConnectionPtr db = open();
  db->Execute(
      // The SQLite driver reports numeric as double (decimal as a text): the exact
      // decimal fetch is tried on SQL Server (SqlServerTest).
      "create table t(i int, b bigint, d numeric(18,4), f float, s varchar(20), "
      "n nvarchar(20), dt datetime, dd date)");
  db->Execute(
      QStringLiteral("insert into t values(-7, 9007199254740993, 1234567890.1234, 0.5, '仓库 A', "
                     "'红色物料', '2024-01-05 13:45:10', '2024-02-29')"));
  db->Execute("insert into t values(NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)");
  db->Execute("insert into t values(0, 0, 0.0001, 0, '', '', '1900-01-01 00:00:00', '1900-01-01')");
  RecordsetPtr rs = db->Execute("select i, b, d, f, s, n, dt, dd from t order by rowid");
  ASSERT_TRUE(rs);
  ASSERT_EQ(rs->RecordCount(), 3);
  EXPECT_EQ(rs->Field(0).type, FieldType::Integer);
  EXPECT_EQ(rs->Field(1).type, FieldType::Integer);
  EXPECT_EQ(rs->Field(2).type, FieldType::Number);
  EXPECT_EQ(rs->Field(6).type, FieldType::Date);
  EXPECT_EQ(rs->Field(5).type, FieldType::Text);
  rs->MoveFirst();
  EXPECT_EQ(rs->Value("i").toLongLong(), -7);
  // Past 2^53: a double would lose the last digit.
  EXPECT_EQ(rs->Value("b").toLongLong(), 9007199254740993LL);
  EXPECT_EQ(rs->Value("d").toDouble(), 1234567890.1234);
  EXPECT_EQ(rs->Value("f").toDouble(), 0.5);
  EXPECT_EQ(rs->Value("s").toString(), QStringLiteral("仓库 A"));
  EXPECT_EQ(rs->Value("n").toString(), QStringLiteral("红色物料"));
  EXPECT_EQ(rs->Value("dt").toDateTime(), QDateTime(QDate(2024, 1, 5), QTime(13, 45, 10)));
  EXPECT_EQ(rs->Value("dd").toDateTime().date(), QDate(2024, 2, 29));
  rs->MoveNext();
  for (int c = 0; c < rs->FieldCount(); ++c) EXPECT_TRUE(IsNull(rs->Value(c))) << c;
  rs->MoveNext();
  EXPECT_EQ(rs->Value("d").toDouble(), 0.0001);
  EXPECT_EQ(rs->Value("s").toString(), QString(""));
  EXPECT_FALSE(IsNull(rs->Value("s")));
  EXPECT_EQ(rs->Value("dd").toDateTime().date(), QDate(1900, 1, 1));

  // A long text comes in pieces and arrives whole.
  const QString longText = QString(QStringLiteral("物料")).repeated(6000) + "end";
  db->Execute(QStringLiteral("create table l(x text); insert into l values('%1')").arg(longText));
  RecordsetPtr l = db->Execute("select x from l");
  ASSERT_TRUE(l);
  EXPECT_EQ(l->Value(0).toString(), longText);
}

TEST_F(OdbcBackendTest, AHundredThousandRows) {
  AppConnectionPtr db = open();
  RecordsetPtr rs = db->Execute(
      "with recursive n(k) as (select 1 union all select k+1 from n where k<100000) "
      "select k, 'row ' || k as label, case when k % 1000 = 0 then null else k end as maybe "
      "from n");
  ASSERT_TRUE(rs);
  ASSERT_EQ(rs->RecordCount(), 100000);
  qlonglong sum = 0;
  int nulls = 0;
  for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
    sum += rs->Value(0).toLongLong();
    if (IsNull(rs->Value(2))) ++nulls;
  }
  EXPECT_EQ(sum, 100000LL * 100001 / 2);
  EXPECT_EQ(nulls, 100);
  rs->MoveLast();
  EXPECT_EQ(rs->Value("label").toString(), "row 100000");
}

TEST_F(OdbcBackendTest, ABatchOfSeveralStatementsAnswersTheLastResult) {
  AppConnectionPtr db = open();
  RecordsetPtr rs = db->Execute(
      "create table a(k int, name varchar(10));\n"
      "insert into a values(1, 'x;y');  -- a semicolon in a literal and a comment;\n"
      "insert into a values(2, '乙');\n"
      "select * from a;\n"
      "update a set name = name || '!' where k = 2;\n"
      "select count(*) as n, max(name) as m from a;");
  ASSERT_TRUE(rs);
  EXPECT_EQ(rs->Value("n").toLongLong(), 2);
  EXPECT_EQ(rs->Value("m").toString(), QStringLiteral("乙!"));
  // Statements that return no rows: no record set.
  EXPECT_FALSE(db->Execute("insert into a values(3, 'z'); delete from a where k = 3"));
}

TEST_F(OdbcBackendTest, AnErrorInTheMiddleOfABatchLeavesTheConnectionUsable) {
  AppConnectionPtr db = open();
  db->Execute("create table a(k int)");
  try {
    db->Execute("insert into a values(1); select * from no_such_table; insert into a values(2)");
    FAIL() << "no error";
  } catch (const DbError& e) {
    EXPECT_TRUE(e.message().contains("no_such_table")) << e.message().toStdString();
    EXPECT_TRUE(e.message().contains("SQLSTATE")) << e.message().toStdString();
    EXPECT_FALSE(e.sqlState().isEmpty());
    EXPECT_TRUE(e.statement().contains("no_such_table"));
  }
  // The statement after the failing one did not run; the connection answers the next batch.
  RecordsetPtr rs = db->Execute("select count(*), max(k) from a");
  ASSERT_TRUE(rs);
  EXPECT_EQ(rs->Value(0).toLongLong(), 1);
  EXPECT_EQ(rs->Value(1).toLongLong(), 1);
  // A syntax error, then the connection again.
  EXPECT_THROW(db->Execute("selec 1"), DbError);
  EXPECT_EQ(db->Execute("select 5")->Value(0).toLongLong(), 5);
}

TEST_F(OdbcBackendTest, OpenChoosesTheBackendByTheText) {
  // An ODBC string goes to the driver; anything else is an embedded database path.
  AppConnectionPtr db = AppConnection::Open(connectionString(scratch_.path("c.db")));
  EXPECT_NE(dynamic_cast<OdbcBackend*>(&db->backend()), nullptr);
  const QString message = errorOf([&] { AppConnection::Open(scratch_.path("absent.db")); });
  EXPECT_TRUE(message.contains("does not exist")) << message.toStdString();
}

}  // namespace
}  // namespace tsq::test
