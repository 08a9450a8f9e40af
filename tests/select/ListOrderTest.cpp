// The stock list handed over as the database reads it in the list's order (StreamRecords),
// against the same list read whole and sorted in memory (Refresh): the same row texts in the
// same order and the same total row, in every display mode, on keys that tie, differ only in
// case or trailing blanks, are missing (NULL), or go beyond ASCII, where the list is sorted
// in the login's collation and the streamed path must give way.
#include <gtest/gtest.h>

#include "TarnStockQuery/clsFilterBrowse.h"
#include "common/DemoDatabase.h"
#include "common/LoginFixture.h"
#include "common/RawDb.h"
#include "common/TestSupport.h"
#include "select/PlainLdg.h"

namespace tsq {
namespace {

constexpr int kStock = 24;
constexpr int kMaterial = 9001;

// Stock 24 holds only rows made here: five materials, one unknown (no number), the others
// with numbers in mixed case and punctuation, batches that tie (case, trailing blanks) or are
// empty, places that
// exist, one that does not (its number is NULL) and place 0, several auxiliary properties
// (rows whose four keys tie), and stock in transit with the same keys. The rows are stored
// in a scrambled order, so that ties show which order they keep.
void ShapeStock(test::RawDb& db) {
  db.exec(QString("DELETE FROM ICInventory WHERE FStockID=%1").arg(kStock));
  db.exec(QString("DELETE FROM POInventory WHERE FStockID=%1").arg(kStock));
  db.exec("CREATE TEMP TABLE m AS SELECT * FROM t_ICItem WHERE FItemID=1002");
  // Numbers are unique as the database compares them; 9002 has stock but no material, so
  // its number is NULL.
  const std::pair<int, const char*> numbers[] = {{kMaterial, "zz.A01"},
                                                 {kMaterial + 2, "zz.b"},
                                                 {kMaterial + 3, "zz._x"},
                                                 {kMaterial + 4, "zz.~y"}};
  for (const auto& [id, number] : numbers) {
    db.exec(QString("UPDATE m SET FItemID=%1, FNumber='%2'").arg(id).arg(number));
    db.exec("INSERT INTO t_ICItem SELECT * FROM m");
  }
  db.exec("DROP TABLE m");
  QString rows =
      "WITH b(n, t) AS (VALUES (0,''),(1,'b1'),(2,'B1 '),(3,'B10'),(4,'B2'),(5,'_u'),(6,'~v'),"
      "(7,'b1  ')),"
      " p(n, id) AS (VALUES (0,1),(1,2),(2,99),(3,0)),"
      " a(n) AS (VALUES (0),(1),(2)),"
      " m(n) AS (VALUES (0),(1),(2),(3),(4)),"
      " r AS (SELECT m.n AS mn, b.t AS bt, p.id AS pid, a.n AS an,"
      "  m.n*96 + b.n*12 + p.n*3 + a.n AS k FROM m, b, p, a)"
      " INSERT OR IGNORE INTO @TABLE@(FItemID,FStockID,FBatchNo,FStockPlaceID,FKFPeriod,FKFDate,"
      "FAuxPropID,FQty,FSecQty)"
      " SELECT @MATERIAL@+mn, @STOCK@, bt, pid, CASE WHEN k%4=0 THEN 30 ELSE 0 END,"
      " CASE WHEN k%4=0 THEN '2025-01-0'||(1+k%9) ELSE '' END, an,"
      " CASE k%5 WHEN 0 THEN 0.0000000001 WHEN 1 THEN 123456789.125 ELSE k*0.5 END, 0"
      " FROM r WHERE @WHERE@ ORDER BY (k*7919)%480";
  rows.replace("@MATERIAL@", QString::number(kMaterial))
      .replace("@STOCK@", QString::number(kStock));
  db.exec(QString(rows).replace("@TABLE@", "ICInventory").replace("@WHERE@", "1"));
  db.exec(QString(rows).replace("@TABLE@", "POInventory").replace("@WHERE@", "k%7=0"));
}

DictionaryPtr HostDict() {
  auto dict = std::make_shared<Dictionary>();
  dict->SetValue("FMaterialID", kMaterial);
  dict->SetValue("FStockID", kStock);
  dict->SetValue("FSPID", 1);
  dict->SetValue("FBatchNo", "b1");
  dict->SetValue("FAuxPropID", 0);
  return dict;
}

struct Rows {
  QStringList records;
  QString total;
};

// The list as Refresh sorts it, or as StreamRecords hands it over (`streamed` tells whether
// it did).
Rows ListRows(int mode, bool stream, bool* streamed) {
  PlainLdg grid;
  clsFilterBrowse provider;
  provider.ldg(&grid);
  provider.QueryType(1);
  DictionaryPtr dict = HostDict();
  EXPECT_TRUE(provider.InitiData(static_cast<qint16>(mode), dict));
  Rows rows;
  *streamed = stream && provider.StreamRecords([&rows](const QString& r) { rows.records << r; });
  if (!*streamed) {
    EXPECT_TRUE(rows.records.isEmpty()) << "nothing is handed over when the stream gives way";
    provider.Refresh();
    for (int r = 3; r <= grid.GridRows() - 1; ++r) rows.records << provider.DRowData(r);
  }
  rows.total = provider.DRowData(grid.GridRows());
  return rows;
}

struct OrderCase {
  const char* what;
  QStringList change;      // statements run after ShapeStock
  QList<int> streamModes;  // the display modes whose rows all have plain ASCII keys
};

void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.what; }

class ListOrderTest : public testing::TestWithParam<OrderCase> {};

TEST_P(ListOrderTest, StreamedRowsAreTheSortedList) {
  test::ScratchDir dir;
  const QString path = test::CopyDemoDatabase(dir.path("demo.db"));
  {
    test::RawDb db(path);
    ShapeStock(db);
    for (const QString& sql : GetParam().change) db.exec(sql);
  }
  test::ScopedLogin login(path, 1);
  for (int mode = 2; mode <= 7; ++mode) {
    SCOPED_TRACE(QString("mode %1").arg(mode).toStdString());
    bool sorted = false, streamed = false;
    const Rows expected = ListRows(mode, false, &sorted);
    const Rows got = ListRows(mode, true, &streamed);
    EXPECT_EQ(streamed, GetParam().streamModes.contains(mode));
    ASSERT_GT(expected.records.size(), 1);
    EXPECT_EQ(got.records, expected.records);
    EXPECT_EQ(got.total, expected.total);
  }
}

const QList<int> kAllModes = {2, 3, 4, 5, 6, 7};

const OrderCase kOrderCases[] = {
    {"ties, case, blanks and missing places in plain ASCII", {}, kAllModes},
    // Modes 4 and 6 list batch b1 only. In pinyin 阿 (a) comes before 批 (pi), in code
    // points after it.
    {"batch numbers in Chinese",
     {QString("UPDATE ICInventory SET FBatchNo='批次'||FBatchNo WHERE FStockID=%1 AND "
              "FBatchNo='B2'")
          .arg(kStock),
      QString("UPDATE ICInventory SET FBatchNo='阿'||FBatchNo WHERE FStockID=%1 AND "
              "FBatchNo='B10'")
          .arg(kStock)},
     {4, 6}},
    {"a material number with an accented letter",
     {QString("UPDATE t_ICItem SET FNumber='zz.É01' WHERE FItemID=%1").arg(kMaterial)},
     {}},
    // Every material made here shares the short number 001 with most of the demo's.
    {"short numbers, which materials share",
     {"UPDATE t_SystemProfile SET FValue='1' WHERE FCategory='IC' AND FKey='UseShortNumber'"},
     kAllModes},
    {"a stock place number in Chinese",
     {"UPDATE t_StockPlace SET FNumber='货位一' WHERE FSPID=1"},
     {}},
};

INSTANTIATE_TEST_SUITE_P(Keys, ListOrderTest, testing::ValuesIn(kOrderCases));

// A host's Filter could lead SQLite to another plan, the available list's rows come from a
// grouping: neither is streamed, and nothing is handed over before the list is refused.
TEST(ListOrder, FilterAndAvailableListAreNotStreamed) {
  test::ScratchDir dir;
  const QString path = test::CopyDemoDatabase(dir.path("demo.db"));
  {
    test::RawDb db(path);
    ShapeStock(db);
  }
  test::ScopedLogin login(path, 1);
  for (const auto& [queryType, filterText] :
       {std::pair{1, QString("t1.FQtyDecimal>=0")}, std::pair{2, QString()}}) {
    SCOPED_TRACE(QString("query %1 filter %2").arg(queryType).arg(filterText).toStdString());
    PlainLdg grid;
    clsFilterBrowse provider;
    provider.ldg(&grid);
    provider.QueryType(queryType);
    DictionaryPtr dict = HostDict();
    QString filter = filterText;
    ASSERT_TRUE(provider.InitiData(3, dict, filter));
    int handed = 0;
    EXPECT_FALSE(provider.StreamRecords([&handed](const QString&) { ++handed; }));
    EXPECT_EQ(handed, 0);
    provider.Refresh();
    EXPECT_GT(provider.RecordCount(), 1) << "the list itself has rows";
  }
}

}  // namespace
}  // namespace tsq
