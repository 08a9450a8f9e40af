/*
 * Tests StockQueryFace against the demo database. GetQty is checked against quantities summed
 * directly from the raw tables. Show and ShowAvail are checked for the right check, the
 * initialisation check, login validation and the hand-off to the report and selection windows.
 * RecordingPath stands in for both windows, and ScopedPaths installs it for one test, so each run
 * that reaches a window adds a line to calls. Each test logs in with ScopedLogin, whose recorded
 * prompts show what the user was told; tests that change data work on a copy in a scratch
 * directory.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QSet>
#include <cmath>

#include "TarnStockQuery/StockQueryFace.h"
#include "common/DemoDatabase.h"
#include "common/LoginFixture.h"
#include "common/RawDb.h"
#include "common/TestSupport.h"
#include "entry/LoginContext.h"
#include "entry/QtySql.h"
#include "entry/ReportPath.h"
#include "entry/Rights.h"
#include "entry/SysParameters.h"

namespace tsq {
namespace {

const QString kNoRight = "没有权限,请与系统管理员联系";
const QString kNotInitialised = "系统未结束初始化，不能使用该功能！";

// Stands in for the windows: records what it was asked and answers as told.
class RecordingPath : public ReportPath, public SelectionPath {
 public:
  WindowOutcome RunReport(WindowRequest& request) override { return record("report", request); }
  WindowOutcome RunSelection(WindowRequest& request) override {
    return record("selection", request);
  }
  QStringList calls;
  WindowOutcome answer;

 private:
  // Logs "path queryType sMode returnData", e.g. "report 2 -1 1" for ShowAvail(-1) with ReturnData
  // set, and returns the same answer to every call.
  WindowOutcome record(const QString& path, WindowRequest& request) {
    calls << QString("%1 %2 %3 %4")
                 .arg(path)
                 .arg(request.queryType)
                 .arg(request.sMode)
                 .arg(request.returnData);
    return answer;
  }
};

// Installs one RecordingPath as both the report and the selection path, and clears both on
// destruction so later tests run with no windows set.
class ScopedPaths {
 public:
  ScopedPaths() : path(std::make_shared<RecordingPath>()) {
    SetReportPath(path);
    SetSelectionPath(path);
  }
  ~ScopedPaths() {
    SetReportPath(nullptr);
    SetSelectionPath(nullptr);
  }
  std::shared_ptr<RecordingPath> path;
};

// On-hand quantities computed from the raw tables by material number, stock number and
// batch: the answer GetQty must give.
struct Inventory {
  struct Row {
    QString stock, item, batch;
    double qty;
  };
  std::vector<Row> rows;
  QStringList itemsWithoutStock;

  // Reads the tables directly and maps stock and material IDs to their numbers; an ID with no
  // match maps to an empty string. Materials that never appear in ICInventory are collected in
  // itemsWithoutStock.
  explicit Inventory(const QString& path) {
    test::RawDb db(path);
    QMap<qlonglong, QString> stocks, items;
    for (auto& r : db.rows("select FItemID, FNumber from t_Stock"))
      stocks[r[0].toLongLong()] = r[1].toString();
    for (auto& r : db.rows("select FItemID, FNumber from t_ICItem"))
      items[r[0].toLongLong()] = r[1].toString();
    QSet<qlonglong> stocked;
    for (auto& r : db.rows("select FStockID, FItemID, FBatchNo, FQty from ICInventory")) {
      rows.push_back({stocks.value(r[0].toLongLong()), items.value(r[1].toLongLong()),
                      r[2].toString(), r[3].toDouble()});
      stocked.insert(r[1].toLongLong());
    }
    for (auto it = items.begin(); it != items.end(); ++it)
      if (!stocked.contains(it.key())) itemsWithoutStock << it.value();
  }

  // An empty batch sums every batch. E.g. rows of 3 in batch A and 5 in batch B give 8 with no
  // batch and 3 for "A".
  double qty(const QString& stock, const QString& item, const QString& batch = QString()) const {
    double sum = 0;
    for (const Row& r : rows)
      if (r.stock == stock && r.item == item && (batch.isEmpty() || r.batch == batch)) sum += r.qty;
    return sum;
  }
  // A stock and material with rows in several batches, to tell batch sums from totals.
  const Row& severalBatches() const {
    // Picks a row whose batch sum differs from the total over all batches, so a query that ignored
    // the batch would fail the one-batch case; throws if the data has no such row.
    for (const Row& a : rows)
      for (const Row& b : rows)
        if (a.stock == b.stock && a.item == b.item && a.batch != b.batch && !a.batch.isEmpty() &&
            std::abs(qty(a.stock, a.item, a.batch) - qty(a.stock, a.item)) > 1e-9)
          return a;
    throw std::runtime_error("the demo database has no material in several batches of a stock");
  }
};

TEST(GetQty, AnswersTheOnHandQuantityOfTheDemoDatabase) {
  const QString db = test::DemoDatabasePath();
  const Inventory inventory(db);
  // The cases below only mean something if the data has stocked rows and a material with no stock.
  ASSERT_FALSE(inventory.rows.empty());
  ASSERT_FALSE(inventory.itemsWithoutStock.isEmpty());
  const Inventory::Row& row = inventory.severalBatches();
  // Another stock's number, or a number matching no stock if the data has only one stock.
  const QString otherStock = [&] {
    for (const auto& r : inventory.rows)
      if (r.stock != row.stock) return r.stock;
    return QString("no-such-stock");
  }();

  test::ScopedLogin login(db, 2);
  StockQueryFace face;
  struct Case {
    const char* what;
    QString stock, item, batch;
    double expected;
  } cases[] = {
      {"all batches", row.stock, row.item, "", inventory.qty(row.stock, row.item)},
      {"one batch", row.stock, row.item, row.batch, inventory.qty(row.stock, row.item, row.batch)},
      {"blanks around the numbers", "  " + row.stock + " ", " " + row.item + "  ", "",
       inventory.qty(row.stock, row.item)},
      {"a blank before the batch is part of it", row.stock, row.item, " " + row.batch, 0},
      {"another stock", otherStock, row.item, "", inventory.qty(otherStock, row.item)},
      {"a material with no stock", row.stock, inventory.itemsWithoutStock.first(), "", 0},
      {"an unknown material", row.stock, "no-such-item", "", 0},
      {"an apostrophe", row.stock, "'", "", 0},
      {"an attempt to widen the condition", row.stock, "x' OR '1'='1", "", 0},
      {"the same in the stock", "x' OR '1'='1' --", row.item, "", 0},
      {"the same in the batch", row.stock, row.item, "x' OR '1'='1", 0},
  };
  // Blanks around stock and material numbers are trimmed, but a blank before the batch is kept, so
  // that batch matches nothing. Inputs holding apostrophes match nothing and do not widen the
  // condition, so they give 0.
  for (const Case& c : cases)
    EXPECT_NEAR(face.GetQty(c.stock, c.item, c.batch), c.expected, 1e-9) << c.what;
  // The connection is still usable after all of that.
  EXPECT_NEAR(face.GetQty(row.stock, row.item), inventory.qty(row.stock, row.item), 1e-9);
  EXPECT_TRUE(login.prompts()->Requests().empty()) << "GetQty never shows a message";
}

// The SQL '''A' appends the two characters 'A to one material number. GetQty must therefore double
// the apostrophe to find that row's old quantity, and the old number now gives 0.
TEST(GetQty, FindsNumbersThatHoldAnApostrophe) {
  test::ScratchDir dir;
  const QString db = test::CopyDemoDatabase(dir.path("acct.db"));
  Inventory before(db);
  const Inventory::Row row = before.rows.front();
  {
    test::RawDb raw(db);
    raw.exec(QString("update t_ICItem set FNumber = FNumber || '''A' where FNumber = '%1'")
                 .arg(row.item));
  }
  test::ScopedLogin login(db, 1);
  StockQueryFace face;
  EXPECT_NEAR(face.GetQty(row.stock, row.item + "'A"), before.qty(row.stock, row.item), 1e-9);
  EXPECT_EQ(face.GetQty(row.stock, row.item), 0);
}

// QtySql trims the stock and material numbers, leaves the batch as given, and doubles apostrophes
// in all three. With an empty batch the batch condition is left out; the spacing is pinned
// exactly.
TEST(GetQty, SqlKeepsItsTextWithApostrophesDoubled) {
  EXPECT_EQ(QtySql(" 01 ", " 1.01.001 ", ""),
            "select SUM(t1.FQty) AS FQty FROM ICInventory t1 INNER JOIN t_Stock t3 ON "
            "t1.FStockID = t3.FItemID  INNER JOIN t_ICItem t2 ON t1.FItemID = t2.FItemID  WHERE  "
            "t3.FNumber='01' AND t2.FNumber='1.01.001' ");
  EXPECT_EQ(QtySql("01", "O'Neil", " B'1 "),
            "select SUM(t1.FQty) AS FQty FROM ICInventory t1 INNER JOIN t_Stock t3 ON "
            "t1.FStockID = t3.FItemID  INNER JOIN t_ICItem t2 ON t1.FItemID = t2.FItemID  WHERE  "
            "t3.FNumber='01' AND t2.FNumber='O''Neil'  AND t1.FBatchNo=' B''1 '");
}

// Before any run, OK is a false bool and there is no record set. UserID sets the value HostUserID
// reads back. IsTest sets a shared test mode that constructing another face clears.
TEST(StockQueryFace, PropertiesBeforeAnyRun) {
  test::ScopedLogin login(test::DemoDatabasePath(), 2);
  StockQueryFace face;
  EXPECT_EQ(face.OK().typeId(), QMetaType::Bool);
  EXPECT_FALSE(face.OK().toBool());
  EXPECT_EQ(face.ReturnRecordSet(), nullptr);
  EXPECT_FALSE(face.ReturnData());
  face.ReturnData(true);
  EXPECT_TRUE(face.ReturnData());
  face.GetBatchNo(true);
  face.UserID(77);
  EXPECT_EQ(face.BatchNo(), "");
  EXPECT_EQ(HostUserID(), 77);
  bool test = true;
  face.IsTest(test);
  EXPECT_TRUE(IsTestMode());
  StockQueryFace another;
  EXPECT_FALSE(IsTestMode()) << "each new face resets the test mode";
}

// Who may run which query, and what the user is told, on the demo database.
TEST(StockQueryFace, ChecksTheRightBeforeAnythingElse) {
  struct Case {
    int user;
    bool allowed;
  } cases[] = {{1, true}, {2, true}, {3, false}, {12, true}, {21, true}};
  // User 3 lacks the stock-query right, so Show, ShowAvail and SignQtyLimited each show the
  // refusal and no window is reached. Allowed users reach the report window twice and see nothing.
  for (const Case& c : cases) {
    test::ScopedLogin login(test::DemoDatabasePath(), c.user);
    ScopedPaths paths;
    StockQueryFace face;
    face.Show(0);
    face.ShowAvail(1);
    EXPECT_FALSE(face.SignQtyLimited()) << c.user;
    const QStringList told = login.prompts()->Texts();
    if (c.allowed) {
      EXPECT_EQ(paths.path->calls, QStringList({"report 1 0 0", "report 2 1 0"})) << c.user;
      EXPECT_TRUE(told.isEmpty()) << c.user << told.join("|").toStdString();
    } else {
      EXPECT_TRUE(paths.path->calls.isEmpty()) << c.user;
      EXPECT_EQ(told, QStringList({kNoRight, kNoRight, kNoRight})) << c.user;
    }
  }
}

// Each case works on its own copy in which the IC module's ICClosed is '0', NULL or absent; all
// three count as not initialised. Show, ShowAvail and SignQtyLimited each show the same
// information prompt, no window opens, and SignQtyLimited returns true.
TEST(StockQueryFace, StopsWhileTheStockModuleIsNotInitialised) {
  test::ScratchDir dir;
  struct Case {
    const char* what;
    const char* change;
  } cases[] = {{"ICClosed 0",
                "update t_SystemProfile set FValue='0' where FCategory='IC' and "
                "FKey='ICClosed'"},
               {"ICClosed NULL",
                "update t_SystemProfile set FValue=NULL where FCategory='IC' and "
                "FKey='ICClosed'"},
               {"no ICClosed",
                "delete from t_SystemProfile where FCategory='IC' and "
                "FKey='ICClosed'"}};
  // Numbers the copies so each case starts from an unchanged demo database.
  int copy = 0;
  for (const Case& c : cases) {
    const QString db = test::CopyDemoDatabase(dir.path(QString("acct%1.db").arg(++copy)));
    test::RawDb(db).exec(c.change);
    test::ScopedLogin login(db, 2);
    ScopedPaths paths;
    StockQueryFace face;
    face.Show(0);
    face.ShowAvail(2);
    EXPECT_TRUE(face.SignQtyLimited()) << c.what;
    EXPECT_TRUE(paths.path->calls.isEmpty()) << c.what;
    const auto& requests = login.prompts()->Requests();
    ASSERT_EQ(requests.size(), 3u) << c.what;
    for (const auto& r : requests) {
      EXPECT_EQ(r.text, kNotInitialised);
      EXPECT_EQ(r.title, "Halden提示");
      EXPECT_EQ(r.icon, PromptIcon::Information);
    }
  }
}

// With ReturnData set, a window outcome whose first field is false leaves OK false and no record
// set. Once that field is true, the face keeps the outcome's record set object itself. ShowAvail
// goes to the report path with query type 2, and Show with modes 2 and 5 goes to the selection
// path.
TEST(StockQueryFace, HandsOverToTheWindowsAndKeepsOnlyAWaitingRunsAnswer) {
  test::ScopedLogin login(test::DemoDatabasePath(), 2);
  ScopedPaths paths;
  StockQueryFace face;
  face.ReturnData(true);
  auto rows = std::make_shared<Dictionary>();
  rows->SetValue("FieldsDesc", QStringList{"FItemID"});

  paths.path->answer = WindowOutcome{false, true, rows};  // modeless: nothing comes back
  face.Show(1);
  EXPECT_FALSE(face.OK().toBool());
  EXPECT_EQ(face.ReturnRecordSet(), nullptr);

  paths.path->answer = WindowOutcome{true, true, rows};
  DictionaryPtr dict = std::make_shared<Dictionary>();
  QString filter = "t1.FNumber like '1.%'";
  face.ShowAvail(-1, dict, filter);
  face.Show(2, dict, filter);
  face.Show(5, dict, filter);
  EXPECT_TRUE(face.OK().toBool());
  EXPECT_EQ(face.ReturnRecordSet(), rows) << "the same object, not a copy";
  EXPECT_EQ(paths.path->calls,
            QStringList({"report 1 1 1", "report 2 -1 1", "selection 1 2 1", "selection 1 5 1"}));
}

// With no paths set, Show and ShowAvail each show one message and stop, leaving OK false.
TEST(StockQueryFace, WithoutItsWindowsShowSaysSoAndStops) {
  test::ScopedLogin login(test::DemoDatabasePath(), 2);
  StockQueryFace face;
  face.Show(0);
  face.ShowAvail(3);
  const QStringList told = login.prompts()->Texts();
  ASSERT_EQ(told.size(), 2);
  EXPECT_TRUE(told[0].contains("尚未提供"));
  EXPECT_TRUE(told[1].contains("尚未提供"));
  EXPECT_FALSE(face.OK().toBool());
}

// An unknown user, a missing file and a non-database file each make the three calls leave two
// prompts in all, the first naming the user or path. No window is reached, SignQtyLimited returns
// false and GetQty gives 0.
TEST(StockQueryFace, RefusesALoginItCannotTrust) {
  test::ScratchDir dir;
  const QString demo = test::DemoDatabasePath();
  struct Case {
    const char* what;
    QString database;
    int user;
    QString named;  // what the message must name
  } cases[] = {{"unknown user", demo, 99, "99"},
               {"missing database", dir.path("missing.db"), 2, dir.path("missing.db")},
               {"not a database", dir.path("notes.txt"), 2, dir.path("notes.txt")}};
  {
    QFile notes(dir.path("notes.txt"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    // Written before the loop so the non-database case finds the file present.
    notes.write("this is not a database file, just some text that is long enough to look like one");
  }
  for (const Case& c : cases) {
    test::ScopedLogin login(c.database, c.user);
    ScopedPaths paths;
    StockQueryFace face;
    face.Show(0);
    EXPECT_FALSE(face.SignQtyLimited()) << c.what;
    EXPECT_EQ(face.GetQty("01", "1.01.001"), 0) << c.what;
    EXPECT_TRUE(paths.path->calls.isEmpty()) << c.what;
    const QStringList told = login.prompts()->Texts();
    ASSERT_EQ(told.size(), 2) << c.what;
    EXPECT_TRUE(told[0].contains(c.named)) << c.what << ": " << told[0].toStdString();
  }
}

// The props string changes after the face was built, so the existing face refuses with a message
// naming the new database. Constructing renewed is enough for the old face's next Show to reach
// the report window.
TEST(StockQueryFace, RefusesALoginThatMovedToAnotherDatabase) {
  test::ScratchDir dir;
  const QString other = test::CopyDemoDatabase(dir.path("other.db"));
  test::ScopedLogin login(test::DemoDatabasePath(), 2);
  ScopedPaths paths;
  StockQueryFace face;
  test::SetPropsString(QString("UserID=2;DBPath=%1;").arg(other));
  face.Show(0);
  EXPECT_TRUE(paths.path->calls.isEmpty());
  const QStringList told = login.prompts()->Texts();
  ASSERT_EQ(told.size(), 1);
  EXPECT_TRUE(told[0].contains(other)) << told[0].toStdString();
  StockQueryFace renewed;
  face.Show(0);
  EXPECT_EQ(paths.path->calls, QStringList({"report 1 0 0"})) << "a new face opens the new one";
}

// With t_SystemProfile dropped, the database error from reading the parameters escapes Show and
// SignQtyLimited as an exception naming the table. GetQty still answers afterwards on the same
// connection.
TEST(StockQueryFace, ADatabaseErrorOfTheParameterReadReachesTheHost) {
  test::ScratchDir dir;
  const QString db = test::CopyDemoDatabase(dir.path("acct.db"));
  test::RawDb(db).exec("drop table t_SystemProfile");
  test::ScopedLogin login(db, 2);
  ScopedPaths paths;
  StockQueryFace face;
  // Run 0 calls Show and run 1 calls SignQtyLimited; each must throw.
  for (int run = 0; run < 2; ++run) {
    try {
      if (run == 0)
        face.Show(0);
      else
        face.SignQtyLimited();
      ADD_FAILURE() << "run " << run << " hid the error";
    } catch (const std::exception& e) {
      EXPECT_TRUE(QString::fromUtf8(e.what()).contains("t_SystemProFile", Qt::CaseInsensitive))
          << e.what();
    }
  }
  EXPECT_TRUE(paths.path->calls.isEmpty());
  const Inventory inventory(db);
  const Inventory::Row& row = inventory.rows.front();
  EXPECT_NEAR(face.GetQty(row.stock, row.item), inventory.qty(row.stock, row.item), 1e-9)
      << "the connection still answers";
}

// UnderStock is replaced by a key with trailing blanks and a NULL value, and a GL CurrentYear of
// 1999 is added. FetchSysParameter must trim keys, read NULL as 0 and take only the IC category.
TEST(SystemParameters, ReadsTheInventoryModulesProfile) {
  test::ScratchDir dir;
  const QString db = test::CopyDemoDatabase(dir.path("acct.db"));
  {
    test::RawDb raw(db);
    raw.exec("delete from t_SystemProfile where FCategory='IC' and FKey='UnderStock'");
    raw.exec(
        "insert into t_SystemProfile (FCategory, FKey, FValue) "
        "values ('IC', 'UnderStock  ', NULL)");
    raw.exec(
        "insert or replace into t_SystemProfile (FCategory, FKey, FValue) "
        "values ('GL', 'CurrentYear', '1999')");
  }
  test::ScopedLogin login(db, 2);
  StockQueryFace face;
  const Dictionary params = FetchSysParameter();
  test::RawDb raw(db);
  for (auto& r : raw.rows("select trim(FKey), FValue from t_SystemProfile where FCategory='IC' "
                          "and trim(FKey) in ('CurrentPeriod','CurrentYear','StartPeriod',"
                          "'StartYear','AuditChoice','ICClosed','INIBillInterID',"
                          "'InvDataPeriod','UnderStock','UseShortNumber')")) {
    const QString key = r[0].toString();
    ASSERT_TRUE(params.Contains(key)) << key.toStdString();
    EXPECT_EQ(params.Value(key).toInt(), r[1].isValid() ? r[1].toInt() : 0) << key.toStdString();
  }
  EXPECT_EQ(params.Value("UnderStock").toInt(), 0) << "NULL counts as 0, the key is trimmed";
  EXPECT_NE(params.Value("CurrentYear").toInt(), 1999) << "only the IC category";
  // The query text is pinned exactly, CRLF breaks and the table name's mixed case included.
  EXPECT_EQ(SysParameterSql(),
            " Select FCategory,FKey,FValue From t_SystemProFile \r\n"
            " Where FCategory='IC' And \r\n"
            "       FKey in('CurrentPeriod','CurrentYear','StartPeriod','StartYear',\r\n"
            "               'AuditChoice','ICClosed','INIBillInterID',\r\n"
            "               'InvDataPeriod','UnderStock','UseShortNumber')");
}

// ModuleStartDate is expected to equal the t_PeriodDate start of the IC module's StartYear and
// StartPeriod, and GetStartDate the same date as yyyy-MM-dd text.
TEST(SystemParameters, ModuleStartDateAndStockUpdateSwitch) {
  test::ScratchDir dir;
  const QString db = test::CopyDemoDatabase(dir.path("acct.db"));
  test::RawDb raw(db);
  auto start = raw.rows(
      "select substr(p.FStartDate, 1, 10) from t_PeriodDate p, t_SystemProfile y, "
      "t_SystemProfile m where y.FCategory='IC' and y.FKey='StartYear' and m.FCategory='IC' and "
      "m.FKey='StartPeriod' and p.FYear=y.FValue and p.FPeriod=m.FValue");
  ASSERT_EQ(start.size(), 1u);
  {
    test::ScopedLogin login(db, 2);
    StockQueryFace face;
    EXPECT_EQ(ModuleStartDate().toString("yyyy-MM-dd"), start[0][0].toString());
    EXPECT_EQ(GetStartDate(), start[0][0].toString());
    // The raw connection changes the table while the login stays open, and these reads see each
    // change: a missing UPSTOCKWHENSAVE gives 0 and a value of '1' gives 1.
    raw.exec("delete from t_SystemProfile where FCategory='IC' and FKey='UPSTOCKWHENSAVE'");
    EXPECT_EQ(StockUpdatedOnSave(), 0);
    raw.exec(
        "insert into t_SystemProfile (FCategory, FKey, FValue) values "
        "('IC', 'UPSTOCKWHENSAVE', '1')");
    EXPECT_EQ(StockUpdatedOnSave(), 1);
    // With no period rows, ModuleStartDate falls back to 1900-01-01 and GetStartDate to an empty
    // string. Exactly one prompt is shown, with the text checked below.
    raw.exec("delete from t_PeriodDate");
    EXPECT_EQ(ModuleStartDate(), QDate(1900, 1, 1));
    EXPECT_EQ(GetStartDate(), "");
    EXPECT_EQ(login.prompts()->Texts(), QStringList({"数据存取错误"}));
  }
}

}  // namespace
}  // namespace tsq
