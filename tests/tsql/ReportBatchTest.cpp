// Whole report batches, written out from the builders' fragments, run on the fixture
// database and checked against the stock that the raw tables imply.
#include <gtest/gtest.h>

#include <QMap>
#include <cmath>

#include "TsqlFixture.h"
#include "base/Variant.h"
#include "db/DbError.h"

namespace tsq::test {
namespace {

const QString kCut = QStringLiteral("2024-01-05");    // the query date
const QString kStart = QStringLiteral("2024-01-01");  // module start date

QString stockNumber(int id) { return id == 10 ? "01" : id == 11 ? "02" : "03"; }
QString auxName(int id) { return id == 5 ? QStringLiteral("红") : QString(); }
QString batchKey(const char* batch) { return QString::fromUtf8(batch).trimmed().toLower(); }

bool inPeriod(const BillLine& b) {
  QString day = QString::fromLatin1(b.date).left(10);
  return day >= kStart && day <= kCut && b.status > 0 && !b.cancelled && b.qty != 0;
}

// Stock per material, stock, batch and property, as the bills and opening balances say.
QMap<QString, double> expectedStock(bool dropExpired) {
  QMap<QString, double> stock;
  auto add = [&](int item, int stockId, const char* batch, int aux, double qty) {
    stock[QStringLiteral("%1|%2|%3|%4")
              .arg(item)
              .arg(stockNumber(stockId), batchKey(batch), auxName(aux))] += qty;
  };
  for (const BillLine& b : FixtureBills()) {
    if (!inPeriod(b)) continue;
    if (dropExpired && b.periodDate && QString::fromLatin1(b.periodDate).left(10) <= kCut) continue;
    int t = b.tranType;
    if ((t == 1 || t == 2 || t == 10 || t == 40 || t == 41) && b.dcStock > 0)
      add(b.itemId, b.dcStock, b.batch, b.auxId, b.qty);
    if ((t == 24 || t == 41) && b.scStock > 0) add(b.itemId, b.scStock, b.batch, b.auxId, -b.qty);
    if ((t == 21 || t == 29 || t == 43) && b.dcStock > 0)
      add(b.itemId, b.dcStock, b.batch, b.auxId, -b.qty);
  }
  int firstYear = 9999, firstPeriod = 99;
  for (const OpeningLine& o : FixtureOpening()) firstYear = std::min(firstYear, o.year);
  for (const OpeningLine& o : FixtureOpening())
    if (o.year == firstYear) firstPeriod = std::min(firstPeriod, o.period);
  for (const OpeningLine& o : FixtureOpening())
    if (o.year == firstYear && o.period == firstPeriod)
      add(o.itemId, o.stockId, o.batch, o.auxId, o.qty);
  return stock;
}

void expectSameQuantities(const QMap<QString, double>& actual, QMap<QString, double> expected) {
  // SQL Server's Delete ... Where qty=0 removes exact zeros only.
  for (auto it = expected.begin(); it != expected.end();)
    it = std::fabs(it.value()) < 1e-12 ? expected.erase(it) : std::next(it);
  EXPECT_EQ(actual.keys(), expected.keys());
  for (auto it = expected.begin(); it != expected.end(); ++it)
    EXPECT_NEAR(actual.value(it.key()), it.value(), 1e-9) << it.key().toStdString();
}

QString value(const RecordsetPtr& rs, int row, const char* field) {
  int c = rs->FieldIndex(field);
  EXPECT_GE(c, 0) << field;
  return c < 0 ? QString() : ToText(rs->ValueAt(row, c));
}
double number(const RecordsetPtr& rs, int row, const char* field) {
  return rs->ValueAt(row, rs->FieldIndex(field)).toDouble();
}

const QString kJoin =
    Crlf({" left join t_ICItem t1 on u1.FItemID = t1.FItemID",
          " left join t_MeasureUnit t3 on t1.FUnitID=t3.FMeasureUnitID",
          " left join t_MeasureUnit t4 on t1.FStoreUnitID=t4.FMeasureUnitID", "", ""});

// The dated stock query, expanded by batch, property and stock, at the root node.
QString stockBatch() {
  const QString filter = " Where 1=1  And t1.FDeleted=0\r\n";
  const QString dateClause = " And v1.FDate>='" + kStart + "'  And v1.FDate<'2024-01-06' ";
  const QString audit = " And v1.FStatus>0 ";
  auto billInsert = [&](const QString& first, const QString& stockJoin, const QString& types,
                        const QString& guard) {
    return Crlf({first, " u1.FKFPeriod,ISNULL(u1.FKFDate,''),u1.FAuxPropID,0 From ICStockBill v1",
                 " Left Join ICStockBillEntry u1 ON u1.FInterID=v1.FInterID ", stockJoin}) +
           kJoin + filter + "\r\n" + types + audit + "\r\n" + guard + "\r\n" + dateClause + "\r\n" +
           " And u1.FQty<>0 and v1.FCancellation=0 " + "\r\n";
  };
  QString sql = Crlf({"Set Nocount on", "Create Table #TempInventory( ",
                      "                            [FItemID] [int] NOT NULL ,",
                      "                            [FBatchNo] [varchar] (200)  NOT NULL ,",
                      "                            [FStockID] [int] NOT NULL ,",
                      "                            [FQty] [decimal](28, 10) NOT NULL ,",
                      "                            [FKFPeriod] [int] NOT NULL Default(0),",
                      "                            [FKFDate] [varchar] (255)  NOT NULL ,",
                      "                            [FAuxPropID] [int] NOT NULL,",
                      "                            [FSumSort] [int] NULL ",
                      "                             )", ""});
  sql +=
      billInsert("Insert Into #TempInventory Select u1.FItemID,u1.FBatchNo,u1.FDCStockID,u1.FQty,",
                 " left join t_Stock t2 on u1.FDCStockID=t2.FItemID",
                 " And v1.FTranType IN (1,2,10,40,41) ", " And u1.FDCStockID>0 ");
  sql +=
      billInsert("Insert Into #TempInventory Select u1.FItemID,u1.FBatchNo,u1.FSCStockID,-u1.FQty,",
                 " left join t_Stock t2 on u1.FSCStockID=t2.FItemID",
                 " And v1.FTranType IN (24,41) ", " And u1.FSCStockID>0 ");
  sql +=
      billInsert("Insert Into #TempInventory Select u1.FItemID,u1.FBatchNo,u1.FDCStockID,-u1.FQty,",
                 " left join t_Stock t2 on u1.FDCStockID=t2.FItemID",
                 " And v1.FTranType IN (21,29,43) ", " And u1.FDCStockID>0 ");
  sql +=
      Crlf(
          {"Insert Into #TempInventory Select  u1.FItemID,u1.FBatchNo,u1.FStockID,sum(u1.FBegQty),",
           " u1.FKFPeriod,case isnull(t1.FISKFPeriod,0) when 0 then cast('' as datetime) else "
           "cast(u1.FKFDate as datetime) end,",
           " u1.FAuxPropID,0 From ICInvBal u1",
           " left join t_Stock t2 on u1.FStockID=t2.FItemID"}) +
      kJoin + filter + "\r\n" +
      " and u1.FPeriod in (select min(icinvbal.fperiod) from icinvbal where FYear in (select "
      "min(fyear) from icinvbal))  And FYear in (select min(icinvbal.fyear) from icinvbal)   "
      "Group By u1.FItemID,u1.FStockID,u1.FBatchNo,u1.FStockPlaceID,u1.FKFDate,u1.FKFPeriod,"
      "u1.FAuxPropID,t1.fiskfperiod   Having (sum(FBegQty)<>0 OR sum(FSecBegQty)<>0)   \r\n";
  sql += Crlf({"Select t1.FItemID as FItemID,t1.FName as FMaterialName,ISNull(t1.FModel,' ') as "
               "FMaterialModel,t1.FNumber AS FMaterialNumber,ISNull(t1.FNote,' ') as FNote, ",
               " t3.FName as FBUUnitName,t4.FName as FCUUnitName,t1.FQtyDecimal, "
               "t1.FPriceDecimal,t4.FMeasureUnitID AS FCUUnitID,t4.FNumber AS FCUUnitCode, ",
               " ISNUll(u1.FKFPeriod,' ') as FKFPeriod,case when isdate(u1.FKFDate)=1 then "
               "Convert(datetime,u1.FKFDate) else ' ' end as FKFDate,",
               " Case when isdate(u1.FKFDate)=0 then ' ' else DateAdd(dd,u1.FKFPeriod,u1.FKFDate) "
               "END AS FMaturityDate, ",
               "  u1.FBatchNo as FBatchNo,t2.FNumber AS FStockNumber,t2.FName as FStockName,"
               "t2.FTypeID as FStockTypeID,t9.FName as FAuxPropName,t9.FNumber as FAuxPropNumber, ",
               " Sum(u1.FQty) as FBUQty,Sum(u1.FQty/t4.FCoefficient) as FCUUQty ", "  ",
               " Into #ReturnInventory From #TempInventory u1 ",
               " left join t_Stock t2 on u1.FStockID=t2.FItemID",
               " left join t_AuxItem t9 on u1.FAuxPropID=t9.FItemID  ", ""}) +
         kJoin + filter +
         "  Group By t1.FItemID,t1.FName,t1.FModel,t1.FNumber,t1.FNote,t3.FName,t4.FName,"
         "t1.FQtyDecimal,t1.FPriceDecimal,t2.FNumber,t2.FName,t2.FTypeID,u1.FBatchNo,t9.FName,"
         "t9.FNumber,u1.FKFPeriod,u1.FKFDate ,t4.FMeasureUnitID,t4.FNumber  \r\n";
  sql += " Delete From #ReturnInventory Where FBUQty=0 \r\n";
  sql +=
      Crlf({"Insert Into #ReturnInventory(FItemID,FMaterialNumber,FMaterialName,FBUQty,FCUUQty,"
            "FKFPeriod,FMaterialModel,FNote,FBatchNo,FStockTypeID,FStockName,FStockNumber,"
            "FAuxPropName,FKFDate,FMaturityDate) ",
            "select FItemID,'小计' as FMaterialNumber, '' as FMaterialName,sum(FBUQty) as FBUQty,"
            "sum(FCUUQty) as FCUUQty,0 as FKFPeriod,''as FMaterialModel,''as FNote,'' as "
            "FBatchNo,0 as FStockTypeID,'' as FStockName,'' as FStockNumber,'' as FAuxPropName,"
            "'' as FKFDate,'' as FMaturityDate ",
            "from #ReturnInventory ", "group by FItemID ",
            "update #ReturnInventory set FMaterialNumber=t1.FNumber+M.FMaterialNumber ",
            "from #ReturnInventory M inner join t_ICItem t1 on M.FItemID=t1.FItemID ",
            "where M.FMaterialNumber='小计' ", ""});
  sql +=
      " Select R.* From #ReturnInventory R inner join t_ICItem t1 on R.FItemID=t1.FItemID  "
      "Order By t1.FNumber, case when charIndex('小计',FMaterialNumber)>0 then 1 else 0 end "
      ",FStockNumber,FBatchNo \r\n";
  sql += "Drop Table #TempInventory \r\nDrop Table #ReturnInventory";
  return sql;
}

TEST(ReportBatchTest, DatedStockExpandedByEverythingMatchesTheBills) {
  TsqlFixture fixture;
  RecordsetPtr rs = fixture.connection().Execute(stockBatch());
  ASSERT_NE(rs, nullptr);
  QMap<QString, double> details, subtotals, cuSubtotals;
  QMap<int, double> detailSums, cuSums;
  QStringList order;
  for (int r = 0; r < rs->RecordCount(); ++r) {
    int item = rs->ValueAt(r, rs->FieldIndex("FItemID")).toInt();
    QString code = value(rs, r, "FMaterialNumber");
    order << code;
    if (code.endsWith(QStringLiteral("小计"))) {
      subtotals[code] = number(rs, r, "FBUQty");
      cuSubtotals[code] = number(rs, r, "FCUUQty");
      EXPECT_EQ(rs->ValueAt(r, rs->FieldIndex("FKFDate")).toDateTime().date(), QDate(1900, 1, 1));
      continue;
    }
    QString key =
        QStringLiteral("%1|%2|%3|%4")
            .arg(item)
            .arg(value(rs, r, "FStockNumber"), value(rs, r, "FBatchNo").trimmed().toLower(),
                 value(rs, r, "FAuxPropName"));
    details[key] += number(rs, r, "FBUQty");
    detailSums[item] += number(rs, r, "FBUQty");
    cuSums[item] += number(rs, r, "FCUUQty");
    EXPECT_NEAR(number(rs, r, "FCUUQty"), number(rs, r, "FBUQty") / StoreCoefficient(item), 1e-9);
  }
  expectSameQuantities(details, expectedStock(false));
  // Material 2 sums to exactly zero (0.2 + 0.1 - 0.3) and is gone; each other material has
  // one subtotal, after its detail rows.
  EXPECT_EQ(subtotals.keys(), (QStringList{"1.01.001小计", "1.02.001小计"}));
  EXPECT_NEAR(subtotals.value("1.01.001小计"), detailSums.value(1), 1e-9);
  EXPECT_NEAR(subtotals.value("1.02.001小计"), detailSums.value(3), 1e-9);
  EXPECT_NEAR(cuSubtotals.value("1.01.001小计"), cuSums.value(1), 1e-9);
  ASSERT_FALSE(order.isEmpty());
  EXPECT_EQ(order.indexOf("1.01.001小计"), order.lastIndexOf("1.01.001") + 1);
  EXPECT_EQ(order.last(), QStringLiteral("1.02.001小计"));
  // Shelf-life columns: datetimes, the base date where the batch has no production date.
  int c = rs->FieldIndex("FMaturityDate");
  EXPECT_EQ(rs->Field(c).type, FieldType::Date);
  EXPECT_EQ(rs->ValueAt(0, c).toDateTime().date(), QDate(1900, 1, 1));
  // Nothing is left behind for the next report.
  EXPECT_NO_THROW(fixture.connection().Execute(stockBatch()));
}

QString availableBatch() {
  const QString filter = " Where 1=1  And t1.FDeleted=0";
  const QString dateClause = " And v1.FDate>='" + kStart + "'  And v1.FDate<'2024-01-06' ";
  const QString expiry = " And ISNULL(u1.FPeriodDate,'2999-1-1')>='2024-01-06' ";
  const QString audit = " And v1.FStatus>0 ";
  const QString join =
      Crlf({" left join t_ICItem t1 on u1.FItemID = t1.FItemID",
            " left join t_MeasureUnit t3 on t1.FUnitID=t3.FMeasureUnitID",
            " left join t_MeasureUnit t4 on t1.FStoreUnitID=t4.FMeasureUnitID", ""});
  auto billInsert = [&](const QString& first, const QString& stockJoin, const QString& types) {
    return Crlf({first, " From ICStockBill v1",
                 " Left Join ICStockBillEntry u1 ON u1.FInterID=v1.FInterID ", stockJoin, ""}) +
           join + filter + "\r\n" + types + audit + "\r\n" + dateClause + "\r\n" +
           " And u1.FQty<>0 and v1.FCancellation=0 " + expiry + "\r\n";
  };
  QString sql = Crlf({"Set Nocount on", "Create Table #TempInventory( ",
                      "                            [FItemID]    [int] NOT NULL ,",
                      "                            [FAuxPropID] [int] NOT NULL,",
                      "                            [FStockQty]  [decimal](28, 10) NOT NULL ,",
                      "                            [FCGZDQty]   [decimal](28, 10) NOT NULL ,",
                      "                            [FXSZDQty]   [decimal](28, 10) NOT NULL ,",
                      "                            [FAvailQty]  [decimal](28, 10) NOT NULL ,",
                      "                            [FSumSort]   [int] NULL ",
                      "                             )", ""});
  sql += billInsert(
      "Insert Into #TempInventory Select u1.FItemID,u1.FAuxPropID,u1.FQty as FStockQty,"
      "0 as FCGZDQty,0 as FXSZDQty,u1.FQty as FAvailQty,0 as FSumSort",
      " left join t_Stock t2 on u1.FDCStockID=t2.FItemID", " And v1.FTranType IN (1,2,10,40,41) ");
  const QString minus =
      "Insert Into #TempInventory Select u1.FItemID,u1.FAuxPropID,-u1.FQty as "
      "FStockQty,0 as FCGZDQty,0 as FXSZDQty,-u1.FQty as FAvailQty,0 as FSumSort ";
  sql += billInsert(minus, " left join t_Stock t2 on u1.FSCStockID=t2.FItemID",
                    " And v1.FTranType IN (24,41) ");
  sql += billInsert(minus, " left join t_Stock t2 on u1.FDCStockID=t2.FItemID",
                    " And v1.FTranType IN (21,29,43) ");
  sql += Crlf({"Insert Into #TempInventory Select  u1.FItemID,u1.FAuxPropID,sum(u1.FBegQty) as "
               "FStockQty,"
               "0 as FCGZDQty,0 as FXSZDQty,sum(u1.FBegQty) as FAvailQty,0 as FSumSort ",
               " From ICInvBal u1", " left join t_Stock t2 on u1.FStockID=t2.FItemID", ""}) +
         join + filter + "\r\n" +
         " and u1.FPeriod in (select min(icinvbal.fperiod) from icinvbal where FYear in (select "
         "min(fyear) from icinvbal))  And FYear in (select min(icinvbal.fyear) from icinvbal)   "
         "Group By u1.FItemID,u1.FAuxPropID,t1.fiskfperiod   Having (sum(FBegQty)<>0 OR "
         "sum(FSecBegQty)<>0)   \r\n";
  const QString orderTail = join + filter + "\r\n" + audit + "\r\n" + dateClause + "\r\n" +
                            " And u1.FQty<>0 and v1.FCancellation=0 and v1.FStatus<>3 " + "\r\n" +
                            " and " + " 1=1 " + "\r\n";
  sql +=
      Crlf({" Insert Into #TempInventory Select u1.FItemID,u1.FAuxPropID,0 as FStockQty,"
            "(u1.FQty-u1.FStockQty) as FCGZDQty,0 as FXSZDQty,(u1.FQty-u1.FStockQty) as FAvailQty,"
            "0 as FSumSort ",
            " From POOrder v1 ", " Left Join POOrderEntry u1 on u1.FInterID=v1.FInterID ", ""}) +
      orderTail;
  sql +=
      Crlf({" Insert Into #TempInventory Select u1.FItemID,u1.FAuxPropID,0 as FStockQty,0 as "
            "FCGZDQty,(u1.FQty-u1.FStockQty) as FXSZDQty,(u1.FStockQty-u1.FQty) as FAvailQty,0 as "
            "FSumSort ",
            " From SEOrder v1 ", " Left Join SEOrderEntry u1 on u1.FInterID=v1.FInterID ", ""}) +
      orderTail;
  sql +=
      Crlf({"Select t1.FItemID as FItemID,t1.FName as FMaterialName,ISNull(t1.FModel,' ') as "
            "FMaterialModel,t1.FNumber AS FMaterialNumber,",
            " t3.FName as FBUUnitName,t4.FName as FCUUnitName,t1.FQtyDecimal, t1.FPriceDecimal,"
            "t4.FMeasureUnitID AS FCUUnitID,t4.FNumber AS FCUUnitCode, ",
            "  u1.FAuxPropID as FAuxPropID,t9.FName as FAuxPropName, Sum(u1.FStockQty) as "
            "FBUStockQty,Sum(u1.FCGZDQty) as FBUCGZDQty,Sum(u1.FXSZDQty) as FBUXSZDQty,"
            "Sum(u1.FAvailQty) as FBUAvailQty, ",
            " Sum(u1.FStockQty/t4.FCoefficient) as FCUStockQty,Sum(u1.FCGZDQty/t4.FCoefficient) as "
            "FCUCGZDQty,Sum(u1.FXSZDQty/t4.FCoefficient) as FCUXSZDQty,"
            "Sum(u1.FAvailQty/t4.FCoefficient) as FCUAvailQty ",
            "  ", " Into #ReturnInventory From #TempInventory u1 ",
            " left join t_AuxItem t9 on u1.FAuxPropID=t9.FItemID  ", ""}) +
      join + filter +
      "  Group By t1.FItemID,t1.FName,t1.FModel,t1.FNumber,u1.FAuxPropID,t9.FName,t3.FName,"
      "t4.FName,t1.FQtyDecimal,t1.FPriceDecimal, t4.FMeasureUnitID,t4.FNumber  \r\n";
  sql += " Delete From #ReturnInventory Where FBUAvailQty=0 \r\n";
  sql +=
      Crlf({"Insert Into #ReturnInventory(FItemID,FMaterialName,FMaterialModel,FMaterialNumber,"
            "FAuxPropID,FAuxPropName,FBUUnitName,FBUStockQty,FBUCGZDQty,FBUXSZDQty,FBUAvailQty,"
            "FCUUnitName,FCUStockQty,FCUCGZDQty,FCUXSZDQty,FCUAvailQty) ",
            "select FItemID,' ',' ','小计',0,' ',' ',sum(FBUStockQty) as FBUStockQty,"
            "sum(FBUCGZDQty) as FBUCGZDQty,sum(FBUXSZDQty) as FBUXSZDQty,sum(FBUAvailQty) as "
            "FBUAvailQty,' ',sum(FCUStockQty) as FCUStockQty,sum(FCUCGZDQty) as FCUCGZDQty,"
            "sum(FCUXSZDQty) as FCUXSZDQty,sum(FCUAvailQty) as FCUAvailQty ",
            "from #ReturnInventory ", "group by FItemID ",
            "update #ReturnInventory set FMaterialNumber=t1.FNumber+M.FMaterialNumber ",
            "from #ReturnInventory M inner join t_ICItem t1 on M.FItemID=t1.FItemID ",
            "where M.FMaterialNumber='小计' ", ""});
  sql +=
      " Select R.* From #ReturnInventory R inner join t_ICItem t1 on R.FItemID=t1.FItemID  Order "
      "By t1.FNumber,case when charIndex('小计',FMaterialNumber)>0 then 1 else 0 end,FAuxPropName "
      "\r\n";
  sql += "Drop Table #TempInventory \r\nDrop Table #ReturnInventory";
  return sql;
}

TEST(ReportBatchTest, AvailableStockByPropertyMatchesBillsAndOrders) {
  TsqlFixture fixture;
  RecordsetPtr rs = fixture.connection().Execute(availableBatch());
  ASSERT_NE(rs, nullptr);
  // Expected: stock without expired receipts, plus open purchase, minus open sales.
  QMap<QString, double> stock, purchase, sales;
  for (auto [key, qty] : expectedStock(true).asKeyValueRange()) {
    QStringList p = key.split('|');
    stock[p[0] + '|' + p[3]] += qty;
  }
  for (const OrderLine& o : FixtureOrders()) {
    QString day = QString::fromLatin1(o.date).left(10);
    if (day < kStart || day > kCut || o.status == 3 || o.cancelled || o.status <= 0 || o.qty == 0)
      continue;
    (o.purchase ? purchase : sales)[QStringLiteral("%1|%2").arg(o.itemId).arg(auxName(o.auxId))] +=
        o.qty - o.stockQty;
  }
  QMap<QString, double> expectedAvail, actualAvail, actualStock, actualPurchase, actualSales;
  QStringList keys = stock.keys() + purchase.keys() + sales.keys();
  for (const QString& k : keys)
    expectedAvail[k] = stock.value(k) + purchase.value(k) - sales.value(k);
  QMap<int, double> subtotal, itemSum;
  for (int r = 0; r < rs->RecordCount(); ++r) {
    int item = rs->ValueAt(r, rs->FieldIndex("FItemID")).toInt();
    if (value(rs, r, "FMaterialNumber").endsWith(QStringLiteral("小计"))) {
      subtotal[item] = number(rs, r, "FBUAvailQty");
      continue;
    }
    QString key = QStringLiteral("%1|%2").arg(item).arg(value(rs, r, "FAuxPropName"));
    actualAvail[key] = number(rs, r, "FBUAvailQty");
    actualStock[key] = number(rs, r, "FBUStockQty");
    actualPurchase[key] = number(rs, r, "FBUCGZDQty");
    actualSales[key] = number(rs, r, "FBUXSZDQty");
    itemSum[item] += number(rs, r, "FBUAvailQty");
    EXPECT_NEAR(number(rs, r, "FCUAvailQty"), number(rs, r, "FBUAvailQty") / StoreCoefficient(item),
                1e-9);
  }
  expectSameQuantities(actualAvail, expectedAvail);
  for (const QString& k : actualAvail.keys()) {
    EXPECT_NEAR(actualStock.value(k), stock.value(k), 1e-9) << k.toStdString();
    EXPECT_NEAR(actualPurchase.value(k), purchase.value(k), 1e-9) << k.toStdString();
    EXPECT_NEAR(actualSales.value(k), sales.value(k), 1e-9) << k.toStdString();
  }
  EXPECT_EQ(subtotal.keys(), itemSum.keys());
  for (int item : itemSum.keys()) EXPECT_NEAR(subtotal.value(item), itemSum.value(item), 1e-9);
}

// The picking window's batches: material 1 (display mode 2), no rights, no host filter.
const QString kSelectionWhere = "Where u1.FQty<>0\r\nAND t1.FItemID=1\r\n";

QString selectionStockBatch() {
  const QString from = Crlf({"left join t_ICItem t1 on u1.FItemID = t1.FItemID",
                             "left join t_Stock t2 on u1.FStockID=t2.FItemID",
                             "left join t_MeasureUnit t3 on t1.FUnitID=t3.FMeasureUnitID",
                             "left join t_MeasureUnit t4 on t1.FStoreUnitID=t4.FMeasureUnitID",
                             "left join t_StockPlace t5 on u1.FStockPlaceID=t5.FSPID",
                             "left join t_AuxItem t6 on u1.FAuxPropID=t6.FItemID",
                             "left join t_MeasureUnit t7 on t1.FSecUnitID=t7.FItemID", ""});
  const QString first =
      "Insert Into #TempInventory Select u1.FBrNo,u1.FItemID,u1.FBatchNo,u1.FStockID,"
      "u1.FQty,u1.FBal,u1.FStockPlaceID,\r\n";
  QString sql =
      Crlf({"Set NoCount on", "Create Table #TempInventory( ", "  [FBrNo] [varchar] (10) NOT NULL,",
            "  [FItemID] [int] NOT NULL,", "  [FBatchNo] [varchar] (200) NOT NULL,",
            "  [FStockID] [int] NOT NULL,", "  [FQty] [decimal](28, 10) NOT NULL,",
            "  [FBal] [decimal](20, 2) NOT NULL,", "  [FStockPlaceID] [int] NULL,",
            "  [FKFPeriod] [int] NOT NULL Default(0),", "  [FKFDate] [varchar] (255) NOT NULL,",
            "  [FStockTypeID] [Int] NOT NULL,", "  [FQtyLock] [decimal](28, 10) NOT NULL,",
            "  [FAuxPropID] [int] NOT NULL,", "  [FSecQty] [decimal](28, 10) NOT NULL", ")", ""});
  sql += first +
         "u1.FKFPeriod,u1.FKFDate,500,u1.FQtyLock,u1.FAuxPropID,u1.FSecQty From ICInventory u1 " +
         from + kSelectionWhere + "\r\n";
  sql += first +
         "u1.FKFPeriod,u1.FKFDate,u1.FStockTypeID,0,u1.FAuxPropID,u1.FSecQty From POInventory u1 " +
         from + kSelectionWhere + "\r\n";
  sql += Crlf({"Select u1.FAuxPropID,u1.FSecQty,case when u1.FSecQty=0 then 0 else "
               "u1.FQty/u1.FSecQty end "
               "as FConvert,t7.FName as FSecUnitName,t6.FName as FAuxPropName,t6.FNumber as "
               "FAuxPropNumber,t1.FName as FMaterialName,t1.FModel as FMaterialMode,",
               "u1.FBatchNo,t2.FName as FStockName ,u1.FQtyLock as "
               "FBUQtyLock,u1.FQtyLock/t4.FCoefficient "
               "as FCUUQtyLock,",
               "t5.FName as FSPName,u1.FKFPeriod,CASE WHEN ISDATE(u1.FKFDate)=1 THEN "
               "Convert(datetime,u1.FKFDate) ELSE NULL END as FKFDate,t3.FName as "
               "FBUUnitName,u1.FQty as "
               "FBUQty,",
               "t4.FName as FCUUnitName,t4.FMeasureunitID as FCUUnitID,u1.FQty/t4.FCoefficient as "
               "FCUUQty,t1.FQtyDecimal, t1.FPriceDecimal,",
               "Case when ISDATE(u1.FKFDate)=0 then '' else Convert(datetime,u1.FKFDate) + "
               "u1.FKFPeriod "
               "END AS FMaturityDate,",
               "t2.FNumber AS FStockNumber, t1.FNumber AS FMaterialNumber,t5.FNumber as "
               "FSPNumber,t4.FNumber as FCUUnitCode",
               "From #TempInventory u1 ", ""}) +
         from + kSelectionWhere + "drop table #TempInventory";
  return sql;
}

TEST(ReportBatchTest, SelectionStockBatchListsTheMaterialsBalances) {
  TsqlFixture fixture;
  RecordsetPtr rs = fixture.connection().Execute(selectionStockBatch());
  ASSERT_NE(rs, nullptr);
  QMap<QString, double> expected, actual;
  for (const InventoryLine& i : FixtureInventory())
    if (i.itemId == 1 && i.qty != 0)
      expected[QStringLiteral("%1|%2").arg(stockNumber(i.stockId), auxName(i.auxId))] += i.qty;
  for (int r = 0; r < rs->RecordCount(); ++r) {
    actual[value(rs, r, "FStockNumber") + '|' + value(rs, r, "FAuxPropName")] +=
        number(rs, r, "FBUQty");
    EXPECT_NEAR(number(rs, r, "FCUUQty"), number(rs, r, "FBUQty") / 12, 1e-9);
    // No production date: no FKFDate, and the maturity date is the base date ('' next to a
    // datetime branch).
    EXPECT_TRUE(IsNull(rs->ValueAt(r, rs->FieldIndex("FKFDate"))));
    EXPECT_EQ(rs->ValueAt(r, rs->FieldIndex("FMaturityDate")).toDateTime().date(),
              QDate(1900, 1, 1));
    EXPECT_EQ(value(rs, r, "FMaterialNumber"), QStringLiteral("1.01.001"));
  }
  expectSameQuantities(actual, expected);
}

QString selectionAvailableBatch() {
  const QString from = Crlf({" left join t_ICItem t1 on u1.FItemID = t1.FItemID",
                             " left join t_MeasureUnit t3 on t1.FUnitID=t3.FMeasureUnitID",
                             " left join t_MeasureUnit t4 on t1.FStoreUnitID=t4.FMeasureUnitID",
                             " left join t_AuxItem t6 on u1.FAuxPropID=t6.FItemID", ""});
  const QString where = " Where u1.FQty<>0 \r\nAND t1.FItemID=1\r\n";
  const QString status = " and v1.FStatus>0 ";
  QString sql = Crlf(
      {"Set NoCount on", "Create Table #TempInventory( ", "  [FItemID] [int] NOT NULL ,",
       "  [FAuxPropID] [int] NOT NULL,", "  [FStockQty] [decimal](28, 10) NOT NULL ,",
       "  [FCGZDQty] [decimal](28, 10) NOT NULL ,", "  [FXSZDQty] [decimal](28, 10) NOT NULL ,",
       "  [FQty] [decimal](28, 10) NOT NULL ,", ")", ""});
  sql +=
      "Insert Into #TempInventory Select u1.FItemID,u1.FAuxPropID,u1.FQty,0,0,u1.FQty From "
      "ICInventory u1 " +
      from + where + "\r\n";
  sql +=
      "Insert Into #TempInventory Select u1.FItemID,u1.FAuxPropID,0,(u1.FQty-u1.FStockQty),0,"
      "(u1.FQty-u1.FStockQty) From POOrder v1 \r\n left join POOrderEntry u1 on "
      "v1.FInterID=u1.FInterID " +
      from + where + " and v1.FCancellation=0 and v1.FStatus<>3 " + status + "\r\n";
  sql +=
      "Insert Into #TempInventory Select u1.FItemID,u1.FAuxPropID,0,0,(u1.FQty-u1.FStockQty),"
      "(u1.FStockQty-u1.FQty) From SEOrder v1 \r\n left join SEOrderEntry u1 on "
      "v1.FInterID=u1.FInterID " +
      from + where + " and v1.FCancellation=0 and v1.FStatus<>3 " + status + "\r\n";
  sql +=
      Crlf({"Select u1.FItemID,u1.FAuxPropID,t6.FName as FAuxPropName,t6.FNumber as FAuxPropNumber,"
            "t1.FName as FMaterialName,t1.FModel as FMaterialMode,",
            " t3.FName as FBUUnitName,sum(u1.FStockQty) as FBUStockQty,sum(u1.FCGZDQty) as "
            "FBUCGZDQty,sum(u1.FXSZDQty) as FBUXSZDQty,sum(u1.FQty) as FBUAvailQty,",
            " t4.FName as FCUUnitName,sum(u1.FStockQty/t4.FCoefficient) as FCUStockQty,"
            "sum(u1.FCGZDQty/t4.FCoefficient) as FCUCGZDQty,sum(u1.FXSZDQty/t4.FCoefficient) as "
            "FCUXSZDQty,",
            " sum(u1.FQty/t4.FCoefficient) as FCUAvailQty,t1.FQtyDecimal, t1.FPriceDecimal ",
            " ,t1.FNumber AS FMaterialNumber,t4.FNumber as FCUUnitCode ", "From #TempInventory u1 ",
            ""}) +
      from + where +
      " Group by u1.FItemID,u1.FAuxPropID,t6.FName,t6.FNumber,t1.FName,t1.FModel,t3.FName,t4.FName,"
      "t1.FQtyDecimal, t1.FPriceDecimal,t1.FNumber ,t4.FNumber \r\n" +
      "drop table #TempInventory";
  return sql;
}

TEST(ReportBatchTest, SelectionAvailableBatchAddsOpenOrders) {
  TsqlFixture fixture;
  RecordsetPtr rs = fixture.connection().Execute(selectionAvailableBatch());
  ASSERT_NE(rs, nullptr);
  QMap<QString, double> expected, actual;
  for (const InventoryLine& i : FixtureInventory())
    if (i.itemId == 1 && i.qty != 0) expected[auxName(i.auxId)] += i.qty;
  for (const OrderLine& o : FixtureOrders())
    if (o.itemId == 1 && o.qty != 0 && !o.cancelled && o.status != 3 && o.status > 0)
      expected[auxName(o.auxId)] += o.purchase ? o.qty - o.stockQty : o.stockQty - o.qty;
  for (int r = 0; r < rs->RecordCount(); ++r)
    actual[value(rs, r, "FAuxPropName")] = number(rs, r, "FBUAvailQty");
  expectSameQuantities(actual, expected);
}

}  // namespace
}  // namespace tsq::test
