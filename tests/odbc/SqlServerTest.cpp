// The component's batches on a real SQL Server, checked against the embedded database's
// answers for the same demo data. They run when TSQ_TEST_SQLSERVER holds a connection
// string for a database the tests may fill (an empty one; the first run puts the small demo
// account set of the tests there), and are skipped, by name, otherwise.
#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>
#include <cmath>

#include "base/Variant.h"
#include "common/DemoDatabase.h"
#include "db/AppConnection.h"
#include "db/DbBackend.h"
#include "db/DbError.h"
#include "db/demo/ServerDemo.h"
#include "entry/QtySql.h"
#include "query/ConditionSet.h"
#include "query/tvwBuilder.h"

namespace tsq::test {
namespace {

class SqlServer : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString connection = qEnvironmentVariable("TSQ_TEST_SQLSERVER");
    if (connection.trimmed().isEmpty())
      GTEST_SKIP() << "TSQ_TEST_SQLSERVER holds no connection string: the SQL Server tests "
                      "need a server (see docs/sqlserver.md)";
    server_ = AppConnection::OpenOdbc(connection);
    ASSERT_TRUE(server_->backend().IsSqlServer()) << "TSQ_TEST_SQLSERVER does not name SQL Server";
    embedded_ = AppConnection::OpenSqlite(DemoDatabasePath());
    RecordsetPtr tables = server_->Execute(
        "SELECT COUNT(*) FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_TYPE = 'BASE TABLE'");
    if (ToLong(tables->Value(0)) == 0) demo::FillServerDatabase(*server_, DemoDatabasePath());
  }

  // Rows as sorted lines of texts, numbers rounded to 6 places: the batches' ORDER BY may
  // leave ties in either order, and decimals arrive as doubles on one side and as the
  // server's digits on the other.
  static QStringList lines(const Recordset& rs) {
    QStringList out;
    for (int r = 0; r < rs.RecordCount(); ++r) {
      QStringList cells;
      for (int c = 0; c < rs.FieldCount(); ++c) {
        const QVariant v = rs.ValueAt(r, c);
        if (IsNull(v))
          cells << "NULL";
        else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong ||
                 v.typeId() == QMetaType::Int)
          cells << QString::number(std::round(v.toDouble() * 1e6) / 1e6, 'f', 6);
        else if (v.typeId() == QMetaType::QDateTime)
          cells << v.toDateTime().toString(Qt::ISODate);
        else
          cells << v.toString().trimmed();
      }
      out << cells.join('|');
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  void expectSameAnswer(const QString& batch) {
    RecordsetPtr want = embedded_->Execute(batch);
    RecordsetPtr got;
    try {
      got = server_->Execute(batch);
    } catch (const DbError& e) {
      FAIL() << "SQL Server: " << e.message().toStdString();
    }
    ASSERT_TRUE(want);
    ASSERT_TRUE(got);
    ASSERT_EQ(got->FieldCount(), want->FieldCount());
    for (int c = 0; c < want->FieldCount(); ++c)
      EXPECT_EQ(got->Field(c).name.toLower(), want->Field(c).name.toLower());
    EXPECT_GT(want->RecordCount(), 0) << "nothing to compare";
    EXPECT_EQ(lines(*got), lines(*want));
  }

  AppConnectionPtr server_;
  AppConnectionPtr embedded_;
};

TEST_F(SqlServer, ReportBatchesAnswerAsOnTheEmbeddedDatabase) {
  struct Case {
    const char* name;
    int queryType;
    std::vector<std::pair<const char*, QVariant>> settings;
  };
  const Case cases[] = {
      {"stock, instant", 1, {}},
      {"stock, by stock and batch", 1, {{"ExpandByStock", 1}, {"ExpandByBatchNo", 1}}},
      {"stock, dated", 1, {{"InstantStock", 0}, {"Date", QDate(2024, 3, 31)}}},
      {"available stock", 2, {}},
  };
  auto env = std::make_shared<FixedQueryEnvironment>();
  RecordsetPtr start = embedded_->Execute("select min(FStartDate) from t_PeriodDate");
  env->startDate = ToDate(start->Value(0)).date();
  env->today = QDate::currentDate();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dictionary conditions =
        c.queryType == 2 ? DefaultAvailConditions(env->today) : DefaultStockConditions(env->today);
    for (const auto& [key, value] : c.settings) conditions.SetValue(key, value);
    tvwBuilder builder(embedded_, env);
    const QString batch = c.queryType == 2 ? builder.GetAvailSql(conditions, "gc0", "", "")
                                           : builder.GetDetailSql(conditions, "gc0", "");
    expectSameAnswer(batch);
  }
}

TEST_F(SqlServer, GetQtyAnswersAsOnTheEmbeddedDatabase) {
  RecordsetPtr pairs = embedded_->Execute(
      "select top 20 s.FNumber as s, i.FNumber as i from ICInventory v join t_Stock s on "
      "s.FItemID = v.FStockID join t_ICItem i on i.FItemID = v.FItemID order by v.FItemID");
  ASSERT_TRUE(pairs);
  for (pairs->MoveFirst(); !pairs->Eof(); pairs->MoveNext()) {
    const QString sql = QtySql(ToText(pairs->Value("s")), ToText(pairs->Value("i")), QString());
    RecordsetPtr want = embedded_->Execute(sql);
    RecordsetPtr got = server_->Execute(sql);
    ASSERT_TRUE(want && got);
    EXPECT_NEAR(ToDouble(got->Value(0)), ToDouble(want->Value(0)), 1e-9) << sql.toStdString();
  }
}

TEST_F(SqlServer, DecimalsArriveAsTheirDigitsSay) {
  RecordsetPtr rs = server_->Execute(
      "SET NOCOUNT ON\r\nSELECT CAST(1234567890123.4567 AS decimal(28,10)) AS d, "
      "CAST(0.1 AS decimal(5,1)) + CAST(0.2 AS decimal(5,1)) AS s, CAST(NULL AS decimal(18,2)) AS "
      "n, "
      "N'红色' AS w, CAST('仓库' AS varchar(10)) AS v");
  ASSERT_TRUE(rs);
  EXPECT_EQ(rs->Field(0).type, FieldType::Number);
  EXPECT_EQ(rs->Value("d").toDouble(), 1234567890123.4567);
  EXPECT_EQ(rs->Value("s").toDouble(), 0.3);
  EXPECT_TRUE(IsNull(rs->Value("n")));
  EXPECT_EQ(rs->Value("w").toString(), QStringLiteral("红色"));
  EXPECT_EQ(rs->Value("v").toString(), QStringLiteral("仓库"));
}

TEST_F(SqlServer, AFailedBatchLeavesNoTemporaryTableBehind) {
  EXPECT_THROW(server_->Execute("SET NOCOUNT ON\r\nCREATE TABLE #left (a int)\r\n"
                                "INSERT INTO #left VALUES (1)\r\nSELECT * FROM no_such_table"),
               DbError);
  RecordsetPtr rs = server_->Execute("SELECT OBJECT_ID('tempdb..#left') AS id");
  ASSERT_TRUE(rs);
  EXPECT_TRUE(IsNull(rs->Value(0)));
  try {
    server_->Execute("SELECT 1/0");
    FAIL() << "no error";
  } catch (const DbError& e) {
    EXPECT_EQ(e.nativeError(), 8134) << e.message().toStdString();
  }
}

}  // namespace
}  // namespace tsq::test
