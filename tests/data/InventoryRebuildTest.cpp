/*
 * Checks that RebuildInventory recomputes ICInventory from the start period's opening balances
 * plus the stock bills that count. Each fixture builds a fresh SQLite file from the demo schema
 * and the opening script. The parameterised test then adds a case's bill lines and its
 * UPSTOCKWHENSAVE setting, runs the rebuild and compares the table with the expected rows.
 * stockRows and normalised turn both sides into the same sorted text, with quantities in fixed
 * notation, so row order and number spelling do not matter. The rules tests reuse the fixture for
 * locked quantities, an empty period table and a rebuild that fails inside the caller's
 * transaction.
 */
#include <gtest/gtest.h>
#include <algorithm>

#include "DataTestSupport.h"
#include "common/TestSupport.h"
#include "db/DbError.h"
#include "db/InventoryRebuild.h"
#include "db/demo/DemoDatabase.h"

using tsq::datatest::Connection;
using tsq::datatest::FixedText;
using tsq::datatest::ToFixed;

namespace {

// One bill line. addLines writes it as a bill header plus a single entry. By default it has no
// shelf life and a NULL production date.
struct Line {
  int type;
  const char* date;
  int status;
  int cancelled;
  int item;
  const char* batch;
  int dc;
  int sc;
  // qty goes into the INSERT unquoted, so it can carry any SQL value, including a quoted text such
  // as the one the bad-quantity test uses.
  const char* qty;
  int kfPeriod = 0;
  const char* kfDate = nullptr;
};

// One parameterised case; updateOnSave is written into the IC UPSTOCKWHENSAVE setting before the
// lines are added.
struct Case {
  const char* what;
  int updateOnSave;
  std::vector<Line> lines;
  // item|stock|batch|kf period|kf date|quantity, in any order
  std::vector<const char*> expected;
};

// Opening stock of the first period: item 1 batch A in stock 10 (5), shelf-life item 2 in
// stock 10 (3, made 2024-12-01), item 1 in stock 11 with a date that a material without
// shelf-life management does not keep (2). Period 2 of 2025 is a later balance and not read.
const char* const kOpening = R"(
INSERT INTO t_SystemProfile(FCategory,FKey,FValue) VALUES('IC','StartYear','2025'),
  ('IC','StartPeriod','1'),('GL','UPSTOCKWHENSAVE','1');
INSERT INTO t_PeriodDate VALUES(2025,1,'2025-01-01 00:00:00','2025-01-31 00:00:00');
INSERT INTO t_ICItem(FItemID,FNumber,FName,FUnitID,FStoreUnitID,FISKFPeriod,FKFPeriod)
  VALUES(1,'1.01.001.001','钢板',1,1,0,0),(2,'1.011.001.001','底漆',1,1,1,365);
INSERT INTO ICInvBal(FYear,FPeriod,FItemID,FStockID,FBatchNo,FKFPeriod,FKFDate,FAuxPropID,FBegQty)
  VALUES(2025,1,1,10,'A',0,'',0,5),(2025,1,2,10,'',365,'2024-12-01',0,3),
        (2025,1,1,11,'',30,'2024-11-01',0,2),(2025,2,1,10,'A',0,'',0,100);
)";

// These are the rows the opening balance alone yields, in stockRows form; the period 2 balance of
// 100 does not appear. The stock 11 row keeps its period of 30 but loses its date.
const char* const kOpeningRows[] = {"1|10|A|0||5", "2|10||365|2024-12-01|3", "1|11||30||2"};

std::vector<const char*> withOpening(std::vector<const char*> rows,
                                     std::vector<const char*> drop = {}) {
  // Each opening row that is not listed in drop is appended. The rows are compared as QString
  // because the pointers differ. For example withOpening({"1|10|A|0||7.5"}, {"1|10|A|0||5"})
  // yields the 7.5 row plus the item 2 row and the stock 11 row.
  for (const char* opening : kOpeningRows)
    if (std::find_if(drop.begin(), drop.end(),
                     [&](const char* d) { return QString(d) == opening; }) == drop.end())
      rows.push_back(opening);
  return rows;
}

const Case kCases[] = {
    {"a receipt adds to its destination",
     0,
     {{1, "2025-02-01", 1, 0, 1, "A", 10, 0, "2.5"}},
     withOpening({"1|10|A|0||7.5"}, {"1|10|A|0||5"})},
    {"a transfer takes from the source and adds to the destination",
     0,
     {{41, "2025-02-01", 1, 0, 1, "A", 12, 10, "5"}},
     withOpening({"1|12|A|0||5"}, {"1|10|A|0||5"})},
    {"a production issue takes from the source stock only",
     0,
     {{24, "2025-02-01", 1, 0, 1, "A", 12, 10, "1"}},
     withOpening({"1|10|A|0||4"}, {"1|10|A|0||5"})},
    {"a delivery takes from its FDCStockID",
     0,
     {{21, "2025-02-01", 1, 0, 1, "A", 10, 12, "2"}},
     withOpening({"1|10|A|0||3"}, {"1|10|A|0||5"})},
    {"other issues and losses take from FDCStockID",
     0,
     {{29, "2025-02-01", 1, 0, 1, "A", 10, 0, "1"}, {43, "2025-02-02", 1, 0, 1, "A", 10, 0, "0.5"}},
     withOpening({"1|10|A|0||3.5"}, {"1|10|A|0||5"})},
    {"product, other and surplus receipts add",
     0,
     {{2, "2025-02-01", 1, 0, 1, "", 13, 0, "1"},
      {10, "2025-02-01", 1, 0, 1, "", 13, 0, "2"},
      {40, "2025-02-01", 1, 0, 1, "", 13, 0, "4"}},
     withOpening({"1|13||0||7"})},
    {"decimal sums that cancel leave no row",
     0,
     {{1, "2025-02-01", 1, 0, 1, "", 13, 0, "0.1"},
      {1, "2025-02-01", 1, 0, 1, "", 13, 0, "0.2"},
      {29, "2025-02-03", 1, 0, 1, "", 13, 0, "0.3"}},
     withOpening({})},
    {"cancelled, unaudited, early, ignored-type and empty lines do not count",
     0,
     {{1, "2025-02-01", 1, 1, 1, "A", 10, 0, "1"},
      {1, "2025-02-01", 0, 0, 1, "A", 10, 0, "1"},
      {1, "2024-12-31", 1, 0, 1, "A", 10, 0, "1"},
      {5, "2025-02-01", 1, 0, 1, "A", 10, 0, "1"},
      {28, "2025-02-01", 1, 0, 1, "A", 10, 0, "1"},
      {1, "2025-02-01", 1, 0, 1, "A", 10, 0, "0"},
      {1, "2025-02-01", 1, 0, 1, "A", 0, 0, "1"}},
     withOpening({})},
    {"when saving updates stock, unaudited bills count",
     1,
     {{1, "2025-02-01", 0, 0, 1, "A", 10, 0, "1"}, {1, "2025-02-01", 0, 1, 1, "A", 10, 0, "1"}},
     withOpening({"1|10|A|0||6"}, {"1|10|A|0||5"})},
    {"a batch in other letters or with trailing blanks is the same batch",
     0,
     {{1, "2025-02-01", 1, 0, 1, "a ", 10, 0, "1"}, {1, "2025-02-01", 1, 0, 1, "a", 10, 0, "1"}},
     withOpening({"1|10|A|0||7"}, {"1|10|A|0||5"})},
    {"shelf-life lines keep their date",
     0,
     {{1, "2025-02-01", 1, 0, 2, "", 10, 0, "1", 365, "2024-12-01 00:00:00"},
      {1, "2025-02-01", 1, 0, 2, "", 10, 0, "2", 365, "2025-01-15 00:00:00"}},
     withOpening({"2|10||365|2024-12-01|4", "2|10||365|2025-01-15|2"}, {"2|10||365|2024-12-01|3"})},
    {"an issue beyond the stock leaves a negative row; bills dated ahead count",
     0,
     {{21, "2030-01-01", 1, 0, 1, "A", 10, 0, "8"}},
     withOpening({"1|10|A|0||-3"}, {"1|10|A|0||5"})},
};

// Lets gtest name each instance by its description.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class InventoryRebuild : public testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    path_ = dir_.path("rebuild.db");
    sqlite3* db = nullptr;
    // Opening and closing a raw handle creates an empty file at the path before the Connection
    // opens it.
    sqlite3_open(path_.toUtf8().constData(), &db);
    sqlite3_close(db);
    db_ = std::make_unique<Connection>(path_);
    db_->exec(tsq::demo::DataScript("schema-sqlite.sql"));
    db_->exec(kOpening);
  }

  void addLines(const std::vector<Line>& lines) {
    // Each line gets its own bill, numbered from 1 in list order and named 'B' plus that number,
    // with entry number 1.
    int id = 0;
    for (const Line& l : lines) {
      ++id;
      db_->exec(QString("INSERT INTO ICStockBill(FInterID,FBillNo,FTranType,FDate,FStatus,"
                        "FCancellation) VALUES(%1,'B%1',%2,'%3 00:00:00',%4,%5)")
                    .arg(id)
                    .arg(l.type)
                    .arg(l.date)
                    .arg(l.status)
                    .arg(l.cancelled));
      // A null kfDate becomes SQL NULL; any other date is quoted.
      db_->exec(
          QString("INSERT INTO ICStockBillEntry(FInterID,FEntryID,FItemID,FBatchNo,FDCStockID,"
                  "FSCStockID,FQty,FKFPeriod,FKFDate) VALUES(%1,1,%2,'%3',%4,%5,%6,%7,%8)")
              .arg(id)
              .arg(l.item)
              .arg(l.batch)
              .arg(l.dc)
              .arg(l.sc)
              .arg(l.qty)
              .arg(l.kfPeriod)
              .arg(l.kfDate ? QString("'%1'").arg(l.kfDate) : QString("NULL")));
    }
  }

  // Reads every ICInventory row as item|stock|batch|period|date|quantity, with the quantity in
  // fixed notation, and sorts the list so insertion order does not count.
  QStringList stockRows() const {
    QStringList rows;
    for (const auto& r : db_->rows("SELECT FItemID,FStockID,FBatchNo,FKFPeriod,FKFDate,FQty FROM "
                                   "ICInventory"))
      rows << QString("%1|%2|%3|%4|%5|%6")
                  .arg(r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString(),
                       r[4].toString(), FixedText(ToFixed(r[5])));
    rows.sort();
    return rows;
  }

  // Expected rows get the same treatment: the sixth field, the quantity, goes through the same
  // fixed conversion, so "7.5" matches however the database spells it.
  static QStringList normalised(const std::vector<const char*>& rows) {
    QStringList list;
    for (const char* row : rows) {
      QStringList parts = QString(row).split('|');
      parts[5] = FixedText(ToFixed(parts[5]));
      list << parts.join('|');
    }
    list.sort();
    return list;
  }

  tsq::test::ScratchDir dir_;
  QString path_;
  std::unique_ptr<Connection> db_;
};

TEST_P(InventoryRebuild, StockFollowsTheBillsThatCount) {
  const Case& c = GetParam();
  // The case's setting is stored in category IC, next to the settings from the opening script.
  db_->exec(QString("INSERT INTO t_SystemProfile(FCategory,FKey,FValue) VALUES('IC',"
                    "'UPSTOCKWHENSAVE','%1')")
                .arg(c.updateOnSave));
  addLines(c.lines);
  tsq::RebuildInventory(db_->handle());
  EXPECT_EQ(stockRows(), normalised(c.expected)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Data, InventoryRebuild, testing::ValuesIn(kCases));

using InventoryRebuildRules = InventoryRebuild;

// The first rebuild writes the opening rows. The lock then set on item 1 in stock 10 must survive
// the second rebuild, and the rows must equal the opening rows once, not twice.
TEST_F(InventoryRebuildRules, LockedQuantitiesStayAndRowsAreReplacedNotAdded) {
  tsq::RebuildInventory(db_->handle());
  db_->exec("UPDATE ICInventory SET FQtyLock=2 WHERE FItemID=1 AND FStockID=10");
  tsq::RebuildInventory(db_->handle());
  EXPECT_EQ(stockRows(), normalised(withOpening({})));
  EXPECT_EQ(db_->number("SELECT FQtyLock FROM ICInventory WHERE FItemID=1 AND FStockID=10"), 2);
}

// With t_PeriodDate empty there is no start date, so a bill dated 1999 still adds 1 to the opening
// 5.
TEST_F(InventoryRebuildRules, WithoutAStartPeriodEveryBillCounts) {
  db_->exec("DELETE FROM t_PeriodDate");
  addLines({{1, "1999-05-01", 1, 0, 1, "A", 10, 0, "1"}});
  tsq::RebuildInventory(db_->handle());
  EXPECT_EQ(stockRows(), normalised(withOpening({"1|10|A|0||6"}, {"1|10|A|0||5"})));
}

// The text 'zwölf' reaches FQty, and the rebuild must throw a DbError whose message names it. The
// rebuild runs inside a transaction the test opened. Afterwards that transaction can still be
// committed, and the stock equals what the first rebuild left.
TEST_F(InventoryRebuildRules, ABadQuantityFailsAndLeavesTheStockAsItWas) {
  tsq::RebuildInventory(db_->handle());
  const QStringList before = stockRows();
  addLines({{1, "2025-02-01", 1, 0, 1, "A", 10, 0, "'zwölf'"}});
  db_->exec("BEGIN");
  try {
    tsq::RebuildInventory(db_->handle());
    ADD_FAILURE() << "no error";
  } catch (const tsq::DbError& error) {
    EXPECT_TRUE(error.message().contains("zwölf")) << error.message().toStdString();
  }
  // The caller's transaction is still open and usable.
  db_->exec("COMMIT");
  EXPECT_EQ(stockRows(), before);
}

}  // namespace
