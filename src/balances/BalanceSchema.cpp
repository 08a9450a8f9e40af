#include "balances/BalanceSchema.h"

#include <sqlite3.h>
#include <QString>
#include <string>

#include "balances/BalanceSpelling.h"
#include "balances/BalanceSql.h"

namespace tsq::balances {

namespace {

void run(sqlite3* db, const char* sql) { RunBalanceSql(db, QString::fromUtf8(sql)); }

// The day after the last valid month end: a write dated before it touches a kept month. One
// look-up in the index of the valid months, so that a write after every kept month (today's
// bills, the usual case) does nothing more than ask it.
#define TSQ_KEPT_END "(SELECT max(FNextDay) FROM t_TsqStockBalanceMonth WHERE FValid=1)"
// Every valid month end whose bills include a bill dated `date` goes stale (the bills of a month
// end are those dated before the day after it, compared as the report compares them).
#define TSQ_STALE_FROM(date) \
  "UPDATE t_TsqStockBalanceMonth SET FValid=0 WHERE FValid=1 AND FNextDay>(" date ");"
#define TSQ_ALL_STALE "UPDATE t_TsqStockBalanceMonth SET FValid=0 WHERE FValid=1;"
// A trigger that marks the months from `date` on, run only when `date` lies in a kept month.
#define TSQ_STALE_WHEN(date) " WHEN (" date ")<" TSQ_KEPT_END " BEGIN " TSQ_STALE_FROM(date) " END"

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
CREATE INDEX IF NOT EXISTS ix_TsqStockBalanceMonth_Valid ON t_TsqStockBalanceMonth (FNextDay)
  WHERE FValid=1;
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

// The spellings of a material's batch numbers, byte for byte, that the bill lines held when the
// months were last built, each with the date of the first bill holding it (BalanceSpelling.h);
// the batch numbers among them (and the opening balances') that the database counts as one in
// more than one spelling, in the order they were found; and the bills holding a line of one of
// those.
const char* const kSpellingTables = R"(
CREATE TABLE IF NOT EXISTS t_TsqBalanceBatchSpelling (
  FItemID int NOT NULL,
  FBatchNo varchar(200) COLLATE BINARY NOT NULL,
  FFirstDay datetime NOT NULL,
  PRIMARY KEY (FItemID, FBatchNo)
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS ix_TsqBalanceBatchSpelling_Folded ON t_TsqBalanceBatchSpelling
  (FItemID, FBatchNo COLLATE TSQL, FFirstDay);
CREATE TABLE IF NOT EXISTS t_TsqBalanceSpelling (
  FItemID int NOT NULL,
  FBatchNo varchar(200) COLLATE TSQL NOT NULL,
  FSeq int NOT NULL,
  PRIMARY KEY (FItemID, FBatchNo)
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS ix_TsqBalanceSpelling_Seq ON t_TsqBalanceSpelling (FSeq);
CREATE TABLE IF NOT EXISTS t_TsqBalanceSpellingBill (
  FInterID int NOT NULL PRIMARY KEY
) WITHOUT ROWID;
)";

// A line or an opening balance that writes a batch number in another spelling than
// the one the last build saw, of a batch not listed yet, while a kept month holds a line of that
// batch: every month from the batch's first bill on goes stale, and the next rebuild lists it.
// A write asks one index: whether the batch was seen in another spelling.
#define TSQ_FIRST_DAY                                                                   \
  "SELECT min(FFirstDay) FROM t_TsqBalanceBatchSpelling WHERE FItemID=NEW.FItemID AND " \
  "FBatchNo=NEW.FBatchNo COLLATE TSQL"
#define TSQ_OTHER_SPELLING                                                                 \
  "EXISTS(SELECT 1 FROM t_TsqBalanceBatchSpelling WHERE FItemID=NEW.FItemID AND "          \
  "FBatchNo=NEW.FBatchNo COLLATE TSQL AND FBatchNo<>NEW.FBatchNo COLLATE BINARY) AND NOT " \
  "EXISTS(SELECT 1 FROM t_TsqBalanceSpelling WHERE FItemID=NEW.FItemID AND "               \
  "FBatchNo=NEW.FBatchNo)"
#define TSQ_SPELLING_DUE "(" TSQ_OTHER_SPELLING " AND (" TSQ_FIRST_DAY ")<" TSQ_KEPT_END ")"
#define TSQ_STALE_FROM_SPELLING                                                            \
  "UPDATE t_TsqStockBalanceMonth SET FValid=0 WHERE FValid=1 AND FNextDay>(" TSQ_FIRST_DAY \
  ") AND " TSQ_OTHER_SPELLING ";"
#define TSQ_NEW_SPELLING " WHEN " TSQ_SPELLING_DUE " BEGIN " TSQ_STALE_FROM_SPELLING " END"

// The date of a line's bill; of the earlier of its two bills when a change moves it.
#define TSQ_LINE_DATE "SELECT FDate FROM ICStockBill WHERE FInterID=NEW.FInterID"
#define TSQ_MOVED_LINE_DATE                                                            \
  "CASE WHEN OLD.FInterID=NEW.FInterID THEN (SELECT FDate FROM ICStockBill WHERE "     \
  "FInterID=NEW.FInterID) ELSE (SELECT min(FDate) FROM ICStockBill WHERE FInterID IN " \
  "(OLD.FInterID,NEW.FInterID)) END"
// A line's triggers: one per write, asking its date first and its spelling only when the date
// touches no kept month (and, of a change, only when the batch number or material changed).
#define TSQ_LINE_TRIGGER(date, spelling)                                            \
  " WHEN (" date ")<" TSQ_KEPT_END " OR (" spelling ") BEGIN " TSQ_STALE_FROM(date) \
      TSQ_STALE_FROM_SPELLING " END"

struct Trigger {
  const char* name;
  const char* sql;  // as SQLite keeps it: no IF NOT EXISTS, no closing semicolon
};

const Trigger kTriggers[] = {
    {"tsq_balance_bill_insert",
     "CREATE TRIGGER tsq_balance_bill_insert AFTER INSERT ON ICStockBill" TSQ_STALE_WHEN(
         "NEW.FDate")},
    {"tsq_balance_bill_update",
     "CREATE TRIGGER tsq_balance_bill_update AFTER UPDATE OF "
     "FInterID,FDate,FTranType,FStatus,FCancellation ON ICStockBill" TSQ_STALE_WHEN(
         "min(OLD.FDate,NEW.FDate)")},
    {"tsq_balance_bill_delete",
     "CREATE TRIGGER tsq_balance_bill_delete AFTER DELETE ON ICStockBill" TSQ_STALE_WHEN(
         "OLD.FDate")},
    {"tsq_balance_entry_insert",
     "CREATE TRIGGER tsq_balance_entry_insert AFTER INSERT ON ICStockBillEntry" TSQ_LINE_TRIGGER(
         TSQ_LINE_DATE, TSQ_SPELLING_DUE)},
    {"tsq_balance_entry_update",
     "CREATE TRIGGER tsq_balance_entry_update AFTER UPDATE OF "
     "FInterID,FItemID,FBatchNo,FAuxPropID,FQty,FDCStockID,FSCStockID,FKFPeriod,FKFDate "
     "ON ICStockBillEntry" TSQ_LINE_TRIGGER(
         TSQ_MOVED_LINE_DATE,
         "(OLD.FItemID<>NEW.FItemID OR OLD.FBatchNo<>NEW.FBatchNo COLLATE "
         "BINARY) AND " TSQ_SPELLING_DUE)},
    {"tsq_balance_entry_delete",
     "CREATE TRIGGER tsq_balance_entry_delete AFTER DELETE ON ICStockBillEntry" TSQ_STALE_WHEN(
         "SELECT FDate FROM ICStockBill WHERE FInterID=OLD.FInterID")},
    // The settings a report reads: bills count once audited or on saving, and from the start
    // period's first day.
    {"tsq_balance_profile_insert",
     "CREATE TRIGGER tsq_balance_profile_insert AFTER INSERT ON t_SystemProfile "
     "WHEN upper(trim(NEW.FKey)) IN ('UPSTOCKWHENSAVE','STARTYEAR','STARTPERIOD') "
     "BEGIN " TSQ_ALL_STALE " END"},
    {"tsq_balance_profile_update",
     "CREATE TRIGGER tsq_balance_profile_update AFTER UPDATE ON t_SystemProfile "
     "WHEN upper(trim(OLD.FKey)) IN ('UPSTOCKWHENSAVE','STARTYEAR','STARTPERIOD') OR "
     "upper(trim(NEW.FKey)) IN ('UPSTOCKWHENSAVE','STARTYEAR','STARTPERIOD') BEGIN " TSQ_ALL_STALE
     " END"},
    {"tsq_balance_profile_delete",
     "CREATE TRIGGER tsq_balance_profile_delete AFTER DELETE ON t_SystemProfile "
     "WHEN upper(trim(OLD.FKey)) IN ('UPSTOCKWHENSAVE','STARTYEAR','STARTPERIOD') "
     "BEGIN " TSQ_ALL_STALE " END"},
    {"tsq_balance_period_insert",
     "CREATE TRIGGER tsq_balance_period_insert AFTER INSERT ON t_PeriodDate BEGIN " TSQ_ALL_STALE
     " END"},
    {"tsq_balance_period_update",
     "CREATE TRIGGER tsq_balance_period_update AFTER UPDATE ON t_PeriodDate BEGIN " TSQ_ALL_STALE
     " END"},
    {"tsq_balance_period_delete",
     "CREATE TRIGGER tsq_balance_period_delete AFTER DELETE ON t_PeriodDate BEGIN " TSQ_ALL_STALE
     " END"},
    // The stock-unit quantity of a line is its quantity over the stock unit's coefficient:
    // a material that gets lines' stock unit, loses it or changes it changes kept sums. A new
    // material without lines changes nothing.
    {"tsq_balance_item_insert",
     "CREATE TRIGGER tsq_balance_item_insert AFTER INSERT ON t_ICItem WHEN "
     "EXISTS(SELECT 1 FROM ICStockBillEntry WHERE FItemID=NEW.FItemID) BEGIN " TSQ_ALL_STALE
     " END"},
    {"tsq_balance_item_update",
     "CREATE TRIGGER tsq_balance_item_update AFTER UPDATE OF FItemID,FStoreUnitID "
     "ON t_ICItem BEGIN " TSQ_ALL_STALE " END"},
    {"tsq_balance_item_delete",
     "CREATE TRIGGER tsq_balance_item_delete AFTER DELETE ON t_ICItem WHEN "
     "EXISTS(SELECT 1 FROM ICStockBillEntry WHERE FItemID=OLD.FItemID) BEGIN " TSQ_ALL_STALE
     " END"},
    {"tsq_balance_unit_insert",
     "CREATE TRIGGER tsq_balance_unit_insert AFTER INSERT ON t_MeasureUnit BEGIN " TSQ_ALL_STALE
     " END"},
    {"tsq_balance_unit_update",
     "CREATE TRIGGER tsq_balance_unit_update AFTER UPDATE OF "
     "FMeasureUnitID,FCoefficient ON t_MeasureUnit BEGIN " TSQ_ALL_STALE " END"},
    {"tsq_balance_unit_delete",
     "CREATE TRIGGER tsq_balance_unit_delete AFTER DELETE ON t_MeasureUnit BEGIN " TSQ_ALL_STALE
     " END"},
    // Batch numbers in another spelling in the opening balances.
    {"tsq_balance_openbal_spelling_insert",
     "CREATE TRIGGER tsq_balance_openbal_spelling_insert AFTER INSERT ON "
     "ICInvBal" TSQ_NEW_SPELLING},
    {"tsq_balance_openbal_spelling_update",
     "CREATE TRIGGER tsq_balance_openbal_spelling_update AFTER UPDATE OF FItemID,FBatchNo ON "
     "ICInvBal" TSQ_NEW_SPELLING},
    // A listed batch puts every bill holding a line of it on the bill list (the rebuild lists
    // batches; no write of a bill or a line runs this).
    {"tsq_balance_spelling_insert",
     "CREATE TRIGGER tsq_balance_spelling_insert AFTER INSERT ON t_TsqBalanceSpelling "
     "BEGIN INSERT OR IGNORE INTO t_TsqBalanceSpellingBill(FInterID) SELECT FInterID FROM "
     "ICStockBillEntry WHERE FItemID=NEW.FItemID AND FBatchNo=NEW.FBatchNo COLLATE TSQL; END"},
};

// Triggers of earlier versions: a line of a listed batch put its bill on the bill list as it
// was written, and a line's spelling had triggers of its own.
const char* const kRetiredTriggers[] = {
    "tsq_balance_entry_bill_insert",
    "tsq_balance_entry_bill_update",
    "tsq_balance_entry_spelling_insert",
    "tsq_balance_entry_spelling_update",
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

// The text SQLite keeps of a trigger; empty when there is none.
std::string triggerText(sqlite3* db, const char* name) {
  sqlite3_stmt* st = nullptr;
  std::string text;
  if (sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_master WHERE type='trigger' AND name=?", -1,
                         &st, nullptr) != SQLITE_OK)
    return text;
  sqlite3_bind_text(st, 1, name, -1, SQLITE_STATIC);
  if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
    text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  sqlite3_finalize(st);
  return text;
}

// Whether the spelling table is the one of an earlier version (no first day): those versions
// listed every spelling as it was written.
bool spellingTableOfEarlierVersion(sqlite3* db) {
  if (!tableExists(db, "t_TsqBalanceBatchSpelling")) return false;
  sqlite3_stmt* st = nullptr;
  const bool current = sqlite3_prepare_v2(db, "SELECT FFirstDay FROM t_TsqBalanceBatchSpelling", -1,
                                          &st, nullptr) == SQLITE_OK;
  sqlite3_finalize(st);
  return !current;
}

bool anyMonthKept(sqlite3* db) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT 1 FROM t_TsqStockBalanceMonth LIMIT 1", -1, &st, nullptr) !=
      SQLITE_OK)
    return false;
  const bool any = sqlite3_step(st) == SQLITE_ROW;
  sqlite3_finalize(st);
  return any;
}

}  // namespace

void InstallBalanceSchema(sqlite3* db) {
  run(db, "SAVEPOINT tsq_balance_install");
  try {
    run(db, kTables);
    const bool earlier = spellingTableOfEarlierVersion(db);
    const bool fresh = earlier || !tableExists(db, "t_TsqBalanceBatchSpelling");
    if (earlier) run(db, "DROP TABLE t_TsqBalanceBatchSpelling");
    run(db, kSpellingTables);
    for (const char* name : kRetiredTriggers)
      run(db, (std::string("DROP TRIGGER IF EXISTS ") + name).c_str());
    // A trigger of another text (an earlier version's) is replaced.
    for (const Trigger& t : kTriggers) {
      if (triggerText(db, t.name) == t.sql) continue;
      run(db, (std::string("DROP TRIGGER IF EXISTS ") + t.name).c_str());
      run(db, t.sql);
    }
    // Months kept without the spellings of their lines (by an earlier version): the spellings
    // are noted now, as a build would have; a database without months gets them when built.
    if (fresh && anyMonthKept(db)) NoteBatchSpellings(db, QString());
    run(db, "RELEASE tsq_balance_install");
  } catch (...) {
    sqlite3_exec(db, "ROLLBACK TO tsq_balance_install; RELEASE tsq_balance_install", nullptr,
                 nullptr, nullptr);
    throw;
  }
}

void RemoveBalanceSchema(sqlite3* db) {
  std::string sql = "SAVEPOINT tsq_balance_remove;";
  for (const Trigger& t : kTriggers) sql += std::string("DROP TRIGGER IF EXISTS ") + t.name + ";";
  for (const char* name : kRetiredTriggers)
    sql += std::string("DROP TRIGGER IF EXISTS ") + name + ";";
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
