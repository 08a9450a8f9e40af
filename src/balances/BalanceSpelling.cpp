#include "balances/BalanceSpelling.h"

#include "balances/BalanceSql.h"
#include "db/DbError.h"

namespace tsq::balances {

void NoteBatchSpellings(sqlite3* db, const QString& fromDay) {
  // Compared as the report compares a bill's date with a day; the day is checked, never quoted
  // from elsewhere.
  QString bills = QStringLiteral("1=1");
  if (!fromDay.isEmpty()) {
    for (QChar c : fromDay)
      if (!c.isDigit() && c != QLatin1Char('-'))
        throw DbError(QStringLiteral("month-end balances: not a day: ") + fromDay);
    bills = QStringLiteral("b.FDate>='") + fromDay + QStringLiteral("'");
  }
  // The spellings of those bills' lines; a spelling seen before keeps the earlier first day.
  RunBalanceSql(
      db,
      QStringLiteral("INSERT INTO t_TsqBalanceBatchSpelling(FItemID,FBatchNo,FFirstDay) "
                     "SELECT e.FItemID,e.FBatchNo COLLATE BINARY,min(b.FDate) FROM ICStockBill b "
                     "JOIN ICStockBillEntry e ON e.FInterID=b.FInterID WHERE %1 "
                     "GROUP BY e.FItemID,e.FBatchNo COLLATE BINARY "
                     "ON CONFLICT(FItemID,FBatchNo) DO UPDATE SET "
                     "FFirstDay=excluded.FFirstDay WHERE excluded.FFirstDay<FFirstDay")
          .arg(bills));
  // Lines of batches listed before: their bills go on the bill list.
  RunBalanceSql(
      db, QStringLiteral("INSERT OR IGNORE INTO t_TsqBalanceSpellingBill(FInterID) "
                         "SELECT DISTINCT e.FInterID FROM ICStockBill b JOIN ICStockBillEntry e "
                         "ON e.FInterID=b.FInterID WHERE %1 AND EXISTS(SELECT 1 FROM "
                         "t_TsqBalanceSpelling s WHERE s.FItemID=e.FItemID AND "
                         "s.FBatchNo=e.FBatchNo)")
              .arg(bills));
  // Batches now in more than one spelling, with the opening balances' spellings: listed with
  // the next number (the list's trigger puts every bill holding a line of them on the bill
  // list). A listed batch stays listed.
  RunBalanceSql(
      db,
      QStringLiteral("INSERT OR IGNORE INTO t_TsqBalanceSpelling(FItemID,FBatchNo,FSeq) "
                     "SELECT FItemID,min(FBatchNo),(SELECT ifnull(max(FSeq),0)+1 FROM "
                     "t_TsqBalanceSpelling) FROM (SELECT FItemID,FBatchNo FROM "
                     "t_TsqBalanceBatchSpelling UNION SELECT FItemID,FBatchNo COLLATE BINARY FROM "
                     "ICInvBal) GROUP BY FItemID,FBatchNo COLLATE TSQL HAVING count(*)>1"));
}

}  // namespace tsq::balances
