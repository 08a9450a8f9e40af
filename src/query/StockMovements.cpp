#include "query/StockMovements.h"

#include "query/SqlText.h"

namespace tsq {

QString StockUnitJoins() {
  return SqlText()
      .line(QStringLiteral(" left join t_ICItem t1 on u1.FItemID = t1.FItemID"))
      .line(QStringLiteral(" left join t_MeasureUnit t3 on t1.FUnitID=t3.FMeasureUnitID"))
      .line(QStringLiteral(" left join t_MeasureUnit t4 on t1.FStoreUnitID=t4.FMeasureUnitID"))
      .text();
}

QString StockBillDateClause(const QString& from, const QString& to) {
  return QStringLiteral(" And v1.FDate>='") + from + QStringLiteral("'  And v1.FDate<'") + to +
         QStringLiteral("' ");
}

QString StockBillInserts(const StockBillInsertParts& p) {
  // A bill entry's production date is a datetime; it is kept as 'YYYY-MM-DD' text like the
  // opening balances and the current stock keep it, so that one batch is one row, and a
  // missing date stays '' rather than becoming the datetime's base date.
  const QString secondLines = SqlLines(
      {QStringLiteral(" u1.FKFPeriod,ISNULL(Convert(varchar(10),u1.FKFDate,120),''),u1.FAuxPropID,"
                      "0 From ICStockBill v1"),
       QStringLiteral(" Left Join ICStockBillEntry u1 ON u1.FInterID=v1.FInterID ")});
  struct Bill {
    const char* first;
    const char* unit;
    const char* stockJoin;
    const char* types;
    const char* guard;
  };
  static const Bill bills[] = {
      {"Insert Into #TempInventory Select u1.FItemID,u1.FBatchNo,u1.FDCStockID,u1.FQty,",
       "u1.FQty/t4.FCoefficient,", " left join t_Stock t2 on u1.FDCStockID=t2.FItemID",
       " And v1.FTranType IN (1,2,10,40,41) ", " And u1.FDCStockID>0 "},
      {"Insert Into #TempInventory Select u1.FItemID,u1.FBatchNo,u1.FSCStockID,-u1.FQty,",
       "-u1.FQty/t4.FCoefficient,", " left join t_Stock t2 on u1.FSCStockID=t2.FItemID",
       " And v1.FTranType IN (24,41) ", " And u1.FSCStockID>0 "},
      {"Insert Into #TempInventory Select u1.FItemID,u1.FBatchNo,u1.FDCStockID,-u1.FQty,",
       "-u1.FQty/t4.FCoefficient,", " left join t_Stock t2 on u1.FDCStockID=t2.FItemID",
       " And v1.FTranType IN (21,29,43) ", " And u1.FDCStockID>0 "},
  };
  SqlText sql;
  for (const Bill& b : bills) {
    QString first = QString::fromUtf8(b.first);
    if (p.unitQuantity) first += QString::fromUtf8(b.unit);
    sql.add(SqlLines({first, secondLines, QString::fromUtf8(b.stockJoin)}));
    sql.add(p.insertFilter);
    sql.line(QString::fromUtf8(b.types) + p.audit);
    sql.line(QString::fromUtf8(b.guard));
    sql.line(p.dateClause);
    sql.line(QStringLiteral(" And u1.FQty<>0 and v1.FCancellation=0 "));
  }
  return sql.text();
}

}  // namespace tsq
