/*
 * Tests DbProfileStore on a fresh SQLite file built from the scheme DDL, reading everything back
 * through the store itself. Each test makes stores for given user ids over one connection. The
 * tests cover whole-scheme replacement and doubled apostrophes coming back single. They also check
 * that at most one scheme per report is marked, that schemes and formats stay per user, and that
 * malformed rows are refused. A save that fails at a chosen batch must leave the earlier version
 * whole. FailingBackend injects those failures by forwarding batches to the real connection and
 * throwing on the selected one.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <QFile>

#include "common/TestSupport.h"
#include "db/AppConnection.h"
#include "db/DbBackend.h"
#include "db/sqlite/SqliteDialect.h"
#include "suite/scheme/DbProfileStore.h"

using namespace tsq;

namespace {

// An embedded database holding only the scheme tables, built from their DDL file.
QString makeSchemeDatabase(const tsq::test::ScratchDir& dir) {
  // The file lies in the test's scratch directory, so each test starts from empty tables.
  const QString path = dir.path("schemes.db");
  // TSQ_DATA_DIR is a compile-time definition naming the directory that holds the DDL script.
  QFile ddl(QStringLiteral(TSQ_DATA_DIR) + "/scheme-sqlite.sql");
  EXPECT_TRUE(ddl.open(QIODevice::ReadOnly));
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
  RegisterTsqlDialect(db);
  char* error = nullptr;
  // sqlite3_exec runs each statement of the script in turn. On failure error holds SQLite's
  // message; sqlite3_free accepts the null left on success.
  EXPECT_EQ(sqlite3_exec(db, ddl.readAll().constData(), nullptr, nullptr, &error), SQLITE_OK)
      << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
  // EXPECT rather than ASSERT lets the path be returned after a failure, so the test still runs
  // and reports its own errors.
  return path;
}

// Passes every batch to the real database and fails the n-th one that contains `marker`.
class FailingBackend : public DbBackend {
 public:
  FailingBackend(AppConnectionPtr real, QString marker, int failAt)
      : real_(std::move(real)), marker_(std::move(marker)), failAt_(failAt) {}
  RecordsetPtr RunBatch(const QString& batch) override {
    // Only batches containing the marker are counted: with failAt 2 the second such batch throws
    // and all others pass. seen_ keeps counting afterwards, so later matches pass too.
    if (batch.contains(marker_) && ++seen_ == failAt_) throw DbError("injected failure", batch);
    return real_->backend().RunBatch(batch);
  }
  const QString& DatabaseName() const override { return real_->DatabaseName(); }

 private:
  AppConnectionPtr real_;
  QString marker_;
  int failAt_;
  int seen_ = 0;
};

Dictionary row(int rptId, const QString& plan, const QString& key, const QVariant& value) {
  Dictionary d;
  d.SetValue("RptID", rptId);
  d.SetValue("Plan", plan);
  d.SetValue("Key", key);
  d.SetValue("Value", value);
  return d;
}

QList<Dictionary> scheme(int rptId, const QString& plan,
                         std::initializer_list<std::pair<QString, QString>> values) {
  QList<Dictionary> rows;
  for (const auto& [key, value] : values) rows << row(rptId, plan, key, value);
  return rows;
}

// Lists a scheme as key=value in the store's order, showing null as <null> so it differs from an
// empty string.
QStringList dump(ProfileStore& store, int rptId, const QString& plan) {
  QStringList out;
  for (const PlanValue& v : store.GetPlanValue("", rptId, plan))
    out << v.key + "=" + (v.value.isNull() ? QString("<null>") : v.value.toString());
  return out;
}

class ProfileStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path = makeSchemeDatabase(dir);
    db = AppConnection::OpenSqlite(path);
  }
  // Every call gets the same connection, whatever name is passed, together with the given user id.
  DbProfileStore storeFor(int user) {
    return DbProfileStore([this](const QString&) { return db; },
                          [user](const QString&) { return user; });
  }

  tsq::test::ScratchDir dir;
  QString path;
  AppConnectionPtr db;
};

}  // namespace

TEST_F(ProfileStoreTest, SaveReplacesTheWholeSchemeAndKeepsOrder) {
  DbProfileStore store = storeFor(1);
  store.SaveProfile("",
                    scheme(999, "月末", {{"Date", "2024-01-31"}, {"BItem", "A"}, {"EItem", "Z"}}));
  // This save drops Date and EItem; the empty Model value stays an empty string, not null.
  store.SaveProfile("", scheme(999, "月末", {{"BItem", "B"}, {"Model", ""}}));
  EXPECT_EQ(dump(store, 999, "月末"), (QStringList{"BItem=B", "Model="}));
  // Unknown plans and other reports give empty lists.
  EXPECT_TRUE(store.GetPlanValue("", 999, "none").empty());
  EXPECT_TRUE(store.GetPlanValue("", 1125, "月末").empty());
}

// The dialogs double apostrophes before every call; the store gives back what the user
// typed, in names and values alike.
TEST_F(ProfileStoreTest, ApostrophesRoundTrip) {
  DbProfileStore store = storeFor(1);
  // The name arrives as O''Brien's: the doubled pair becomes one apostrophe and the lone one is
  // kept, giving O'Brien's.
  store.SaveProfile("",
                    scheme(999, "O''Brien's", {{"IncludeName", "x''y"}, {"chkNextChoose", "1"}}));
  auto plans = store.GetPlanList("", 999);
  ASSERT_EQ(plans.size(), 1u);
  EXPECT_EQ(plans[0].plan, "O'Brien's");
  EXPECT_EQ(store.FindChooseValue("", 999), "O'Brien's");
  EXPECT_EQ(dump(store, 999, "O''Brien's"), (QStringList{"IncludeName=x'y", "chkNextChoose=1"}));
  // DelPlan, like GetPlanValue, takes the name in its doubled form.
  store.DelPlan("", 999, "O''Brien's");
  EXPECT_TRUE(store.GetPlanList("", 999).empty());
}

TEST_F(ProfileStoreTest, AtMostOneSchemeIsMarkedForDirectEntry) {
  DbProfileStore store = storeFor(1);
  auto marks = [&] {
    QStringList out;
    for (const auto& p : store.GetPlanList("", 999))
      out << p.plan + ":" + QString::number(p.status);
    return out;
  };
  store.SaveProfile("", scheme(999, "A", {{"chkNextChoose", "1"}}));
  // Saving B unmarked leaves A's mark in place.
  store.SaveProfile("", scheme(999, "B", {{"chkNextChoose", "0"}}));
  EXPECT_EQ(marks(), (QStringList{"A:1", "B:0"}));
  // Marking B clears A, both in the plan list and in A's stored chkNextChoose row.
  store.SaveProfile("", scheme(999, "B", {{"chkNextChoose", "1"}}));
  EXPECT_EQ(marks(), (QStringList{"A:0", "B:1"}));
  EXPECT_EQ(dump(store, 999, "A"), QStringList{"chkNextChoose=0"});  // A's rows agree
  EXPECT_EQ(store.FindChooseValue("", 999), "B");
  // Unmarking the only marked scheme leaves the report with none.
  store.SaveProfile("", scheme(999, "B", {{"chkNextChoose", "0"}}));
  EXPECT_EQ(store.FindChooseValue("", 999), "");
  // Another report's mark is its own.
  store.SaveProfile("", scheme(1125, "C", {{"chkNextChoose", "1"}}));
  EXPECT_EQ(store.FindChooseValue("", 1125), "C");
  EXPECT_EQ(store.FindChooseValue("", 999), "");

  // Marks left behind that disagree with the saved rows: only the latest counts, and
  // bringing the marks up to date follows the rows.
  db->ExecuteRaiseErr("UPDATE t_RptPlan SET FStatus=1 WHERE FRptID=999");
  EXPECT_EQ(marks(), (QStringList{"A:0", "B:1"}));
  // Recomputes the marks from the entry rows, where both say 0, so both clear.
  store.UpdateNextChooseValue("", 999);
  EXPECT_EQ(marks(), (QStringList{"A:0", "B:0"}));
  // Now every entry row of report 999 says 1, and the recomputed mark goes to B alone.
  db->ExecuteRaiseErr("UPDATE t_RptPlanEntry SET FValue='1' WHERE FRptID=999");
  store.UpdateNextChooseValue("", 999);
  EXPECT_EQ(marks(), (QStringList{"A:0", "B:1"}));  // the one saved last wins
}

TEST_F(ProfileStoreTest, SchemesBelongToTheirUser) {
  // Two users share both a report id and a plan name.
  DbProfileStore one = storeFor(1), twelve = storeFor(12);
  one.SaveProfile("", scheme(999, "Mine", {{"BItem", "1"}, {"chkNextChoose", "1"}}));
  twelve.SaveProfile("", scheme(999, "Mine", {{"BItem", "12"}}));
  EXPECT_EQ(dump(one, 999, "Mine"), (QStringList{"BItem=1", "chkNextChoose=1"}));
  EXPECT_EQ(dump(twelve, 999, "Mine"), QStringList{"BItem=12"});
  EXPECT_EQ(twelve.FindChooseValue("", 999), "");
  // Deleting as user 12 leaves user 1's scheme of the same name.
  twelve.DelPlan("", 999, "Mine");
  EXPECT_EQ(one.GetPlanList("", 999).size(), 1u);
}

// A save that fails half-way leaves the earlier version whole, and the store is usable
// for the next save.
TEST_F(ProfileStoreTest, FailureInTheMiddleOfASaveKeepsTheEarlierVersion) {
  DbProfileStore store = storeFor(1);
  // S starts marked with three rows; T is a second scheme that must survive every failure.
  store.SaveProfile(
      "", scheme(999, "S", {{"BItem", "old1"}, {"EItem", "old2"}, {"chkNextChoose", "1"}}));
  store.SaveProfile("", scheme(999, "T", {{"BItem", "t"}}));
  struct Case {
    const char* marker;
    int failAt;
  };
  // The failures hit the first, second and third entry inserts of the three-row save, then the
  // sequence query, then the version update.
  const std::vector<Case> cases = {{"INSERT INTO t_RptPlanEntry", 1},
                                   {"INSERT INTO t_RptPlanEntry", 2},
                                   {"INSERT INTO t_RptPlanEntry", 3},
                                   {"SELECT ISNULL(MAX(FSaveSeq)", 1},
                                   {"UPDATE t_RptPlan SET FVersion", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.marker << " #" << c.failAt);
    auto failing =
        std::make_shared<AppConnection>(std::make_unique<FailingBackend>(db, c.marker, c.failAt));
    DbProfileStore broken([&](const QString&) { return failing; },
                          [](const QString&) { return 1; });
    EXPECT_THROW(
        broken.SaveProfile(
            "", scheme(999, "S", {{"BItem", "new1"}, {"EItem", "new2"}, {"chkNextChoose", "0"}})),
        DbError);
    EXPECT_EQ(dump(store, 999, "S"), (QStringList{"BItem=old1", "EItem=old2", "chkNextChoose=1"}));
    EXPECT_EQ(store.FindChooseValue("", 999), "S");
    EXPECT_EQ(store.GetPlanList("", 999).size(), 2u);
  }
  // A new scheme whose first save fails does not appear at all.
  auto failing = std::make_shared<AppConnection>(
      std::make_unique<FailingBackend>(db, "INSERT INTO t_RptPlan ", 1));
  DbProfileStore broken([&](const QString&) { return failing; }, [](const QString&) { return 1; });
  EXPECT_THROW(broken.SaveProfile("", scheme(999, "U", {{"BItem", "u"}})), DbError);
  EXPECT_EQ(store.GetPlanList("", 999).size(), 2u);
  EXPECT_TRUE(store.GetPlanValue("", 999, "U").empty());

  // The store saves normally after all the failures, and T is left untouched.
  store.SaveProfile("", scheme(999, "S", {{"BItem", "new"}}));
  EXPECT_EQ(dump(store, 999, "S"), QStringList{"BItem=new"});
  EXPECT_EQ(dump(store, 999, "T"), QStringList{"BItem=t"});
  // The rows of the failed attempts are gone once the scheme was saved again.
  RecordsetPtr left =
      db->ExecuteWithProtect("SELECT COUNT(*) AS n FROM t_RptPlanEntry WHERE FPlan='S'");
  left->MoveFirst();
  EXPECT_EQ(left->Value("n").toInt(), 1);
}

TEST_F(ProfileStoreTest, MalformedRowsAreRefusedBeforeAnythingIsWritten) {
  DbProfileStore store = storeFor(1);
  store.SaveProfile("", scheme(999, "K", {{"BItem", "kept"}}));
  struct Case {
    const char* what;
    Dictionary bad;
    const char* message;
  };
  Dictionary noKey = row(999, "K", "", "v");
  // A name made only of spaces counts as blank.
  Dictionary noPlan = row(999, "  ", "BItem", "v");
  Dictionary badId = row(0, "K", "BItem", "v");
  // RptID is replaced by text that cannot be parsed as a number.
  badId.SetValue("RptID", "abc");
  // Holds only Plan, so RptID is absent.
  Dictionary missing;
  missing.SetValue("Plan", "K");
  const std::vector<Case> cases = {
      {"empty key", noKey, "has an empty key"},
      {"blank name", noPlan, "empty scheme name"},
      {"report id not a number", badId, "\"RptID\" is not a number: abc"},
      {"no report id", missing, "has no \"RptID\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The bad row comes second, and the message must call it row 2, counting from 1. The valid
    // first row must not be written either.
    QList<Dictionary> rows = scheme(999, "K", {{"BItem", "changed"}});
    rows << c.bad;
    try {
      store.SaveProfile("", rows);
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_TRUE(QString(e.what()).contains(c.message)) << e.what();
      EXPECT_TRUE(QString(e.what()).contains("scheme row 2")) << e.what();
    }
    EXPECT_EQ(dump(store, 999, "K"), QStringList{"BItem=kept"});
  }
  // Two rows with the same key are refused as well.
  QList<Dictionary> twice = scheme(999, "K", {{"BItem", "a"}, {"BItem", "b"}});
  EXPECT_THROW(store.SaveProfile("", twice), std::invalid_argument);
  EXPECT_EQ(dump(store, 999, "K"), QStringList{"BItem=kept"});
}

TEST_F(ProfileStoreTest, NullValuesAndReportFormats) {
  DbProfileStore store = storeFor(2);
  QList<Dictionary> rows = scheme(1125, "N", {{"BItem", "x"}});
  // A null QVariant is saved and read back as null, not as an empty string.
  rows << row(1125, "N", "Model", QVariant::fromValue(nullptr));
  store.SaveProfile("", rows);
  EXPECT_EQ(dump(store, 1125, "N"), (QStringList{"BItem=x", "Model=<null>"}));

  // A format that was never saved loads as an empty string.
  EXPECT_EQ(store.LoadRptFormat("", 999, "1_Stock_Ldg"), "");
  store.SaveRptFormat("", 999, "1_Stock_Ldg", "FBatchNo_Hide=1|FNote_Hide=0|");
  // The second save replaces the first, and the apostrophe in the text is kept as typed.
  store.SaveRptFormat("", 999, "1_Stock_Ldg", "FBatchNo_Hide=0|it's_Hide=1|");
  EXPECT_EQ(store.LoadRptFormat("", 999, "1_Stock_Ldg"), "FBatchNo_Hide=0|it's_Hide=1|");
  // Formats belong to their user: user 1 sees none of user 2's.
  EXPECT_EQ(storeFor(1).LoadRptFormat("", 999, "1_Stock_Ldg"), "");
}
