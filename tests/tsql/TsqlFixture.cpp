/*
 * Builds the scratch SQLite database the T-SQL tests run against, plus helpers that format
 * results. The Fixture* functions hold the raw rows as static vectors; fill writes the schema file
 * and fixed master rows, then turns those vectors into INSERT statements, so tests can compute
 * expected values from the same data. The constructor runs this on a raw sqlite3 handle inside one
 * transaction, closes it, and only then opens the application connection on the file.
 */
#include "TsqlFixture.h"

#include <sqlite3.h>
#include <QFile>
#include <QSet>
#include <stdexcept>

#include "base/Variant.h"
#include "db/sqlite/SqliteDialect.h"
#include "db/tsql/CsvWriter.h"

namespace tsq::test {

// Built once on first call and returned by reference. Lines sharing an interId form one bill whose
// head (tran type, date, status, cancelled) is taken from the first line with that id, so bill
// 100's three lines carry identical head fields.
const std::vector<BillLine>& FixtureBills() {
  static const std::vector<BillLine> bills = {
      // receipts up to the cut-off 2024-01-05; the batch 'b1 ' is the batch 'B1' to SQL Server
      {100, 1, "2024-01-05 00:00:00", 1, 0, 1, "B1", 10, 0, 10.1, nullptr, 0, 0, nullptr},
      {100, 1, "2024-01-05 00:00:00", 1, 0, 2, "", 10, 0, 0.1, "2023-12-01 00:00:00", 180, 0,
       "2024-05-29 00:00:00"},
      {100, 1, "2024-01-05 00:00:00", 1, 0, 1, "b1 ", 10, 0, 0.2, nullptr, 0, 5, nullptr},
      // the day after the cut-off: out of the dated query
      {101, 1, "2024-01-06 00:00:00", 1, 0, 1, "B1", 11, 0, 5, nullptr, 0, 0, nullptr},
      // a delivery late on the cut-off day: in; it takes material 2 at stock 10 to exactly 0
      {102, 21, "2024-01-05 15:00:00", 1, 0, 2, "", 10, 0, 0.3, "2023-12-01 00:00:00", 180, 0,
       "2024-05-29 00:00:00"},
      // transfer 10 -> 11
      {103, 41, "2024-01-03 00:00:00", 1, 0, 1, "B1", 11, 10, 2.5, nullptr, 0, 0, nullptr},
      // production issue from the source stock
      {104, 24, "2024-01-04 00:00:00", 1, 0, 3, "", 0, 11, 1, nullptr, 0, 0, nullptr},
      // not audited, cancelled, before the start date: never counted
      {105, 1, "2024-01-04 00:00:00", 0, 0, 3, "", 10, 0, 100, nullptr, 0, 0, nullptr},
      {106, 1, "2024-01-04 00:00:00", 1, 1, 3, "", 10, 0, 50, nullptr, 0, 0, nullptr},
      {107, 10, "2023-12-31 00:00:00", 1, 0, 3, "", 10, 0, 7, nullptr, 0, 0, nullptr},
      // an expired receipt of material 3 (expiry before the cut-off)
      {108, 1, "2024-01-02 00:00:00", 1, 0, 3, "", 10, 0, 3, nullptr, 0, 0, "2024-01-03 00:00:00"},
  };
  return bills;
}

// Empty texts here are inserted as '' rather than NULL, because q turns only nullptr into NULL.
const std::vector<OpeningLine>& FixtureOpening() {
  static const std::vector<OpeningLine> lines = {
      {2024, 1, 2, 10, "", "2023-12-01", 180, 0, 0.2},
      {2024, 1, 3, 11, "", "", 0, 0, 4},
      {2024, 2, 3, 11, "", "", 0, 0, 99},  // a later period: not the opening balance
  };
  return lines;
}

// purchase picks POOrder or SEOrder and a checker of 0 is inserted as NULL; each interId appears
// once, so each line gets its own head.
const std::vector<OrderLine>& FixtureOrders() {
  static const std::vector<OrderLine> lines = {
      {true, 200, "2024-01-02 00:00:00", 1, 0, 1, 1, 0, 8, 3},
      {true, 201, "2024-01-02 00:00:00", 3, 0, 1, 1, 0, 9, 0},  // closed
      {true, 202, "2024-01-02 00:00:00", 1, 1, 1, 1, 0, 9, 0},  // cancelled
      {false, 300, "2024-01-03 00:00:00", 1, 0, 1, 1, 0, 4, 1.5},
      {false, 301, "2024-01-03 00:00:00", 1, 0, 1, 3, 0, 0.3, 0.1},
  };
  return lines;
}

const std::vector<InventoryLine>& FixtureInventory() {
  static const std::vector<InventoryLine> lines = {{1, 10, "B1", 0, 7.6},
                                                   {1, 11, "B1", 0, 7.5},
                                                   {1, 10, "B1", 5, 0.2},
                                                   {3, 11, "", 0, 3},
                                                   {2, 10, "", 0, 0}};
  return lines;
}

// Item 1's store unit is unit 2, whose coefficient in t_MeasureUnit is 12; items 2 to 4 have store
// units of coefficient 1, hence 12 for item 1 and 1 for any other id.
double StoreCoefficient(int itemId) { return itemId == 1 ? 12 : 1; }

namespace {

// Runs every statement in sql through sqlite3_exec; on failure the engine's message is copied
// before sqlite3_free releases it, and a std::runtime_error prefixed "fixture: " is thrown.
void exec(sqlite3* db, const QString& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error ? error : "unknown error";
    sqlite3_free(error);
    throw std::runtime_error("fixture: " + message);
  }
}

// Renders a C string as a SQL literal: nullptr becomes NULL and single quotes are doubled, so O'K
// becomes 'O''K'.
QString q(const char* text) {
  if (!text) return QStringLiteral("NULL");
  return QLatin1Char('\'') + QString::fromUtf8(text).replace('\'', QLatin1String("''")) +
         QLatin1Char('\'');
}

// Order matters: schema, then master rows, then bill heads before their entries; the first failing
// statement throws out of fill.
void fill(sqlite3* db) {
  QFile schema(QStringLiteral(TSQ_DATA_DIR "/schema-sqlite.sql"));
  if (!schema.open(QIODevice::ReadOnly)) throw std::runtime_error("fixture: no schema file");
  exec(db, QString::fromUtf8(schema.readAll()));
  exec(db, QStringLiteral(
               "INSERT INTO t_MeasureUnit (FMeasureUnitID, FItemID, FNumber, FName, FCoefficient) "
               "VALUES (1, 1, 'pcs', '个', 1), (2, 2, 'box', '箱', 12), (3, 3, 'kg', '千克', 1);"
               "INSERT INTO t_ICItem (FItemID, FNumber, FName, FModel, FNote, FUnitID, "
               "FStoreUnitID, FISKFPeriod, FKFPeriod, FQtyDecimal) VALUES "
               "(1, '1.01.001', '螺丝', 'M6', NULL, 1, 2, 0, 0, 2),"
               "(2, '1.01.002', '螺母', NULL, 'n', 1, 1, 1, 180, 2),"
               "(3, '1.02.001', 'Bolt', 'abc', NULL, 3, 3, 0, 0, 3),"
               "(4, '1.02.002', 'Idle', NULL, NULL, 3, 3, 0, 0, 0);"
               "INSERT INTO t_Stock (FItemID, FNumber, FName, FTypeID) VALUES "
               "(10, '01', '原料仓', 500), (11, '02', '成品仓', 500), (12, '03', '虚仓', 502);"
               "INSERT INTO t_StockPlace (FSPID, FNumber, FName) VALUES (0, '0', '无');"
               "INSERT INTO t_AuxItem (FItemID, FNumber, FName) VALUES (5, '01', '红');"));
  // interIds whose head row is already inserted; FBillNo is 'B' followed by the id, e.g. B100.
  QSet<int> heads;
  for (const BillLine& b : FixtureBills()) {
    if (!heads.contains(b.interId)) {
      heads.insert(b.interId);
      exec(db, QStringLiteral("INSERT INTO ICStockBill (FInterID, FBillNo, FTranType, FDate, "
                              "FStatus, FCancellation) VALUES (%1, 'B%1', %2, %3, %4, %5)")
                   .arg(b.interId)
                   .arg(b.tranType)
                   .arg(q(b.date))
                   .arg(b.status)
                   .arg(b.cancelled));
    }
    // FEntryID is counted in SQL as the head's existing entries plus one, so bill 100's lines get
    // 1, 2 and 3 in list order. Quantities use 17 significant digits so each double reads back as
    // the same value, e.g. 0.1 is written 0.10000000000000001.
    exec(db, QStringLiteral("INSERT INTO ICStockBillEntry (FInterID, FEntryID, FItemID, FBatchNo, "
                            "FDCStockID, FSCStockID, FQty, FKFDate, FKFPeriod, FAuxPropID, "
                            "FPeriodDate) VALUES (%1, (SELECT count(*) + 1 FROM ICStockBillEntry "
                            "WHERE FInterID = %1), %2, %3, %4, %5, %6, %7, %8, %9, %10)")
                 .arg(b.interId)
                 .arg(b.itemId)
                 .arg(q(b.batch))
                 .arg(b.dcStock)
                 .arg(b.scStock)
                 .arg(b.qty, 0, 'g', 17)
                 .arg(q(b.kfDate))
                 .arg(b.kfPeriod)
                 .arg(b.auxId)
                 .arg(q(b.periodDate)));
  }
  for (const OpeningLine& o : FixtureOpening())
    exec(db, QStringLiteral("INSERT INTO ICInvBal (FYear, FPeriod, FItemID, FStockID, FBatchNo, "
                            "FKFDate, FKFPeriod, FAuxPropID, FBegQty) VALUES "
                            "(%1, %2, %3, %4, %5, %6, %7, %8, %9)")
                 .arg(o.year)
                 .arg(o.period)
                 .arg(o.itemId)
                 .arg(o.stockId)
                 .arg(q(o.batch))
                 .arg(q(o.kfDate))
                 .arg(o.kfPeriod)
                 .arg(o.auxId)
                 .arg(o.qty, 0, 'g', 17));
  // Entry numbers run across all orders, purchase and sales alike, so the five lines get 1 to 5 in
  // list order rather than restarting per head.
  int entry = 0;
  for (const OrderLine& o : FixtureOrders()) {
    QString head = o.purchase ? "POOrder" : "SEOrder";
    exec(db, QStringLiteral("INSERT INTO %1 (FInterID, FBillNo, FDate, FStatus, FCancellation, "
                            "FCheckerID) VALUES (%2, 'O%2', %3, %4, %5, %6);"
                            "INSERT INTO %1Entry (FInterID, FEntryID, FItemID, FAuxPropID, FQty, "
                            "FStockQty) VALUES (%2, %7, %8, %9, %10, %11)")
                 .arg(head)
                 .arg(o.interId)
                 .arg(q(o.date))
                 .arg(o.status)
                 .arg(o.cancelled)
                 .arg(o.checker ? QString::number(o.checker) : QStringLiteral("NULL"))
                 .arg(++entry)
                 .arg(o.itemId)
                 .arg(o.auxId)
                 .arg(o.qty, 0, 'g', 17)
                 .arg(o.stockQty, 0, 'g', 17));
  }
  for (const InventoryLine& i : FixtureInventory())
    exec(db, QStringLiteral("INSERT INTO ICInventory (FItemID, FStockID, FBatchNo, FAuxPropID, "
                            "FQty) VALUES (%1, %2, %3, %4, %5)")
                 .arg(i.itemId)
                 .arg(i.stockId)
                 .arg(q(i.batch))
                 .arg(i.auxId)
                 .arg(i.qty, 0, 'g', 17));
}

}  // namespace

// path_ is built from dir_, which works only because dir_ is declared first in the class and so is
// constructed first. The dialect is registered on the raw handle before the schema runs, since its
// text columns use that dialect's collation; a failure while filling closes the handle and
// rethrows.
TsqlFixture::TsqlFixture() : path_(dir_.path(QStringLiteral("fixture.db"))) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path_.toUtf8().constData(), &db) != SQLITE_OK)
    throw std::runtime_error("fixture: cannot create the database");
  RegisterTsqlDialect(db);
  try {
    exec(db, QStringLiteral("BEGIN"));
    fill(db);
    exec(db, QStringLiteral("COMMIT"));
  } catch (...) {
    sqlite3_close(db);
    throw;
  }
  sqlite3_close(db);
  connection_ = AppConnection::OpenSqlite(path_);
}

// A null record set gives the single row <no record set>, so an expectation fails with a readable
// value instead of a crash. A row with k 1 and a NULL text reads 1|NULL.
QStringList Rows(const RecordsetPtr& recordset) {
  QStringList rows;
  if (!recordset) return {QStringLiteral("<no record set>")};
  for (int r = 0; r < recordset->RecordCount(); ++r) {
    QStringList values;
    for (int c = 0; c < recordset->FieldCount(); ++c) {
      QVariant v = recordset->ValueAt(r, c);
      values << (IsNull(v) ? QStringLiteral("NULL") : tsql::ValueText(v));
    }
    rows << values.join('|');
  }
  return rows;
}

// No CR LF follows the last line; an empty list gives an empty string.
QString Crlf(const QStringList& lines) { return lines.join(QStringLiteral("\r\n")); }

}  // namespace tsq::test
