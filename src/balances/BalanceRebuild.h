#pragma once

#include <QDate>
#include <QString>
#include <functional>
#include <vector>

#include "db/AppConnection.h"
#include "query/StockBalanceCut.h"

namespace tsq::balances {

struct MonthStatus {
  QDate monthEnd;
  QDate dataMonth;  // the month whose rows hold this month's balances
  bool valid = false;
  QString startDate;  // what the month was built with
  int upStockWhenSave = 0;
  qint64 rows = 0;  // balance rows of the month itself (0 when it shares its data month's)
  QString builtAt;
};

struct RebuildResult {
  int monthsKept = 0;   // valid months left as they were
  int monthsBuilt = 0;  // months built now
  qint64 rowsWritten = 0;
};

// Brings the month-end balances up to date on the embedded database: installs the tables and
// triggers when missing, keeps the valid months at the front, and builds every month from the
// first stale, missing or otherwise-built one up to the last month that ended before `today`,
// each from the month before it and that month's bill lines, read by the dated stock report's
// own inserts. All in one transaction: a failed or killed rebuild leaves the months as they
// were. `monthDone` is told each month built. Throws DbError; std::invalid_argument on a
// database that is not the embedded one.
RebuildResult RebuildStockBalances(AppConnection& connection, const StockBalanceBasis& basis,
                                   const QDate& today,
                                   const std::function<void(const QDate&)>& monthDone = {});

// The month table as it stands, oldest month first; empty when the balances are not kept.
std::vector<MonthStatus> ReadBalanceStatus(AppConnection& connection);

// How many batch numbers are listed as written in more than one spelling (reports that show
// batches read them from all history); -1 when the list is not kept.
qint64 CountSpeltBatches(AppConnection& connection);

// Whether the connection is to an embedded database, where the component keeps the balances
// itself (on SQL Server a database owner installs them, docs/sqlserver.md).
bool KeepsBalancesItself(AppConnection& connection);

// Installs the tables and triggers (an empty, hence not yet valid, set of months) or removes
// them; on the embedded database only.
void InstallStockBalances(AppConnection& connection);
void RemoveStockBalances(AppConnection& connection);

}  // namespace tsq::balances
