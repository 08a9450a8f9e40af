// The result window's column, precision and recalculation tools, run on the real window and
// the real dialogs against a demo database.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <map>
#include <set>

#include "base/GridLine.h"
#include "base/Variant.h"
#include "browse/BrowseBase.h"
#include "browse/BrowseFixture.h"
#include "browse/LedgerGrid.h"
#include "browse/StockRecalculation.h"
#include "common/DemoDatabase.h"
#include "common/LoginFixture.h"
#include "common/RawDb.h"
#include "common/TestSupport.h"
#include "detail/BaseDetail.h"
#include "entry/LoginContext.h"
#include "entry/Rights.h"
#include "query/ConditionSet.h"
#include "suite/DispBuilder.h"
#include "suite/SuiteComponents.h"
#include "suite/prompt/WindowRunner.h"

namespace tsq {
namespace {

using test::RawDb;
using test::ScopedLogin;
using test::ScopedViewStores;

Dictionary Conditions(int queryType) {
  return queryType == 1 ? DefaultStockConditions(QDate(2026, 6, 15))
                        : DefaultAvailConditions(QDate(2026, 6, 15));
}

std::unique_ptr<BrowseBase> Open(int queryType) {
  auto w = std::make_unique<BrowseBase>();
  w->SetQueryType(queryType);
  w->SetFilter(Conditions(queryType));
  w->Load();
  return w;
}

QString Label(QWidget& window, const char* name) {
  auto* label = window.findChild<QLabel*>(QString::fromLatin1(name));
  return label ? label->text() : QString();
}

// Saves a rendering of a window when TSQ_SCREENSHOTS names a folder (for the docs).
void MaybeSaveShot(QWidget& window, const char* name) {
  const QString folder = qEnvironmentVariable("TSQ_SCREENSHOTS");
  if (!folder.isEmpty()) window.grab().save(folder + "/" + QString::fromLatin1(name));
}

// ---------------------------------------------------------------------------------------------
// Column show/hide

TEST(ColumnTool, HiddenColumnsAreStoredAndComeBackForEachReport) {
  ScopedViewStores stores;
  ScopedScriptedWindows windows;
  ScopedLogin login(test::DemoDatabasePath(), 1);
  struct Case {
    int queryType;
    const char* hideCaption;
    int hideColumn;
    const char* field;
  };
  for (const Case& c :
       {Case{1, "批号", 5, "FBatchNo"}, Case{2, "基本单位采购在订量", 7, "FBUCGZDQty"}}) {
    SCOPED_TRACE(c.queryType);
    QString lastCaption;
    {
      auto w = Open(c.queryType);
      const int cols = w->Grid().Cols();
      lastCaption = w->Grid().TextMatrix(1, cols);
      windows->Queue([&](QWidget& dialog) {
        EXPECT_EQ(dialog.objectName(), "frmSetColume");
        auto* list = dialog.findChild<QListWidget*>("ColList");
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->count(), cols);
        for (int i = 0; i < list->count(); ++i) {
          QListWidgetItem* item = list->item(i);
          EXPECT_EQ(item->checkState(), Qt::Checked) << "everything shows at first";
          if (item->text() == c.hideCaption || item->text() == lastCaption)
            item->setCheckState(Qt::Unchecked);
        }
        MaybeSaveShot(dialog, "column-dialog.png");
        dialog.findChild<QPushButton*>("Command0")->click();
      });
      // The tool bar and the menu entry open the same dialog.
      if (c.queryType == 1)
        w->Tool("iHideCol")->trigger();
      else
        w->MenuEntry("mnuVHide")->trigger();
      ASSERT_EQ(windows->Shown().back(), "frmSetColume");
      EXPECT_TRUE(w->Grid().isColumnHidden(c.hideColumn - 1));
      EXPECT_TRUE(w->Grid().isColumnHidden(cols - 1));
      EXPECT_FALSE(w->Grid().isColumnHidden(0));
      const QString stored =
          stores.formats->texts[QStringLiteral("999/%1_BrowseBase_Ldg").arg(c.queryType)];
      EXPECT_TRUE(stored.contains(QStringLiteral("%1_Hide=1|").arg(c.field)))
          << stored.toStdString();
      EXPECT_TRUE(stored.startsWith("FMaterialNumber_Hide=0|")) << stored.toStdString();
      // A refresh reads the stored set again and keeps it.
      w->BarList_Click("Refresh");
      EXPECT_TRUE(w->Grid().isColumnHidden(c.hideColumn - 1));
      w->close();
    }
    auto again = Open(c.queryType);
    EXPECT_TRUE(again->Grid().ColSwitch(c.hideColumn));
    EXPECT_TRUE(again->Grid().isColumnHidden(c.hideColumn - 1));
    EXPECT_TRUE(again->Grid().ColSwitch(again->Grid().Cols()));
    EXPECT_FALSE(again->Grid().ColSwitch(1));
  }
  // Each report keeps its own set: the stock query's hidden batch column is not the
  // available-stock query's fifth column.
  auto avail = Open(2);
  EXPECT_FALSE(avail->Grid().ColSwitch(5));
}

TEST(ColumnTool, HidingEveryColumnIsRefusedAndNothingIsHidden) {
  ScopedViewStores stores;
  ScopedScriptedWindows windows;
  ScopedLogin login(test::DemoDatabasePath(), 1);
  auto w = Open(1);
  windows->Queue([](QWidget& dialog) {
    auto* list = dialog.findChild<QListWidget*>("ColList");
    for (int i = 0; i < list->count(); ++i) list->item(i)->setCheckState(Qt::Unchecked);
    dialog.findChild<QPushButton*>("Command0")->click();
  });
  w->BarList_Click("iHideCol");
  EXPECT_EQ(login.prompts()->Texts(), QStringList{"不能将全部列都隐藏，请至少保留一列"});
  for (int col = 1; col <= w->Grid().Cols(); ++col) EXPECT_FALSE(w->Grid().ColSwitch(col)) << col;
}

// ---------------------------------------------------------------------------------------------
// Summary precision

TEST(PrecisionTool, ChosenPrecisionShowsInTheTotalsAndIsKept) {
  ScopedViewStores stores;
  ScopedScriptedWindows windows;
  ScopedLogin login(test::DemoDatabasePath(), 1);
  auto w = Open(1);
  w->BarList_Click("mnuHideZero");  // trailing zeros shown, so the decimals can be counted
  const QRegularExpression threeDecimals(QStringLiteral("^合计：-?[0-9,]+\\.[0-9]{3}$"));
  windows->Queue([](QWidget& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "汇总行精度设置");
    auto* qty = dialog.findChild<QComboBox*>("cmbQtyDecimal");
    EXPECT_EQ(qty->currentIndex(), 0) << "nothing set: 自动";
    qty->setCurrentIndex(4);                                              // "3"
    dialog.findChild<QComboBox*>("cmbPricedecimal")->setCurrentIndex(1);  // "0"
    MaybeSaveShot(dialog, "precision-dialog.png");
    dialog.findChild<QPushButton*>("cmdOK")->click();
  });
  w->BarList_Click("Decimal");
  EXPECT_EQ(w->Detail().QtyDecimal(), 3);
  EXPECT_EQ(w->Detail().PriceDecimal(), 0);
  const QString total = w->Grid().TextMatrix(w->Grid().Rows(), 9);
  EXPECT_TRUE(threeDecimals.match(total).hasMatch()) << total.toStdString();
  EXPECT_EQ(stores.settings->Get("QtyDecimal").toInt(), 3) << "kept at once";
  EXPECT_EQ(stores.settings->Get("PriceDecimal").toInt(), 0);

  // The menu entry opens it on the current values; Cancel changes nothing.
  windows->Queue([](QWidget& dialog) {
    auto* qty = dialog.findChild<QComboBox*>("cmbQtyDecimal");
    EXPECT_EQ(qty->currentIndex(), 4);
    EXPECT_EQ(dialog.findChild<QComboBox*>("cmbPricedecimal")->currentIndex(), 1);
    qty->setCurrentIndex(0);
    dialog.findChild<QPushButton*>("cmdCancel")->click();
  });
  w->MenuEntry("mnuiDecimal")->trigger();
  EXPECT_EQ(windows->ModalCount(), 2);
  EXPECT_EQ(w->Detail().QtyDecimal(), 3);
  w->close();
  auto again = Open(1);
  EXPECT_EQ(again->Detail().QtyDecimal(), 3);
  EXPECT_EQ(again->Detail().PriceDecimal(), 0);
}

TEST(PrecisionTool, StoredPrecisionOutsideTheListsReadsAsAutomatic) {
  ScopedViewStores stores;
  ScopedLogin login(test::DemoDatabasePath(), 1);
  stores.settings->SaveSetting("TarnStockQuery", "QtyDecimal", 40);
  stores.settings->SaveSetting("TarnStockQuery", "PriceDecimal", -3);
  auto w = Open(1);
  EXPECT_EQ(w->Detail().QtyDecimal(), -1);
  EXPECT_EQ(w->Detail().PriceDecimal(), -1);
}

// ---------------------------------------------------------------------------------------------
// Serial-number check

// What the list window was given, for each time one was made.
struct ListLog {
  struct Shown {
    QString caption;
    int cols = 0;
    QString titles;
    std::vector<int> widths;
    std::vector<QString> rows;
    bool busyPointer = false;  // the caller's pointer when the list was shown
  };
  std::vector<Shown> shown;
};

class RecordingList : public DispBuilder {
 public:
  explicit RecordingList(ListLog& log) : log_(log) {}
  void Show() override {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    ListLog::Shown s{Caption, Cols,   Titles,
                     {},      Rows(), cursor && cursor->shape() == Qt::WaitCursor};
    for (int c = 1; c <= Cols; ++c) s.widths.push_back(ColWidth(c));
    log_.shown.push_back(s);
  }

 private:
  ListLog& log_;
};

QString BatchKey(const QVariant& batch) {
  QString text = batch.toString();
  while (text.endsWith(' ')) text.chop(1);
  return text.toCaseFolded();
}

QString Number(const QVariant& value) { return QString::number(value.toDouble(), 'g', 15); }

// Stock rows of serial-managed materials whose quantity differs from their serials in stock,
// counted straight from the tables: "material|stock|batch|quantity|serials".
std::multiset<QString> StockDisagreements(RawDb& db, int* withoutAuxProperty) {
  std::map<QString, int> serials;
  for (const auto& r : db.rows("SELECT FItemID,FStockID,FAuxPropID,FStockPlace,FKFPeriod,FKFDate,"
                               "FBatchNo FROM ICSerial WHERE FStatus=1"))
    ++serials[QStringList{r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString(),
                          r[4].toString(), r[5].toString(), BatchKey(r[6])}
                  .join('|')];
  std::multiset<QString> out;
  *withoutAuxProperty = 0;
  for (const auto& r :
       db.rows("SELECT i.FItemID,i.FStockID,i.FAuxPropID,i.FStockPlaceID,i.FKFPeriod,i.FKFDate,"
               "i.FBatchNo,i.FQty,t.FNumber,s.FNumber FROM ICInventory i "
               "JOIN t_ICItem t ON t.FItemID=i.FItemID JOIN t_Stock s ON s.FItemID=i.FStockID "
               "WHERE t.FIsSNManage=1")) {
    const QString key =
        QStringList{r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString(),
                    r[4].toString(), r[5].toString(), BatchKey(r[6])}
            .join('|');
    const auto it = serials.find(key);
    if (it == serials.end() || it->second == r[7].toDouble()) continue;
    if (r[2].toInt() == 0) ++*withoutAuxProperty;
    out.insert(QStringList{r[8].toString(), r[9].toString(), r[6].toString().trimmed(),
                           Number(r[7]), QString::number(it->second)}
                   .join('|'));
  }
  return out;
}

// Bill lines whose quantity differs from the serials of their serial list (latest movements
// only): "bill|entry|quantity|serials".
std::multiset<QString> BillDisagreements(RawDb& db) {
  std::map<QString, int> serials;
  for (const auto& r : db.rows("SELECT FInterID,FTranTypeID,FItemID,FSNListID,FStatus FROM "
                               "ICSerialFlow WHERE FLast=1"))
    serials[QStringList{r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString()}.join(
        '|')] += r[4].toInt();
  std::multiset<QString> out;
  for (const auto& r : db.rows("SELECT v.FBillNo,u.FEntryID,u.FQty,v.FInterID,v.FTranType,"
                               "u.FItemID,u.FSNListID FROM ICStockBill v JOIN ICStockBillEntry u "
                               "ON u.FInterID=v.FInterID")) {
    const auto it = serials.find(
        QStringList{r[3].toString(), r[4].toString(), r[5].toString(), r[6].toString()}.join('|'));
    if (it == serials.end() || it->second == r[2].toDouble()) continue;
    out.insert(
        QStringList{r[0].toString(), r[1].toString(), Number(r[2]), QString::number(it->second)}
            .join('|'));
  }
  return out;
}

std::multiset<QString> Listed(const ListLog::Shown& shown, std::vector<int> cells) {
  std::multiset<QString> out;
  for (const QString& row : shown.rows) {
    const QStringList values = SplitGridLine(row);
    EXPECT_EQ(values.size(), shown.cols) << row.toStdString();
    QStringList picked;
    for (size_t i = 0; i < cells.size(); ++i) {
      const QString value = values.value(cells[i]);
      // The last two picked cells are quantities.
      picked << (i + 2 >= cells.size() ? Number(value) : value);
    }
    out.insert(picked.join('|'));
  }
  return out;
}

TEST(SerialCheck, ListsEveryDisagreementTheTablesHold) {
  ScopedLogin login(test::DemoDatabasePath(), 1);
  ListLog log;
  ScopedComponent list(progid::kDispBuilder,
                       [&log] { return std::make_shared<RecordingList>(log); });
  RawDb raw(test::DemoDatabasePath());
  BaseDetail detail;

  int withoutAux = 0;
  const std::multiset<QString> stock = StockDisagreements(raw, &withoutAux);
  ASSERT_FALSE(stock.empty()) << "the demo data holds disagreements";
  ASSERT_GT(withoutAux, 0) << "and some of materials without an auxiliary property";
  EXPECT_TRUE(detail.CheckSNQty(false)) << "the user chose to go on";
  ASSERT_EQ(log.shown.size(), 1u);
  const ListLog::Shown& s = log.shown[0];
  EXPECT_EQ(s.caption, "库存数量和序列号数量不一致的物料");
  EXPECT_EQ(s.cols, 10);
  EXPECT_EQ(s.titles,
            "物料名称|物料代码|辅助属性名称|批次|生产采购日期|保质期|仓库名称|仓库代码|库存数量|"
            "序列号数量|");
  EXPECT_EQ(s.widths,
            std::vector<int>({1200, 1200, 1500, 1200, 1200, 1200, 1200, 1300, 1300, 1300}));
  EXPECT_EQ(Listed(s, {1, 7, 3, 8, 9}), stock);
  const QStringList texts = login.prompts()->Texts();
  ASSERT_EQ(texts.size(), 1);
  EXPECT_EQ(texts[0],
            QStringLiteral("有 %1 条库存数量和序列号数量不一致的记录。是否仍然校对即时库存？")
                .arg(stock.size()));
  EXPECT_EQ(login.prompts()->Requests()[0].buttons, kYesNo);

  const std::multiset<QString> bills = BillDisagreements(raw);
  ASSERT_FALSE(bills.empty());
  login.prompts()->QueueAnswer(kAnswerNo);
  EXPECT_FALSE(detail.CheckSNQty(true)) << "the user declined";
  ASSERT_EQ(log.shown.size(), 2u);
  EXPECT_EQ(log.shown[1].cols, 6);
  EXPECT_EQ(log.shown[1].titles, "单据编号|分录号|物料名称|物料代码|单据数量|序列号数量|");
  EXPECT_EQ(log.shown[1].widths, std::vector<int>({600, 1200, 1500, 1200, 1200, 1200}));
  EXPECT_EQ(Listed(log.shown[1], {0, 1, 4, 5}), bills);
}

TEST(SerialCheck, WithoutDisagreementsNoWindowAndNoQuestion) {
  test::ScratchDir dir;
  const QString path = test::CopyDemoDatabase(dir.path("agree.db"));
  {
    RawDb raw(path);
    // Every stock row of a serial-managed material gets exactly its serials in stock.
    raw.exec(
        "UPDATE ICInventory SET FQty=(SELECT COUNT(*) FROM ICSerial s WHERE "
        "s.FItemID=ICInventory.FItemID AND s.FStockID=ICInventory.FStockID AND "
        "s.FAuxPropID=ICInventory.FAuxPropID AND s.FStockPlace=ICInventory.FStockPlaceID AND "
        "s.FKFPeriod=ICInventory.FKFPeriod AND s.FKFDate=ICInventory.FKFDate AND "
        "s.FBatchNo=ICInventory.FBatchNo AND s.FStatus=1) WHERE FItemID IN (SELECT FItemID "
        "FROM t_ICItem WHERE FIsSNManage=1)");
  }
  ScopedLogin login(path, 1);
  ListLog log;
  ScopedComponent list(progid::kDispBuilder,
                       [&log] { return std::make_shared<RecordingList>(log); });
  BaseDetail detail;
  EXPECT_TRUE(detail.CheckSNQty(false));
  EXPECT_TRUE(log.shown.empty());
  EXPECT_TRUE(login.prompts()->Requests().empty());
}

TEST(SerialCheck, TheListWindowShowsCaptionTitlesWidthsAndRows) {
  ScopedScriptedWindows windows;
  ScopedLogin login(test::DemoDatabasePath(), 1);
  RawDb raw(test::DemoDatabasePath());
  int withoutAux = 0;
  const size_t expected = StockDisagreements(raw, &withoutAux).size();
  bool seen = false;
  windows->Queue([&](QWidget& window) {
    seen = true;
    EXPECT_EQ(window.windowTitle(), "库存数量和序列号数量不一致的物料");
    auto* table = window.findChild<QTableWidget*>("lvwList");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->columnCount(), 10);
    EXPECT_EQ(static_cast<size_t>(table->rowCount()), expected);
    EXPECT_EQ(table->horizontalHeaderItem(2)->text(), "辅助属性名称");
    EXPECT_EQ(table->horizontalHeaderItem(9)->text(), "序列号数量");
    EXPECT_EQ(table->columnWidth(2), 100) << "1500 twips at 96 dpi";
    EXPECT_EQ(table->columnWidth(8), 87) << "1300 twips at 96 dpi";
    EXPECT_FALSE(table->item(0, 1)->text().isEmpty());
    EXPECT_EQ(Label(window, "lblCount"), QStringLiteral("共 %1 条").arg(expected));
    MaybeSaveShot(window, "serial-check.png");
    window.findChild<QPushButton*>("cmdClose")->click();
  });
  BaseDetail detail;
  EXPECT_TRUE(detail.CheckSNQty(false));
  EXPECT_TRUE(seen);
  ASSERT_FALSE(windows->Shown().empty());
  EXPECT_EQ(windows->Shown().front(), "DispBuilder");
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Stock recalculation

// Scripted prompts that also note the pointer each message was shown under.
class PointerPrompts : public ScriptedPromptService {
 public:
  int Message(const PromptRequest& request) override {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    busy.push_back(cursor && cursor->shape() == Qt::WaitCursor);
    return ScriptedPromptService::Message(request);
  }
  std::vector<bool> busy;
};

// A login whose user lacks the recalculation right and holds every other.
class NoRecalculationRight : public GLData {
 public:
  bool AccessCheck(int subsystem, int function, int right) override {
    return !(subsystem == rights::kSubsystem && function == rights::kStockQuery &&
             right == rights::kRecalculate);
  }
  void Refresh() override {}
};

struct Recalculation : ::testing::Test {
  Recalculation()
      : path(test::CopyDemoDatabase(dir.path("recalc.db"))),
        login(path, 1, false),
        prompts(std::make_shared<PointerPrompts>()),
        list(progid::kDispBuilder, [this] { return std::make_shared<RecordingList>(lists); }) {
    SetPrompts(prompts);
    // Knock the stock off the books: one row far too high.
    raw.exec(
        "UPDATE ICInventory SET FQty=FQty+1000.5 WHERE rowid=(SELECT MIN(rowid) FROM "
        "ICInventory WHERE FStockID=" +
        QString::number(StockId()) + ")");
    stockBefore = Rows();
  }
  ~Recalculation() override { SetPrompts(nullptr); }

  int StockId() {
    if (!stockId) stockId = raw.rows("SELECT MIN(FStockID) FROM ICInventory")[0][0].toInt();
    return stockId;
  }
  QStringList Rows() {
    QStringList rows;
    for (const auto& r : raw.rows("SELECT FItemID,FStockID,FBatchNo,FStockPlaceID,FKFPeriod,"
                                  "FKFDate,FAuxPropID,CAST(FQty AS TEXT),CAST(FQtyLock AS TEXT) "
                                  "FROM ICInventory ORDER BY 1,2,3,4,5,6,7"))
      rows << QStringList{r[0].toString(), r[1].toString(), r[2].toString(),
                          r[3].toString(), r[4].toString(), r[5].toString(),
                          r[6].toString(), r[7].toString(), r[8].toString()}
                  .join('|');
    return rows;
  }
  double GridTotal(BrowseBase& w) {
    return w.Detail().Totals().empty() ? 0 : w.Detail().Totals()[0];
  }

  test::ScratchDir dir;
  QString path;
  ScopedViewStores stores;
  ScopedScriptedWindows windows;
  ScopedLogin login;
  RawDb raw{path};
  std::shared_ptr<PointerPrompts> prompts;
  ListLog lists;
  ScopedComponent list;
  int stockId = 0;
  QStringList stockBefore;
};

TEST_F(Recalculation, RebuildsTheStockTableAndTheGridShowsIt) {
  auto w = Open(1);
  const double wrongTotal = GridTotal(*w);
  w->BarList_Click("UpdateStock");
  // The demo data has disagreements: the list came, the user was asked and chose to go on.
  ASSERT_EQ(lists.shown.size(), 1u);
  EXPECT_TRUE(lists.shown[0].busyPointer) << "the check runs under the busy pointer";
  const QStringList texts = prompts->Texts();
  ASSERT_EQ(texts.size(), 2) << texts.join(" / ").toStdString();
  EXPECT_TRUE(texts[0].endsWith("是否仍然校对即时库存？"));
  EXPECT_EQ(texts[1], "校对即时库存完毕！");
  EXPECT_EQ(prompts->Requests()[1].title, "Halden提示");
  EXPECT_EQ(prompts->Requests()[1].icon, PromptIcon::Information);
  EXPECT_EQ(prompts->busy, std::vector<bool>({false, false}))
      << "the user answers and reads with a normal pointer";
  const QStringList after = Rows();
  EXPECT_NE(after, stockBefore);
  EXPECT_EQ(after.size(), stockBefore.size());
  // The grid was refreshed from the rebuilt table.
  EXPECT_NEAR(wrongTotal - GridTotal(*w), 1000.5, 1e-6);
  EXPECT_NEAR(GridTotal(*Open(1)), GridTotal(*w), 1e-6);
  EXPECT_EQ(Label(*w, "Status"), "就绪");
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  // A second run finds the table as the bills say it is and changes nothing.
  w->BarList_Click("UpdateStock");
  EXPECT_EQ(Rows(), after);
}

TEST_F(Recalculation, AUserWithoutTheRightSeesOnlyTheRefusal) {
  ResetRightsObject();
  ScopedComponent deny(progid::kGLData, [] { return std::make_shared<NoRecalculationRight>(); });
  auto w = Open(1);
  const int before = static_cast<int>(prompts->Requests().size());
  w->BarList_Click("UpdateStock");
  QStringList texts = prompts->Texts().mid(before);
  EXPECT_EQ(texts, QStringList({"没有权限,请与系统管理员联系", "你没有校对权限！"}));
  EXPECT_EQ(prompts->Requests().back().icon, PromptIcon::Information);
  EXPECT_EQ(prompts->busy, std::vector<bool>({false, false})) << "the pointer stays normal";
  EXPECT_TRUE(lists.shown.empty()) << "no serial check";
  EXPECT_EQ(Rows(), stockBefore) << "nothing ran";
  ResetRightsObject();
}

TEST_F(Recalculation, ADeclinedCheckRunsNothing) {
  auto w = Open(1);
  prompts->QueueAnswer(kAnswerNo);
  w->BarList_Click("UpdateStock");
  ASSERT_EQ(lists.shown.size(), 1u);
  EXPECT_EQ(prompts->Texts().size(), 1) << "only the question; no message of its own";
  EXPECT_EQ(Rows(), stockBefore);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(Label(*w, "Status"), "就绪");
}

TEST_F(Recalculation, AFailureIsReportedAndTheOldStockStaysWhole) {
  auto w = Open(1);
  const double shown = GridTotal(*w);
  // The database fails half way through writing the new rows.
  raw.exec("CREATE TRIGGER inject BEFORE INSERT ON ICInventory WHEN NEW.FItemID>" +
           raw.rows("SELECT MIN(FItemID) FROM ICInventory")[0][0].toString() +
           " BEGIN SELECT RAISE(ABORT,'磁盘空间不足'); END");
  w->BarList_Click("UpdateStock");
  const QStringList texts = prompts->Texts();
  ASSERT_EQ(texts.size(), 2) << texts.join(" / ").toStdString();
  EXPECT_TRUE(texts[1].startsWith("校对即时库存没有完成。原因:")) << texts[1].toStdString();
  EXPECT_TRUE(texts[1].contains("磁盘空间不足")) << texts[1].toStdString();
  EXPECT_FALSE(texts.contains("校对即时库存完毕！"));
  EXPECT_EQ(prompts->Requests()[1].icon, PromptIcon::Warning);
  EXPECT_EQ(prompts->busy, std::vector<bool>({false, false}));
  EXPECT_EQ(Rows(), stockBefore) << "the old table, whole";
  EXPECT_EQ(Label(*w, "Status"), "就绪");
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  // The connection goes on working.
  w->BarList_Click("Refresh");
  EXPECT_NEAR(GridTotal(*w), shown, 1e-6);
  EXPECT_EQ(prompts->Texts().size(), 2);
}

TEST_F(Recalculation, StatusAndRefreshFollowTheOutcome) {
  struct Case {
    const char* what;
    int answer;  // to the serial check's question
    bool failing;
    StockRecalculation::Outcome outcome;
    QStringList statuses;
    int refreshes;
  };
  const QStringList busyThenReady{"正在校对即时库存,请稍候...", "就绪"};
  const Case cases[] = {
      {"declined", kAnswerNo, false, StockRecalculation::Outcome::Declined, {}, 0},
      {"failed", kAnswerYes, true, StockRecalculation::Outcome::Failed, busyThenReady, 0},
      {"done", kAnswerYes, false, StockRecalculation::Outcome::Done, busyThenReady, 1},
  };
  BaseDetail detail;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.failing)
      raw.exec(
          "CREATE TRIGGER inject BEFORE DELETE ON ICInventory BEGIN "
          "SELECT RAISE(FAIL,'injected'); END");
    prompts->QueueAnswer(c.answer);
    QStringList statuses;
    int refreshes = 0;
    StockRecalculation command(
        Connection(), detail, [&](const QString& text) { statuses << text; }, [&] { ++refreshes; });
    EXPECT_EQ(command.Run(), c.outcome);
    EXPECT_EQ(statuses, c.statuses);
    EXPECT_EQ(refreshes, c.refreshes);
    EXPECT_EQ(Rows() == stockBefore, c.outcome != StockRecalculation::Outcome::Done);
    if (c.failing) raw.exec("DROP TRIGGER inject");
  }
}

}  // namespace
}  // namespace tsq
