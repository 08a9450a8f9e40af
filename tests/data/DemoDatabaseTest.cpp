/*
 * Checks the demo database generator: the same seed must reproduce identical content, references
 * between tables must resolve, and the data must contain each case the reports are meant to show.
 * The stored current stock must match a recomputation from bills and opening balances, and bad
 * requests must be refused without touching existing files. The reference and feature checks are
 * tables of SQL queries, run as parameterized tests against the shared demo database. The
 * recomputation walks the raw rows with plain loops and compares quantities as fixed-point
 * integers.
 */
#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <map>
#include <set>
#include <tuple>

#include "DataTestSupport.h"
#include "common/DemoDatabase.h"
#include "common/TestSupport.h"
#include "db/DbError.h"
#include "db/demo/DemoDatabase.h"

using tsq::datatest::Connection;
using tsq::datatest::Fixed;
using tsq::datatest::FixedText;
using tsq::datatest::ToFixed;

namespace {

// Every row of every table, in table-name and row order, with each value's type.
QByteArray contentHash(const QString& path) {
  Connection db(path);
  QCryptographicHash hash(QCryptographicHash::Sha256);
  auto tables = db.rows(
      "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY "
      "name");
  for (const auto& table : tables) {
    QString name = table[0].toString();
    hash.addData(name.toUtf8());
    // Ordering by rowid makes the hash depend on insertion order as well, so the same rows in
    // another order count as a difference.
    for (const auto& row : db.rows("SELECT * FROM [" + name + "] ORDER BY rowid")) {
      for (const QVariant& v : row) {
        // The type id goes in before the text, so that integer 1 and text "1" hash differently;
        // NULL contributes -1.
        hash.addData(QByteArray::number(v.isNull() ? -1 : v.typeId()));
        hash.addData(v.toString().toUtf8());
        // Separators keep value and row boundaries, so the values "ab","c" and "a","bc" hash
        // differently.
        hash.addData("|");
      }
      hash.addData("\n");
    }
  }
  return hash.result().toHex();
}

// A smaller database (30 materials, 1500 bill lines) for tests that build their own; only the seed
// varies between calls.
tsq::demo::DemoOptions small(quint32 seed) {
  tsq::demo::DemoOptions options;
  options.seed = seed;
  options.materials = 30;
  options.billEntries = 1500;
  return options;
}

// Two databases from seed 7 must hash alike and one from seed 8 must differ. Content hashes are
// compared rather than file bytes.
TEST(DemoDatabase, SameSeedGivesTheSameDatabaseAnotherSeedAnother) {
  tsq::test::ScratchDir dir;
  tsq::demo::CreateDemoDatabase(dir.path("a.db"), small(7));
  tsq::demo::CreateDemoDatabase(dir.path("b.db"), small(7));
  tsq::demo::CreateDemoDatabase(dir.path("c.db"), small(8));
  QByteArray a = contentHash(dir.path("a.db"));
  EXPECT_EQ(a, contentHash(dir.path("b.db")));
  EXPECT_NE(a, contentHash(dir.path("c.db")));
}

// Each query counts rows that point at nothing.
struct Reference {
  // Label printed through PrintTo when a case fails.
  const char* what;
  // A query whose single value must be 0.
  const char* orphans;
};

// Each query yields one number, usually the count of broken links, and a few check other rules the
// same way. "order delivered within ordered" adds the violation counts of the purchase and sales
// order lines. "start period has a date" returns 1 minus the number of period rows matching the IC
// start year and period: one match gives 0, none gives 1.
const Reference kReferences[] = {
    {"bill line -> bill",
     "SELECT COUNT(*) FROM ICStockBillEntry u WHERE NOT EXISTS "
     "(SELECT 1 FROM ICStockBill v WHERE v.FInterID=u.FInterID)"},
    {"bill -> its lines",
     "SELECT COUNT(*) FROM ICStockBill v WHERE NOT EXISTS "
     "(SELECT 1 FROM ICStockBillEntry u WHERE v.FInterID=u.FInterID)"},
    {"bill line -> material",
     "SELECT COUNT(*) FROM ICStockBillEntry u WHERE NOT EXISTS "
     "(SELECT 1 FROM t_ICItem t WHERE t.FItemID=u.FItemID)"},
    {"bill line -> destination stock",
     "SELECT COUNT(*) FROM ICStockBillEntry u WHERE u.FDCStockID<>0 AND NOT EXISTS "
     "(SELECT 1 FROM t_Stock t WHERE t.FItemID=u.FDCStockID)"},
    {"bill line -> source stock",
     "SELECT COUNT(*) FROM ICStockBillEntry u WHERE u.FSCStockID<>0 AND NOT EXISTS "
     "(SELECT 1 FROM t_Stock t WHERE t.FItemID=u.FSCStockID)"},
    {"bill line has a stock",
     "SELECT COUNT(*) FROM ICStockBillEntry WHERE FDCStockID=0 AND FSCStockID=0"},
    {"bill line -> auxiliary property",
     "SELECT COUNT(*) FROM ICStockBillEntry u WHERE u.FAuxPropID<>0 AND NOT EXISTS "
     "(SELECT 1 FROM t_AuxItem t WHERE t.FItemID=u.FAuxPropID)"},
    {"balance -> material and stock",
     "SELECT COUNT(*) FROM ICInvBal u WHERE NOT EXISTS (SELECT 1 FROM t_ICItem t WHERE "
     "t.FItemID=u.FItemID) OR NOT EXISTS (SELECT 1 FROM t_Stock t WHERE t.FItemID=u.FStockID)"},
    {"current stock -> material, stock, place",
     "SELECT COUNT(*) FROM ICInventory u WHERE NOT EXISTS (SELECT 1 FROM t_ICItem t WHERE "
     "t.FItemID=u.FItemID) OR NOT EXISTS (SELECT 1 FROM t_Stock t WHERE t.FItemID=u.FStockID) "
     "OR NOT EXISTS (SELECT 1 FROM t_StockPlace p WHERE p.FSPID=u.FStockPlaceID)"},
    {"virtual stock -> material and stock of its type",
     "SELECT COUNT(*) FROM POInventory u WHERE NOT EXISTS (SELECT 1 FROM t_ICItem t WHERE "
     "t.FItemID=u.FItemID) OR NOT EXISTS (SELECT 1 FROM t_Stock t WHERE t.FItemID=u.FStockID "
     "AND t.FTypeID=u.FStockTypeID)"},
    {"purchase order line -> order and material",
     "SELECT COUNT(*) FROM POOrderEntry u WHERE NOT EXISTS (SELECT 1 FROM POOrder v WHERE "
     "v.FInterID=u.FInterID) OR NOT EXISTS (SELECT 1 FROM t_ICItem t WHERE t.FItemID=u.FItemID)"},
    {"sales order line -> order and material",
     "SELECT COUNT(*) FROM SEOrderEntry u WHERE NOT EXISTS (SELECT 1 FROM SEOrder v WHERE "
     "v.FInterID=u.FInterID) OR NOT EXISTS (SELECT 1 FROM t_ICItem t WHERE t.FItemID=u.FItemID)"},
    {"order delivered within ordered",
     "SELECT (SELECT COUNT(*) FROM POOrderEntry WHERE "
     "FStockQty>FQty OR FStockQty<0) + (SELECT COUNT(*) FROM "
     "SEOrderEntry WHERE FStockQty>FQty OR FStockQty<0)"},
    {"material -> units",
     "SELECT COUNT(*) FROM t_ICItem t WHERE NOT EXISTS (SELECT 1 FROM "
     "t_MeasureUnit m WHERE m.FMeasureUnitID=t.FUnitID) OR NOT EXISTS "
     "(SELECT 1 FROM t_MeasureUnit m WHERE m.FMeasureUnitID=t.FStoreUnitID) "
     "OR (t.FSecUnitID<>0 AND NOT EXISTS (SELECT 1 FROM t_MeasureUnit m "
     "WHERE m.FItemID=t.FSecUnitID))"},
    {"material -> class whose code prefixes its own",
     "SELECT COUNT(*) FROM t_ICItem t WHERE NOT EXISTS (SELECT 1 FROM t_Item c WHERE "
     "c.FItemID=t.FParentID AND c.FItemClassID=4 AND c.FDetail=0 AND "
     "substr(t.FNumber,1,length(c.FFullNumber)+1)=c.FFullNumber||'.')"},
    {"material -> its detail item",
     "SELECT COUNT(*) FROM t_ICItem t WHERE NOT EXISTS (SELECT 1 "
     "FROM t_Item i WHERE i.FItemID=t.FItemID AND i.FItemClassID=4 "
     "AND i.FDetail=1 AND i.FNumber=t.FNumber)"},
    {"class -> parent one level up",
     "SELECT COUNT(*) FROM t_Item c WHERE c.FParentID<>0 AND NOT EXISTS (SELECT 1 FROM t_Item p "
     "WHERE p.FItemID=c.FParentID AND p.FDetail=0 AND p.FItemClassID=c.FItemClassID AND "
     "(c.FDetail=1 OR p.FLevel=c.FLevel-1))"},
    {"stock -> stock class",
     "SELECT COUNT(*) FROM t_Stock s WHERE s.FParentID<>0 AND NOT EXISTS "
     "(SELECT 1 FROM t_Item c WHERE c.FItemID=s.FParentID AND "
     "c.FItemClassID=5 AND c.FDetail=0 AND "
     "substr(s.FNumber,1,length(c.FFullNumber))=c.FFullNumber)"},
    {"group member -> user",
     "SELECT COUNT(*) FROM t_Group g WHERE NOT EXISTS (SELECT 1 FROM "
     "t_User u WHERE u.FUserID=g.FUserID)"},
    {"item right -> user or group, item",
     "SELECT COUNT(*) FROM t_ItemRight r WHERE (NOT EXISTS (SELECT 1 FROM t_User u WHERE "
     "u.FUserID=r.FUserID) AND NOT EXISTS (SELECT 1 FROM t_Group g WHERE g.FGroupID=r.FUserID)) "
     "OR NOT EXISTS (SELECT 1 FROM t_Item i WHERE i.FItemID=r.FItemID AND "
     "i.FItemClassID=r.FTypeID)"},
    {"serial -> serial-managed material",
     "SELECT COUNT(*) FROM ICSerial s WHERE NOT EXISTS "
     "(SELECT 1 FROM t_ICItem t WHERE t.FItemID=s.FItemID "
     "AND t.FIsSNManage=1)"},
    {"serial flow -> bill line with its list",
     "SELECT COUNT(*) FROM ICSerialFlow f WHERE NOT EXISTS (SELECT 1 FROM ICStockBill v JOIN "
     "ICStockBillEntry u ON u.FInterID=v.FInterID WHERE v.FInterID=f.FInterID AND "
     "v.FTranType=f.FTranTypeID AND u.FItemID=f.FItemID AND u.FSNListID=f.FSNListID)"},
    {"start period has a date",
     "SELECT 1-COUNT(*) FROM t_PeriodDate d JOIN t_SystemProfile y ON "
     "y.FCategory='IC' AND y.FKey='StartYear' AND d.FYear=y.FValue "
     "JOIN t_SystemProfile p ON p.FCategory='IC' AND "
     "p.FKey='StartPeriod' AND d.FPeriod=p.FValue"},
};

// Lets gtest name the failing case by its label instead of dumping the struct's bytes.
void PrintTo(const Reference& r, std::ostream* os) { *os << r.what; }

class DemoReferences : public testing::TestWithParam<Reference> {};

TEST_P(DemoReferences, EveryReferenceResolves) {
  Connection db(tsq::test::DemoDatabasePath());
  // number gives -1 for an empty result, so a query that returns no row fails here too.
  EXPECT_EQ(db.number(GetParam().orphans), 0) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Data, DemoReferences, testing::ValuesIn(kReferences));

// What the reports' behaviour is shown on: each query must find at least one row.
struct Feature {
  // Label printed through PrintTo when a case fails.
  const char* what;
  // A query whose single value must be positive.
  const char* rows;
};

// Most queries count rows, and some fold several conditions into one 0/1 value. "every bill type"
// yields 1 only when all 11 listed FTranType values occur, and "every stock type" does the same
// for the six listed types. "classes 1.01 and 1.011" subtracts 1 from the count, so the result is
// positive only when both class numbers are present. The rights-list case finds lists that contain
// the digit 1 without containing ",1,".
const Feature kFeatures[] = {
    {"every bill type the reports read, and others",
     "SELECT CASE WHEN COUNT(DISTINCT FTranType)=11 THEN 1 ELSE 0 END FROM ICStockBill WHERE "
     "FTranType IN (1,2,10,40,41,24,21,29,43,5,28)"},
    {"unaudited bills", "SELECT COUNT(*) FROM ICStockBill WHERE FStatus=0 AND FCancellation=0"},
    {"cancelled bills", "SELECT COUNT(*) FROM ICStockBill WHERE FCancellation=1"},
    {"bills before the start date", "SELECT COUNT(*) FROM ICStockBill WHERE FDate<'2025-01-01'"},
    {"transfers with both stocks",
     "SELECT COUNT(*) FROM ICStockBill v JOIN ICStockBillEntry u ON u.FInterID=v.FInterID "
     "WHERE v.FTranType=41 AND u.FSCStockID>0 AND u.FDCStockID>0 AND u.FSCStockID<>u.FDCStockID"},
    {"production issues from the source stock",
     "SELECT COUNT(*) FROM ICStockBill v JOIN ICStockBillEntry u ON u.FInterID=v.FInterID "
     "WHERE v.FTranType=24 AND u.FSCStockID>0"},
    {"sales returns (negative deliveries)",
     "SELECT COUNT(*) FROM ICStockBill v JOIN ICStockBillEntry u ON u.FInterID=v.FInterID "
     "WHERE v.FTranType=21 AND u.FQty<0"},
    {"expired lines", "SELECT COUNT(*) FROM ICStockBillEntry WHERE FPeriodDate<'2025-12-31'"},
    {"lines without expiry", "SELECT COUNT(*) FROM ICStockBillEntry WHERE FPeriodDate IS NULL"},
    {"a batch spelt in other letters",
     "SELECT COUNT(*) FROM ICStockBillEntry WHERE FBatchNo<>'' AND FBatchNo COLLATE "
     "BINARY<>UPPER(FBatchNo)"},
    {"opening stock of a shelf-life material without date",
     "SELECT COUNT(*) FROM ICInvBal b JOIN t_ICItem t ON t.FItemID=b.FItemID WHERE "
     "t.FISKFPeriod=1 AND b.FKFDate=''"},
    {"opening stock with a shelf-life date", "SELECT COUNT(*) FROM ICInvBal WHERE FKFDate<>''"},
    {"deleted materials with stock",
     "SELECT COUNT(*) FROM ICInventory u JOIN t_ICItem t ON "
     "t.FItemID=u.FItemID WHERE t.FDeleted=1"},
    {"materials without model", "SELECT COUNT(*) FROM t_ICItem WHERE FModel IS NULL"},
    {"stock unit differs from the base unit",
     "SELECT COUNT(*) FROM t_ICItem t JOIN t_MeasureUnit m ON m.FMeasureUnitID=t.FStoreUnitID "
     "WHERE m.FCoefficient<>1"},
    {"classes 1.01 and 1.011",
     "SELECT COUNT(*)-1 FROM t_Item WHERE FItemClassID=4 AND FDetail=0 "
     "AND FNumber IN ('1.01','1.011')"},
    {"three class levels",
     "SELECT COUNT(*) FROM t_Item WHERE FItemClassID=4 AND FDetail=0 AND "
     "FLevel=3"},
    {"every stock type",
     "SELECT CASE WHEN COUNT(DISTINCT FTypeID)=6 THEN 1 ELSE 0 END FROM "
     "t_Stock WHERE FTypeID IN (500,501,502,503,20291,20293)"},
    {"deleted stocks", "SELECT COUNT(*) FROM t_Stock WHERE FDeleted=1"},
    {"a rights list where 1 is only part of 12 or 21",
     "SELECT COUNT(*) FROM t_Stock WHERE FRightUserID LIKE '%1%' AND FRightUserID NOT LIKE "
     "'%,1,%'"},
    {"purchase orders partly received, closed, cancelled, unchecked",
     "SELECT (SELECT COUNT(*) FROM POOrderEntry WHERE FStockQty>0 AND FStockQty<FQty)>0 AND "
     "(SELECT COUNT(*) FROM POOrder WHERE FStatus=3)>0 AND (SELECT COUNT(*) FROM POOrder WHERE "
     "FCancellation=1)>0 AND (SELECT COUNT(*) FROM POOrder WHERE FCheckerID IS NULL)>0"},
    {"sales orders partly delivered, closed, cancelled, unchecked",
     "SELECT (SELECT COUNT(*) FROM SEOrderEntry WHERE FStockQty>0 AND FStockQty<FQty)>0 AND "
     "(SELECT COUNT(*) FROM SEOrder WHERE FStatus=3)>0 AND (SELECT COUNT(*) FROM SEOrder WHERE "
     "FCancellation=1)>0 AND (SELECT COUNT(*) FROM SEOrder WHERE FCheckerID IS NULL)>0"},
    {"serial counts that disagree with the stock",
     "SELECT COUNT(*) FROM ICInventory t1 JOIN t_ICItem t ON t.FItemID=t1.FItemID AND "
     "t.FIsSNManage=1 WHERE t1.FQty<>(SELECT COUNT(*) FROM ICSerial s WHERE s.FItemID=t1.FItemID "
     "AND s.FStockID=t1.FStockID AND s.FAuxPropID=t1.FAuxPropID AND s.FBatchNo=t1.FBatchNo AND "
     "s.FStatus=1)"},
    {"serial counts that disagree with a bill line",
     "SELECT COUNT(*) FROM ICStockBillEntry u WHERE u.FSNListID>0 AND ABS(u.FQty)<>(SELECT "
     "COUNT(*) FROM ICSerialFlow f WHERE f.FSNListID=u.FSNListID)"},
    {"stock in virtual stocks", "SELECT COUNT(*) FROM POInventory"},
    {"locked quantities", "SELECT COUNT(*) FROM ICInventory WHERE FQtyLock>0"},
};

void PrintTo(const Feature& f, std::ostream* os) { *os << f.what; }

class DemoFeatures : public testing::TestWithParam<Feature> {};

TEST_P(DemoFeatures, DemoDataShowsIt) {
  Connection db(tsq::test::DemoDatabasePath());
  // Because number gives -1 for an empty result, a missing row fails as well.
  EXPECT_GT(db.number(GetParam().rows), 0) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Data, DemoFeatures, testing::ValuesIn(kFeatures));

TEST(DemoDatabase, UsersGroupsAndProfileAreThoseTheOthersRelyOn) {
  Connection db(tsq::test::DemoDatabasePath());
  // Only the lowest bit of FDataVokeType is compared, paired with the user id and in id order.
  auto users = db.rows("SELECT FUserID, FDataVokeType % 2 FROM t_User ORDER BY FUserID");
  std::vector<std::pair<qint64, qint64>> got;
  for (const auto& u : users) got.emplace_back(u[0].toLongLong(), u[1].toLongLong());
  // Exactly five users with these ids, in this order, with these parities; any extra or missing
  // user fails the comparison.
  std::vector<std::pair<qint64, qint64>> expected = {{1, 0}, {2, 1}, {3, 0}, {12, 1}, {21, 1}};
  EXPECT_EQ(got, expected);
  // Group 1 must have exactly one member row, and that member must be user 1.
  EXPECT_EQ(db.number("SELECT COUNT(*) FROM t_Group WHERE FGroupID=1"), 1);
  EXPECT_EQ(db.number("SELECT FUserID FROM t_Group WHERE FGroupID=1"), 1);
  const std::map<QString, QString> profile = {{"StartYear", "2025"},    {"StartPeriod", "1"},
                                              {"ICClosed", "1"},        {"UseShortNumber", "0"},
                                              {"UPSTOCKWHENSAVE", "0"}, {"CurrentYear", "2026"},
                                              {"CurrentPeriod", "3"}};
  // at(0) throws when a key is missing, and gtest reports the uncaught exception as a failure of
  // this test.
  for (const auto& [key, value] : profile)
    EXPECT_EQ(
        db.rows("SELECT FValue FROM t_SystemProfile WHERE FCategory='IC' AND FKey='" + key + "'")
            .at(0)
            .at(0)
            .toString(),
        value)
        << key.toStdString();
  // Every rights list is empty or ids each enclosed in commas.
  QRegularExpression format("^(|,(\\d+,)+)$");
  // UNION removes duplicates, so each distinct list is checked once. An empty list matches the
  // regex's first, empty alternative.
  for (const auto& row : db.rows("SELECT FRightUserID FROM t_Stock UNION SELECT FRightUserID "
                                 "FROM t_Item"))
    EXPECT_TRUE(format.match(row[0].toString()).hasMatch()) << row[0].toString().toStdString();
}

// ---------------------------------------------------------------------------------------------
// ICInventory against a recomputation from the raw tables with plain loops.

using StockKey = std::tuple<qint64, qint64, QString, qint64, QString, qint64>;

// Batch numbers are keyed without trailing spaces and case-folded, so "Ab " and "aB" give the same
// key.
QString folded(const QString& text) {
  QString s = text;
  while (s.endsWith(' ')) s.chop(1);
  return s.toCaseFolded();
}

// Drops a midnight time, so "2025-03-01 00:00:00" and "2025-03-01" compare equal; NULL becomes an
// empty string.
QString dateOnly(const QVariant& v) {
  QString s = v.isNull() ? QString() : v.toString().trimmed();
  if (s.endsWith(" 00:00:00")) s.chop(9);
  return s;
}

// Rebuilds the expected current stock, keyed by item, stock, folded batch, shelf-life period,
// shelf-life date and auxiliary property. It starts from the opening balances of the earliest
// period in ICInvBal, adds or subtracts each qualifying bill line from the start date on, and
// drops zero totals.
std::map<StockKey, Fixed> recompute(const Connection& db) {
  QString start;
  qint64 year = 0, period = 0, updateOnSave = 0;
  for (const auto& r : db.rows("SELECT FCategory,FKey,FValue FROM t_SystemProfile")) {
    if (r[0].toString() != "IC") continue;
    if (r[1].toString() == "StartYear") year = r[2].toLongLong();
    if (r[1].toString() == "StartPeriod") period = r[2].toLongLong();
    if (r[1].toString() == "UPSTOCKWHENSAVE") updateOnSave = r[2].toLongLong();
  }
  // The IC start year and period pick the start date from t_PeriodDate. left(10) keeps only the
  // date part, so a bill dated "2025-01-01 00:00:00" compares as not earlier than "2025-01-01" and
  // still counts.
  for (const auto& r : db.rows("SELECT FYear,FPeriod,FStartDate FROM t_PeriodDate"))
    if (r[0].toLongLong() == year && r[1].toLongLong() == period) start = r[2].toString().left(10);
  // Without a matching period, "1900-01-01" lets every bill date count.
  if (start.isEmpty()) start = "1900-01-01";

  // Records whether each item tracks shelf life. Only those items keep the balance's FKFDate in
  // the key; a missing item reads as false.
  std::map<qint64, bool> shelfLife;
  for (const auto& r : db.rows("SELECT FItemID,FISKFPeriod FROM t_ICItem"))
    shelfLife[r[0].toLongLong()] = r[1].toLongLong() != 0;

  std::map<StockKey, Fixed> stock;
  auto balances = db.rows(
      "SELECT FYear,FPeriod,FItemID,FStockID,FBatchNo,FKFPeriod,FKFDate,FAuxPropID,FBegQty "
      "FROM ICInvBal");
  // Only the earliest year, and within it the earliest period, is taken as the opening balance.
  // For example, rows for 2025/1 and 2025/2 keep only 2025/1.
  qint64 firstYear = INT64_MAX, firstPeriod = INT64_MAX;
  for (const auto& r : balances) firstYear = std::min(firstYear, r[0].toLongLong());
  for (const auto& r : balances)
    if (r[0].toLongLong() == firstYear) firstPeriod = std::min(firstPeriod, r[1].toLongLong());
  for (const auto& r : balances) {
    if (r[0].toLongLong() != firstYear || r[1].toLongLong() != firstPeriod) continue;
    qint64 item = r[2].toLongLong();
    QString kfDate = shelfLife[item] ? dateOnly(r[6]) : QString();
    // += sums balance rows that fold to the same key, such as batches that differ only in case or
    // trailing spaces.
    stock[{item, r[3].toLongLong(), folded(r[4].toString()), r[5].toLongLong(), kfDate,
           r[7].toLongLong()}] += ToFixed(r[8]);
  }

  std::map<qint64, std::tuple<qint64, QString, qint64, qint64>>
      bills;  // type, date, status, cancel
  for (const auto& r :
       db.rows("SELECT FInterID,FTranType,FDate,FStatus,FCancellation FROM ICStockBill"))
    bills[r[0].toLongLong()] = {r[1].toLongLong(), r[2].toString(), r[3].toLongLong(),
                                r[4].toLongLong()};
  for (const auto& r : db.rows("SELECT FInterID,FItemID,FBatchNo,FDCStockID,FSCStockID,FQty,"
                               "FKFPeriod,FKFDate,FAuxPropID FROM ICStockBillEntry")) {
    // bills.at throws for a line whose bill does not exist, which fails the test.
    auto [type, date, status, cancelled] = bills.at(r[0].toLongLong());
    // Skips cancelled bills and bills dated before the start date. When UPSTOCKWHENSAVE is 0, it
    // also skips bills whose status is 0 or below.
    if (cancelled != 0 || date < start || (updateOnSave == 0 && status <= 0)) continue;
    Fixed qty = ToFixed(r[5]);
    if (qty == 0) continue;
    qint64 dc = r[3].toLongLong(), sc = r[4].toLongLong();
    // Bill lines key by their own FKFDate through dateOnly, without the shelf-life check that the
    // balances go through.
    auto key = [&](qint64 stockId) {
      return StockKey{r[1].toLongLong(), stockId,        folded(r[2].toString()),
                      r[6].toLongLong(), dateOnly(r[7]), r[8].toLongLong()};
    };
    // Types 1, 2, 10, 40 and 41 add to the destination stock. Types 24 and 41 take from the source
    // stock, so a transfer (41) moves the quantity between both. Types 21, 29 and 43 take from the
    // destination stock, so a sales-return line (21) of -3 adds 3.
    if ((type == 1 || type == 2 || type == 10 || type == 40 || type == 41) && dc > 0)
      stock[key(dc)] += qty;
    if ((type == 24 || type == 41) && sc > 0) stock[key(sc)] -= qty;
    if ((type == 21 || type == 29 || type == 43) && dc > 0) stock[key(dc)] -= qty;
  }
  // Keys that net to zero are removed, because expectSame compares sizes and zero totals must not
  // count as rows.
  for (auto it = stock.begin(); it != stock.end();) it = it->second == 0 ? stock.erase(it) : ++it;
  return stock;
}

// Reads ICInventory into the same key shape. FKFDate is used as returned, not passed through
// dateOnly as on the recomputed side; a NULL still becomes an empty string.
std::map<StockKey, Fixed> inventory(const Connection& db) {
  std::map<StockKey, Fixed> rows;
  for (const auto& r : db.rows("SELECT FItemID,FStockID,FBatchNo,FKFPeriod,FKFDate,FAuxPropID,FQty "
                               "FROM ICInventory")) {
    StockKey key{r[0].toLongLong(), r[1].toLongLong(), folded(r[2].toString()),
                 r[3].toLongLong(), r[4].toString(),   r[5].toLongLong()};
    // Two rows that fold to the same key would otherwise overwrite each other unnoticed.
    EXPECT_EQ(rows.count(key), 0u) << "duplicate stock row";
    rows[key] = ToFixed(r[6]);
  }
  return rows;
}

// Compares quantities as FixedText strings, showing a missing key as "missing". Only the first ten
// mismatches are reported. Keys present only in actual are not listed one by one, but the size
// check fails for them.
void expectSame(const std::map<StockKey, Fixed>& actual,
                const std::map<StockKey, Fixed>& expected) {
  EXPECT_EQ(actual.size(), expected.size());
  int shown = 0;
  for (const auto& [key, qty] : expected) {
    auto it = actual.find(key);
    QString got = it == actual.end() ? QString("missing") : FixedText(it->second);
    if (got != FixedText(qty) && shown++ < 10)
      ADD_FAILURE() << "item " << std::get<0>(key) << " stock " << std::get<1>(key) << " batch '"
                    << std::get<2>(key).toStdString() << "' kf " << std::get<3>(key) << "/"
                    << std::get<4>(key).toStdString() << " aux " << std::get<5>(key) << ": "
                    << got.toStdString() << ", expected " << FixedText(qty).toStdString();
  }
}

TEST(DemoDatabase, CurrentStockIsWhatTheBillsAndOpeningBalancesImply) {
  Connection db(tsq::test::DemoDatabasePath());
  auto expected = recompute(db);
  // Requiring more than 100 keys keeps a recomputation that finds almost nothing from passing
  // trivially.
  EXPECT_GT(expected.size(), 100u);
  expectSame(inventory(db), expected);
}

// ---------------------------------------------------------------------------------------------

struct BadRequest {
  const char* what;
  // Builds the output path from the test's scratch folder, or ignores the folder for fixed paths.
  QString (*path)(const tsq::test::ScratchDir&);
  int materials;
  int billEntries;
  // Text that the DbError message must contain.
  const char* messagePart;
};

// Each case must be refused with DbError. "existing file" targets the file the test pre-creates,
// "a folder as file" passes the scratch folder itself, and 3 materials is refused just as -5 is.
const BadRequest kBadRequests[] = {
    {"existing file", [](const tsq::test::ScratchDir& d) { return d.path("existing.db"); }, 30, 100,
     "already exists"},
    {"missing folder", [](const tsq::test::ScratchDir& d) { return d.path("no/such/demo.db"); }, 30,
     100, "does not exist"},
    {"a folder as file", [](const tsq::test::ScratchDir& d) { return d.path("."); }, 30, 100,
     "is a folder"},
    {"unwritable place", [](const tsq::test::ScratchDir&) { return QString("/proc/tsq-demo.db"); },
     30, 100, "cannot create"},
    {"no file name", [](const tsq::test::ScratchDir&) { return QString(" "); }, 30, 100,
     "no output file"},
    {"negative materials", [](const tsq::test::ScratchDir& d) { return d.path("x.db"); }, -5, 100,
     "number of materials"},
    {"too few materials", [](const tsq::test::ScratchDir& d) { return d.path("x.db"); }, 3, 100,
     "number of materials"},
    {"negative bill entries", [](const tsq::test::ScratchDir& d) { return d.path("x.db"); }, 30, -1,
     "number of bill entries"},
};

void PrintTo(const BadRequest& b, std::ostream* os) { *os << b.what; }

class DemoBadRequests : public testing::TestWithParam<BadRequest> {};

TEST_P(DemoBadRequests, RefusedWithAClearMessageAndNothingLost) {
  const BadRequest& bad = GetParam();
  tsq::test::ScratchDir dir;
  {
    // A file that every case must leave intact, including the existing-file case that targets it
    // directly.
    QFile existing(dir.path("existing.db"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("keep me");
  }
  tsq::demo::DemoOptions options = small(1);
  options.materials = bad.materials;
  options.billEntries = bad.billEntries;
  const QString path = bad.path(dir);
  try {
    // An exception of any other type escapes to gtest and fails the test.
    tsq::demo::CreateDemoDatabase(path, options);
    ADD_FAILURE() << bad.what << ": no error";
  } catch (const tsq::DbError& error) {
    EXPECT_TRUE(error.message().contains(bad.messagePart))
        << bad.what << ": " << error.message().toStdString();
  }
  QFile existing(dir.path("existing.db"));
  ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
  EXPECT_EQ(existing.readAll(), QByteArray("keep me")) << bad.what;
  // No other file, such as a half-written output, may remain in the folder.
  EXPECT_EQ(QDir(dir.path(".")).entryList(QDir::Files), QStringList{"existing.db"}) << bad.what;
}

INSTANTIATE_TEST_SUITE_P(Data, DemoBadRequests, testing::ValuesIn(kBadRequests));

TEST(DemoDatabase, OverwriteReplacesAnExistingFile) {
  tsq::test::ScratchDir dir;
  QString path = dir.path("demo.db");
  {
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
  }
  tsq::demo::DemoOptions options = small(3);
  // With overwrite set, the file that would otherwise be refused as existing is replaced.
  options.overwrite = true;
  tsq::demo::DemoSummary summary = tsq::demo::CreateDemoDatabase(path, options);
  // The other data scripts ran after the demo rows, the schema not twice, no SQL Server script.
  EXPECT_EQ(summary.extraScripts, tsq::demo::ExtraSqliteScripts());
  EXPECT_FALSE(summary.extraScripts.contains("schema-sqlite.sql"));
  // Every extra script must be a SQLite variant.
  for (const QString& name : summary.extraScripts) EXPECT_TRUE(name.endsWith("-sqlite.sql"));
  Connection db(path);
  // The counts match the options passed: 30 materials and 1500 bill lines.
  EXPECT_EQ(db.number("SELECT COUNT(*) FROM t_ICItem"), 30);
  EXPECT_EQ(db.number("SELECT COUNT(*) FROM ICStockBillEntry"), 1500);
  // No leftover file with the .partial suffix may remain after success.
  EXPECT_FALSE(QFile::exists(path + ".partial"));
}

}  // namespace
