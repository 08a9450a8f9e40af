// The three heaviest reports as a person would write each by hand for SQLite: one statement
// that returns what the report's batch returns (the same columns in the same order, the
// subtotal rows, the same row order), for the benchmarks to compare with. Header only: each
// benchmark is one program.
#pragma once

#include <sqlite3.h>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <vector>

#include "db/Recordset.h"

namespace bench {

// The bill lines and opening balances of a dated report as one row source m(FItemID,
// FStockID, FBatchNo, FKFPeriod, FKFDate, FAuxPropID, q); the production date is 'YYYY-MM-DD'
// or ''.
inline QString DatedMovements(const QString& start, const QString& upTo) {
  const QString bills = QStringLiteral(
      "SELECT e.FItemID,%1 AS FStockID,e.FBatchNo,e.FKFPeriod,COALESCE(substr(e.FKFDate,1,10),'')"
      " AS FKFDate,e.FAuxPropID,%2 AS q FROM ICStockBill b JOIN ICStockBillEntry e ON "
      "e.FInterID=b.FInterID WHERE b.FTranType IN (%3) AND b.FStatus>0 AND %1>0 AND "
      "b.FDate>='%4' AND b.FDate<'%5' AND e.FQty<>0 AND b.FCancellation=0");
  return bills.arg("e.FDCStockID", "e.FQty", "1,2,10,40,41", start, upTo) + " UNION ALL " +
         bills.arg("e.FSCStockID", "-e.FQty", "24,41", start, upTo) + " UNION ALL " +
         bills.arg("e.FDCStockID", "-e.FQty", "21,29,43", start, upTo) +
         " UNION ALL SELECT FItemID,FStockID,FBatchNo,FKFPeriod,COALESCE(FKFDate,''),FAuxPropID,"
         "FBegQty FROM ICInvBal WHERE FYear=(SELECT MIN(FYear) FROM ICInvBal) AND FPeriod=(SELECT "
         "MIN(FPeriod) FROM ICInvBal WHERE FYear=(SELECT MIN(FYear) FROM ICInvBal))";
}

// Dated stock expanded by batch, property and stock: 22 columns, a subtotal row after each
// material's rows.
inline QString HandDated(const QString& start, const QString& upTo) {
  return QStringLiteral(
             "WITH m AS (%1), d AS MATERIALIZED (SELECT t1.FItemID,t1.FName AS FMaterialName,"
             "ifnull(t1.FModel,' ') AS FMaterialModel,t1.FNumber AS FMaterialNumber,"
             "ifnull(t1.FNote,' ') AS FNote,t3.FName AS FBUUnitName,t4.FName AS FCUUnitName,"
             "t1.FQtyDecimal,t1.FPriceDecimal,t4.FMeasureUnitID AS FCUUnitID,t4.FNumber AS "
             "FCUUnitCode,m.FKFPeriod,CASE WHEN m.FKFDate<>'' THEN m.FKFDate ELSE ' ' END AS "
             "FKFDate,CASE WHEN m.FKFDate<>'' THEN date(m.FKFDate,m.FKFPeriod||' days') ELSE ' ' "
             "END AS FMaturityDate,m.FBatchNo,t2.FNumber AS FStockNumber,t2.FName AS FStockName,"
             "t2.FTypeID AS FStockTypeID,t9.FName AS FAuxPropName,t9.FNumber AS FAuxPropNumber,"
             "SUM(m.q) AS FBUQty,SUM(CAST(m.q AS REAL)/t4.FCoefficient) AS FCUUQty,t1.FNumber AS "
             "n,0 AS s FROM m"
             " JOIN t_ICItem t1 ON t1.FItemID=m.FItemID"
             " LEFT JOIN t_MeasureUnit t3 ON t3.FMeasureUnitID=t1.FUnitID"
             " LEFT JOIN t_MeasureUnit t4 ON t4.FMeasureUnitID=t1.FStoreUnitID"
             " LEFT JOIN t_Stock t2 ON t2.FItemID=m.FStockID"
             " LEFT JOIN t_AuxItem t9 ON t9.FItemID=m.FAuxPropID WHERE t1.FDeleted=0"
             " GROUP BY t1.FItemID,m.FStockID,m.FBatchNo COLLATE TSQL,m.FKFPeriod,m.FKFDate,"
             "m.FAuxPropID HAVING SUM(m.q)<>0)"
             " SELECT FItemID,FMaterialName,FMaterialModel,FMaterialNumber,FNote,FBUUnitName,"
             "FCUUnitName,FQtyDecimal,FPriceDecimal,FCUUnitID,FCUUnitCode,FKFPeriod,FKFDate,"
             "FMaturityDate,FBatchNo,FStockNumber,FStockName,FStockTypeID,FAuxPropName,"
             "FAuxPropNumber,FBUQty,FCUUQty FROM (SELECT * FROM d UNION ALL SELECT FItemID,'',''"
             ",n||'小计','',NULL,NULL,NULL,NULL,NULL,NULL,0,'','','','','',0,'',NULL,SUM(FBUQty),"
             "SUM(FCUUQty),n,1 FROM d GROUP BY FItemID) ORDER BY n,s,FStockNumber,FBatchNo")
      .arg(DatedMovements(start, upTo));
}

// Instant stock, not expanded: 21 columns, one row per material.
inline QString HandInstant() {
  return QStringLiteral(
      "SELECT t1.FItemID,t1.FName AS FMaterialName,ifnull(t1.FModel,' ') AS FMaterialModel,"
      "t1.FNumber AS FMaterialNumber,ifnull(t1.FNote,' ') AS FNote,t3.FName AS FBUUnitName,"
      "t4.FName AS FCUUnitName,t1.FQtyDecimal,t1.FPriceDecimal,t4.FMeasureUnitID AS FCUUnitID,"
      "t4.FNumber AS FCUUnitCode,' ' AS FKFPeriod,' ' AS FKFDate,' ' AS FMaturityDate,' ' AS "
      "FBatchNo,' ' AS FStockNumber,' ' AS FStockName,0 AS FStockTypeID,' ' AS FAuxPropName,"
      "SUM(m.FQty) AS FBUQty,SUM(CAST(m.FQty AS REAL)/t4.FCoefficient) AS FCUUQty FROM ICInventory "
      "m"
      " JOIN t_ICItem t1 ON t1.FItemID=m.FItemID"
      " LEFT JOIN t_MeasureUnit t3 ON t3.FMeasureUnitID=t1.FUnitID"
      " LEFT JOIN t_MeasureUnit t4 ON t4.FMeasureUnitID=t1.FStoreUnitID"
      " WHERE t1.FDeleted=0 AND m.FQty<>0 GROUP BY t1.FItemID HAVING SUM(m.FQty)<>0"
      " ORDER BY t1.FNumber");
}

// Available stock expanded by property: 20 columns, a subtotal row after each material's rows.
inline QString HandAvail(const QString& start, const QString& cut) {
  const QString bills = QStringLiteral(
      "SELECT e.FItemID,e.FAuxPropID,%1 AS s,0 AS po,0 AS so FROM ICStockBill b JOIN "
      "ICStockBillEntry e ON e.FInterID=b.FInterID WHERE b.FTranType IN (%2) AND b.FStatus>0 AND"
      " b.FDate>='%3' AND e.FQty<>0 AND b.FCancellation=0 AND COALESCE(e.FPeriodDate,"
      "'2999-01-01')>='%4'");
  const QString orders = QStringLiteral(
      "SELECT e.FItemID,e.FAuxPropID,0,%1,%2 FROM %3 h JOIN %3Entry e ON e.FInterID=h.FInterID "
      "WHERE h.FStatus>0 AND h.FDate>='%4' AND e.FQty<>0 AND h.FCancellation=0 AND "
      "h.FStatus<>3");
  const QString m =
      bills.arg("e.FQty", "1,2,10,40,41", start, cut) + " UNION ALL " +
      bills.arg("-e.FQty", "24,41", start, cut) + " UNION ALL " +
      bills.arg("-e.FQty", "21,29,43", start, cut) +
      " UNION ALL SELECT FItemID,FAuxPropID,FBegQty,0,0 FROM ICInvBal WHERE FYear=(SELECT "
      "MIN(FYear) FROM ICInvBal) AND FPeriod=(SELECT MIN(FPeriod) FROM ICInvBal WHERE FYear="
      "(SELECT MIN(FYear) FROM ICInvBal)) UNION ALL " +
      orders.arg("e.FQty-e.FStockQty", "0", "POOrder", start) + " UNION ALL " +
      orders.arg("0", "e.FQty-e.FStockQty", "SEOrder", start);
  return QStringLiteral(
             "WITH m AS (%1), d AS MATERIALIZED (SELECT t1.FItemID,t1.FName AS FMaterialName,"
             "ifnull(t1.FModel,' ') AS FMaterialModel,t1.FNumber AS FMaterialNumber,t3.FName AS "
             "FBUUnitName,t4.FName AS FCUUnitName,t1.FQtyDecimal,t1.FPriceDecimal,"
             "t4.FMeasureUnitID AS FCUUnitID,t4.FNumber AS FCUUnitCode,m.FAuxPropID,t9.FName AS "
             "FAuxPropName,SUM(m.s) AS FBUStockQty,SUM(m.po) AS FBUCGZDQty,SUM(m.so) AS "
             "FBUXSZDQty,SUM(m.s+m.po-m.so) AS FBUAvailQty,SUM(CAST(m.s AS REAL)/t4.FCoefficient) "
             "AS "
             "FCUStockQty,SUM(CAST(m.po AS REAL)/t4.FCoefficient) AS FCUCGZDQty,SUM(CAST(m.so AS "
             "REAL)/t4.FCoefficient) AS "
             "FCUXSZDQty,SUM(CAST(m.s+m.po-m.so AS REAL)/t4.FCoefficient) AS "
             "FCUAvailQty,t1.FNumber AS n,0 "
             "AS f FROM m JOIN t_ICItem t1 ON t1.FItemID=m.FItemID"
             " LEFT JOIN t_MeasureUnit t3 ON t3.FMeasureUnitID=t1.FUnitID"
             " LEFT JOIN t_MeasureUnit t4 ON t4.FMeasureUnitID=t1.FStoreUnitID"
             " LEFT JOIN t_AuxItem t9 ON t9.FItemID=m.FAuxPropID WHERE t1.FDeleted=0"
             " GROUP BY t1.FItemID,m.FAuxPropID HAVING SUM(m.s+m.po-m.so)<>0)"
             " SELECT FItemID,FMaterialName,FMaterialModel,FMaterialNumber,FBUUnitName,"
             "FCUUnitName,FQtyDecimal,FPriceDecimal,FCUUnitID,FCUUnitCode,FAuxPropID,FAuxPropName,"
             "FBUStockQty,FBUCGZDQty,FBUXSZDQty,FBUAvailQty,FCUStockQty,FCUCGZDQty,FCUXSZDQty,"
             "FCUAvailQty FROM (SELECT * FROM d UNION ALL SELECT FItemID,' ',' ',n||'小计',' ',"
             "' ',NULL,NULL,NULL,NULL,0,' ',SUM(FBUStockQty),SUM(FBUCGZDQty),SUM(FBUXSZDQty),"
             "SUM(FBUAvailQty),SUM(FCUStockQty),SUM(FCUCGZDQty),SUM(FCUXSZDQty),SUM(FCUAvailQty),"
             "n,1 FROM d GROUP BY FItemID) ORDER BY n,f,FAuxPropName")
      .arg(m);
}

// What the comparison looks at in each row: the named columns as text (dates as
// 'YYYY-MM-DD', blanks trimmed, case folded) and the named quantities to 6 decimals.
struct RowDigest {
  QStringList keys;
  QStringList quantities;
};

inline QString KeyText(const QVariant& v) {
  if (v.typeId() == QMetaType::QDateTime)
    return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd"));
  if (v.typeId() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
  if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
    return QString::number(v.toDouble(), 'f', 6);
  return v.toString().trimmed().toLower();
}

// One line per row, in the rows' order, from a record set.
inline QStringList DigestOf(const tsq::Recordset& rs, const RowDigest& d) {
  QStringList lines;
  std::vector<int> columns;
  for (const QStringList* names : {&d.keys, &d.quantities})
    for (const QString& name : *names) columns.push_back(rs.FieldIndex(name));
  for (int r = 0; r < rs.RecordCount(); ++r) {
    QStringList parts;
    for (size_t i = 0; i < columns.size(); ++i) {
      QVariant v = columns[i] >= 0 ? rs.ValueAt(r, columns[i]) : QVariant();
      parts << (i < static_cast<size_t>(d.keys.size()) ? KeyText(v)
                                                       : QString::number(v.toDouble(), 'f', 6));
    }
    lines << parts.join(QLatin1Char('|'));
  }
  return lines;
}

}  // namespace bench
