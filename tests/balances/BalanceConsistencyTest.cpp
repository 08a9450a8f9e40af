// A dated stock report that starts from the month-end balances must give the very rows of the
// report computed from all history (every cell, to the last digit), whatever was written to the
// database before it: back-dated bills, edits and deletes in kept months, status changes, a
// bill moved across a month end, settings changed, a rebuild killed half-way.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDate>
#include <functional>
#include <set>

#include "balances/BalanceRebuild.h"
#include "common/DemoDatabase.h"
#include "common/RawDb.h"
#include "common/TestSupport.h"
#include "db/AppConnection.h"
#include "query/AwkwardData.h"
#include "query/ConditionSet.h"
#include "query/tvwBuilder.h"

namespace tsq {
namespace {

using Settings = std::vector<std::pair<const char*, QVariant>>;

// A report run as the report tests run them: conditions, node, tree, user and rights.
struct ReportRun {
  const char* name;
  Settings settings;
  QString node = QStringLiteral("gc0");
  bool itemTree = false;
  int user = 1;
  bool stockRights = false;
  const char* order = "";
};

// "Today" for the months due: every month end from the start to May 2026 is kept.
const QDate kToday(2026, 6, 15);

class Balances : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = test::CopyDemoDatabase(scratch_.path(QStringLiteral("balances.db")));
    test::MakeAwkward(path_);
    raw_ = std::make_unique<test::RawDb>(path_);
    makeMoreAwkward();
    connection_ = AppConnection::OpenSqlite(path_);
    balances::InstallStockBalances(*connection_);
  }

  // Lines the demo does not write: a batch number spelt in other cases and with a trailing
  // blank, a bill at the last second of a month, quantities far beyond what a double holds
  // exactly when summed, and tiny ones, on materials whose stock unit gives fractions.
  void makeMoreAwkward() {
    raw_->exec(QStringLiteral(
        "INSERT INTO ICStockBill(FBrNo,FInterID,FBillNo,FTranType,FDate,FStatus,FCancellation) "
        "VALUES('0',900001,'AWK1',1,'2025-03-31 23:59:59',1,0),"
        "('0',900002,'AWK2',1,'2025-04-01 00:00:00',1,0),"
        "('0',900003,'AWK3',21,'2025-05-15 00:00:00',1,0)"));
    const auto some = raw_->rows(QStringLiteral(
        "SELECT e.FItemID,e.FBatchNo,e.FDCStockID,e.FAuxPropID FROM ICStockBillEntry e JOIN "
        "ICStockBill b ON b.FInterID=e.FInterID WHERE b.FTranType=1 AND e.FBatchNo<>'' AND "
        "e.FDCStockID>0 ORDER BY e.FInterID,e.FEntryID LIMIT 1"));
    ASSERT_EQ(some.size(), 1u);
    const QString item = some[0][0].toString(), batch = some[0][1].toString();
    const QString stock = some[0][2].toString(), aux = some[0][3].toString();
    const QString line = QStringLiteral(
        "INSERT INTO ICStockBillEntry(FInterID,FEntryID,FItemID,FBatchNo,FAuxPropID,FQty,"
        "FDCStockID) VALUES(%1,%2,%3,'%4',%5,%6,%7)");
    raw_->exec(line.arg(900001).arg(1).arg(item, batch.toLower() + QStringLiteral(" "), aux,
                                           QStringLiteral("123456789.0123456789"), stock));
    raw_->exec(
        line.arg(900001).arg(2).arg(item, batch, aux, QStringLiteral("0.0000000001"), stock));
    raw_->exec(line.arg(900002).arg(1).arg(item, batch.toUpper(), aux,
                                           QStringLiteral("98765432.123456789"), stock));
    raw_->exec(line.arg(900003).arg(1).arg(item, batch, aux, QStringLiteral("123456789.0123456788"),
                                           stock));
    // A material with a stock unit of 3 base units: every line's stock-unit figure is a
    // repeating fraction.
    raw_->exec(
        QStringLiteral(
            "UPDATE t_MeasureUnit SET FCoefficient=3 WHERE FMeasureUnitID=(SELECT FStoreUnitID "
            "FROM t_ICItem WHERE FItemID=%1) AND FCoefficient<>1")
            .arg(item));
  }

  QDate startDate() {
    const auto r = raw_->rows(QStringLiteral(
        "SELECT substr(p.FStartDate,1,10) FROM t_PeriodDate p WHERE p.FYear=(SELECT FValue FROM "
        "t_SystemProfile WHERE FCategory='IC' AND FKey='StartYear') AND p.FPeriod=(SELECT FValue "
        "FROM t_SystemProfile WHERE FCategory='IC' AND FKey='StartPeriod')"));
    return r.empty() ? QDate(1900, 1, 1)
                     : QDate::fromString(r[0][0].toString(), QStringLiteral("yyyy-MM-dd"));
  }
  int upStock() {
    const auto r = raw_->rows(QStringLiteral(
        "SELECT FValue FROM t_SystemProfile WHERE FCategory='IC' AND FKey='UPSTOCKWHENSAVE'"));
    return r.empty() ? 0 : r[0][0].toInt();
  }
  StockBalanceBasis basis() { return {startDate(), upStock()}; }

  balances::RebuildResult rebuild() {
    return balances::RebuildStockBalances(*connection_, basis(), kToday);
  }

  // The month table: month end -> valid.
  std::map<QString, bool> months() {
    std::map<QString, bool> m;
    for (const auto& r :
         raw_->rows(QStringLiteral("SELECT FMonthEnd,FValid FROM t_TsqStockBalanceMonth")))
      m[r[0].toString()] = r[1].toInt() == 1;
    return m;
  }

  QString batch(const ReportRun& run, const QString& date, bool useBalances) {
    Dictionary c = DefaultStockConditions(QDate(2026, 6, 15));
    c.SetValue("InstantStock", 0);
    c.SetValue("Date", date);
    for (const auto& [key, value] : run.settings) c.SetValue(key, value);
    auto env = std::make_shared<FixedQueryEnvironment>();
    env->startDate = startDate();
    env->upStockWhenSave = upStock();
    env->userId = run.user;
    env->stockRights = run.stockRights;
    env->today = kToday;
    tvwBuilder builder(connection_, env);
    builder.IsItemTree = run.itemTree;
    builder.UseBalances = useBalances;
    return builder.GetDetailSql(c, run.node, QString::fromUtf8(run.order));
  }

  // Runs `run` on `date` both ways; the rows must be the same to the last cell. Returns
  // whether the balances were read.
  bool Same(const ReportRun& run, const QString& date) {
    SCOPED_TRACE(std::string(run.name) + " on " + date.toStdString());
    const QString withBalances = batch(run, date, true);
    const QString history = batch(run, date, false);
    EXPECT_FALSE(history.contains(StockBalanceTable()));
    RecordsetPtr a, b;
    try {
      a = connection_->Execute(withBalances);
      b = connection_->Execute(history);
    } catch (const DbError& e) {
      ADD_FAILURE() << e.message().toStdString() << "\n" << e.statement().toStdString();
      return false;
    }
    if (!a || !b) {
      ADD_FAILURE() << "no result";
      return false;
    }
    EXPECT_EQ(a->RecordCount(), b->RecordCount());
    EXPECT_EQ(a->FieldCount(), b->FieldCount());
    int differences = 0;
    for (int row = 0; row < std::min(a->RecordCount(), b->RecordCount()) && differences < 5; ++row)
      for (int f = 0; f < std::min(a->FieldCount(), b->FieldCount()); ++f) {
        const QVariant x = a->ValueAt(row, f), y = b->ValueAt(row, f);
        if (x.typeId() != y.typeId() || x != y) {
          ADD_FAILURE() << "row " << row << " " << a->Field(f).name.toStdString() << ": "
                        << x.toString().toStdString() << " (" << x.typeName() << ") vs "
                        << y.toString().toStdString() << " (" << y.typeName() << ")";
          ++differences;
        }
      }
    return withBalances.contains(StockBalanceTable());
  }

  int materialClass(const QString& number) {
    const auto r = raw_->rows(QStringLiteral("SELECT FItemID FROM t_Item WHERE FNumber='%1' AND "
                                             "FItemClassID=%2 AND FDetail=0")
                                  .arg(number)
                                  .arg(number.contains(QLatin1Char('.')) ? 4 : 5));
    return r.empty() ? -1 : r[0][0].toInt();
  }
  QString materialId(const QString& number) {
    const auto r =
        raw_->rows(QStringLiteral("SELECT FItemID FROM t_ICItem WHERE FNumber='%1'").arg(number));
    return r.empty() ? QString() : r[0][0].toString();
  }

  // The runs of the report tests: every expansion, conditions, nodes of both trees, users
  // with stock rights and a user order.
  std::vector<ReportRun> runs() {
    std::vector<ReportRun> r = {
        {"all three expansions", {}},
        {"batch and aux", {{"ExpandByStock", 0}}},
        {"aux and stock", {{"ExpandByBatchNo", 0}}},
        {"batch and stock", {{"ExpandByAuxProp", 0}}},
        {"batch", {{"ExpandByAuxProp", 0}, {"ExpandByStock", 0}}},
        {"aux", {{"ExpandByBatchNo", 0}, {"ExpandByStock", 0}}},
        {"stock", {{"ExpandByBatchNo", 0}, {"ExpandByAuxProp", 0}}},
        {"nothing expanded",
         {{"ExpandByBatchNo", 0}, {"ExpandByAuxProp", 0}, {"ExpandByStock", 0}}},
        {"material range and contains",
         {{"BItem", "1.01"}, {"EItem", "3.99"}, {"IncludeName", "电"}, {"ExpandByBatchNo", 0}}},
        {"model contains", {{"Model", "SPCC"}}},
        {"code contains", {{"IncludeNumber", ".002"}, {"ExpandByAuxProp", 0}}},
        {"stock and batch ranges",
         {{"BStock", "01.02"}, {"EStock", "02.03"}, {"BBatchNo", "B2503"}}},
        {"real stocks", {{"StockType", 1}}},
        {"virtual stocks", {{"StockType", 2}}},
        {"forbidden shown", {{"ShowForbidden", 1}}},
        {"zero rows", {{"ShowZeroStock", 1}, {"ExpandByStock", 0}}},
        {"user order", {}, QStringLiteral("gc0"), false, 1, false, "FBUQty DESC"},
        {"rights of user 1", {}, QStringLiteral("gc0"), false, 1, true},
        {"rights of user 2", {}, QStringLiteral("gc0"), false, 2, true},
        {"rights of user 12", {}, QStringLiteral("gc0"), false, 12, true},
    };
    r.push_back({"material class", {}, QStringLiteral("gi%1").arg(materialClass("1.01")), true});
    r.push_back({"material", {}, materialId(QStringLiteral("1.01.001.001")), true});
    r.push_back({"stock class", {}, QStringLiteral("gi%1").arg(materialClass("01")), false});
    r.push_back({"stock", {}, QStringLiteral("20"), false});
    return r;
  }

  // A few runs for the steps: they cover each key a balance row has.
  std::vector<ReportRun> someRuns() {
    std::vector<ReportRun> all = runs();
    return {all[0], all[7], all[11], all[18], all[20]};
  }

  // Every run on dates at, between and after the month ends; returns how many read balances.
  int AllSame(const std::vector<ReportRun>& list, const std::vector<QString>& dates) {
    int read = 0;
    for (const ReportRun& run : list)
      for (const QString& date : dates) read += Same(run, date) ? 1 : 0;
    return read;
  }

  test::ScratchDir scratch_;
  QString path_;
  std::unique_ptr<test::RawDb> raw_;
  AppConnectionPtr connection_;
};

const std::vector<QString> kDates = {"2025-01-20", "2025-03-31", "2025-04-01", "2025-06-17",
                                     "2026-03-20", "2026-05-31", "2026-08-01"};

TEST_F(Balances, EveryRunEqualsAllHistory) {
  const auto built = rebuild();
  EXPECT_GT(built.monthsBuilt, 12);
  EXPECT_GT(built.rowsWritten, 0);
  // Before the first month end nothing can be read; every later date reads a month end.
  const int read = AllSame(runs(), kDates);
  EXPECT_EQ(read, int(runs().size() * (kDates.size() - 1)));
  // A run that filters on a bill's own fields cannot be answered from balances: instant
  // stock is not dated, and nothing reads balances when they are switched off.
  EXPECT_FALSE(batch(runs()[0], "2025-06-17", false).contains(StockBalanceTable()));
}

TEST_F(Balances, ChangesInEveryOrderKeepTheRowsOfAllHistory) {
  rebuild();
  struct Step {
    const char* name;
    QString sql;
    QString firstStale;  // the first month end the change makes stale ("" none)
  };
  const std::vector<Step> steps = {
      {"back-dated bill",
       "INSERT INTO ICStockBill(FBrNo,FInterID,FBillNo,FTranType,FDate,FStatus,FCancellation) "
       "VALUES('0',900010,'BACK',10,'2025-02-10 00:00:00',1,0);"
       "INSERT INTO ICStockBillEntry(FInterID,FEntryID,FItemID,FBatchNo,FQty,FDCStockID) "
       "SELECT 900010,1,FItemID,FBatchNo,7.25,FDCStockID FROM ICStockBillEntry WHERE "
       "FDCStockID>0 ORDER BY FInterID LIMIT 1",
       "2025-02-28"},
      {"line edited in a kept month",
       "UPDATE ICStockBillEntry SET FQty=FQty+0.3 WHERE FInterID=(SELECT min(FInterID) FROM "
       "ICStockBill WHERE FDate>='2025-05-01' AND FDate<'2025-06-01' AND FStatus>0)",
       "2025-05-31"},
      {"line deleted in a kept month",
       "DELETE FROM ICStockBillEntry WHERE FInterID=(SELECT max(FInterID) FROM ICStockBill "
       "WHERE FDate>='2025-04-01' AND FDate<'2025-05-01' AND FStatus>0)",
       "2025-04-30"},
      {"bill no longer audited",
       "UPDATE ICStockBill SET FStatus=0 WHERE FInterID=(SELECT min(FInterID) FROM ICStockBill "
       "WHERE FDate>='2025-03-01' AND FDate<'2025-04-01' AND FStatus>0)",
       "2025-03-31"},
      {"bill cancelled",
       "UPDATE ICStockBill SET FCancellation=1 WHERE FInterID=(SELECT min(FInterID) FROM "
       "ICStockBill WHERE FDate>='2025-09-01' AND FDate<'2025-10-01' AND FStatus>0)",
       "2025-09-30"},
      {"bill moved across a month end",
       "UPDATE ICStockBill SET FDate='2025-07-01 00:00:00' WHERE FInterID=(SELECT min(FInterID) "
       "FROM ICStockBill WHERE FDate>='2025-06-20' AND FDate<'2025-07-01' AND FStatus>0)",
       "2025-06-30"},
      {"bill moved back across a month end",
       "UPDATE ICStockBill SET FDate='2025-10-31 00:00:00' WHERE FInterID=(SELECT max(FInterID) "
       "FROM ICStockBill WHERE FDate>='2025-11-01' AND FDate<'2025-11-10' AND FStatus>0)",
       "2025-10-31"},
      {"bill of a later month deleted",
       "DELETE FROM ICStockBill WHERE FInterID=(SELECT min(FInterID) FROM ICStockBill WHERE "
       "FDate>='2026-01-01' AND FDate<'2026-02-01')",
       "2026-01-31"},
      {"bill dated after every kept month",
       "INSERT INTO ICStockBill(FBrNo,FInterID,FBillNo,FTranType,FDate,FStatus,FCancellation) "
       "VALUES('0',900011,'NOW',1,'2026-06-02 00:00:00',1,0)",
       ""},
      {"stock unit coefficient changed",
       "UPDATE t_MeasureUnit SET FCoefficient=FCoefficient*2 WHERE FCoefficient<>1 AND "
       "FMeasureUnitID=(SELECT min(FStoreUnitID) FROM t_ICItem i JOIN t_MeasureUnit u ON "
       "u.FMeasureUnitID=i.FStoreUnitID WHERE u.FCoefficient<>1)",
       "2025-01-31"},
      {"bills count when saved",
       "UPDATE t_SystemProfile SET FValue='1' WHERE FCategory='IC' AND FKey='UPSTOCKWHENSAVE'",
       "2025-01-31"},
      {"start period moved",
       "UPDATE t_SystemProfile SET FValue='2' WHERE FCategory='IC' AND FKey='StartPeriod'",
       "2025-01-31"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const auto before = months();
    raw_->exec(step.sql);
    // At once: that month and every later one stale, the earlier ones untouched.
    for (const auto& [end, valid] : months()) {
      const bool stale = !step.firstStale.isEmpty() && end >= step.firstStale;
      EXPECT_EQ(valid, before.at(end) && !stale) << end.toStdString();
    }
    // Stale months are not read: the reports start earlier or from all history.
    AllSame(someRuns(), {"2025-06-30", "2025-12-10", "2026-03-20"});
    const auto again = rebuild();
    EXPECT_EQ(again.monthsBuilt > 0, !step.firstStale.isEmpty());
    for (const auto& [end, valid] : months()) EXPECT_TRUE(valid) << end.toStdString();
    EXPECT_EQ(AllSame(someRuns(), {"2025-06-30", "2026-03-20"}), int(someRuns().size() * 2));
  }
  // After all of it, every run once more.
  AllSame(runs(), kDates);
}

// A batch number spelt in several ways the database counts as one shows the spelling of its
// group's first line. From the month ends, that first line must be the one all history has:
// spellings before and after the month end in every order, in bills that come in different
// inserts (receipt, production issue, other issue), a balance that sums to zero, an opening
// balance, letters the collation folds beyond ASCII, and spellings that appear, change and go
// after the balances were built.
TEST_F(Balances, BatchNumbersInSeveralSpellingsShowAsFromAllHistory) {
  const auto key = raw_->rows(QStringLiteral(
      "SELECT e.FItemID,e.FDCStockID,e.FAuxPropID FROM ICStockBillEntry e JOIN ICStockBill b ON "
      "b.FInterID=e.FInterID WHERE b.FTranType=1 AND e.FDCStockID>0 ORDER BY e.FInterID DESC, "
      "e.FEntryID LIMIT 1"));
  ASSERT_EQ(key.size(), 1u);
  const QString item = key[0][0].toString(), stock = key[0][1].toString();
  const QString aux = key[0][2].toString();
  enum Kind { Receipt, ProductionIssue, Issue };
  struct Line {
    const char* date;
    Kind kind;
    const char* batch;
    const char* qty;
  };
  struct Case {
    const char* name;
    std::vector<Line> lines;
  };
  const std::vector<Case> cases = {
      {"first spelling before the month end, another after",
       {{"2025-05-10", Receipt, "sp1-a", "5"}, {"2026-03-05", Receipt, "SP1-A", "3"}}},
      {"the other spelling first, a trailing blank after",
       {{"2025-05-10", Receipt, "SP2-A", "5"}, {"2026-03-05", Receipt, "sp2-a ", "3"}}},
      {"both before the month end",
       {{"2025-05-10", Receipt, "SP3-A", "5"},
        {"2026-02-10", Receipt, "sp3-A", "2"},
        {"2026-03-05", Receipt, "SP3-A", "1"}}},
      {"both after the month end",
       {{"2026-03-02", Receipt, "sp4-a", "1"}, {"2026-03-05", Receipt, "SP4-A", "1"}}},
      {"an issue before the month end, a receipt after",
       {{"2025-06-10", ProductionIssue, "sp5-a", "2"},
        {"2025-07-10", Issue, "Sp5-A", "1"},
        {"2026-03-05", Receipt, "SP5-A", "10"}}},
      {"a balance that sums to zero",
       {{"2025-05-10", Receipt, "SP6-A", "5"},
        {"2025-07-10", Issue, "sp6-a", "5"},
        {"2026-03-05", Receipt, "sp6-A", "2"}}},
      {"full-width letters in two cases",
       {{"2025-05-10", Receipt, "\xEF\xBC\xB3\xEF\xBC\xB0\xEF\xBC\x98-a", "5"},
        {"2026-03-05", Receipt, "\xEF\xBD\x93\xEF\xBD\x90\xEF\xBC\x98-A", "1"}}},
      {"one spelling only, until the balances are built",
       {{"2025-05-10", Receipt, "SP9-A", "5"}, {"2026-02-10", Receipt, "SP9-A", "2"}}},
      {"one spelling only, changed after the build",
       {{"2025-05-10", Receipt, "SP10-A", "5"}, {"2026-02-10", Receipt, "SP10-A", "2"}}},
      {"another spelling deleted after the build",
       {{"2025-05-10", Receipt, "sp11-a", "5"}, {"2025-08-10", Receipt, "SP11-A", "2"}}},
  };
  int bill = 910000;
  for (const Case& c : cases)
    for (const Line& l : c.lines) {
      ++bill;
      const int type = l.kind == Receipt ? 1 : l.kind == ProductionIssue ? 24 : 21;
      raw_->exec(
          QStringLiteral("INSERT INTO ICStockBill(FBrNo,FInterID,FBillNo,FTranType,FDate,"
                         "FStatus,FCancellation) VALUES('0',%1,'SPL%1',%2,'%3 00:00:00',1,0)")
              .arg(bill)
              .arg(type)
              .arg(QString::fromLatin1(l.date)));
      raw_->exec(QStringLiteral("INSERT INTO ICStockBillEntry(FInterID,FEntryID,FItemID,FBatchNo,"
                                "FAuxPropID,FQty,FDCStockID,FSCStockID) VALUES(%1,1,%2,'%3',%4,%5,"
                                "%6,%7)")
                     .arg(bill)
                     .arg(item, QString::fromUtf8(l.batch), aux, QString::fromLatin1(l.qty),
                          l.kind == ProductionIssue ? QStringLiteral("0") : stock,
                          l.kind == ProductionIssue ? stock : QStringLiteral("0")));
    }
  // An opening balance in another spelling than the lines'.
  raw_->exec(QStringLiteral("INSERT INTO ICInvBal(FYear,FPeriod,FItemID,FStockID,FBatchNo,"
                            "FAuxPropID,FBegQty) SELECT FYear,FPeriod,%1,%2,'sp12-a',%3,4 FROM "
                            "ICInvBal ORDER BY FYear,FPeriod LIMIT 1")
                 .arg(item, stock, aux));
  raw_->exec(QStringLiteral("INSERT INTO ICStockBill(FBrNo,FInterID,FBillNo,FTranType,FDate,"
                            "FStatus,FCancellation) VALUES('0',919999,'SPL919999',21,"
                            "'2025-09-10 00:00:00',1,0);"
                            "INSERT INTO ICStockBillEntry(FInterID,FEntryID,FItemID,FBatchNo,"
                            "FAuxPropID,FQty,FDCStockID) VALUES(919999,1,%1,'SP12-A',%3,4,%2)")
                 .arg(item, stock, aux));
  rebuild();
  // The triggers listed what they saw: every case with two spellings, not the ones with one.
  const auto listed = raw_->rows(
      QStringLiteral("SELECT FBatchNo FROM t_TsqBalanceSpelling WHERE FItemID=%1 ORDER BY FSeq")
          .arg(item));
  std::set<QString> folded;
  for (const auto& r : listed) folded.insert(r[0].toString().trimmed().toUpper());
  for (const char* spelt :
       {"SP1-A", "SP2-A", "SP3-A", "SP4-A", "SP5-A", "SP6-A", "SP11-A", "SP12-A"})
    EXPECT_TRUE(folded.count(QString::fromLatin1(spelt))) << spelt;
  EXPECT_FALSE(folded.count(QStringLiteral("SP9-A")));
  EXPECT_FALSE(folded.count(QStringLiteral("SP10-A")));

  const std::vector<ReportRun> all = runs();
  const std::vector<ReportRun> shown = {all[0], all[3], all[4], all[11], all[18]};
  EXPECT_EQ(AllSame(shown, {"2025-06-17", "2026-03-20", "2026-06-10"}), int(shown.size() * 3));

  struct After {
    const char* name;
    QString sql;
  };
  const std::vector<After> after = {
      {"another spelling in a bill after the kept months",
       "INSERT INTO ICStockBill(FBrNo,FInterID,FBillNo,FTranType,FDate,FStatus,FCancellation) "
       "VALUES('0',920001,'SPL920001',1,'2026-06-05 00:00:00',1,0);"
       "INSERT INTO ICStockBillEntry(FInterID,FEntryID,FItemID,FBatchNo,FAuxPropID,FQty,"
       "FDCStockID) VALUES(920001,1," +
           item + ",'sp9-a '," + aux + ",1," + stock + ")"},
      {"a line's batch changed to another spelling",
       "UPDATE ICStockBillEntry SET FBatchNo='Sp10-a' WHERE FInterID=(SELECT FInterID FROM "
       "ICStockBillEntry WHERE FBatchNo='SP10-A' COLLATE BINARY ORDER BY FInterID DESC LIMIT 1)"},
      {"the line in the other spelling deleted",
       "DELETE FROM ICStockBillEntry WHERE FBatchNo='SP11-A' COLLATE BINARY"},
  };
  for (const After& a : after) {
    SCOPED_TRACE(a.name);
    raw_->exec(a.sql);
    AllSame(shown, {"2026-03-20", "2026-06-10"});
    rebuild();
    EXPECT_EQ(AllSame(shown, {"2026-03-20", "2026-06-10"}), int(shown.size() * 2));
  }
}

// Writes dated after every kept month touch no month; a batch number in another spelling marks
// the months from its first bill only when a kept month holds a line of it and it is not listed
// yet, and the next build lists it. Each step in order, on the lines the steps before wrote:
// a balance that sums to zero shows another spelling from a month end than from all history
// unless its batch is read from all history.
TEST_F(Balances, WritesAfterTheKeptMonthsMarkOnlyWhatTheyTouch) {
  const auto key = raw_->rows(QStringLiteral(
      "SELECT e.FItemID,e.FDCStockID,e.FAuxPropID FROM ICStockBillEntry e JOIN ICStockBill b ON "
      "b.FInterID=e.FInterID WHERE b.FTranType=1 AND e.FDCStockID>0 ORDER BY e.FInterID DESC, "
      "e.FEntryID LIMIT 1"));
  ASSERT_EQ(key.size(), 1u);
  const QString item = key[0][0].toString(), stock = key[0][1].toString();
  const QString aux = key[0][2].toString();
  // Its stock unit gone (as an older installation left some): no stock-unit figures, so a
  // balance of whole quantities that sums to zero is left out of the month ends.
  raw_->exec(QStringLiteral("UPDATE t_ICItem SET FStoreUnitID=987654 WHERE FItemID=%1").arg(item));
  int bill = 930000;
  // A bill of one line: a receipt (type 1) or an other issue (type 21).
  auto line = [&](const char* date, int type, const char* batch, const char* qty) {
    ++bill;
    return QStringLiteral(
               "INSERT INTO ICStockBill(FBrNo,FInterID,FBillNo,FTranType,FDate,FStatus,"
               "FCancellation) VALUES('0',%1,'GATE%1',%2,'%3 00:00:00',1,0);"
               "INSERT INTO ICStockBillEntry(FInterID,FEntryID,FItemID,FBatchNo,FAuxPropID,FQty,"
               "FDCStockID,FSCStockID) VALUES(%1,1,%4,'%5',%6,%7,%8,0)")
        .arg(bill)
        .arg(type)
        .arg(QString::fromLatin1(date), item, QString::fromUtf8(batch), aux,
             QString::fromLatin1(qty), stock);
  };
  // Before the build: a batch whose balance sums to zero in July 2025, one in a single
  // spelling.
  raw_->exec(line("2025-05-10", 1, "ZERO-A", "5"));
  raw_->exec(line("2025-07-10", 21, "ZERO-A", "5"));
  raw_->exec(line("2025-05-12", 1, "ONE-A", "4"));
  rebuild();
  const QDate july(2026, 7, 15);  // "today" once June 2026 has ended
  struct Step {
    const char* name;
    QString sql;
    QString firstStale;  // the first month end the write makes stale ("" none)
    QDate today;         // the build after the step: months due up to the end before this day
    const char* date;    // of the reports after the step
    const char* listed;  // a batch the build after the step must have listed ("" none)
  };
  const std::vector<Step> steps = {
      {"a line after the kept months, a batch number never seen",
       line("2026-06-03", 1, "LATE-A", "3"), "", kToday, "2026-06-10", ""},
      {"the same batch after the kept months in another spelling, summing to zero",
       line("2026-06-08", 21, "late-a", "3"), "", kToday, "2026-06-10", ""},
      {"June ends: its lines are old now, the batch in two spellings is listed", "", "", july,
       "2026-07-10", "LATE-A"},
      {"a third spelling of the listed batch after the kept months",
       line("2026-07-02", 1, "Late-A ", "1"), "", july, "2026-07-10", "LATE-A"},
      {"a line after the kept months in the spelling a kept month holds",
       line("2026-07-03", 1, "ONE-A", "1"), "", july, "2026-07-10", ""},
      {"a quantity changed after the kept months",
       QStringLiteral("UPDATE ICStockBillEntry SET FQty=FQty+1 WHERE FInterID=%1").arg(bill), "",
       july, "2026-07-10", ""},
      {"another spelling of a batch whose kept balance is zero",
       line("2026-07-04", 1, "zero-a", "2"), "2025-05-31", july, "2026-07-10", "ZERO-A"},
      {"an opening balance in another spelling of a batch a kept month holds",
       QStringLiteral("INSERT INTO ICInvBal(FYear,FPeriod,FItemID,FStockID,FBatchNo,FAuxPropID,"
                      "FBegQty) SELECT FYear,FPeriod,%1,%2,'one-a',%3,1 FROM ICInvBal ORDER BY "
                      "FYear,FPeriod LIMIT 1")
           .arg(item, stock, aux),
       "2025-05-31", july, "2026-07-10", "ONE-A"},
  };
  const std::vector<ReportRun> all = runs();
  const std::vector<ReportRun> shown = {all[0], all[3], all[4], all[7], all[11]};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const auto before = months();
    if (!step.sql.isEmpty()) raw_->exec(step.sql);
    for (const auto& [end, valid] : months()) {
      const bool stale = !step.firstStale.isEmpty() && end >= step.firstStale;
      EXPECT_EQ(valid, before.at(end) && !stale) << end.toStdString();
    }
    AllSame(shown, {"2025-06-17", QString::fromLatin1(step.date)});
    balances::RebuildStockBalances(*connection_, basis(), step.today);
    for (const auto& [end, valid] : months()) EXPECT_TRUE(valid) << end.toStdString();
    EXPECT_EQ(AllSame(shown, {QString::fromLatin1(step.date)}), int(shown.size()));
    if (*step.listed) {
      EXPECT_EQ(raw_->rows(QStringLiteral("SELECT 1 FROM t_TsqBalanceSpelling WHERE FItemID=%1 "
                                          "AND FBatchNo='%2'")
                               .arg(item, QString::fromLatin1(step.listed)))
                    .size(),
                1u);
    }
  }
  // The batch in one spelling was never listed before its opening balance came.
  EXPECT_EQ(
      raw_->rows(QStringLiteral("SELECT FSeq FROM t_TsqBalanceSpelling WHERE FItemID=%1 AND "
                                "FBatchNo='ONE-A' AND FSeq>(SELECT FSeq FROM "
                                "t_TsqBalanceSpelling WHERE FItemID=%1 AND FBatchNo='ZERO-A')")
                     .arg(item))
          .size(),
      1u);
}

// Balances kept by an earlier version: a spelling table without first days and a trigger that
// wrote the bill list. Installing the tables again notes the spellings and replaces the
// triggers; the months stay valid and are read.
TEST_F(Balances, BalancesOfAnEarlierVersionGetTheirSpellingsNoted) {
  rebuild();
  raw_->exec(QStringLiteral(
      "DROP TABLE t_TsqBalanceBatchSpelling;"
      "CREATE TABLE t_TsqBalanceBatchSpelling (FItemID int NOT NULL, FBatchNo varchar(200) "
      "COLLATE BINARY NOT NULL, PRIMARY KEY (FItemID, FBatchNo)) WITHOUT ROWID;"
      "INSERT INTO t_TsqBalanceBatchSpelling SELECT DISTINCT FItemID,FBatchNo COLLATE BINARY "
      "FROM ICStockBillEntry;"
      "DROP TRIGGER tsq_balance_entry_insert;"
      "CREATE TRIGGER tsq_balance_entry_bill_insert AFTER INSERT ON ICStockBillEntry BEGIN "
      "INSERT OR IGNORE INTO t_TsqBalanceSpellingBill(FInterID) VALUES(NEW.FInterID); END;"));
  const auto before = months();
  balances::InstallStockBalances(*connection_);
  EXPECT_EQ(months(), before);
  const auto seen = [this](const char* sql) {
    const auto r = raw_->rows(QString::fromLatin1(sql));
    return r.empty() ? -1 : r[0][0].toLongLong();
  };
  EXPECT_GT(seen("SELECT count(*) FROM t_TsqBalanceBatchSpelling"), 0);
  EXPECT_EQ(seen("SELECT count(*) FROM t_TsqBalanceBatchSpelling"),
            seen("SELECT count(*) FROM (SELECT DISTINCT e.FItemID,e.FBatchNo COLLATE BINARY FROM "
                 "ICStockBillEntry e JOIN ICStockBill b ON b.FInterID=e.FInterID)"));
  EXPECT_EQ(seen("SELECT count(*) FROM sqlite_master WHERE type='trigger' AND name IN "
                 "('tsq_balance_entry_insert')"),
            1);
  EXPECT_EQ(seen("SELECT count(*) FROM sqlite_master WHERE type='trigger' AND name IN "
                 "('tsq_balance_entry_bill_insert')"),
            0);
  EXPECT_EQ(AllSame(someRuns(), {"2026-03-20"}), int(someRuns().size()));
}

TEST_F(Balances, AKilledRebuildLeavesTheMonthsAsTheyWere) {
  rebuild();
  raw_->exec(QStringLiteral(
      "UPDATE ICStockBillEntry SET FQty=FQty*2 WHERE FInterID=(SELECT min(FInterID) FROM "
      "ICStockBill WHERE FDate>='2025-03-01' AND FStatus>0)"));
  const auto before = months();
  const auto rowsBefore = raw_->rows(QStringLiteral(
      "SELECT FMonthEnd,count(*),sum(length(FQty)) FROM t_TsqStockBalance GROUP BY FMonthEnd"));
  const StockBalanceBasis b = basis();
  fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Killed in the middle: two months built, the transaction open.
    int built = 0;
    try {
      AppConnectionPtr own = AppConnection::OpenSqlite(path_);
      balances::RebuildStockBalances(*own, b, kToday, [&built](const QDate&) {
        if (++built == 2) raise(SIGKILL);
      });
    } catch (...) {
    }
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the rebuild was not killed half-way";
  // The next connection rolls the unfinished rebuild back: the months are those from before.
  connection_ = AppConnection::OpenSqlite(path_);
  raw_ = std::make_unique<test::RawDb>(path_);
  EXPECT_EQ(months(), before);
  EXPECT_EQ(raw_->rows(QStringLiteral("SELECT FMonthEnd,count(*),sum(length(FQty)) FROM "
                                      "t_TsqStockBalance GROUP BY FMonthEnd")),
            rowsBefore);
  AllSame(someRuns(), {"2025-02-15", "2025-06-30", "2026-03-20"});
  rebuild();
  EXPECT_EQ(AllSame(someRuns(), {"2025-06-30"}), int(someRuns().size()));
}

TEST_F(Balances, RemovedBalancesCostNothingAndAreNotRead) {
  rebuild();
  balances::RemoveStockBalances(*connection_);
  EXPECT_TRUE(balances::ReadBalanceStatus(*connection_).empty());
  EXPECT_FALSE(batch(runs()[0], "2026-03-20", true).contains(StockBalanceTable()));
  EXPECT_TRUE(raw_->rows(QStringLiteral("SELECT name FROM sqlite_master WHERE name LIKE "
                                        "'%TsqStockBalance%' OR name LIKE 'tsq_balance%'"))
                  .empty());
  raw_->exec(QStringLiteral("UPDATE ICStockBill SET FStatus=FStatus WHERE FInterID<100"));
}

}  // namespace
}  // namespace tsq
