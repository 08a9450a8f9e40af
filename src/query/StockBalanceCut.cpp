#include "query/StockBalanceCut.h"

#include <algorithm>
#include <mutex>

#include "db/DbBackend.h"
#include "db/DbError.h"

namespace tsq {

namespace {

const QString kDay = QStringLiteral("yyyy-MM-dd");

std::mutex& handlerMutex() {
  static std::mutex m;
  return m;
}
StaleBalancesHandler& handler() {
  static StaleBalancesHandler h;
  return h;
}

QString field(const Recordset& rs, int row, const char* name) {
  const int i = rs.FieldIndex(QString::fromLatin1(name));
  return i < 0 ? QString() : rs.ValueAt(row, i).toString().trimmed();
}

}  // namespace

std::vector<QDate> DueMonthEnds(const QDate& start, const QDate& today) {
  std::vector<QDate> ends;
  if (!start.isValid() || !today.isValid()) return ends;
  QDate first(start.year(), start.month(), 1);
  const QDate current(today.year(), today.month(), 1);
  for (; first < current; first = first.addMonths(1))
    ends.push_back(first.addMonths(1).addDays(-1));
  return ends;
}

StockBalanceState LookUpStockBalances(AppConnection& connection, const StockBalanceBasis& basis,
                                      const QDate& date, const QDate& today) {
  StockBalanceState state;
  RecordsetPtr rs;
  try {
    rs = connection.Execute(QStringLiteral("Select FMonthEnd,FDataMonth,FValid,FStartDate,FUpStock "
                                           "From ") +
                            StockBalanceMonthTable() + QStringLiteral(" Order By FMonthEnd"));
  } catch (const DbError&) {
    return state;  // no such table: the balances are not kept in this database
  }
  state.installed = true;
  if (!rs) return state;
  const QString start = basis.start.toString(kDay);
  std::vector<QDate> held;
  for (int row = 0; row < rs->RecordCount(); ++row) {
    const QDate end = QDate::fromString(field(*rs, row, "FMonthEnd"), kDay);
    const QDate data = QDate::fromString(field(*rs, row, "FDataMonth"), kDay);
    const bool usable = field(*rs, row, "FValid") == QLatin1String("1") &&
                        field(*rs, row, "FStartDate") == start &&
                        field(*rs, row, "FUpStock").toInt() == basis.upStockWhenSave &&
                        end.isValid() && data.isValid();
    if (!usable) {
      state.rebuildDue = true;
      continue;
    }
    held.push_back(end);
    if (end <= date) state.cut = StockBalanceCut{end, data};
  }
  for (const QDate& due : DueMonthEnds(basis.start, today))
    if (std::find(held.begin(), held.end(), due) == held.end()) state.rebuildDue = true;
  if (state.cut) {
    // Without the table of batch numbers in several spellings (balances kept by an older
    // version) a report could show another spelling than all history: it reads all history
    // until a rebuild has made the table.
    try {
      RecordsetPtr marks =
          connection.Execute(QStringLiteral("Select IsNull(Max(FSeq),0) As FMark From ") +
                             StockBalanceSpellingTable());
      if (!marks || marks->RecordCount() != 1) throw DbError(QStringLiteral("no mark"));
      state.cut->spellingMark = marks->ValueAt(0, 0).toLongLong();
    } catch (const DbError&) {
      state.cut.reset();
      state.rebuildDue = true;
    }
  }
  return state;
}

QString StockBalanceValidTest(const StockBalanceCut& cut, const StockBalanceBasis& basis) {
  return QStringLiteral("Exists(Select 1 From ") + StockBalanceMonthTable() +
         QStringLiteral(" Where FMonthEnd='") + cut.monthEnd.toString(kDay) +
         QStringLiteral("' And FValid=1 And FStartDate='") + basis.start.toString(kDay) +
         QStringLiteral("' And FUpStock=") + QString::number(basis.upStockWhenSave) +
         QStringLiteral(")");
}

void SetStaleBalancesHandler(StaleBalancesHandler h) {
  std::lock_guard lock(handlerMutex());
  handler() = std::move(h);
}

void NotifyStaleBalances(AppConnection& connection, const StockBalanceBasis& basis) {
  StaleBalancesHandler h;
  {
    std::lock_guard lock(handlerMutex());
    h = handler();
  }
  if (h) h(connection, basis);
}

}  // namespace tsq
