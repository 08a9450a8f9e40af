#include <gtest/gtest.h>
#include <QApplication>
#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

#include "TarnStockQuery/StockQueryFace.h"
#include "base/Variant.h"
#include "browse/BrowseBase.h"
#include "browse/LedgerGrid.h"
#include "common/DemoDatabase.h"
#include "common/LoginFixture.h"
#include "common/TestSupport.h"
#include "entry/LoginContext.h"
#include "filter/FilterReportPath.h"
#include "filter/LoginLookups.h"
#include "suite/lookup/Lookup.h"
#include "suite/prompt/WindowRunner.h"
#include "suite/scheme/ProfileStore.h"

using namespace tsq;

namespace {

QString firstStockedMaterial() {
  RecordsetPtr rs = Connection()->ExecuteWithProtect(
      "SELECT t.FNumber FROM ICInventory i INNER JOIN t_ICItem t ON t.FItemID=i.FItemID "
      "WHERE i.FQty>0 AND t.FDeleted=0 ORDER BY t.FNumber");
  rs->MoveFirst();
  return rs->Value("FNumber").toString();
}

class ReportPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path = test::CopyDemoDatabase(dir.path("demo.db"));
    session = std::make_unique<test::ScopedLogin>(path, 1);
    ASSERT_TRUE(session->connected());
    InstallFilterWindows();
    SetLookups(MakeLoginLookups());
  }
  void TearDown() override { SetLookups(nullptr); }

  test::ScratchDir dir;
  QString path;
  std::unique_ptr<test::ScopedLogin> session;
};

}  // namespace

// The whole report path with the host waiting for its window: the filter dialog, a material
// picked in the look-up, the result window in return mode and Return.
TEST_F(ReportPathTest, ShowInBillWaitsAndHandsBackThePickedRows) {
  const QString material = firstStockedMaterial();
  ScopedScriptedWindows windows;
  windows->Queue([&](QWidget& dialog) {  // frmFilter
    dialog.findChild<QToolButton*>("cmdItem0")->click();
    auto* to = dialog.findChild<QLineEdit*>("txtItem1");
    to->setText(dialog.findChild<QLineEdit*>("txtItem0")->text());
    dialog.findChild<QPushButton*>("cmdOK")->click();
  });
  windows->Queue([&](QWidget& lookup) {  // the material look-up
    auto* search = lookup.findChild<QLineEdit*>("txtSearch");
    search->setText(material);
    auto* list = lookup.findChild<QTableWidget*>("lvwList");
    for (int r = 0; r < list->rowCount(); ++r)
      if (list->item(r, 0)->text() == material) list->selectRow(r);
    lookup.findChild<QPushButton*>("cmdOK")->click();
  });
  QString caption;
  windows->Queue([&](QWidget& window) {  // the result window
    auto& browse = dynamic_cast<BrowseBase&>(window);
    caption = browse.windowTitle();
    EXPECT_EQ(browse.Filter().Value("BItem"), QVariant(material));
    EXPECT_EQ(browse.QueryType(), 1);
    EXPECT_TRUE(browse.ReturnData());
    ASSERT_GE(browse.Grid().Rows(), 3);
    browse.Grid().SetRow(2);
    browse.BarList_Click("Return");
  });

  StockQueryFace face;
  face.ReturnData(true);
  DictionaryPtr dict = std::make_shared<Dictionary>();
  dict->SetValue("ShowInBill", 1);
  face.Show(0, dict);

  ASSERT_EQ(windows->Shown().size(), 3u);
  EXPECT_EQ(windows->Shown()[0], "frmFilter");
  EXPECT_EQ(windows->Shown()[1], "frmLookup");
  EXPECT_EQ(caption, "即时库存查询");
  EXPECT_EQ(face.OK(), QVariant(true));
  DictionaryPtr rows = face.ReturnRecordSet();
  ASSERT_TRUE(rows);
  EXPECT_TRUE(rows->Value("FieldsDesc").toStringList().contains("FMaterialNumber"));
  const QVariantList data = rows->Value("Data").toList();
  ASSERT_EQ(data.size(), 1);
  EXPECT_EQ(data[0].value<Dictionary>().Value("FMaterialNumber"), QVariant(material));
  EXPECT_EQ(LastDisplayMode(), 0);
  // The default scheme was saved by OK: the next dialog opens with the picked range.
  auto store = CreateProfile();
  bool found = false;
  for (const PlanValue& v : store->GetPlanValue(session->propsString(), 999, "默认方案"))
    if (v.key == "BItem") found = v.value.toString() == material;
  EXPECT_TRUE(found);
}

// Without "ShowInBill" = 1 the window opens modelessly and the face keeps its values;
// several windows can be open at once. A scheme marked for direct entry skips the dialog.
TEST_F(ReportPathTest, ModelessWindowsAndDirectEntry) {
  auto store = CreateProfile();
  QList<Dictionary> rows;
  for (auto [key, value] : {std::pair{"InstantStock", "1"}, {"chkNextChoose", "1"}}) {
    Dictionary row;
    row.SetValue("RptID", 1125);
    row.SetValue("Plan", "直接");
    row.SetValue("Key", key);
    row.SetValue("Value", value);
    rows << row;
  }
  store->SaveProfile(session->propsString(), rows);

  ScopedScriptedWindows windows;
  StockQueryFace face;
  for (QVariant showInBill : {QVariant(), QVariant(2), QVariant("x")}) {
    DictionaryPtr dict;
    if (showInBill.isValid()) {
      dict = std::make_shared<Dictionary>();
      dict->SetValue("ShowInBill", showInBill);
    }
    face.ShowAvail(1, dict);
    ASSERT_TRUE(dict);  // a missing dictionary is made for the caller
  }
  EXPECT_EQ(windows->ModalCount(), 0);  // no dialog: the marked scheme ran directly
  EXPECT_EQ(windows->ModelessCount(), 3);
  EXPECT_EQ(face.OK(), QVariant(false));
  EXPECT_EQ(face.ReturnRecordSet(), nullptr);
  int open = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* b = qobject_cast<BrowseBase*>(w); b && b->isVisible()) {
      EXPECT_EQ(b->QueryType(), 2);
      EXPECT_EQ(b->windowTitle(), "可用库存查询");
      ++open;
      b->close();
    }
  EXPECT_EQ(open, 3);
  QApplication::processEvents();
}

TEST_F(ReportPathTest, CancelledDialogOpensNothing) {
  ScopedScriptedWindows windows;
  windows->Queue([](QWidget& dialog) { dialog.findChild<QPushButton*>("cmdCacel")->click(); });
  StockQueryFace face;
  DictionaryPtr dict = std::make_shared<Dictionary>();
  dict->SetValue("ShowInBill", 1);
  face.Show(0, dict);
  EXPECT_EQ(windows->Shown().size(), 1u);
  EXPECT_EQ(face.OK(), QVariant(false));
  EXPECT_EQ(face.ReturnRecordSet(), nullptr);
}

TEST(ShowInBill, OnlyTheNumberOneWaits) {
  struct Case {
    QVariant value;
    bool waits;
  };
  const std::vector<Case> cases = {
      {QVariant(1), true},      {QVariant(1.0), true}, {QVariant("1"), true},
      {QVariant(" 1 "), true},  {QVariant(), false},   {QVariant(""), false},
      {QVariant(0), false},     {QVariant(2), false},  {QVariant(true), false},
      {QVariant("yes"), false}, {QVariant(-1), false}, {Null(), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ShowInBillWaits(c.value), c.waits) << c.value.toString().toStdString();
}

// The result window's "过滤" opens the report's own dialog; OK replaces the window's
// condition set and rebuilds, Cancel keeps what the window shows.
TEST_F(ReportPathTest, FilterAgainFromTheResultWindow) {
  const QString material = firstStockedMaterial();
  for (int queryType : {1, 2}) {
    SCOPED_TRACE(queryType);
    Dictionary start;
    start.SetValue("Date", QDate::currentDate().toString("yyyy-MM-dd"));
    start.SetValue("InstantStock", 1);
    start.SetValue("QueryType", queryType);
    ScopedScriptedWindows windows;
    BrowseBase window;
    window.SetFilter(start);
    window.SetQueryType(queryType);
    window.Load();

    windows->Queue([](QWidget& dialog) { dialog.findChild<QPushButton*>("cmdCacel")->click(); });
    window.BarList_Click("Filter");
    EXPECT_EQ(window.Filter(), start);

    windows->Queue([&](QWidget& dialog) {
      dialog.findChild<QLineEdit*>("txtItem0")->setText(material);
      dialog.findChild<QLineEdit*>("txtItem1")->setText(material);
      dialog.findChild<QPushButton*>("cmdOK")->click();
    });
    window.BarList_Click("Filter");
    ASSERT_EQ(windows->Shown().size(), 2u);
    EXPECT_EQ(windows->Shown()[1], queryType == 1 ? "frmFilter" : "frmAvailFilter");
    EXPECT_EQ(window.Filter().Value("BItem"), QVariant(material));
    EXPECT_EQ(window.Filter().Value("QueryType"), QVariant(queryType));
    window.Unload();
  }
}
