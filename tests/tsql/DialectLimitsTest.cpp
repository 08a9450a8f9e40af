// Input that is hostile by its shape: deep nesting, long chains, nested derived tables, and
// int arithmetic beyond 32 bits.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QStringList>

#include "TsqlFixture.h"
#include "db/DbError.h"
#include "db/sqlite/SqliteBackend.h"

namespace tsq::test {
namespace {

QString errorOf(AppConnection& db, const QString& batch) {
  try {
    db.Execute(batch);
  } catch (const DbError& e) {
    return e.message();
  }
  return QString();
}

class DialectLimitsTest : public ::testing::Test {
 protected:
  TsqlFixture fixture_;
};

TEST_F(DialectLimitsTest, DeepNestingIsRefusedWithAMessageNotACrash) {
  struct Case {
    const char* name;
    QString batch;
  };
  const Case cases[] = {
      {"10,000 parentheses",
       "select " + QString("(").repeated(10000) + "1" + QString(")").repeated(10000)},
      {"5,000 nested subqueries",
       "select " + QString("(select ").repeated(5000) + "1" + QString(")").repeated(5000)},
      {"10,000 NOTs", "select 1 where " + QString("not ").repeated(10000) + "1=1"},
      {"10,000 signs", "select " + QString("- ").repeated(10000) + "1"},
      {"a 5,000-term sum", "select 1" + QString("+1").repeated(5000)},
      {"5,000 nested function calls",
       "select " + QString("abs(").repeated(5000) + "1" + QString(")").repeated(5000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString message = errorOf(fixture_.connection(), c.batch);
    EXPECT_TRUE(message.contains("nested too deeply")) << message.left(300).toStdString();
  }
  // The connection is fine afterwards.
  EXPECT_EQ(fixture_.connection().Execute("select 7")->Value(0).toLongLong(), 7);
}

TEST_F(DialectLimitsTest, ReasonableNestingAndLongFlatChainsStillWork) {
  AppConnection& db = fixture_.connection();
  // Nesting within bounds runs (SQLite's own parser takes about a hundred levels).
  RecordsetPtr rs = db.Execute("select " + QString("(").repeated(40) + "41+1" +
                               QString(")").repeated(40) + " as v");
  ASSERT_TRUE(rs);
  EXPECT_EQ(rs->Value(0).toLongLong(), 42);
  rs = db.Execute("select " + QString("(select ").repeated(12) + "5" + QString(")").repeated(12));
  ASSERT_TRUE(rs);
  EXPECT_EQ(rs->Value(0).toLongLong(), 5);

  // A WHERE of 5,000 OR terms (and one of 5,000 AND terms) answers as the terms say.
  QStringList ors;
  for (int i = 1; i <= 5000; ++i) ors << QStringLiteral("FItemID = %1").arg(i * 1000);
  ors << "FItemID = 1";
  rs = db.Execute("select count(*) from t_ICItem where " + ors.join(" or "));
  ASSERT_TRUE(rs);
  RecordsetPtr direct = db.Execute("select count(*) from t_ICItem where FItemID = 1");
  EXPECT_EQ(rs->Value(0).toLongLong(), direct->Value(0).toLongLong());
  QStringList ands;
  for (int i = 1; i <= 5000; ++i) ands << QStringLiteral("FItemID <> %1").arg(-i);
  rs = db.Execute("select count(*) from t_ICItem where " + ands.join(" and "));
  RecordsetPtr all = db.Execute("select count(*) from t_ICItem");
  EXPECT_EQ(rs->Value(0).toLongLong(), all->Value(0).toLongLong());
  // A mixed chain keeps AND before OR.
  rs = db.Execute("select case when 1=0 and 1=0 or 1=1 and 2=2 then 1 else 0 end");
  EXPECT_EQ(rs->Value(0).toLongLong(), 1);
}

TEST_F(DialectLimitsTest, NestedDerivedTablesTranslateInLinearTime) {
  auto& backend = dynamic_cast<SqliteBackend&>(fixture_.connection().backend());
  auto nested = [](int levels) {
    QString sql = "select FItemID from t_ICItem";
    for (int i = 0; i < levels; ++i)
      sql = QStringLiteral("select d%1.FItemID from (%2) d%1").arg(i).arg(sql);
    return sql;
  };
  // Each level used to be translated twice, so 40 levels took 2^40 steps. The count of
  // derived tables in the output shows that each is written once; the run shows the answer
  // (on fewer levels: SQLite's own parser stops at about a hundred).
  const QString translated = backend.Translate(nested(40)).front().sql.join("\n");
  EXPECT_EQ(translated.count("FROM"), 41);
  RecordsetPtr rs = fixture_.connection().Execute(nested(10));
  ASSERT_TRUE(rs);
  RecordsetPtr all = fixture_.connection().Execute("select FItemID from t_ICItem");
  EXPECT_EQ(rs->RecordCount(), all->RecordCount());
  // Deeper than the limit: a message, at once.
  const QString message = errorOf(fixture_.connection(), nested(1000));
  EXPECT_TRUE(message.contains("nested too deeply")) << message.left(300).toStdString();
}

TEST_F(DialectLimitsTest, IntArithmeticOverflowsAsOnTheServer) {
  AppConnection& db = fixture_.connection();
  struct Case {
    const char* sql;
    const char* expected;  // the value, or nullptr for the int overflow error
  };
  const Case cases[] = {
      {"select 2147483647+1", nullptr},
      {"select -2147483647-2", nullptr},
      {"select 65536*32768", nullptr},
      {"select 2147483646+1", "2147483647"},
      {"select -2147483647-1", "-2147483648"},
      {"select 46340*46340", "2147395600"},
      // bigint operands go on in 64 bits.
      {"select cast(2147483647 as bigint)+1", "2147483648"},
      {"select 2147483648+1", "2147483649"},
      {"select cast(4294967296 as bigint)*4", "17179869184"},
      // decimals are not ints.
      {"select 2147483647.0+1", "2147483648"},
      {"select cast(2147483647 as decimal(18,0))+1", "2147483648"},
      // NULL stays NULL.
      {"select 2147483647+null", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    if (!c.expected) {
      const QString message = errorOf(db, QString::fromLatin1(c.sql));
      EXPECT_TRUE(
          message.contains("Arithmetic overflow error converting expression to data type int"))
          << message.toStdString();
      continue;
    }
    RecordsetPtr rs = db.Execute(QString::fromLatin1(c.sql));
    ASSERT_TRUE(rs);
    const QVariant v = rs->Value(0);
    EXPECT_EQ(v.isNull() ? QString("") : QString::number(v.toDouble(), 'f', 0),
              QString::fromLatin1(c.expected));
  }
  // Int columns: a sum of two ints beyond int fails; the same numbers as bigint do not.
  db.Execute("create table #big(a int, b int); insert into #big values(2000000000, 2000000000)");
  RecordsetPtr rs = db.Execute("select cast(a as bigint)+b from #big");
  ASSERT_TRUE(rs);
  EXPECT_EQ(rs->Value(0).toLongLong(), 4000000000LL);
  EXPECT_TRUE(errorOf(db, "select a+b from #big").contains("data type int"));
}

}  // namespace
}  // namespace tsq::test
