// A recalculation that fails part-way leaves the current stock as it was: the old table or
// the new one, never a mix. Failures are injected with triggers at each step of the rebuild.
#include <gtest/gtest.h>

#include "DataTestSupport.h"
#include "common/TestSupport.h"
#include "db/DbError.h"
#include "db/InventoryRebuild.h"
#include "db/demo/DemoDatabase.h"

namespace {

using tsq::datatest::Connection;
using tsq::datatest::FixedText;
using tsq::datatest::ToFixed;

// Three materials in stock 10 at the start; afterwards bills that empty item 1, add to item 3
// and bring item 4 in, so that the new table differs from the old one in every way a row can.
const char* const kSetup = R"(
INSERT INTO t_SystemProfile(FCategory,FKey,FValue) VALUES('IC','StartYear','2025'),
  ('IC','StartPeriod','1'),('IC','UPSTOCKWHENSAVE','0');
INSERT INTO t_PeriodDate VALUES(2025,1,'2025-01-01 00:00:00','2025-01-31 00:00:00');
INSERT INTO t_ICItem(FItemID,FNumber,FName,FUnitID,FStoreUnitID) VALUES
  (1,'1.01','甲',1,1),(2,'1.011','乙',1,1),(3,'1.0111','丙',1,1),(4,'1.1','丁',1,1);
INSERT INTO ICInvBal(FYear,FPeriod,FItemID,FStockID,FBatchNo,FKFPeriod,FKFDate,FAuxPropID,FBegQty)
  VALUES(2025,1,1,10,'',0,'',0,0.1),(2025,1,2,10,'B ',0,'',0,7),(2025,1,3,10,'',0,'',0,0.001);
)";

const char* const kLaterBills = R"(
INSERT INTO ICStockBill(FInterID,FBillNo,FTranType,FDate,FStatus) VALUES
  (1,'OUT1',21,'2025-02-01 00:00:00',1),(2,'IN1',1,'2025-02-02 00:00:00',1);
INSERT INTO ICStockBillEntry(FInterID,FEntryID,FItemID,FBatchNo,FDCStockID,FQty) VALUES
  (1,1,1,'',10,0.1),(2,1,3,'',10,2.5),(2,2,4,'',10,2);
)";

struct Case {
  const char* what;
  const char* trigger;
  bool rollsBackEverything;  // SQLite ends the whole transaction, the caller's too
};

const Case kCases[] = {
    {"right after the old rows are gone",
     "CREATE TRIGGER inject BEFORE INSERT ON ICInventory BEGIN "
     "SELECT RAISE(ABORT,'injected failure'); END",
     false},
    {"half way through the new rows",
     "CREATE TRIGGER inject BEFORE INSERT ON ICInventory WHEN NEW.FItemID=3 BEGIN "
     "SELECT RAISE(ABORT,'injected failure'); END",
     false},
    {"half way through the delete, keeping what the statement did",
     "CREATE TRIGGER inject BEFORE DELETE ON ICInventory WHEN OLD.FItemID=2 BEGIN "
     "SELECT RAISE(FAIL,'injected failure'); END",
     false},
    {"with SQLite rolling the whole transaction back",
     "CREATE TRIGGER inject BEFORE INSERT ON ICInventory WHEN NEW.FItemID=3 BEGIN "
     "SELECT RAISE(ROLLBACK,'injected failure'); END",
     true},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class RebuildFailure : public testing::TestWithParam<std::tuple<Case, bool>> {
 protected:
  void SetUp() override {
    const QString path = dir_.path("rebuild.db");
    sqlite3* created = nullptr;
    sqlite3_open(path.toUtf8().constData(), &created);
    sqlite3_close(created);
    db_ = std::make_unique<Connection>(path);
    db_->exec(tsq::demo::DataScript("schema-sqlite.sql"));
    db_->exec(kSetup);
    tsq::RebuildInventory(db_->handle());
    db_->exec("UPDATE ICInventory SET FQtyLock=1 WHERE FItemID=2");
    old_ = stockRows();
    db_->exec(kLaterBills);
  }

  QStringList stockRows() const {
    QStringList rows;
    for (const auto& r :
         db_->rows("SELECT FItemID,FStockID,FBatchNo,FQty,FQtyLock FROM ICInventory"))
      rows << QString("%1|%2|%3|%4|%5")
                  .arg(r[0].toString(), r[1].toString(), r[2].toString(), FixedText(ToFixed(r[3])),
                       FixedText(ToFixed(r[4])));
    rows.sort();
    return rows;
  }

  tsq::test::ScratchDir dir_;
  std::unique_ptr<Connection> db_;
  QStringList old_;
};

TEST_P(RebuildFailure, LeavesTheOldStockWhole) {
  const auto& [c, inCallersTransaction] = GetParam();
  ASSERT_EQ(old_,
            QStringList({"1|10||0.1000000000|0.0000000000", "2|10|B |7.0000000000|1.0000000000",
                         "3|10||0.0010000000|0.0000000000"}));
  db_->exec(c.trigger);
  if (inCallersTransaction) {
    db_->exec("BEGIN");
    db_->exec("UPDATE t_ICItem SET FName='已改' WHERE FItemID=4");
  }
  try {
    tsq::RebuildInventory(db_->handle());
    ADD_FAILURE() << "the injected failure was not reported";
  } catch (const tsq::DbError& error) {
    EXPECT_TRUE(error.message().contains("injected failure")) << error.message().toStdString();
  }
  EXPECT_EQ(stockRows(), old_) << c.what;
  if (inCallersTransaction && c.rollsBackEverything) {
    // SQLite ended the caller's transaction too: its work is undone with the rebuild's.
    EXPECT_EQ(db_->number("SELECT COUNT(*) FROM t_ICItem WHERE FName='已改'"), 0);
  } else if (inCallersTransaction) {
    // The caller's own work is still there and its transaction still open.
    db_->exec("COMMIT");
    EXPECT_EQ(db_->number("SELECT COUNT(*) FROM t_ICItem WHERE FName='已改'"), 1);
  } else {
    EXPECT_EQ(db_->number("SELECT COUNT(*) FROM ICInventory"), 3) << "nothing is left pending";
  }

  // Without the fault the same rebuild goes through on the same connection.
  db_->exec("DROP TRIGGER inject");
  tsq::RebuildInventory(db_->handle());
  EXPECT_EQ(stockRows(),
            QStringList({"2|10|B |7.0000000000|1.0000000000", "3|10||2.5010000000|0.0000000000",
                         "4|10||2.0000000000|0.0000000000"}));
}

INSTANTIATE_TEST_SUITE_P(Injected, RebuildFailure,
                         testing::Combine(testing::ValuesIn(kCases), testing::Bool()),
                         [](const auto& c) { return "Case" + std::to_string(c.index); });

}  // namespace
