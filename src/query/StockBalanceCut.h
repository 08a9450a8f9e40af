#pragma once

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

#include "db/AppConnection.h"
#include "entry/BalanceSwitch.h"

namespace tsq {

// Month-end stock balances: for every month end since the stock module started, the quantity
// of each material, stock, batch, production date and auxiliary property that the bills up to
// that day leave, kept by the component (src/balances/). A dated stock report reads the last
// valid month end at or before its date and only the bill lines after it.

// The tables: one row per month end (its validity and what it was built with), and the
// balance rows.
inline const QString& StockBalanceMonthTable() {
  static const QString name = QStringLiteral("t_TsqStockBalanceMonth");
  return name;
}
inline const QString& StockBalanceTable() {
  static const QString name = QStringLiteral("t_TsqStockBalance");
  return name;
}

// Batch numbers a material's lines or opening balances write in more than one spelling that
// the database counts as one ('b250112-72', 'B250112-72', 'B250112-72 '), each with the order
// in which it was found (FSeq); and the bills holding a line of one of them. A report row
// shows the spelling of its group's first line, and a balance row's first line is another
// one than all history's: for these batches a report reads all history.
inline const QString& StockBalanceSpellingTable() {
  static const QString name = QStringLiteral("t_TsqBalanceSpelling");
  return name;
}
inline const QString& StockBalanceSpellingBillTable() {
  static const QString name = QStringLiteral("t_TsqBalanceSpellingBill");
  return name;
}

// What a month was built with; a month built with other settings is never read.
struct StockBalanceBasis {
  QDate start;              // the stock module's start date
  int upStockWhenSave = 0;  // 0: bills count once audited
};

// A valid month end a report can start from.
struct StockBalanceCut {
  QDate monthEnd;   // the balances hold every bill line dated up to and including this day
  QDate dataMonth;  // the month end whose rows hold them: a month without a bill line shares
                    // the rows of the month before
  // The batch numbers in more than one spelling that the report reads from all history: those
  // found up to this mark (FSeq) when the report was built; -1 when none is kept. One mark for
  // every statement of the batch, so that a batch found meanwhile is read one way throughout.
  qint64 spellingMark = -1;
};

struct StockBalanceState {
  bool installed = false;              // the month table exists
  std::optional<StockBalanceCut> cut;  // the last valid month end at or before the date
  bool rebuildDue = false;             // a month is stale, built otherwise, or not yet built
};

// Reads the month table for a report dated `date`; months are due up to the last one that
// ended before `today`. A database without the table answers "not installed"; any failure to
// read it answers no cut, so the report reads all history.
StockBalanceState LookUpStockBalances(AppConnection& connection, const StockBalanceBasis& basis,
                                      const QDate& date, const QDate& today);

// The month ends a database is due to hold: the end of every month from the start date's
// month to the last month that ended before `today`.
std::vector<QDate> DueMonthEnds(const QDate& start, const QDate& today);

// A T-SQL condition that holds while the month of `cut` is valid and built on `basis`. A
// report reads the balances and the bills after them only under it, in the same statement,
// so that a month made stale while the report runs is not read.
QString StockBalanceValidTest(const StockBalanceCut& cut, const StockBalanceBasis& basis);

// Called when a report finds months due for a rebuild; the component's keeper rebuilds them
// in the background (src/balances/BackgroundRebuild.h). None by default.
using StaleBalancesHandler =
    std::function<void(AppConnection& connection, const StockBalanceBasis& basis)>;
void SetStaleBalancesHandler(StaleBalancesHandler handler);
void NotifyStaleBalances(AppConnection& connection, const StockBalanceBasis& basis);

}  // namespace tsq
