#include <gtest/gtest.h>
#include <algorithm>

#include <QDateTime>
#include <map>

#include "base/Variant.h"
#include "common/MemoryFormats.h"
#include "detail/BaseDetail.h"
#include "detail/GridControl.h"
#include "detail/TitleExtensions.h"

namespace tsq {
namespace {

// The grid as the provider drives it, without a widget.
class PlainGrid : public GridControl {
 public:
  int Rows() const override { return rows; }
  // Every row count is recorded so a test can see the grid was cleared before it was filled.
  void SetRows(int r) override {
    rows = r;
    rowHistory.push_back(r);
  }
  int Cols() const override { return cols; }
  void SetCols(int c) override { cols = c; }
  // A column that was never switched reports as shown; at() is reached only after count has found
  // the key.
  bool ColSwitch(int col) const override { return hidden.count(col) && hidden.at(col); }
  void SetColSwitch(int col, bool h) override { hidden[col] = h; }
  void Redraw() override { ++redraws; }
  int rows = 1;
  int cols = 0;
  std::map<int, bool> hidden;
  std::vector<int> rowHistory;
  int redraws = 0;
};

using test::MemoryFormats;

// The field order of a stock result. StockResult fills values in this order, and the last test
// reverses it.
const QStringList kStockFields{"FMaterialNumber", "FMaterialName", "FMaterialModel", "FAuxPropName",
                               "FBatchNo",        "FStockNumber",  "FStockName",     "FBUUnitName",
                               "FBUQty",          "FCUUnitName",   "FCUUQty",        "FKFDate",
                               "FKFPeriod",       "FMaturityDate", "FNote",          "FQtyDecimal",
                               "FPriceDecimal",   "FStockTypeID"};

// One stock row: number, name, batch, stock type, base qty, stock-unit qty, qty decimals.
struct StockRow {
  QString number;
  QString name;
  QString batch;
  // Written to FStockTypeID. The tests use 0 on subtotal rows, and 501 or 600 for rows drawn in
  // the virtual stock colour.
  int stockType;
  QVariant buQty;
  QVariant cuQty;
  QVariant qtyDecimal;
  // Defaults that the provider shows as empty cells: a blank date and a period of 0.
  QVariant kfDate = QStringLiteral(" ");
  QVariant kfPeriod = 0;
};

// Fields named ...Qty or ...Decimal, plus FStockTypeID and FKFPeriod, are numbers, and the rest
// are text. Values are laid out row after row, eighteen per row, in kStockFields order. Every row
// gets the same model, stock, units, maturity and note, and an FPriceDecimal of 2. The note
// carries blanks so trimming can be seen.
RecordsetPtr StockResult(const std::vector<StockRow>& rows) {
  std::vector<FieldInfo> fields;
  for (const QString& f : kStockFields)
    fields.push_back(
        {f, f.endsWith("Qty") || f.endsWith("Decimal") || f == "FStockTypeID" || f == "FKFPeriod"
                ? FieldType::Number
                : FieldType::Text});
  std::vector<QVariant> values;
  for (const StockRow& r : rows) {
    values.insert(values.end(),
                  {r.number, r.name, QStringLiteral(" "), QString(), r.batch, QStringLiteral("01"),
                   QStringLiteral("成品仓"), QStringLiteral("个"), r.buQty, QStringLiteral("箱"),
                   r.cuQty, r.kfDate, r.kfPeriod, QStringLiteral(" "), QStringLiteral(" 备注  "),
                   r.qtyDecimal, 2, r.stockType});
  }
  return std::make_shared<Recordset>(fields, values, QStringLiteral("select 1"));
}

const QStringList kAvailFields{"FMaterialNumber", "FMaterialName", "FMaterialModel", "FAuxPropName",
                               "FBUUnitName",     "FBUStockQty",   "FBUCGZDQty",     "FBUXSZDQty",
                               "FBUAvailQty",     "FCUUnitName",   "FCUStockQty",    "FCUCGZDQty",
                               "FCUXSZDQty",      "FCUAvailQty",   "FQtyDecimal"};

// Every field is declared text, although the eight doubles in q fill the four base-unit quantity
// columns, then the four stock-unit ones, in kAvailFields order.
RecordsetPtr AvailResult(const std::vector<std::pair<QString, std::vector<double>>>& rows,
                         int qtyDecimal) {
  std::vector<FieldInfo> fields;
  for (const QString& f : kAvailFields) fields.push_back({f, FieldType::Text});
  std::vector<QVariant> values;
  for (const auto& [number, q] : rows) {
    values.insert(values.end(), {number, QStringLiteral("螺丝"), QStringLiteral("M6"), QString(),
                                 QStringLiteral("个"), q[0], q[1], q[2], q[3], QStringLiteral("箱"),
                                 q[4], q[5], q[6], q[7], qtyDecimal});
  }
  return std::make_shared<Recordset>(fields, values, QStringLiteral("select 1"));
}

struct DetailFixture : ::testing::Test {
  // Key 1 with "BrowseBase" is why hidden columns are later stored under the
  // "999/1_BrowseBase_Ldg" entry.
  DetailFixture() {
    formats = std::make_shared<MemoryFormats>();
    detail.SetGrid(&grid);
    detail.SetFormatStore(formats);
    detail.SetFormatKey(1, "BrowseBase");
  }
  // Titles must exist before the data is taken, and sumdata produces the totals and subtotal count
  // the tests read.
  void Load(int queryType, RecordsetPtr rs) {
    detail.SetQueryType(queryType);
    detail.GetTitleInfo();
    ASSERT_TRUE(detail.TakeJournalData(QString(), rs));
    detail.sumdata();
  }
  // Splits the joined line at bars and keeps the line colour. A bar inside a cell would split that
  // cell too, which is why the last test uses DRowCells.
  QStringList Cells(int line) {
    qint32 colour = 0;
    QStringList cells = detail.DRowData(line, colour).split('|');
    lastColour = colour;
    return cells;
  }
  PlainGrid grid;
  std::shared_ptr<MemoryFormats> formats;
  BaseDetail detail;
  qint32 lastColour = 0;
};

// Query type 1 yields 15 titles and type 2 yields 14, and each GetTitleInfo resizes the grid's
// columns to match.
TEST_F(DetailFixture, TitlesFollowTheQueryTypeAndSizeTheGrid) {
  detail.SetQueryType(1);
  detail.GetTitleInfo();
  ASSERT_EQ(detail.Titles().size(), 15u);
  EXPECT_EQ(grid.cols, 15);
  EXPECT_EQ(detail.Titles()[8].FieldName, "FBUQty");
  EXPECT_EQ(detail.Titles()[8].Caption, "基本单位数量");
  EXPECT_EQ(detail.Titles()[8].DataType, TitleColumn::kNumber);
  EXPECT_EQ(detail.Titles()[11].DataType, TitleColumn::kDate);
  EXPECT_EQ(detail.Titles()[12].DataType, TitleColumn::kInteger);
  EXPECT_EQ(detail.Titles()[14].Caption, "备注");
  detail.SetQueryType(2);
  detail.GetTitleInfo();
  ASSERT_EQ(detail.Titles().size(), 14u);
  EXPECT_EQ(detail.Titles()[5].Caption, "基本单位库存数量");
  EXPECT_EQ(detail.Titles()[13].FieldName, "FCUAvailQty");
  EXPECT_EQ(grid.cols, 14);
}

// An extension that adds nothing leaves 15 titles. One that adds two keys puts them after the
// fixed columns, in the order they were set, and as text columns.
TEST_F(DetailFixture, ExtensionColumnsFollowTheFixedOnesInTheirOrder) {
  detail.SetQueryType(1);
  {
    ScopedTitleExtension none([](Dictionary&) {});
    detail.GetTitleInfo();
    EXPECT_EQ(detail.Titles().size(), 15u);
  }
  ScopedTitleExtension ext([](Dictionary& d) {
    d.SetValue("FGMPCode", "GMP编码");
    d.SetValue("FBal", "单价");
  });
  detail.GetTitleInfo();
  ASSERT_EQ(detail.Titles().size(), 17u);
  EXPECT_EQ(detail.Titles()[15].FieldName, "FGMPCode");
  EXPECT_EQ(detail.Titles()[15].Caption, "GMP编码");
  EXPECT_EQ(detail.Titles()[16].FieldName, "FBal");
  EXPECT_EQ(detail.Titles()[16].DataType, TitleColumn::kText);
  EXPECT_EQ(grid.cols, 17);
}

// One record gives heading, record and totals, so 3 rows; four records give 6. A material number
// ending in 小计, even with blanks around it, marks a subtotal wherever the row sits.
TEST_F(DetailFixture, GridRowsAndSubtotalCountFollowTheResult) {
  struct Case {
    const char* name;
    std::vector<StockRow> rows;
    int gridRows;
    int subtotals;
  };
  const std::vector<Case> cases{
      {"empty", {}, 1, 0},
      {"one row", {{"1.01", "螺丝", "B1", 1, 5, 1, 0}}, 3, 0},
      {"subtotals anywhere",
       {{"1.01小计", "", "", 0, 5, 1, 0},
        {"1.01", "螺丝", "B1", 1, 5, 1, 0},
        {" 1.02小计 ", "", "", 0, 2, 1, 0},
        {"1.02", "垫片", "", 1, 2, 1, 0}},
       6,
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    grid.rowHistory.clear();
    Load(1, StockResult(c.rows));
    EXPECT_EQ(grid.rows, c.gridRows);
    EXPECT_EQ(grid.rowHistory.front(), 1) << "the grid is cleared first";
    EXPECT_EQ(detail.SubtotalCount(), c.subtotals);
  }
}

// Row 1 shows 1234.5 at 2 decimals with grouping as "1,234.50" and rounds 12.346 to "12.35"; its
// date-time shows only the date. Row 2 shows zero, null, a blank date and period 0 as empty cells.
// Row 3 has 0 decimals, so it prints 7 and rounds 0.5 up to 1.
TEST_F(DetailFixture, StockCellsFollowTheirColumnTypes) {
  detail.SetHideZero(false);
  Load(1, StockResult({
              {"1.01", " 螺丝 ", "B1", 1, 1234.5, 12.346, 2,
               QDateTime(QDate(2026, 3, 4), QTime(0, 0)), 30},
              {"1.02", "垫片", "", 1, 0, tsq::Null(), QVariant(), QStringLiteral(" "), 0},
              {"1.03", "弹簧", "", 1, 7, 0.5, 0, QStringLiteral("2026-05-06 00:00:00"), 0},
          }));
  QStringList line = Cells(2);
  ASSERT_GE(line.size(), 15);
  EXPECT_EQ(line[0], "1.01");
  EXPECT_EQ(line[1], "螺丝") << "texts are trimmed";
  EXPECT_EQ(line[8], "1,234.50");
  EXPECT_EQ(line[10], "12.35");
  EXPECT_EQ(line[11], "2026-03-04");
  EXPECT_EQ(line[12], "30");
  EXPECT_EQ(line[14], "备注");
  line = Cells(3);
  EXPECT_EQ(line[8], "") << "zero gives an empty cell";
  EXPECT_EQ(line[10], "") << "null gives an empty cell";
  EXPECT_EQ(line[11], "") << "a blank date stays blank";
  EXPECT_EQ(line[12], "") << "a shelf life of 0 gives an empty cell";
  line = Cells(4);
  EXPECT_EQ(line[8], "7") << "no decimals: no point";
  EXPECT_EQ(line[10], "1") << "0.5 rounds away from zero at no decimals";
  EXPECT_EQ(line[11], "2026-05-06") << "dates stored as text read as dates";
}

TEST_F(DetailFixture, HideZeroDropsTrailingZeros) {
  struct Case {
    bool hideZero;
    QString detailQty;
    QString subtotalQty;
    QString total;
  };
  // Rows carry FQtyDecimal 2 and the summary precision is 3. Without hide-zero the detail reads
  // 1,234.50 and the subtotal and total read 1,234.500. With it, the trailing zeros go and all
  // three read 1,234.5.
  const std::vector<Case> cases{{false, "1,234.50", "1,234.500", "1,234.500"},
                                {true, "1,234.5", "1,234.5", "1,234.5"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hideZero);
    detail.SetHideZero(c.hideZero);
    detail.SetQtyDecimal(3);
    Load(1, StockResult(
                {{"1.01", "螺丝", "B1", 1, 1234.5, 1, 2}, {"1.01小计", "", "", 0, 1234.5, 1, 2}}));
    EXPECT_EQ(Cells(2)[8], c.detailQty);
    EXPECT_EQ(Cells(3)[8], c.subtotalQty) << "subtotal quantities take the summary precision";
    EXPECT_EQ(Cells(4)[8], "合计：" + c.total);
  }
}

TEST_F(DetailFixture, LineColoursMarkVirtualStocksAndSubtotals) {
  Load(1, StockResult({{"1.01", "螺丝", "B1", 1, 5, 1, 0},
                       {"1.01", "螺丝", "B2", 501, 5, 1, 0},
                       {"1.01小计", "", "", 501, 10, 2, 0}}));
  // A stock type of 501 colours the record line, but the subtotal colour wins on a subtotal even
  // when it carries type 501.
  const std::vector<std::pair<int, qint32>> expected{
      {2, BaseDetail::kWhite}, {3, 0xE3FFED}, {4, 0x98F8F8}};
  for (const auto& [line, colour] : expected) {
    Cells(line);
    EXPECT_EQ(lastColour, colour) << "line " << line;
  }
  // The available query keeps every line white.
  Load(2, AvailResult({{"1.01", {1, 0, 0, 1, 1, 0, 0, 1}}}, 0));
  Cells(2);
  EXPECT_EQ(lastColour, BaseDetail::kWhite);
}

TEST_F(DetailFixture, StockTotalsLineSkipsSubtotalsAndSitsUnderTheQuantityColumns) {
  detail.SetHideZero(false);
  Load(1, StockResult({{"1.01", "螺丝", "B1", 1, 1000, 10, 1},
                       {"1.01", "螺丝", "B2", 1, 2.25, 0.5, 3},
                       {"1.01小计", "", "", 0, 1002.25, 10.5, 1},
                       {"1.02", "垫片", "", 1, -1, -0.1, 2}}));
  ASSERT_EQ(detail.Totals().size(), 2u);
  EXPECT_DOUBLE_EQ(detail.Totals()[0], 1001.25);
  EXPECT_DOUBLE_EQ(detail.Totals()[1], 10.4);
  EXPECT_EQ(detail.MaxQtyDecimal(), 3);
  qint32 colour = 0;
  EXPECT_EQ(detail.DRowData(6, colour), "||||||||合计：1,001.250||10.400||||")
      << "automatic precision takes the largest FQtyDecimal";
  detail.SetQtyDecimal(0);
  EXPECT_EQ(detail.DRowData(6, colour), "||||||||合计：1,001||10||||");
  const QStringList totals = detail.DRowCells(6, colour);
  EXPECT_EQ(totals.value(8), "合计：1,001");
  EXPECT_EQ(totals.value(10), "10");
  EXPECT_EQ(totals.value(11), "");
  EXPECT_EQ(detail.DRowData(7, colour), detail.DRowData(6, colour))
      << "a line past the grid is the totals line";
}

// The subtotal is skipped, so base stock is 10+1000 = 1010 and stock-unit available is 0.9+100 =
// 100.9. The totals start at cell 5, and the unit-name cells 4 and 9 stay empty.
TEST_F(DetailFixture, AvailableTotalsLineHoldsFourPairs) {
  detail.SetHideZero(false);
  detail.SetQtyDecimal(1);
  Load(2, AvailResult({{"1.01", {10, 2, 3, 9, 1, 0.2, 0.3, 0.9}},
                       {"1.01小计", {10, 2, 3, 9, 1, 0.2, 0.3, 0.9}},
                       {"1.02", {1000, 0, 0, 1000, 100, 0, 0, 100}}},
                      2));
  qint32 colour = 0;
  EXPECT_EQ(detail.DRowData(5, colour), "|||||合计：1,010.0|2.0|3.0|1,009.0||101.0|0.2|0.3|100.9");
  const QStringList totals = detail.DRowCells(5, colour);
  ASSERT_EQ(totals.size(), 14) << "the last total is a cell though no bar follows it";
  EXPECT_EQ(totals[5], "合计：1,010.0");
  EXPECT_EQ(totals[13], "100.9");
  const QStringList subtotal = Cells(3);
  EXPECT_EQ(subtotal[5], "10.0") << "subtotal quantities take the summary precision";
  EXPECT_EQ(Cells(2)[5], "10.00") << "detail quantities take the row's FQtyDecimal";
}

TEST_F(DetailFixture, EmptyResultKeepsZeroTotals) {
  Load(1, StockResult({}));
  EXPECT_EQ(grid.rows, 1);
  EXPECT_EQ(detail.Totals(), (std::vector<double>{0, 0}));
  qint32 colour = 0;
  EXPECT_EQ(detail.DRowData(2, colour), "");
}

// FBal comes from an extension and is shown with FPriceDecimal 4, so 3.14159 becomes 3.1416 and
// zero shows empty. The two rows are four values each.
TEST_F(DetailFixture, PriceColumnFromAnExtensionUsesThePriceDecimals) {
  ScopedTitleExtension ext([](Dictionary& d) { d.SetValue("FBal", "单价"); });
  detail.SetHideZero(false);
  std::vector<FieldInfo> fields{{"FMaterialNumber", FieldType::Text},
                                {"FBal", FieldType::Number},
                                {"FQtyDecimal", FieldType::Number},
                                {"FPriceDecimal", FieldType::Number}};
  Load(1, std::make_shared<Recordset>(
              fields, std::vector<QVariant>{"1.01", 3.14159, 0, 4, "1.02", 0, 0, 4}, "x"));
  EXPECT_EQ(Cells(2)[15], "3.1416");
  EXPECT_EQ(Cells(3)[15], "");
  EXPECT_EQ(Cells(2)[8], "") << "a column missing from the result is empty, not an error";
}

// Grid columns are numbered from 1, so columns 3 and 15 are FMaterialModel and FNote. The stored
// text holds one Name_Hide=0 or =1 entry, ended by a bar, for each of the 15 titles. After the
// grid forgets its switches, reading the heading restores them from the store.
TEST_F(DetailFixture, HiddenColumnsAreSavedAndReadBackByTheHeading) {
  detail.SetQueryType(1);
  detail.GetTitleInfo();
  grid.SetColSwitch(3, true);
  grid.SetColSwitch(15, true);
  detail.SaveLdgColHideProperty();
  const QString stored = formats->texts["999/1_BrowseBase_Ldg"];
  EXPECT_TRUE(
      stored.startsWith("FMaterialNumber_Hide=0|FMaterialName_Hide=0|FMaterialModel_Hide=1|"));
  EXPECT_TRUE(stored.endsWith("FNote_Hide=1|"));
  EXPECT_EQ(stored.count('|'), 15);
  grid.hidden.clear();
  const QString heading = detail.TRowData(1);
  EXPECT_TRUE(heading.startsWith("物料代码|物料名称|规格型号|"));
  EXPECT_TRUE(grid.ColSwitch(3));
  EXPECT_TRUE(grid.ColSwitch(15));
  EXPECT_FALSE(grid.ColSwitch(1));
}

// Only the value 1 hides a column. FBatchNo, column 5, is hidden. FNote_Hide=0, the junk part and
// "yes" for FStockName, column 7, leave columns shown. Column 2 was hidden before the read but has
// no entry, so it is shown again.
TEST_F(DetailFixture, ColumnsWithoutAStoredEntryStayShown) {
  detail.SetQueryType(1);
  detail.GetTitleInfo();
  formats->texts["999/1_BrowseBase_Ldg"] = "FBatchNo_Hide=1|FNote_Hide=0|junk|FStockName_Hide=yes|";
  grid.SetColSwitch(2, true);
  detail.GetLdgColHideProperty();
  EXPECT_TRUE(grid.ColSwitch(5));
  EXPECT_FALSE(grid.ColSwitch(2)) << "no entry: shown";
  EXPECT_FALSE(grid.ColSwitch(7)) << "a value other than 1: shown";
  EXPECT_FALSE(grid.ColSwitch(15));
}

// With format key 2 the heading reads the 999/2 entry, hiding column 2, and ignores what was
// stored for key 1.
TEST_F(DetailFixture, AvailableHeadingRestoresItsOwnHiddenColumns) {
  detail.SetQueryType(2);
  detail.SetFormatKey(2, "BrowseBase");
  detail.GetTitleInfo();
  formats->texts["999/1_BrowseBase_Ldg"] = "FMaterialModel_Hide=1|";
  formats->texts["999/2_BrowseBase_Ldg"] = "FMaterialName_Hide=1|";
  EXPECT_EQ(detail.TRowData(1).split('|').value(5), "基本单位库存数量");
  EXPECT_TRUE(grid.ColSwitch(2));
  EXPECT_FALSE(grid.ColSwitch(3)) << "the stock query's set is its own";
}

TEST_F(DetailFixture, CellsRenderAlikeWhateverKindTheResultStoresThemAs) {
  // Quantities, periods, decimals and subtotal marks as numbers of either width, texts,
  // nulls and blanks, as the backends and older installations leave them.
  struct Case {
    const char* name;
    StockRow row;
    QStringList cells;  // batch, base quantity, stock-unit quantity, production date, period
    qint32 colour = BaseDetail::kWhite;
  };
  // A null held as std::nullptr_t, unlike the Null() and invalid QVariant values used elsewhere.
  const QVariant null = QVariant::fromValue(nullptr);
  // Worked values follow. 1234.5678 at 2 decimals gives 1,234.57. 1e15 as a qlonglong prints in
  // full. A decimals value of 70000 counts as 0, so 2.5 gives 3 and 0.4 gives 0. A subtotal takes
  // the summary's 3 decimals, so 1.23456 gives 1.235. A null number is no subtotal and uses its
  // own 1 decimal, giving 1.2. Periods of 3000000000 and 2.5 show "0" and "2".
  const std::vector<Case> cases = {
      {"doubles with the row's decimals, a batch with blanks",
       {"1.01", "螺丝", "  B1 ", 1, 1234.5678, 12.5, 2},
       {"B1", "1,234.57", "12.5", "", ""}},
      {"whole numbers of both widths; beyond fifteen digits through their text",
       {"1.01", "螺丝", "B2", 1, qlonglong(1000000000000000LL), qint32(-42), 2, QDate(2026, 1, 2),
        qint32(90)},
       {"B2", "1,000,000,000,000,000", "-42", "2026-01-02", "90"}},
      {"quantities held as text, a blank quantity",
       {"1.01", "螺丝", "", 600, QStringLiteral("12.50"), QStringLiteral(" "), 2,
        QStringLiteral("2026-01-02 00:00:00"), null},
       {"", "12.5", "", "2026-01-02", ""},
       BaseDetail::kVirtualStockColour},
      {"zeros of every kind show nothing",
       {"1.02", "垫片", "B1", 1, -0.0, qlonglong(0), 2, null, 0.0},
       {"B1", "", "", "", ""}},
      {"periods beyond a long, and halves",
       {"1.02", "垫片", "B1", 1, 1.0, 1.0, 2, null, qlonglong(3000000000LL)},
       {"B1", "1", "1", "", "0"}},
      {"a period of two and a half",
       {"1.02", "垫片", "B1", 1, 1.0, 1.0, 2, null, 2.5},
       {"B1", "1", "1", "", "2"}},
      {"decimals held as text",
       {"1.02", "垫片", "B1", 1, 1.23456, 0.5, QStringLiteral("3")},
       {"B1", "1.235", "0.5", "", ""}},
      {"decimals beyond a short count as none",
       {"1.02", "垫片", "B1", 1, 2.5, 0.4, 70000},
       {"B1", "3", "0", "", ""}},
      {"a subtotal mark with blanks takes the summary decimals",
       {" 1.02小计 ", "", "", 0, 1.23456, qlonglong(7), 1},
       {"", "1.235", "7", "", ""},
       BaseDetail::kSubtotalColour},
      {"a null material number is no subtotal",
       {QString(), "", "", 0, 1.23456, qlonglong(7), 1},
       {"", "1.2", "7", "", ""}},
  };
  std::vector<StockRow> rows;
  for (const Case& c : cases) rows.push_back(c.row);
  Load(1, StockResult(rows));
  // The 3 comes from the decimals held as the text "3"; 70000 does not count.
  ASSERT_EQ(detail.SummaryDecimals(), 3) << "the largest decimals any row reads";
  for (std::size_t i = 0; i < cases.size(); ++i) {
    qint32 colour = 0;
    const QStringList cells = detail.DRowCells(static_cast<int>(i) + 2, colour);
    ASSERT_EQ(cells.size(), 15) << cases[i].name;
    EXPECT_EQ(QStringList({cells[4], cells[8], cells[10], cells[11], cells[12]}), cases[i].cells)
        << cases[i].name;
    EXPECT_EQ(cells[14], "备注") << cases[i].name;
    EXPECT_EQ(colour, cases[i].colour) << cases[i].name;
  }
  EXPECT_EQ(detail.SubtotalCount(), 1);
  // The text "12.50" counts as 12.5; the 7 of the subtotal row is left out.
  EXPECT_DOUBLE_EQ(detail.Totals()[0], 1234.5678 + 1e15 + 12.5 + 1 + 1 + 1.23456 + 2.5 + 1.23456)
      << "every record but the subtotal, texts read as numbers";
}

TEST_F(DetailFixture, CellsHoldBarsAndFollowEachNewResultsFieldOrder) {
  // Bars sit inside the name and batch cells.
  Load(1, StockResult({{"1.01", "螺丝|M6", "B|1", 1, 12.5, 1, 2}}));
  qint32 colour = 0;
  QStringList cells = detail.DRowCells(2, colour);
  ASSERT_EQ(cells.size(), 15);
  EXPECT_EQ(cells[1], "螺丝|M6");
  EXPECT_EQ(cells[4], "B|1");
  EXPECT_EQ(cells[8], "12.5");
  // The joined line does not escape those bars, so splitting it yields "M6" as a third piece.
  EXPECT_EQ(detail.DRowData(2, colour).split('|').mid(0, 3), QStringList({"1.01", "螺丝", "M6"}))
      << "the joined line keeps its old form";

  // The next result names the same fields in another order: every cell reads its own field.
  std::vector<FieldInfo> fields;
  // The values below follow the reversed names: 1 is FStockTypeID, 2 FPriceDecimal and 3
  // FQtyDecimal.
  QStringList names = kStockFields;
  std::reverse(names.begin(), names.end());
  for (const QString& f : names)
    fields.push_back(
        {f, f.endsWith("Qty") || f.endsWith("Decimal") || f == "FStockTypeID" || f == "FKFPeriod"
                ? FieldType::Number
                : FieldType::Text});
  std::vector<QVariant> values{1,
                               2,
                               3,
                               QStringLiteral("备注"),
                               QStringLiteral(" "),
                               90,
                               QStringLiteral("2026-01-02"),
                               4.25,
                               QStringLiteral("箱"),
                               42.125,
                               QStringLiteral("个"),
                               QStringLiteral("成品仓"),
                               QStringLiteral("01"),
                               QStringLiteral("B2"),
                               QString(),
                               QStringLiteral(" "),
                               QStringLiteral("垫片"),
                               QStringLiteral("1.02")};
  ASSERT_EQ(values.size(), static_cast<size_t>(names.size()));
  Load(1, std::make_shared<Recordset>(fields, values, QStringLiteral("select 2")));
  cells = detail.DRowCells(2, colour);
  ASSERT_EQ(cells.size(), 15);
  EXPECT_EQ(cells[0], "1.02");
  EXPECT_EQ(cells[1], "垫片");
  EXPECT_EQ(cells[4], "B2");
  // With FQtyDecimal 3, 42.125 keeps all three decimals.
  EXPECT_EQ(cells[8], "42.125");
  EXPECT_EQ(cells[10], "4.25");
  EXPECT_EQ(cells[11], "2026-01-02");
  EXPECT_EQ(cells[12], "90");
  EXPECT_EQ(cells[14], "备注");
}

}  // namespace
}  // namespace tsq
