// The provider's check that serial-managed quantities agree with their serial numbers,
// run before the stock is recalculated.
#include <QCursor>
#include <QGuiApplication>

#include "base/SqlLines.h"
#include "base/Variant.h"
#include "detail/BaseDetail.h"
#include "entry/Texts.h"
#include "suite/DispBuilder.h"
#include "suite/prompt/PromptService.h"

namespace tsq {

namespace {

struct ListLayout {
  int cols;
  const char* titles;
  std::vector<int> widths;  // twips, columns 1 up
  QStringList fields;       // result columns in title order
};

const ListLayout& LayoutOf(bool bills) {
  static const ListLayout billLayout{
      6,
      "单据编号|分录号|物料名称|物料代码|单据数量|序列号数量|",
      {600, 1200, 1500, 1200, 1200, 1200},
      {"FBillNo", "FEntryID", "FItemName", "FItemNumber", "FQty", "FSNQty"}};
  static const ListLayout stockLayout{
      10,
      "物料名称|物料代码|辅助属性名称|批次|生产采购日期|保质期|仓库名称|仓库代码|库存数量|"
      "序列号数量|",
      {1200, 1200, 1500, 1200, 1200, 1200, 1200, 1300, 1300, 1300},
      {"FItemName", "FItemNumber", "FAuxPropName", "FBatchNo", "FKFDate", "FKFPeriod", "FStockName",
       "FStockNumber", "FQty", "FSNQty"}};
  return bills ? billLayout : stockLayout;
}

QString CellText(const QVariant& value) {
  return IsEmptyOrNull(value) ? QString() : ToText(value).trimmed();
}

}  // namespace

QString BaseDetail::SNCheckSql(bool bills) {
  if (bills)
    return SqlLines({
        QStringLiteral("SELECT v1.FBillNo,u1.FEntryID,t2.FName AS FItemName,t2.FNumber AS "
                       "FItemNumber"),
        QStringLiteral(" ,u1.FQty,SUM(t1.FStatus) AS FSNQty"),
        QStringLiteral("FROM ICStockBill v1 INNER JOIN ICStockBillEntry u1 ON "
                       "v1.FInterID=u1.FInterID"),
        QStringLiteral("INNER JOIN ICSerialFlow t1 ON v1.FInterID=t1.FInterID AND "
                       "v1.FTranType=t1.FTranTypeID "),
        QStringLiteral("      AND u1.FItemID=t1.FItemID AND u1.FSNListID=t1.FSNListID"),
        QStringLiteral("INNER JOIN t_ICItem t2 ON u1.FItemID=t2.FItemID"),
        QStringLiteral("WHERE t1.FLast=1"),
        QStringLiteral("GROUP BY v1.FBillNo,u1.FEntryID,t2.FName,t2.FNumber,u1.FQty"),
        QStringLiteral("HAVING u1.FQty<>SUM(t1.FStatus)"),
    });
  // Materials without an auxiliary property (FAuxPropID 0) have no t_AuxItem row: an outer
  // join keeps them in the check.
  return SqlLines({
      QStringLiteral("SELECT DISTINCT t3.FName AS FItemName,t3.FNumber AS FItemNumber"),
      QStringLiteral("      ,t4.FName AS FAuxPropName,t1.FBatchNo,t1.FKFDate,t1.FKFPeriod"),
      QStringLiteral("   ,t5.FName AS FStockName,t5.FNumber AS FStockNumber"),
      QStringLiteral("      ,t1.FQty,SUM(t2.FStatus) AS FSNQty"),
      QStringLiteral("FROM ICInventory t1 INNER JOIN ICSerial t2 "),
      QStringLiteral("ON t1.FItemID=t2.FItemID AND t1.FStockID=t2.FStockID AND "
                     "t1.FAuxPropID=t2.FAuxPropID "),
      QStringLiteral("  AND t1.FStockPlaceID=t2.FStockPlace AND t1.FKFPeriod=t2.FKFPeriod "),
      QStringLiteral("  AND t1.FKFDate=t2.FKFDate AND t1.FBatchNo=t2.FBatchNo"),
      QStringLiteral("INNER JOIN t_ICItem t3 ON t1.FItemID=t3.FItemID"),
      QStringLiteral("LEFT JOIN t_AuxItem t4 ON t1.FAuxPropID=t4.FItemID"),
      QStringLiteral("INNER JOIN t_Stock t5 ON t1.FStockID=t5.FItemID"),
      QStringLiteral("INNER JOIN t_StockPlace t6 ON t1.FStockPlaceID=t6.FSPID"),
      QStringLiteral("WHERE t2.FStatus=1 AND t3.FIsSNManage=1 "),
      QStringLiteral("GROUP BY "
                     "t3.FName,t3.FNumber,t4.FName,t1.FBatchNo,t1.FKFDate,t1.FKFPeriod,t5.FName,"
                     "t5.FNumber,t1.FQty"),
      QStringLiteral("HAVING t1.FQty<>SUM(t2.FStatus)"),
  });
}

bool BaseDetail::CheckSNQty(bool bills) {
  const QString title = Txt(QStringLiteral("Halden提示"));
  RecordsetPtr rs;
  try {
    AppConnectionPtr connection = ActiveConnection();
    if (!connection) throw DbError(Txt(QStringLiteral("没有打开的数据库连接")));
    rs = connection->GetAnyRecordset(SNCheckSql(bills));
  } catch (const std::exception& e) {
    // A check that could not run has not shown the quantities to agree: nothing goes on.
    const QString why = dynamic_cast<const DbError*>(&e) ? static_cast<const DbError&>(e).message()
                                                         : QString::fromUtf8(e.what());
    ShowPrompt(Txt(QStringLiteral("检查序列号数量时出错。原因:")) + why, title, kOkOnly,
               PromptIcon::Warning);
    return false;
  }
  if (!rs || rs->RecordCount() == 0) return true;

  const ListLayout& layout = LayoutOf(bills);
  try {
    auto list = CreateComponentAs<DispBuilder>(QString::fromLatin1(progid::kDispBuilder));
    list->Caption = Txt(QStringLiteral("库存数量和序列号数量不一致的物料"));
    list->Cols = layout.cols;
    list->Titles = Txt(QString::fromUtf8(layout.titles));
    for (size_t c = 0; c < layout.widths.size(); ++c)
      list->SetColWidth(static_cast<int>(c) + 1, layout.widths[c]);
    std::vector<int> columns;
    for (const QString& field : layout.fields) columns.push_back(rs->FieldIndex(field));
    for (int row = 0; row < rs->RecordCount(); ++row) {
      QString text;
      for (int column : columns)
        text += (column < 0 ? QString() : CellText(rs->ValueAt(row, column))) + QLatin1Char('|');
      list->Add(text);
    }
    list->Show();
  } catch (const std::exception& e) {
    ShowPrompt(Txt(QStringLiteral("不一致的记录无法列出。原因:")) + QString::fromUtf8(e.what()),
               title, kOkOnly, PromptIcon::Warning);
  }
  const QString question =
      (bills ? Txt(QStringLiteral("有 %1 条单据数量和序列号数量不一致的记录。是否继续？"))
             : Txt(QStringLiteral(
                   "有 %1 条库存数量和序列号数量不一致的记录。是否仍然校对即时库存？")))
          .arg(rs->RecordCount());
  // The caller may show a busy pointer while the check runs; the user answers with a normal one.
  QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
  const int answer = ShowPrompt(question, title, kYesNo, PromptIcon::Question);
  QGuiApplication::restoreOverrideCursor();
  return answer == kAnswerYes;
}

}  // namespace tsq
