// The dialect's rewrites of the report batches (eager aggregation, the zero-row delete as
// HAVING, a letter-free CharIndex as instr) must give exactly the rows of the batch as
// written. Each batch is compared with a twin that says the same thing in a form the rewrite
// leaves alone (a permanent table instead of a #temp one, a statement between SELECT INTO
// and its delete), value for value, and with rows worked out by hand where they are few.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "TsqlFixture.h"
#include "db/sqlite/SqliteBackend.h"
#include "db/tsql/SqlValues.h"

namespace tsq::test {
namespace {

struct Case {
  const char* name;
  const char* batch;
  const char* twin;    // the same batch in a form no rewrite touches
  const char* marker;  // text of the translation that shows the rewrite
  bool applied;
  QStringList rows;  // empty: only compared with the twin
};

class ReportRewritesTest : public ::testing::Test {
 protected:
  ReportRewritesTest() {
    // Movements of fixture materials 1 (stored in boxes of 12), 2 and 3, and of a material
    // that does not exist (99): batches differing only in case and trailing blanks, sums
    // that cancel to exactly 0, quotients with endless decimals, tiny and huge quantities.
    fixture.connection().Execute(
        "Create Table Mv( [k] [int] NOT NULL, [item] [int] NOT NULL, [stock] [int] NOT NULL, "
        "[batch] [varchar](20) NOT NULL, [q] [decimal](28, 10) NOT NULL, "
        "[n] [decimal](28, 10) NULL )\n"
        "Insert Into Mv Values (1, 1, 10, 'ab', 1, NULL), (2, 1, 10, 'AB  ', 1, NULL), "
        "(3, 1, 10, 'ab', 0.1, NULL), (4, 1, 11, 'ab', 0.0000000001, 2), "
        "(5, 2, 10, 'cd', 0.1, NULL), (6, 2, 10, 'cd', 0.2, NULL), (7, 2, 10, 'cd', 0.3, NULL), "
        "(8, 3, 12, '', 123456789.123, NULL), (9, 99, 10, 'ab', 7, NULL), "
        "(10, 1, 0, 'x', 5, NULL), (11, 1, 10, 'ab', 1, NULL)");
  }

  QString translation(const QString& batch) {
    auto& backend = dynamic_cast<SqliteBackend&>(fixture.connection().backend());
    QString all;
    for (const auto& step : backend.Translate(batch)) all += step.sql.join(QLatin1Char('\n'));
    return all;
  }

  TsqlFixture fixture;
};

// The shape of the stock report: movements gathered into #T by two inserts (the second
// reversing signs), grouped with names joined on, zero rows deleted, read in order.
QString ReportLike(const QString& table, const QString& select, const QString& afterInto,
                   const QString& deleteWhere) {
  QString batch = QStringLiteral(
                      "Create Table %1( [item] [int] NOT NULL, [batch] [varchar](20) NOT NULL, "
                      "[stock] [int] NOT NULL, [q] [decimal](28, 10) NOT NULL, "
                      "[n] [decimal](28, 10) NULL )\n"
                      "Insert Into %1 Select m.item, m.batch, m.stock, m.q, m.n From Mv m "
                      "Where m.k<=8\n"
                      "Insert Into %1 Select m.item, m.batch, m.stock, -m.q, m.n From Mv m "
                      "Where m.k>8\n")
                      .arg(table);
  batch += select.arg(table) + QLatin1Char('\n') + afterInto;
  if (!deleteWhere.isEmpty()) batch += QStringLiteral("Delete From #R Where ") + deleteWhere;
  batch += QStringLiteral(
               "\nSelect * From #R Order By FNumber, FBatchNo, FStockName, FQty\nDrop Table %1\n"
               "Drop Table #R")
               .arg(table);
  return batch;
}

const char* kGrouped =
    "Select t1.FItemID as FItemID, t1.FNumber as FNumber, u.batch as FBatchNo, t2.FName as "
    "FStockName, Sum(u.q) as FQty, Sum(u.q/t4.FCoefficient) as FCUQty, Sum(u.n) as FN "
    "Into #R From %1 u left join t_Stock t2 on u.stock=t2.FItemID "
    "left join t_ICItem t1 on u.item=t1.FItemID "
    "left join t_MeasureUnit t4 on t1.FStoreUnitID=t4.FMeasureUnitID "
    "Where t1.FDeleted=0 And u.q<>0.5 Group By t1.FItemID, t1.FNumber, u.batch, t2.FName";

TEST_F(ReportRewritesTest, RewrittenOrNotTheRowsAreTheSame) {
  // A statement between SELECT INTO and the delete keeps the delete a delete.
  const QString keepDelete = QStringLiteral("Update #R Set FQty=FQty Where 1=0\n");
  const QString grouped = QString::fromUtf8(kGrouped);
  struct Built {
    const char* name;
    QString batch, twin;
    const char* marker;
    bool applied;
    QStringList rows;
    // What the twin's translation must not contain: that rewrite did not touch it.
    const char* twinLacks = "tsql_sum_merge";
  };
  const char* having = "ELSE 1 END";
  const std::vector<Built> cases = {
      {"eager aggregation, UNION ALL fold and HAVING: the report's shape",
       ReportLike("#T", grouped, "", "FQty=0"),
       ReportLike("TT", grouped, keepDelete, "FQty=0"),
       "tsql_sum_merge",
       true,
       // Material 1: batch ab (and 'AB  ') in stock 10: 1+1+0.1-1, in stock 11 a tiny
       // quantity; batch x in stock 0 (no such stock) reversed; material 2's 0.1+0.2+0.3
       // stays; material 99 does not exist; material 3's huge quantity. Each line's stock-unit
       // quantity is a decimal(38,10) quotient, cut at the tenth decimal: the tiny one is 0.
       {"1|1.01.001|ab|原料仓|1.1|0.0916666666|NULL", "1|1.01.001|ab|成品仓|1e-10|0|2",
        "1|1.01.001|x|NULL|-5|-0.4166666666|NULL", "2|1.01.002|cd|原料仓|0.6|0.6|NULL",
        "3|1.02.001||虚仓|123456789.123|123456789.123|NULL"}},
      {"the zero-row delete as HAVING keeps a row whose sum is NULL",
       ReportLike("#T", grouped, "", "FN=0 Or FQty=0.6"),
       ReportLike("#T", grouped, keepDelete, "FN=0 Or FQty=0.6"),
       "DELETE FROM",
       false,
       {},
       having},
      {"a text column of the large table in a join keeps the grouping as it is",
       ReportLike("#T",
                  "Select t1.FItemID as FItemID, t1.FNumber as FNumber, u.batch as FBatchNo, "
                  "t2.FName as FStockName, Sum(u.q) as FQty Into #R From %1 u "
                  "left join t_Stock t2 on u.batch=t2.FNumber "
                  "left join t_ICItem t1 on u.item=t1.FItemID Group By t1.FItemID, t1.FNumber, "
                  "u.batch, t2.FName",
                  "", "FQty=0"),
       ReportLike("TT",
                  "Select t1.FItemID as FItemID, t1.FNumber as FNumber, u.batch as FBatchNo, "
                  "t2.FName as FStockName, Sum(u.q) as FQty Into #R From %1 u "
                  "left join t_Stock t2 on u.batch=t2.FNumber "
                  "left join t_ICItem t1 on u.item=t1.FItemID Group By t1.FItemID, t1.FNumber, "
                  "u.batch, t2.FName",
                  keepDelete, "FQty=0"),
       "tsql_sum_merge",
       false,
       {}},
      {"an unqualified column keeps the grouping as it is",
       ReportLike("#T",
                  "Select t1.FItemID as FItemID, t1.FNumber as FNumber, batch as FBatchNo, "
                  "' ' as FStockName, Sum(u.q) as FQty Into #R From %1 u "
                  "left join t_ICItem t1 on u.item=t1.FItemID Group By t1.FItemID, t1.FNumber, "
                  "batch",
                  "", ""),
       ReportLike("TT",
                  "Select t1.FItemID as FItemID, t1.FNumber as FNumber, batch as FBatchNo, "
                  "' ' as FStockName, Sum(u.q) as FQty Into #R From %1 u "
                  "left join t_ICItem t1 on u.item=t1.FItemID Group By t1.FItemID, t1.FNumber, "
                  "batch",
                  "", ""),
       "tsql_sum_merge",
       false,
       {}},
      {"a COUNT keeps the grouping as it is",
       ReportLike("#T",
                  "Select t1.FItemID as FItemID, t1.FNumber as FNumber, u.batch as FBatchNo, "
                  "' ' as FStockName, count(*) as FQty Into #R From %1 u "
                  "left join t_ICItem t1 on u.item=t1.FItemID Group By t1.FItemID, t1.FNumber, "
                  "u.batch",
                  "", ""),
       ReportLike("TT",
                  "Select t1.FItemID as FItemID, t1.FNumber as FNumber, u.batch as FBatchNo, "
                  "' ' as FStockName, count(*) as FQty Into #R From %1 u "
                  "left join t_ICItem t1 on u.item=t1.FItemID Group By t1.FItemID, t1.FNumber, "
                  "u.batch",
                  "", ""),
       "tsql_sum_merge",
       false,
       {}},
      {"a delete that reads a text column stays a delete",
       ReportLike("#T", grouped, "", "FBatchNo='ab'"),
       ReportLike("#T", grouped, keepDelete, "FBatchNo='ab'"),
       "DELETE FROM",
       true,
       {},
       having},
      {"a delete after another statement stays a delete",
       ReportLike("#T", grouped, keepDelete, "FQty=0"),
       ReportLike("TT", grouped, keepDelete, "FQty=0"),
       "DELETE FROM",
       true,
       {}},
  };
  for (const Built& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(translation(c.batch).contains(QString::fromUtf8(c.marker)), c.applied);
    EXPECT_FALSE(translation(c.twin).contains(QString::fromUtf8(c.twinLacks)));
    const QStringList rows = Rows(fixture.connection().Execute(c.batch));
    EXPECT_EQ(rows, Rows(fixture.connection().Execute(c.twin)));
    if (!c.rows.isEmpty()) {
      EXPECT_EQ(rows, c.rows);
    }
  }
}

// Rows already one per partial group (a table keyed by the columns the partial step would group
// on, read for one value of the rest of its key, as the month-end balances are) are grouped
// once, by the statement itself; rows the key does not hold apart still go through the
// partial step. Either way the rows are those of the batch over a permanent table.
TEST_F(ReportRewritesTest, RowsAlreadyOnePerKeyAreGroupedOnce) {
  fixture.connection().Execute(
      "Create Table Bal( [m] [varchar](10) NOT NULL, [item] [int] NOT NULL, [stock] [int] NOT "
      "NULL, [batch] [varchar](20) NOT NULL, [q] [decimal](28, 10) NOT NULL, "
      "[n] [decimal](28, 10) NULL, [seq] [int] NOT NULL )\n"
      "Insert Into Bal Values ('2026-02-28', 1, 10, 'ab', 2, NULL, 1), "
      "('2026-02-28', 2, 10, 'CD ', 0.1, NULL, 2), ('2026-01-31', 1, 10, 'ab', 1.5, NULL, 3), "
      "('2026-02-28', 3, 12, '', -123456789.123, 1, 4), ('2026-02-28', 99, 10, 'ab', 3, NULL, 5), "
      "('2026-02-28', 1, 11, 'ab', 0.0000000001, NULL, 6)");
  // The same rows keyed (the twin's plain table has no key, so the rewrite sees no keyed rows).
  fixture.connection().Execute(
      "Create Table BalKeyed( [m] [varchar](10) NOT NULL, [item] [int] NOT NULL, [stock] [int] "
      "NOT NULL, [batch] [varchar](20) NOT NULL, [q] [decimal](28, 10) NOT NULL, "
      "[n] [decimal](28, 10) NULL )");
  auto& backend = dynamic_cast<SqliteBackend&>(fixture.connection().backend());
  // The dialect's Create Table declares no keys: the database's own tables get them so.
  ASSERT_EQ(sqlite3_exec(backend.handle(),
                         "DROP TABLE BalKeyed; CREATE TABLE BalKeyed (m VARCHAR(10) COLLATE TSQL "
                         "NOT NULL, item INT NOT NULL, stock INT NOT NULL, batch VARCHAR(20) "
                         "COLLATE TSQL NOT NULL, q DECIMAL(28,10) NOT NULL, n DECIMAL(28,10), "
                         "PRIMARY KEY (m, item, stock, batch)) WITHOUT ROWID; "
                         "INSERT INTO BalKeyed SELECT m, item, stock, batch, q, n FROM Bal "
                         "ORDER BY seq",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  // keep: a statement after the inserts keeps the table a table (not folded into the reader).
  const auto batchOf = [](const QString& table, const QString& source, const QString& where,
                          bool keep = false) {
    return QStringLiteral(
               "Create Table %1( [item] [int] NOT NULL, [batch] [varchar](20) NOT NULL, "
               "[stock] [int] NOT NULL, [q] [decimal](28, 10) NOT NULL, "
               "[n] [decimal](28, 10) NULL )\n"
               "Insert Into %1 Select m.item, m.batch, m.stock, m.q, m.n From Mv m Where m.k>8\n"
               "Insert Into %1 (stock, item, batch, q, n) Select b.stock, b.item, b.batch, b.q, "
               "b.n From %2 b left join t_Stock t2 on b.stock=t2.FItemID Where %3\n"
               "Insert Into %1 Select m.item, m.batch, m.stock, m.q, m.n From Mv m Where m.k<=8\n")
               .arg(table, source, where) +
           (keep ? QStringLiteral("Update %1 Set q=q Where 1=0\n").arg(table) : QString()) +
           QString::fromUtf8(kGrouped).arg(table) +
           QStringLiteral(
               "\nSelect * From #R Order By FNumber, FBatchNo, FStockName, FQty\nDrop Table %1\n"
               "Drop Table #R")
               .arg(table);
  };
  struct Built {
    const char* name;
    const char* source;
    const char* where;
    bool keep;
    bool partialStep;
  };
  const Built cases[] = {
      {"one month end of a table keyed by it and the grouped columns", "BalKeyed",
       "b.m='2026-02-28'", false, false},
      {"the same into a table that is not folded", "BalKeyed", "b.m='2026-02-28'", true, false},
      {"the same with another condition beside", "BalKeyed", "b.q<>7 And b.m='2026-02-28'", false,
       false},
      {"a range of month ends: a group may hold several rows", "BalKeyed", "b.m>='2026-01-31'",
       false, true},
      {"the same into a table that is not folded", "BalKeyed", "b.m>='2026-01-31'", true, true},
      {"a table without a key", "Bal", "b.m='2026-02-28'", false, true},
  };
  for (const Built& c : cases) {
    SCOPED_TRACE(c.name);
    const QString batch = batchOf(QStringLiteral("#T"), QString::fromUtf8(c.source),
                                  QString::fromUtf8(c.where), c.keep);
    EXPECT_EQ(translation(batch).contains(QStringLiteral("tsql_sum_merge")), c.partialStep);
    const QStringList rows = Rows(fixture.connection().Execute(batch));
    EXPECT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows, Rows(fixture.connection().Execute(batchOf(
                        QStringLiteral("TT"), QStringLiteral("Bal"), QString::fromUtf8(c.where)))));
  }
}

TEST_F(ReportRewritesTest, EachDifferentSumIsAddedUpOncePerRow) {
  const QString keepDelete = QStringLiteral("Update #R Set FQty=FQty Where 1=0\n");
  const QString twice = QStringLiteral(
      "Select t1.FItemID as FItemID, t1.FNumber as FNumber, u.batch as FBatchNo, t2.FName as "
      "FStockName, Sum(u.q) as FQty, Sum(0-u.q) as FNeg, Sum(u.q) as FAgain, "
      "Sum(u.q/t4.FCoefficient) as FCUQty Into #R From %1 u "
      "left join t_Stock t2 on u.stock=t2.FItemID left join t_ICItem t1 on u.item=t1.FItemID "
      "left join t_MeasureUnit t4 on t1.FStoreUnitID=t4.FMeasureUnitID "
      "Where t1.FDeleted=0 Group By t1.FItemID, t1.FNumber, u.batch, t2.FName");
  struct Built {
    const char* name;
    QString batch, twin;
    const char* kept;    // the last partial sum the translation must have
    const char* merged;  // one it must not have: a repeated sum shares its partial
  };
  const Built cases[] = {
      {"the delete's sum is the select list's",
       ReportLike("#T", QString::fromUtf8(kGrouped), "", "FQty=0"),
       ReportLike("TT", QString::fromUtf8(kGrouped), keepDelete, "FQty=0"), "tsq_sum_3",
       "tsq_sum_4"},
      {"sums that differ in sign stay apart, repeated ones are shared",
       ReportLike("#T", twice, "", "FNeg=0"), ReportLike("TT", twice, keepDelete, "FNeg=0"),
       "tsq_sum_3", "tsq_sum_4"},
  };
  for (const Built& c : cases) {
    SCOPED_TRACE(c.name);
    const QString translated = translation(c.batch);
    EXPECT_TRUE(translated.contains(QString::fromUtf8(c.kept)));
    EXPECT_FALSE(translated.contains(QString::fromUtf8(c.merged)));
    const QStringList rows = Rows(fixture.connection().Execute(c.batch));
    EXPECT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows, Rows(fixture.connection().Execute(c.twin)));
  }
}

// The day of a datetime as the reports write it, Convert(varchar(10), d, 120), is the dialect's
// style 23 at once; other lengths and styles keep cutting the formatted text.
TEST_F(ReportRewritesTest, TheDayOfADatetimeIsWrittenAsTheDayAlone) {
  const Case cases[] = {
      {"style 120 cut to ten characters",
       "Select Convert(varchar(10), Convert(datetime,'2024-03-07 13:05:09.250'), 120) as d",
       "",
       ", 23)",
       true,
       {"2024-03-07"}},
      {"style 121 cut to ten characters, a stored column, NULL",
       "Select Convert(varchar(10), u1.FKFDate, 121) as d From ICStockBillEntry u1 "
       "Where u1.FInterID=100 Order By d",
       "",
       ", 23)",
       true,
       {"NULL", "NULL", "2023-12-01"}},
      {"style 120 cut to seven characters: the month",
       "Select Convert(varchar(7), Convert(datetime,'2024-03-07 13:05'), 120) as d",
       "",
       ", 23)",
       false,
       {"2024-03"}},
      {"style 112 cut to ten characters",
       "Select Convert(varchar(10), Convert(datetime,'2024-03-07 13:05'), 112) as d",
       "",
       ", 23)",
       false,
       {"20240307"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(translation(QString::fromUtf8(c.batch)).contains(QString::fromUtf8(c.marker)),
              c.applied);
    EXPECT_EQ(Rows(fixture.connection().Execute(QString::fromUtf8(c.batch))), c.rows);
  }
}

TEST_F(ReportRewritesTest, CharIndexWithoutLettersIsSQLitesOwnSearch) {
  const Case cases[] = {
      {"a subtotal mark",
       "Select CharIndex('小计', m.batch+'小计') as p From Mv m Where m.k=3",
       "",
       "instr(",
       true,
       {"3"}},
      {"letters are folded: 'AB' is found in 'ab'",
       "Select CharIndex('AB', m.batch) as p From Mv m Where m.k=3",
       "",
       "instr(",
       false,
       {"1"}},
      {"a start position keeps the dialect's function",
       "Select CharIndex('-', '1-2-3', 3) as p",
       "",
       "instr(",
       false,
       {"4"}},
      {"not found, and NULL",
       "Select CharIndex('小计', m.batch) as p, CharIndex('小计', m.n) as q From Mv m Where m.k=1",
       "",
       "instr(",
       true,
       {"0|NULL"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(translation(QString::fromUtf8(c.batch)).contains(QString::fromUtf8(c.marker)),
              c.applied);
    EXPECT_EQ(Rows(fixture.connection().Execute(QString::fromUtf8(c.batch))), c.rows);
  }
  struct Text {
    const char* text;
    bool searchable;
  };
  // Cased letters, marks that folding produces, signs with a case pair: folded.
  const Text texts[] = {{"小计", true}, {"1-2 ,.", true}, {"①", true},  {"", false},
                        {"a", false},   {"ǅ", false},     {"ß", false}, {"\u0307", false},
                        {"Ⓐ", false},   {"ʼ", false}};
  for (const Text& t : texts)
    EXPECT_EQ(tsql::SearchableWithoutFolding(QString::fromUtf8(t.text)), t.searchable) << t.text;
}

}  // namespace
}  // namespace tsq::test
