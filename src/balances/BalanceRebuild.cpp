#include "balances/BalanceRebuild.h"

#include <sqlite3.h>
#include <QDateTime>
#include <stdexcept>

#include "balances/BalanceSchema.h"
#include "balances/BalanceSpelling.h"
#include "balances/BalanceSql.h"
#include "db/DbError.h"
#include "db/sqlite/SqliteBackend.h"
#include "query/SqlText.h"
#include "query/StockMovements.h"

namespace tsq::balances {

namespace {

const QString kDay = QStringLiteral("yyyy-MM-dd");

sqlite3* handleOf(AppConnection& connection) {
  auto* backend = dynamic_cast<SqliteBackend*>(&connection.backend());
  if (!backend)
    throw std::invalid_argument(
        "the month-end balances are kept by the component on the embedded database only; on "
        "SQL Server a database owner installs them (docs/sqlserver.md)");
  return backend->handle();
}

qint64 count(sqlite3* db, const QString& sql) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
    throw DbError(QStringLiteral("month-end balances: ") + QString::fromUtf8(sqlite3_errmsg(db)),
                  sql);
  qint64 n = 0;
  const int rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) n = sqlite3_column_int64(st, 0);
  sqlite3_finalize(st);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE)
    throw DbError(QStringLiteral("month-end balances: ") + QString::fromUtf8(sqlite3_errmsg(db)),
                  sql);
  return n;
}

QString text(sqlite3_stmt* st, int column) {
  const unsigned char* t = sqlite3_column_text(st, column);
  return t ? QString::fromUtf8(reinterpret_cast<const char*>(t)) : QString();
}

// The bill lines dated from `from` to `to` (exclusive) into #TempInventory, through the dated
// stock report's own inserts with no condition: the balances hold every material, stock and
// batch, and a report filters them as it filters the lines.
QString movementBatch(const StockBalanceBasis& basis, const QDate& from, const QDate& to) {
  SqlText sql;
  sql.lines({QStringLiteral("Set Nocount on"), QStringLiteral("Create Table #TempInventory( "),
             QStringLiteral("                            [FItemID] [int] NOT NULL ,"),
             QStringLiteral("                            [FBatchNo] [varchar] (200)  NOT NULL ,"),
             QStringLiteral("                            [FStockID] [int] NOT NULL ,"),
             QStringLiteral("                            [FQty] [decimal](28, 10) NOT NULL ,"),
             QStringLiteral("                            [FCUQty] [decimal](28, 10) NULL ,"),
             QStringLiteral("                            [FKFPeriod] [int] NOT NULL Default(0),"),
             QStringLiteral("                            [FKFDate] [varchar] (255)  NOT NULL ,"),
             QStringLiteral("                            [FAuxPropID] [int] NOT NULL,"),
             QStringLiteral("                            [FSumSort] [int] NULL "),
             QStringLiteral("                             )")});
  StockBillInsertParts parts;
  parts.insertFilter =
      StockUnitJoins() + SqlCrLf() + QStringLiteral(" Where 1=1 ") + SqlCrLf() + SqlCrLf();
  parts.audit = basis.upStockWhenSave == 0 ? QStringLiteral(" And v1.FStatus>0 ") : QString();
  parts.dateClause = StockBillDateClause(from.toString(kDay), to.toString(kDay));
  parts.unitQuantity = true;
  sql.add(StockBillInserts(parts));
  return sql.text();
}

struct MonthRow {
  QDate end;
  bool usable = false;
};

std::vector<MonthRow> readMonths(sqlite3* db, const StockBalanceBasis& basis) {
  std::vector<MonthRow> rows;
  sqlite3_stmt* st = nullptr;
  const char* sql =
      "SELECT FMonthEnd,FValid,FStartDate,FUpStock FROM t_TsqStockBalanceMonth ORDER BY FMonthEnd";
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
    throw DbError(QStringLiteral("month-end balances: ") + QString::fromUtf8(sqlite3_errmsg(db)));
  while (sqlite3_step(st) == SQLITE_ROW) {
    MonthRow r;
    r.end = QDate::fromString(text(st, 0), kDay);
    r.usable = sqlite3_column_int(st, 1) == 1 && text(st, 2) == basis.start.toString(kDay) &&
               sqlite3_column_int(st, 3) == basis.upStockWhenSave;
    rows.push_back(r);
  }
  sqlite3_finalize(st);
  return rows;
}

}  // namespace

bool KeepsBalancesItself(AppConnection& connection) {
  return dynamic_cast<SqliteBackend*>(&connection.backend()) != nullptr;
}

void InstallStockBalances(AppConnection& connection) { InstallBalanceSchema(handleOf(connection)); }

void RemoveStockBalances(AppConnection& connection) { RemoveBalanceSchema(handleOf(connection)); }

RebuildResult RebuildStockBalances(AppConnection& connection, const StockBalanceBasis& basis,
                                   const QDate& today,
                                   const std::function<void(const QDate&)>& monthDone) {
  sqlite3* db = handleOf(connection);
  RebuildResult result;
  // Taken for writing from the start: a bill written meanwhile waits, and its trigger then
  // finds the months this rebuild made.
  RunBalanceSql(db, QStringLiteral("BEGIN IMMEDIATE"));
  try {
    InstallBalanceSchema(db);
    const std::vector<QDate> due = DueMonthEnds(basis.start, today);
    const std::vector<MonthRow> held = readMonths(db, basis);
    // The valid months at the front stay; everything from the first month that is not one
    // of them is built again.
    size_t keep = 0;
    while (keep < due.size() && keep < held.size() && held[keep].end == due[keep] &&
           held[keep].usable)
      ++keep;
    result.monthsKept = int(keep);
    const QString lastKept = keep > 0 ? due[keep - 1].toString(kDay) : QString();
    if (keep == 0) {
      RunBalanceSql(
          db, QStringLiteral("DELETE FROM t_TsqStockBalance; DELETE FROM t_TsqStockBalanceMonth"));
    } else {
      RunBalanceSql(db, QStringLiteral("DELETE FROM t_TsqStockBalance WHERE FMonthEnd>'%1'; "
                                       "DELETE FROM t_TsqStockBalanceMonth WHERE FMonthEnd>'%1'")
                            .arg(lastKept));
    }
    QString dataMonth;
    if (keep > 0) {
      sqlite3_stmt* st = nullptr;
      const QByteArray sql =
          QStringLiteral("SELECT FDataMonth FROM t_TsqStockBalanceMonth WHERE FMonthEnd='%1'")
              .arg(lastKept)
              .toUtf8();
      if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK &&
          sqlite3_step(st) == SQLITE_ROW)
        dataMonth = text(st, 0);
      sqlite3_finalize(st);
    }
    const QString start = basis.start.toString(kDay);
    const QString builtAt =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    for (size_t i = keep; i < due.size(); ++i) {
      const QDate end = due[i];
      const QDate from = i == 0 ? basis.start : QDate(end.year(), end.month(), 1);
      const QString endText = end.toString(kDay);
      connection.Execute(movementBatch(basis, from, end.addDays(1)));
      const qint64 moved =
          count(db, QStringLiteral("SELECT count(*) FROM temp.\"#TempInventory\""));
      qint64 rows = 0;
      if (moved > 0 || dataMonth.isEmpty()) {
        // This month's balance: the month before it plus this month's lines, per key, each
        // quantity kept as its exact sum. A key whose sums are an exact integral zero adds
        // nothing to any report and is left out.
        const QString previous =
            dataMonth.isEmpty()
                ? QString()
                : QStringLiteral(
                      "SELECT FItemID,FStockID,FBatchNo,FKFPeriod,FKFDate,FAuxPropID,"
                      "FQty,FCUQty FROM t_TsqStockBalance WHERE FMonthEnd='%1' "
                      "UNION ALL ")
                      .arg(dataMonth);
        RunBalanceSql(
            db,
            QStringLiteral(
                "INSERT INTO t_TsqStockBalance(FMonthEnd,FItemID,FStockID,FBatchNo,FKFPeriod,"
                "FKFDate,FAuxPropID,FQty,FCUQty) SELECT '%1',FItemID,FStockID,FBatchNo,FKFPeriod,"
                "FKFDate,FAuxPropID,q,cu FROM (SELECT FItemID,FStockID,FBatchNo,FKFPeriod,FKFDate,"
                "FAuxPropID,tsql_sum_keep(FQty) AS q,tsql_sum_keep(FCUQty) AS cu FROM (%2"
                "SELECT FItemID,FStockID,FBatchNo,FKFPeriod,FKFDate,FAuxPropID,FQty,FCUQty FROM "
                "temp.\"#TempInventory\") GROUP BY FItemID,FStockID,FBatchNo COLLATE TSQL,"
                "FKFPeriod,FKFDate COLLATE TSQL,FAuxPropID) WHERE NOT (tsql_kept_zero(q) AND "
                "(cu IS NULL OR tsql_kept_zero(cu)))")
                .arg(endText, previous));
        rows = sqlite3_changes(db);
        dataMonth = endText;
      }
      connection.Execute(QStringLiteral("Drop Table #TempInventory"));
      RunBalanceSql(
          db, QStringLiteral("INSERT INTO t_TsqStockBalanceMonth(FMonthEnd,FNextDay,FDataMonth,"
                             "FValid,FStartDate,FUpStock,FRows,FBuiltAt) VALUES('%1','%2 "
                             "00:00:00','%3',1,'%4',%5,%6,'%7')")
                  .arg(endText, end.addDays(1).toString(kDay), dataMonth, start)
                  .arg(basis.upStockWhenSave)
                  .arg(rows)
                  .arg(builtAt));
      ++result.monthsBuilt;
      result.rowsWritten += rows;
      if (monthDone) monthDone(end);
    }
    // The spellings of the lines these months hold (and of every later bill): the months kept
    // hold lines no write has touched since their spellings were noted.
    if (result.monthsBuilt > 0)
      NoteBatchSpellings(db, keep == 0 ? QString() : due[keep - 1].addDays(1).toString(kDay));
    RunBalanceSql(db, QStringLiteral("COMMIT"));
  } catch (...) {
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
  return result;
}

std::vector<MonthStatus> ReadBalanceStatus(AppConnection& connection) {
  std::vector<MonthStatus> months;
  RecordsetPtr rs;
  try {
    rs = connection.Execute(
        QStringLiteral("Select FMonthEnd,FDataMonth,FValid,FStartDate,FUpStock,FRows,FBuiltAt "
                       "From ") +
        StockBalanceMonthTable() + QStringLiteral(" Order By FMonthEnd"));
  } catch (const DbError&) {
    return months;
  }
  if (!rs) return months;
  auto at = [&rs](int row, const char* name) {
    return rs->ValueAt(row, rs->FieldIndex(QString::fromLatin1(name)));
  };
  for (int row = 0; row < rs->RecordCount(); ++row) {
    MonthStatus m;
    m.monthEnd = QDate::fromString(at(row, "FMonthEnd").toString().trimmed(), kDay);
    m.dataMonth = QDate::fromString(at(row, "FDataMonth").toString().trimmed(), kDay);
    m.valid = at(row, "FValid").toInt() == 1;
    m.startDate = at(row, "FStartDate").toString().trimmed();
    m.upStockWhenSave = at(row, "FUpStock").toInt();
    m.rows = at(row, "FRows").toLongLong();
    const QVariant built = at(row, "FBuiltAt");
    m.builtAt = built.typeId() == QMetaType::QDateTime
                    ? built.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                    : built.toString();
    months.push_back(m);
  }
  return months;
}

qint64 CountSpeltBatches(AppConnection& connection) {
  try {
    RecordsetPtr rs = connection.Execute(QStringLiteral("Select Count(*) As FCount From ") +
                                         StockBalanceSpellingTable());
    return rs && rs->RecordCount() == 1 ? rs->ValueAt(0, 0).toLongLong() : -1;
  } catch (const DbError&) {
    return -1;
  }
}

}  // namespace tsq::balances
