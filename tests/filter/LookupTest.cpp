/*
 * Checks the look-up dialogs and the base-data pickers, using a copy of the demo database and
 * scripts that drive each window as it opens. Each database test logs in a user and takes that
 * login's look-ups. It builds the expected list straight from SQL, lets a queued script read the
 * shown list and then pick or close, and compares the answer. The Pickers tests instead use a
 * FilterFixture to see which recording look-up each class id reaches, or check the prompt shown
 * when a look-up fails.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "common/DemoDatabase.h"
#include "common/LoginFixture.h"
#include "common/TestSupport.h"
#include "entry/LoginContext.h"
#include "filter/FilterFixture.h"
#include "filter/LoginLookups.h"
#include "filter/Pickers.h"
#include "filter/frmFilter.h"
#include "suite/lookup/DbLookups.h"
#include "suite/prompt/WindowRunner.h"

using namespace tsq;

namespace {

// Returns the texts of one column of the lvwList table and skips empty cells; with no table the
// list is empty.
QStringList listColumn(QWidget& window, int column) {
  auto* list = window.findChild<QTableWidget*>("lvwList");
  QStringList values;
  for (int r = 0; list && r < list->rowCount(); ++r)
    if (list->item(r, column)) values << list->item(r, column)->text();
  return values;
}

QStringList sqlColumn(const QString& sql, const QString& field) {
  QStringList values;
  RecordsetPtr rs = Connection()->ExecuteWithProtect(sql);
  // Values are trimmed of surrounding whitespace before they are compared with the shown texts.
  for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) values << rs->Value(field).toString().trimmed();
  return values;
}

// Picks the list's row whose first shown column is `number`.
void pickRow(QWidget& window, const QString& number) {
  auto* list = window.findChild<QTableWidget*>("lvwList");
  ASSERT_NE(list, nullptr);
  // Every row whose first cell matches is selected, so with duplicates the last one wins; OK is
  // clicked even when nothing matched.
  for (int r = 0; r < list->rowCount(); ++r)
    if (list->item(r, 0)->text() == number) list->selectRow(r);
  window.findChild<QPushButton*>("cmdOK")->click();
}

class LookupTest : public ::testing::Test {
 protected:
  // The login must connect. The cast yields null if the login's look-ups are not DbLookups.
  void login(int user) {
    session = std::make_unique<test::ScopedLogin>(path, user);
    ASSERT_TRUE(session->connected());
    lookups = std::dynamic_pointer_cast<DbLookups>(MakeLoginLookups());
  }
  // Each test works on its own copy of the demo database in a scratch directory, so its changes
  // stay in that copy.
  void SetUp() override { path = test::CopyDemoDatabase(dir.path("demo.db")); }

  test::ScratchDir dir;
  QString path;
  std::unique_ptr<test::ScopedLogin> session;
  std::shared_ptr<DbLookups> lookups;
};

}  // namespace

// The material look-up lists what the table holds for the search text and hands back the
// picked row's number, name and short number.
TEST_F(LookupTest, MaterialLookupSearchesAndAnswersThePick) {
  login(1);
  // The expected numbers, in number order, are those of undeleted items whose name contains the
  // search text.
  const QStringList all = sqlColumn(
      "SELECT FNumber FROM t_ICItem WHERE FDeleted=0 AND FName LIKE '%钢%' ORDER BY FNumber",
      "FNumber");
  ASSERT_FALSE(all.isEmpty());
  ScopedScriptedWindows windows;
  QStringList shown;
  // The script runs when the look-up window opens: it records the shown numbers, then picks the
  // last expected one.
  windows->Queue([&](QWidget& w) {
    shown = listColumn(w, 0);
    pickRow(w, all.last());
  });
  LookupAnswerPtr answer = lookups->ItemLookUp(4, "钢", "", Dictionary());
  EXPECT_EQ(windows->Shown().front(), "frmLookup");
  for (const QString& number : all) EXPECT_TRUE(shown.contains(number)) << number.toStdString();
  ASSERT_TRUE(answer && answer->ReturnObject);
  EXPECT_EQ(answer->ReturnObject->Number, all.last());
  EXPECT_EQ(answer->ReturnObject->Name,
            sqlColumn("SELECT FName FROM t_ICItem WHERE FNumber='" + all.last() + "'", "FName")[0]);

  // Cancelled: nothing picked.
  windows->Queue([](QWidget& w) { w.close(); });
  // On cancel the answer object still exists; only ReturnObject stays empty.
  answer = lookups->ItemLookUp(4, "", "", Dictionary());
  ASSERT_TRUE(answer);
  EXPECT_FALSE(answer->ReturnObject);
}

TEST_F(LookupTest, FiltersAndSearchTextsAreTakenLiterally) {
  login(1);
  // Takes the first non-null model so the expected rows come from the same LIKE that the filter
  // carries.
  const QString model =
      sqlColumn("SELECT FModel FROM t_ICItem WHERE FModel IS NOT NULL", "FModel")[0];
  const QStringList expected =
      sqlColumn("SELECT FNumber FROM t_ICItem WHERE FDeleted=0 AND FModel LIKE '%" + model +
                    "%' ORDER BY FNumber",
                "FNumber");
  ScopedScriptedWindows windows;
  QStringList shown;
  windows->Queue([&](QWidget& w) { shown = listColumn(w, 0); });
  // The filter goes in as a raw SQL fragment padded with spaces, and the shown list must match the
  // SQL result in order as well.
  lookups->ItemLookUp(4, "", " FModel Like '%" + model + "%' ", Dictionary());
  EXPECT_EQ(shown, expected);

  // Apostrophes and wildcards in the search box find nothing rather than failing.
  for (const QString& text : {QString("O'Neil"), QString("100%"), QString("[a]"), QString("_")}) {
    // The script only inspects the list. text is captured by reference and stays alive for the
    // whole call.
    windows->Queue([&](QWidget& w) {
      shown = listColumn(w, 0);
      EXPECT_TRUE(shown.isEmpty()) << text.toStdString() << ": " << shown.join(",").toStdString();
    });
    lookups->ItemLookUp(4, text, "", Dictionary());
  }
}

// The batch list narrows by the dialog's material range and answers a record set.
TEST_F(LookupTest, BatchListFollowsTheMaterialRange) {
  login(1);
  const QStringList materials = sqlColumn(
      "SELECT DISTINCT t.FNumber FROM ICInventory i INNER JOIN t_ICItem t ON t.FItemID=i.FItemID "
      "WHERE i.FBatchNo<>'' ORDER BY t.FNumber",
      "FNumber");
  ASSERT_GE(materials.size(), 2);
  // The range covers a single material. At least two materials have batches, so there are others
  // for the range to leave out.
  const QString from = materials[0], to = materials[0];
  const QStringList expected = sqlColumn(
      "SELECT DISTINCT i.FBatchNo FROM ICInventory i INNER JOIN t_ICItem t ON t.FItemID=i.FItemID "
      "WHERE i.FBatchNo<>'' AND t.FNumber>='" +
          from + "' AND t.FNumber<='" + to + "' ORDER BY i.FBatchNo",
      "FBatchNo");
  ASSERT_FALSE(expected.isEmpty());
  // The fixture supplies the filter environment. The database look-ups then replace its recording
  // ones, and the fixture's destructor restores the provider that was current before it.
  test::FilterFixture fx;
  SetLookups(lookups);
  ScopedScriptedWindows windows;
  QStringList shown;
  windows->Queue([&](QWidget& w) {
    shown = listColumn(w, 0);
    pickRow(w, expected.last());
  });
  // The filter built from the range narrows class 18's list, and the pick comes back as a record
  // set.
  RecordsetPtr picked = PickFromList(18, "", BatchLookupFilter(from, to));
  EXPECT_EQ(shown, expected);
  ASSERT_TRUE(picked);
  EXPECT_EQ(picked->Value("FBatchNo").toString(), expected.last());
}

// Clerk 2 sees the stocks granted to the clerk or the clerk's group and, with data rights
// on for stocks, only those whose FRightUserID names the clerk; the administrator sees all.
TEST_F(LookupTest, StockLookupRespectsTheUsersRights) {
  login(1);
  const QStringList everything =
      sqlColumn("SELECT FNumber FROM t_Stock WHERE FDeleted=0 ORDER BY FNumber", "FNumber");
  ScopedScriptedWindows windows;
  QStringList shown;
  windows->Queue([&](QWidget& w) { shown = listColumn(w, 0); });
  lookups->ItemLookUp(5, "", "", Dictionary());
  // User 1, the administrator, sees every undeleted stock.
  EXPECT_EQ(shown, everything);

  // Ends the first login before user 2 logs in.
  session.reset();
  login(2);
  // The condition must look for user 2's id inside the comma-wrapped FRightUserID list.
  const QString condition = LookupRightsCondition(5);
  EXPECT_TRUE(condition.contains("CharIndex(',2,',','+t1.FRightUserID+',')>0"))
      << condition.toStdString();
  // Straight from the tables: granted to the clerk or the clerk's groups, singly or through a
  // class whose code starts the stock's code, and naming the clerk in FRightUserID.
  QStringList subjects = sqlColumn("SELECT FGroupID FROM t_Group WHERE FUserID=2", "FGroupID");
  // The clerk's own id joins the group ids as subjects that rights can name.
  subjects << "2";
  const QStringList ids = sqlColumn(
      "SELECT FItemID FROM t_ItemRight WHERE FTypeID=5 AND FUserID IN (" + subjects.join(',') + ")",
      "FItemID");
  // Non-detail items among the granted ids are classes; a class numbered 01 grants every stock
  // numbered 01.x, such as 01.003.
  const QStringList classes =
      sqlColumn("SELECT FNumber FROM t_Item WHERE FItemClassID=5 AND FDetail=0 AND FItemID IN (" +
                    ids.join(',') + ")",
                "FNumber");
  QStringList granted;
  RecordsetPtr stocks = Connection()->ExecuteWithProtect(
      "SELECT FItemID,FNumber,FRightUserID FROM t_Stock WHERE FDeleted=0 ORDER BY FNumber");
  for (stocks->MoveFirst(); !stocks->Eof(); stocks->MoveNext()) {
    const QString number = stocks->Value("FNumber").toString();
    bool allowed = ids.contains(stocks->Value("FItemID").toString());
    for (const QString& c : classes) allowed = allowed || number.startsWith(c + ".");
    // Both must hold: the stock is granted directly or through a class, and FRightUserID names the
    // clerk.
    if (allowed && stocks->Value("FRightUserID").toString().contains(",2,")) granted << number;
  }
  ASSERT_FALSE(granted.isEmpty());
  windows->Queue([&](QWidget& w) { shown = listColumn(w, 0); });
  lookups->ItemLookUp(5, "", "", Dictionary());
  EXPECT_EQ(shown, granted);
  // Shows that the rights really narrow the list.
  EXPECT_LT(shown.size(), everything.size());
}

// Which look-up each class opens.
TEST(Pickers, ClassesChooseTheirLookUp) {
  struct Case {
    int classId;
    const char* second;
    const char* expected;  // "Item", "Item+Refresh", another look-up, or "" for none
  };
  const std::vector<Case> cases = {
      {1, "", "Item"},       {4, "", "Item"},     {4, "x", "Item+Refresh"}, {5, "x", "Item"},
      {2014, "", "Item"},    {7, "3", "Unit"},    {20, "", "SubMes"},       {129, "", "SubMes"},
      {130, "", "SettType"}, {131, "", "SubMes"}, {999, "", "SubMes"},      {12, "", "Currency"},
      {13, "", "Account"},   {11, "", ""},        {1000, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.classId);
    // A fresh fixture for each case, so calls and others start empty.
    test::FilterFixture fx;
    PickBaseData(c.classId, "s", c.second, 1);
    QString got;
    // ItemLookUp requests and base-list shows both land in calls. The Refresh option marks the
    // refreshing variant, which class 4 with second "x" reaches and class 5 does not.
    if (!fx.lookups->calls.empty())
      got = fx.lookups->calls[0].options.Contains("Refresh") ? "Item+Refresh" : "Item";
    else if (!fx.lookups->others.isEmpty())
      got = fx.lookups->others[0];
    // An empty expectation means no look-up of any kind was reached.
    EXPECT_EQ(got, QString(c.expected));
  }
}

TEST(Pickers, FailureTellsTheUser) {
  ScopedScriptedPrompts prompts;
  // A DbLookups built from a default LookupSource; with it the picker must fail.
  auto failing = std::make_shared<DbLookups>(LookupSource{});
  SetLookups(failing);
  EXPECT_EQ(PickBaseData(13, "", "", 1), nullptr);
  // Uninstalled before the asserts, so an early ASSERT return cannot leave the failing provider in
  // place.
  SetLookups(nullptr);
  ASSERT_EQ(prompts->Requests().size(), 1u);
  // Exactly one prompt, starting with the fixed rights message.
  EXPECT_TRUE(prompts->Requests()[0].text.startsWith("基础资料很有可能没有授权"));
}
