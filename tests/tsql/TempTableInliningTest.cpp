// A temporary table that only hands rows from one insert to one reader is folded into the
// reader; the rows must be those of the table, and every other use must keep the table.
#include <gtest/gtest.h>

#include "TsqlFixture.h"
#include "db/DbError.h"
#include "db/sqlite/SqliteBackend.h"

namespace tsq::test {
namespace {

// One scenario: its batch runs after the shared Create Table #T, and rows holds the expected
// result in Rows() form, compared in order whether or not the translation folded #T away.
struct Case {
  const char* name;
  const char* batch;
  bool folded;  // whether #T disappears from the translation
  QStringList rows;
};

// Google Test builds a new instance for each TEST_F, so each test gets its own fixture database
// with Src added; the cases inside one test share the connection and must clean up after
// themselves.
class TempTableInliningTest : public ::testing::Test {
 protected:
  // Rows 1 and 2 differ only in case and trailing blanks of t, so grouping by t must merge them
  // (min k 1, count 2, sum q 0.1+0.2 = 0.3); row 1's NULL n lets a NOT NULL column be fed from a
  // value that can be NULL.
  TempTableInliningTest() {
    // Texts that differ in case and trailing blanks only, NOT NULL columns and a nullable one.
    fixture.connection().Execute(
        "Create Table Src( [k] [int] NOT NULL, [t] [varchar](20) NOT NULL, "
        "[q] [decimal](28, 10) NOT NULL, [n] [varchar](20) NULL )\n"
        "Insert Into Src Values (1, 'ab', 0.1, NULL), (2, 'AB  ', 0.2, 'x'), (3, 'cd', 5, 'y')");
  }

  // Translates the batch without looking at results and reports whether any translated statement
  // text contains TABLE "#T"; a folded translation must name #T in none of its steps, neither to
  // create nor to drop it. The reference dynamic_cast throws std::bad_cast if the connection's
  // backend is not a SqliteBackend.
  bool createsTempTable(const char* batch) {
    auto& backend = dynamic_cast<SqliteBackend&>(fixture.connection().backend());
    for (const auto& step : backend.Translate(QString::fromUtf8(batch)))
      for (const QString& sql : step.sql)
        if (sql.contains(QStringLiteral("TABLE \"#T\""))) return true;
    return false;
  }

  TsqlFixture fixture;
};

TEST_F(TempTableInliningTest, FoldedOrNotTheRowsAreTheTables) {
  // z is filled by no insert, so a reader must still return its default 7 even when the table is
  // folded away.
  const char* create =
      "Create Table #T( [k] [int] NOT NULL, [t] [varchar](20) NOT NULL, "
      "[q] [decimal](28, 10) NOT NULL, [n] [varchar](20) NULL, [z] [int] NOT NULL Default(7) )\n";
  // Each case but the last drops #T and any #R, and cases that update Src set q back to 5, so the
  // next case starts from the same state. Worked row: 'two inserts keep the table' counts the 3
  // Src rows plus 1 and sums 0.1+0.2+5+1 = 6.3, giving 4|6.3.
  const std::vector<Case> cases = {
      {"one insert, one reader: grouping still folds case and trailing blanks",
       "Insert Into #T(k,t,q,n) Select s.k, ISNULL(s.t, 'none'), s.q, s.n From Src s\n"
       "Select min(u.k) as k, count(*) as c, sum(u.q) as q, max(u.z) as z From #T u "
       "Group By u.t Order By min(u.k)\nDrop Table #T",
       true,
       {"1|2|0.3|7", "3|1|5|7"}},
      {"values converted to the column types as the insert converts them",
       "Insert Into #T(k,t,q) Select s.q*10, s.k, s.k From Src s Where s.k=3\n"
       "Select u.k+1 as k, u.t+'!' as t, u.q/2 as q, u.n From #T u\nDrop Table #T",
       true,
       {"51|3!|1.5|NULL"}},
      {"reader without an alias and SELECT INTO",
       "Insert Into #T(k,t,q) Select s.k, s.t, s.q From Src s Where s.k>1\n"
       "Select #T.k, #T.t Into #R From #T Order By #T.k\nSelect * From #R\nDrop Table #T\n"
       "Drop Table #R",
       true,
       {"2|AB  ", "3|cd"}},
      {"two inserts keep the table",
       "Insert Into #T(k,t,q) Select s.k, s.t, s.q From Src s\n"
       "Insert Into #T(k,t,q) Select 9, 'z', 1\n"
       "Select count(*) as c, sum(u.q) as q From #T u\nDrop Table #T",
       false,
       {"4|6.3"}},
      {"two inserts read by a grouping statement fold as one UNION ALL",
       "Insert Into #T(k,t,q) Select s.k, s.t, s.q From Src s Where s.k<3\n"
       "Insert Into #T(k,t,q,n) Select s.k+10, s.t, -s.q, s.n From Src s\n"
       "Select min(u.k) as k, count(*) as c, sum(u.q) as q, max(u.n) as n, max(u.z) as z "
       "From #T u Group By u.t Order By min(u.k)\nDrop Table #T",
       true,
       {"1|4|0|x|7", "13|1|-5|y|7"}},
      {"a grouped sum and an outer join whose missing rows the WHERE drops prove NOT NULL",
       "Insert Into #T(k,t,q) Select s.k, s2.t, sum(s2.q) From Src s Left Join Src s2 On "
       "s2.k=s.k Where s2.k>1 Group By s.k, s2.t\n"
       "Insert Into #T(k,t,q) Select 9, 'z', 1\n"
       "Select u.t, sum(u.q) as q From #T u Group By u.t Order By u.t\nDrop Table #T",
       true,
       {"AB  |0.2", "cd|5", "z|1"}},
      {"an update between two inserts keeps the table",
       "Insert Into #T(k,t,q) Select s.k, s.t, s.q From Src s\n"
       "Update Src Set q=100 Where k=3\n"
       "Insert Into #T(k,t,q) Select s.k, s.t, s.q From Src s Where s.k=3\n"
       "Select u.t, sum(u.q) as q From #T u Group By u.t Order By u.t\nDrop Table #T\n"
       "Update Src Set q=5 Where k=3",
       false,
       {"ab|0.3", "cd|105"}},
      {"a statement between insert and reader keeps the table",
       "Insert Into #T(k,t,q) Select s.k, s.t, s.q From Src s\n"
       "Update Src Set q=100 Where k=3\n"
       "Select sum(u.q) as q From #T u\nDrop Table #T\nUpdate Src Set q=5 Where k=3",
       false,
       {"5.3"}},
      {"two readers keep the table",
       "Insert Into #T(k,t,q) Select s.k, s.t, s.q From Src s\n"
       "Select count(*) as c Into #R From #T\n"
       "Select r.c, (Select count(*) From #T) as d From #R r\nDrop Table #T\nDrop Table #R",
       false,
       {"3|3"}},
      {"a CASE whose every result (ELSE included) is never NULL proves NOT NULL",
       "Insert Into #T(k,t,q) Select s.k, case s.k when 1 then '' when 2 then ISNULL(s.n, '-') "
       "else s.t end, s.q From Src s\n"
       "Select count(*) as c, min(u.t) as t, max(u.t) as m From #T u Group By u.z\nDrop Table #T",
       true,
       {"3||x"}},
      {"a CASE with a result that may be NULL keeps the table",
       "Insert Into #T(k,t,q) Select s.k, case when s.k=3 then s.n else s.t end, s.q From Src s\n"
       "Select count(*) as c, max(u.t) as m From #T u Group By u.z\nDrop Table #T",
       false,
       {"3|y"}},
      {"a CASE without ELSE keeps the table",
       "Insert Into #T(k,t,q) Select s.k, case when s.k<9 then s.t end, s.q From Src s\n"
       "Select count(*) as c, max(u.t) as m From #T u Group By u.z\nDrop Table #T",
       false,
       {"3|cd"}},
      {"a NOT NULL column fed from an outer-joined table keeps the table",
       "Insert Into #T(k,t,q) Select s.k, s2.t, s.q From Src s Left Join Src s2 On s2.k=s.k+1 "
       "Where s.k<3\n"
       "Select count(*) as c From #T\nDrop Table #T",
       false,
       {"2"}},
      {"a table that outlives the batch is kept (last: #T stays)",
       "Insert Into #T(k,t,q) Select s.k, s.t, s.q From Src s\n"
       "Select count(*) as c From #T\n",
       false,
       {"3"}},
  };
  // SCOPED_TRACE tags any failure with the case name; each case is checked twice, once on its
  // translation and once on the rows it returns.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString batch = QString::fromUtf8(create) + QString::fromUtf8(c.batch);
    EXPECT_EQ(createsTempTable(batch.toUtf8().constData()), !c.folded);
    EXPECT_EQ(Rows(fixture.connection().Execute(batch)), c.rows);
  }
  // The last case left #T on the connection: creating it again fails, folded or not.
  try {
    // Case 0 is a folding batch, so the error must come from its Create Table even though the
    // later statements would be folded.
    fixture.connection().Execute(QString::fromUtf8(create) + QString::fromUtf8(cases[0].batch));
    // Reached only if Execute returned normally.
    ADD_FAILURE() << "no error";
  } catch (const DbError& e) {
    EXPECT_TRUE(e.message().contains("There is already an object named '#T'"))
        << e.message().toStdString();
  }
}

TEST_F(TempTableInliningTest, AnInsertThatWouldFailStillFails) {
  // n may be NULL, so a NOT NULL column filled from it keeps the table and its error.
  const char* batch =
      "Create Table #T( [t] [varchar](20) NOT NULL )\n"
      "Insert Into #T Select s.n From Src s\nSelect count(*) as c From #T\nDrop Table #T";
  EXPECT_TRUE(createsTempTable(batch));
  // The NULL from Src row 1 must surface as a DbError from Execute.
  EXPECT_THROW(fixture.connection().Execute(batch), DbError);
  // Src still holds its 3 rows and the connection still answers queries after the failed batch.
  EXPECT_EQ(Rows(fixture.connection().Execute("Select count(*) as c From Src")), QStringList{"3"});
}

}  // namespace
}  // namespace tsq::test
