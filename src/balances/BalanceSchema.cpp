#include "balances/BalanceSchema.h"

#include <sqlite3.h>
#include <QString>
#include <string>

#include "db/DbError.h"

namespace tsq::balances {

namespace {

void run(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    const QString message = QString::fromUtf8(error ? error : sqlite3_errmsg(db));
    sqlite3_free(error);
    throw DbError(QStringLiteral("month-end balances: ") + message, QString::fromUtf8(sql));
  }
}

// Every month end whose bills include a bill dated `date` goes stale (the bills of a month end
// are those dated before the day after it, compared as the report compares them).
#define TSQ_STALE_FROM(date)                                       \
  "UPDATE t_TsqStockBalanceMonth SET FValid=0 WHERE FValid=1 AND " \
  "(" date ")<FNextDay;"
#define TSQ_ALL_STALE "UPDATE t_TsqStockBalanceMonth SET FValid=0 WHERE FValid=1;"

const char* const kTables = R"(
CREATE TABLE IF NOT EXISTS t_TsqStockBalanceMonth (
  FMonthEnd varchar(10) COLLATE TSQL NOT NULL PRIMARY KEY,
  FNextDay datetime NOT NULL,
  FDataMonth varchar(10) COLLATE TSQL NOT NULL,
  FValid int NOT NULL DEFAULT 0,
  FStartDate varchar(10) COLLATE TSQL NOT NULL,
  FUpStock int NOT NULL,
  FRows int NOT NULL DEFAULT 0,
  FBuiltAt datetime NULL
);
CREATE TABLE IF NOT EXISTS t_TsqStockBalance (
  FMonthEnd varchar(10) COLLATE TSQL NOT NULL,
  FItemID int NOT NULL,
  FStockID int NOT NULL,
  FBatchNo varchar(200) COLLATE TSQL NOT NULL,
  FKFPeriod int NOT NULL,
  FKFDate varchar(255) COLLATE TSQL NOT NULL,
  FAuxPropID int NOT NULL,
  FQty decimal(28,10) NOT NULL,
  FCUQty decimal(28,10) NULL,
  PRIMARY KEY (FMonthEnd, FItemID, FStockID, FBatchNo, FKFPeriod, FKFDate, FAuxPropID)
) WITHOUT ROWID;
)";

// Every spelling of a material's batch numbers, byte for byte, that its bill lines and opening
// balances write (a deleted line's stays: the list may hold more than is left, never less);
// the batch numbers among them that the database counts as one in more than one spelling, in
// the order they were found; and the bills holding a line of one of those.
const char* const kSpellingTables = R"(
CREATE TABLE t_TsqBalanceBatchSpelling (
  FItemID int NOT NULL,
  FBatchNo varchar(200) COLLATE BINARY NOT NULL,
  PRIMARY KEY (FItemID, FBatchNo)
) WITHOUT ROWID;
CREATE INDEX ix_TsqBalanceBatchSpelling_Folded ON t_TsqBalanceBatchSpelling (FItemID, FBatchNo COLLATE TSQL);
CREATE TABLE t_TsqBalanceSpelling (
  FItemID int NOT NULL,
  FBatchNo varchar(200) COLLATE TSQL NOT NULL,
  FSeq int NOT NULL,
  PRIMARY KEY (FItemID, FBatchNo)
) WITHOUT ROWID;
CREATE TABLE t_TsqBalanceSpellingBill (
  FInterID int NOT NULL PRIMARY KEY
) WITHOUT ROWID;
)";

// The spellings the database holds when the lists are made; from then on the triggers keep
// them.
const char* const kSpellingFill = R"(
INSERT OR IGNORE INTO t_TsqBalanceBatchSpelling(FItemID,FBatchNo)
  SELECT DISTINCT FItemID,FBatchNo COLLATE BINARY FROM ICStockBillEntry;
INSERT OR IGNORE INTO t_TsqBalanceBatchSpelling(FItemID,FBatchNo)
  SELECT DISTINCT FItemID,FBatchNo COLLATE BINARY FROM ICInvBal;
INSERT OR IGNORE INTO t_TsqBalanceSpelling(FItemID,FBatchNo,FSeq)
  SELECT FItemID,min(FBatchNo),1 FROM t_TsqBalanceBatchSpelling
  GROUP BY FItemID,FBatchNo COLLATE TSQL HAVING count(*)>1;
INSERT OR IGNORE INTO t_TsqBalanceSpellingBill(FInterID)
  SELECT DISTINCT e.FInterID FROM t_TsqBalanceSpelling s JOIN ICStockBillEntry e
  ON e.FItemID=s.FItemID AND e.FBatchNo=s.FBatchNo;
)";

// Spellings a line or an opening balance writes. One not seen before (the only case that costs
// more than a look-up): a batch number already seen in another spelling goes on the list with
// the next number, which puts every bill holding a line of it on the bill list.
#define TSQ_SPELLING_NOT_SEEN                                                               \
  " WHEN NOT EXISTS(SELECT 1 FROM t_TsqBalanceBatchSpelling WHERE FItemID=NEW.FItemID AND " \
  "FBatchNo=NEW.FBatchNo COLLATE BINARY) "
#define TSQ_NEW_SPELLING                                                                         \
  "BEGIN INSERT OR IGNORE INTO t_TsqBalanceSpelling(FItemID,FBatchNo,FSeq) SELECT NEW.FItemID,"  \
  "NEW.FBatchNo,ifnull((SELECT FSeq FROM t_TsqBalanceSpelling ORDER BY FSeq DESC LIMIT 1),0)+1 " \
  "WHERE EXISTS(SELECT 1 FROM t_TsqBalanceBatchSpelling WHERE FItemID=NEW.FItemID AND "          \
  "FBatchNo=NEW.FBatchNo COLLATE TSQL);"                                                         \
  "INSERT OR IGNORE INTO t_TsqBalanceBatchSpelling(FItemID,FBatchNo) VALUES(NEW.FItemID,"        \
  "NEW.FBatchNo); END;"
// A line of a listed batch puts its bill on the bill list.
#define TSQ_SPELT_BILL                                                                     \
  " WHEN EXISTS(SELECT 1 FROM t_TsqBalanceSpelling WHERE FItemID=NEW.FItemID AND "         \
  "FBatchNo=NEW.FBatchNo) BEGIN INSERT OR IGNORE INTO t_TsqBalanceSpellingBill(FInterID) " \
  "VALUES(NEW.FInterID); END;"

const char* const kSpellingTriggers =
    "CREATE INDEX IF NOT EXISTS ix_TsqBalanceSpelling_Seq ON t_TsqBalanceSpelling (FSeq);"
    "CREATE TRIGGER IF NOT EXISTS tsq_balance_spelling_insert AFTER INSERT ON t_TsqBalanceSpelling "
    "BEGIN INSERT OR IGNORE INTO t_TsqBalanceSpellingBill(FInterID) SELECT FInterID FROM "
    "ICStockBillEntry WHERE FItemID=NEW.FItemID AND FBatchNo=NEW.FBatchNo COLLATE TSQL; END;"
    "CREATE TRIGGER IF NOT EXISTS tsq_balance_entry_spelling_insert AFTER INSERT ON "
    "ICStockBillEntry" TSQ_SPELLING_NOT_SEEN TSQ_NEW_SPELLING
    "CREATE TRIGGER IF NOT EXISTS tsq_balance_entry_spelling_update AFTER UPDATE OF "
    "FItemID,FBatchNo ON ICStockBillEntry" TSQ_SPELLING_NOT_SEEN TSQ_NEW_SPELLING
    "CREATE TRIGGER IF NOT EXISTS tsq_balance_entry_bill_insert AFTER INSERT ON "
    "ICStockBillEntry" TSQ_SPELT_BILL
    "CREATE TRIGGER IF NOT EXISTS tsq_balance_entry_bill_update AFTER UPDATE OF "
    "FInterID,FItemID,FBatchNo ON ICStockBillEntry" TSQ_SPELT_BILL
    "CREATE TRIGGER IF NOT EXISTS tsq_balance_openbal_spelling_insert AFTER INSERT ON "
    "ICInvBal" TSQ_SPELLING_NOT_SEEN TSQ_NEW_SPELLING
    "CREATE TRIGGER IF NOT EXISTS tsq_balance_openbal_spelling_update AFTER UPDATE OF "
    "FItemID,FBatchNo ON ICInvBal" TSQ_SPELLING_NOT_SEEN TSQ_NEW_SPELLING;

const char* const kTriggers =
    "CREATE TRIGGER IF NOT EXISTS tsq_balance_bill_insert AFTER INSERT ON ICStockBill BEGIN "
    TSQ_STALE_FROM("NEW.FDate") " END;"
    "CREATE TRIGGER IF NOT EXISTS tsq_balance_bill_update AFTER UPDATE OF "
    "FInterID,FDate,FTranType,FStatus,FCancellation ON ICStockBill BEGIN "
    TSQ_STALE_FROM("min(OLD.FDate,NEW.FDate)") " END;"
    "CREATE TRIGGER IF NOT EXISTS tsq_balance_bill_delete AFTER DELETE ON ICStockBill BEGIN "
    TSQ_STALE_FROM("OLD.FDate") " END;"
    "CREATE TRIGGER IF NOT EXISTS tsq_balance_entry_insert AFTER INSERT ON ICStockBillEntry "
    "BEGIN " TSQ_STALE_FROM("SELECT FDate FROM ICStockBill WHERE FInterID=NEW.FInterID") " END;"
    "CREATE TRIGGER IF NOT EXISTS tsq_balance_entry_update AFTER UPDATE OF "
    "FInterID,FItemID,FBatchNo,FAuxPropID,FQty,FDCStockID,FSCStockID,FKFPeriod,FKFDate "
    "ON ICStockBillEntry BEGIN "
    TSQ_STALE_FROM("SELECT min(FDate) FROM ICStockBill WHERE FInterID IN "
                   "(OLD.FInterID,NEW.FInterID)") " END;"
    "CREATE TRIGGER IF NOT EXISTS tsq_balance_entry_delete AFTER DELETE ON ICStockBillEntry "
    "BEGIN " TSQ_STALE_FROM("SELECT FDate FROM ICStockBill WHERE FInterID=OLD.FInterID") " END;"
    // The settings a report reads: bills count once audited or on saving, and from the start
    // period's first day.
    "CREATE TRIGGER IF NOT EXISTS tsq_balance_profile_insert AFTER INSERT ON t_SystemProfile "
    "WHEN upper(trim(NEW.FKey)) IN ('UPSTOCKWHENSAVE','STARTYEAR','STARTPERIOD') BEGIN "
    TSQ_ALL_STALE " END;"
    "CREATE TRIGGER IF NOT EXISTS tsq_balance_profile_update AFTER UPDATE ON t_SystemProfile "
    "WHEN upper(trim(OLD.FKey)) IN ('UPSTOCKWHENSAVE','STARTYEAR','STARTPERIOD') OR "
    "upper(trim(NEW.FKey)) IN ('UPSTOCKWHENSAVE','STARTYEAR','STARTPERIOD') BEGIN "
    TSQ_ALL_STALE " END;"
    "CREATE TRIGGER IF NOT EXISTS tsq_balance_profile_delete AFTER DELETE ON t_SystemProfile "
    "WHEN upper(trim(OLD.FKey)) IN ('UPSTOCKWHENSAVE','STARTYEAR','STARTPERIOD') BEGIN "
    TSQ_ALL_STALE " END;"
    "CREATE TRIGGER IF NOT EXISTS tsq_balance_period_insert AFTER INSERT ON t_PeriodDate BEGIN "
    TSQ_ALL_STALE " END;"
    "CREATE TRIGGER IF NOT EXISTS tsq_balance_period_update AFTER UPDATE ON t_PeriodDate BEGIN "
    TSQ_ALL_STALE " END;"
    "CREATE TRIGGER IF NOT EXISTS tsq_balance_period_delete AFTER DELETE ON t_PeriodDate BEGIN "
    TSQ_ALL_STALE " END;"
    // The stock-unit quantity of a line is its quantity over the stock unit's coefficient:
    // a material that gets lines' stock unit, loses it or changes it changes kept sums. A new
    // material without lines changes nothing.
    "CREATE TRIGGER IF NOT EXISTS tsq_balance_item_insert AFTER INSERT ON t_ICItem WHEN "
    "EXISTS(SELECT 1 FROM ICStockBillEntry WHERE FItemID=NEW.FItemID) BEGIN " TSQ_ALL_STALE
    " END;"
    "CREATE TRIGGER IF NOT EXISTS tsq_balance_item_update AFTER UPDATE OF FItemID,FStoreUnitID "
    "ON t_ICItem BEGIN " TSQ_ALL_STALE " END;"
    "CREATE TRIGGER IF NOT EXISTS tsq_balance_item_delete AFTER DELETE ON t_ICItem WHEN "
    "EXISTS(SELECT 1 FROM ICStockBillEntry WHERE FItemID=OLD.FItemID) BEGIN " TSQ_ALL_STALE
    " END;"
    "CREATE TRIGGER IF NOT EXISTS tsq_balance_unit_insert AFTER INSERT ON t_MeasureUnit BEGIN "
    TSQ_ALL_STALE " END;"
    "CREATE TRIGGER IF NOT EXISTS tsq_balance_unit_update AFTER UPDATE OF "
    "FMeasureUnitID,FCoefficient ON t_MeasureUnit BEGIN " TSQ_ALL_STALE " END;"
    "CREATE TRIGGER IF NOT EXISTS tsq_balance_unit_delete AFTER DELETE ON t_MeasureUnit BEGIN "
    TSQ_ALL_STALE " END;";

const char* const kTriggerNames[] = {
    "tsq_balance_bill_insert",
    "tsq_balance_bill_update",
    "tsq_balance_bill_delete",
    "tsq_balance_entry_insert",
    "tsq_balance_entry_update",
    "tsq_balance_entry_delete",
    "tsq_balance_profile_insert",
    "tsq_balance_profile_update",
    "tsq_balance_profile_delete",
    "tsq_balance_period_insert",
    "tsq_balance_period_update",
    "tsq_balance_period_delete",
    "tsq_balance_item_insert",
    "tsq_balance_item_update",
    "tsq_balance_item_delete",
    "tsq_balance_unit_insert",
    "tsq_balance_unit_update",
    "tsq_balance_unit_delete",
    "tsq_balance_spelling_insert",
    "tsq_balance_entry_spelling_insert",
    "tsq_balance_entry_spelling_update",
    "tsq_balance_entry_bill_insert",
    "tsq_balance_entry_bill_update",
    "tsq_balance_openbal_spelling_insert",
    "tsq_balance_openbal_spelling_update",
};

bool tableExists(sqlite3* db, const char* name) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type='table' AND name=?", -1, &st,
                         nullptr) != SQLITE_OK)
    return false;
  sqlite3_bind_text(st, 1, name, -1, SQLITE_STATIC);
  const bool found = sqlite3_step(st) == SQLITE_ROW;
  sqlite3_finalize(st);
  return found;
}

}  // namespace

void InstallBalanceSchema(sqlite3* db) {
  run(db, "SAVEPOINT tsq_balance_install");
  try {
    run(db, kTables);
    run(db, kTriggers);
    if (!tableExists(db, "t_TsqBalanceSpelling")) {
      run(db, kSpellingTables);
      run(db, kSpellingFill);
    }
    run(db, kSpellingTriggers);
    run(db, "RELEASE tsq_balance_install");
  } catch (...) {
    sqlite3_exec(db, "ROLLBACK TO tsq_balance_install; RELEASE tsq_balance_install", nullptr,
                 nullptr, nullptr);
    throw;
  }
}

void RemoveBalanceSchema(sqlite3* db) {
  std::string sql = "SAVEPOINT tsq_balance_remove;";
  for (const char* name : kTriggerNames) sql += std::string("DROP TRIGGER IF EXISTS ") + name + ";";
  sql += "DROP TABLE IF EXISTS t_TsqStockBalance; DROP TABLE IF EXISTS t_TsqStockBalanceMonth;";
  sql +=
      "DROP TABLE IF EXISTS t_TsqBalanceSpellingBill; DROP TABLE IF EXISTS t_TsqBalanceSpelling;"
      "DROP TABLE IF EXISTS t_TsqBalanceBatchSpelling;";
  sql += "RELEASE tsq_balance_remove;";
  try {
    run(db, sql.c_str());
  } catch (...) {
    sqlite3_exec(db, "ROLLBACK TO tsq_balance_remove; RELEASE tsq_balance_remove", nullptr, nullptr,
                 nullptr);
    throw;
  }
}

bool BalanceSchemaInstalled(sqlite3* db) { return tableExists(db, "t_TsqStockBalanceMonth"); }

}  // namespace tsq::balances
