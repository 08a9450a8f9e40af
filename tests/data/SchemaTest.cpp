#include <gtest/gtest.h>
#include <QRegularExpression>
#include <map>

#include "DataTestSupport.h"
#include "common/DemoDatabase.h"
#include "db/demo/DemoDatabase.h"

namespace {

// table -> "column type" lines, as the CREATE TABLE statements of a script declare them.
std::map<QString, QStringList> declaredColumns(const QString& script) {
  std::map<QString, QStringList> tables;
  // A block runs from "CREATE TABLE name (" to the first following line that is just ");". The
  // lazy match, together with dot-matches-newline, keeps each match to one table.
  QRegularExpression table(R"(CREATE TABLE (\w+) \((.*?)\n\);)",
                           QRegularExpression::DotMatchesEverythingOption);
  // Only indented lines whose first word starts with F count as columns. The type keeps an
  // optional size such as (20) or (28,10), and whatever follows it on the line is ignored.
  QRegularExpression column(R"(^\s+(F\w+) ([A-Za-z]+(?:\(\d+(?:,\d+)?\))?))");
  for (auto match = table.globalMatch(script); match.hasNext();) {
    auto m = match.next();
    // operator[] creates an entry even when none of a table's lines match, so such a table still
    // takes part in the comparison.
    QStringList& columns = tables[m.captured(1)];
    for (const QString& line : m.captured(2).split('\n')) {
      auto c = column.match(line);
      // Lines that are not columns, such as keys and constraints, are skipped.
      if (!c.hasMatch()) continue;
      // INTEGER is SQLite's spelling of an int that is the row key; the type is the same.
      QString type = c.captured(2).toLower();
      if (type == QLatin1String("integer")) type = QStringLiteral("int");
      columns << c.captured(1) + " " + type;
    }
  }
  return tables;
}

TEST(Schema, SqliteAndSqlServerScriptsDeclareTheSameTablesAndColumns) {
  auto sqlite = declaredColumns(tsq::demo::DataScript("schema-sqlite.sql"));
  auto server = declaredColumns(tsq::demo::DataScript("schema-sqlserver.sql"));
  // Two empty maps would also compare equal; the lower bound proves the parse found the tables, 23
  // being the number kTables lists.
  EXPECT_GE(sqlite.size(), 23u);
  EXPECT_EQ(sqlite, server);
  // The SQL Server script must not carry the COLLATE TSQL clause.
  EXPECT_FALSE(tsq::demo::DataScript("schema-sqlserver.sql").contains("COLLATE TSQL"));
}

// The columns that the reports' SQL reads from each table.
struct Table {
  const char* name;
  const char* columns;
};

const Table kTables[] = {
    {"t_ICItem",
     "FItemID FNumber FName FModel FNote FUnitID FStoreUnitID FSecUnitID FQtyDecimal "
     "FPriceDecimal FDeleted FISKFPeriod FShortNumber FParentID FIsSNManage"},
    {"t_Stock",
     "FItemID FNumber FName FTypeID FParentID FLevel FDeleted FShortNumber FRightUserID"},
    {"t_Item",
     "FItemID FItemClassID FNumber FName FParentID FLevel FDetail FDeleted FFullNumber "
     "FRightUserID"},
    {"t_ItemRight", "FTypeID FUserID FItemID"},
    {"t_User", "FUserID FDataVokeType"},
    {"t_Group", "FGroupID FUserID"},
    {"t_UserItemClassRight", "FUserID FItemClassID FUserItemClassRight"},
    {"ICStockBill", "FInterID FBillNo FTranType FDate FStatus FCancellation"},
    {"ICStockBillEntry",
     "FInterID FEntryID FItemID FBatchNo FDCStockID FSCStockID FQty FKFPeriod "
     "FKFDate FAuxPropID FPeriodDate FSNListID"},
    {"ICInventory",
     "FBrNo FItemID FBatchNo FStockID FQty FBal FStockPlaceID FKFPeriod FKFDate "
     "FQtyLock FAuxPropID FSecQty"},
    {"POInventory",
     "FBrNo FItemID FBatchNo FStockID FQty FBal FStockPlaceID FKFPeriod FKFDate "
     "FStockTypeID FAuxPropID FSecQty"},
    {"ICInvBal",
     "FYear FPeriod FItemID FStockID FBatchNo FStockPlaceID FKFDate FKFPeriod "
     "FAuxPropID FBegQty FSecBegQty"},
    {"POOrder", "FInterID FDate FStatus FCancellation FCheckerID"},
    {"POOrderEntry", "FInterID FItemID FAuxPropID FQty FStockQty"},
    {"SEOrder", "FInterID FDate FStatus FCancellation FCheckerID"},
    {"SEOrderEntry", "FInterID FItemID FAuxPropID FQty FStockQty"},
    {"t_SystemProfile", "FCategory FKey FValue"},
    {"t_PeriodDate", "FYear FPeriod FStartDate"},
    {"t_MeasureUnit", "FMeasureUnitID FItemID FNumber FName FCoefficient FShortNumber"},
    {"t_AuxItem", "FItemID FNumber FName"},
    {"t_StockPlace", "FSPID FNumber FName FShortNumber"},
    {"ICSerialFlow", "FInterID FTranTypeID FItemID FSNListID FStatus FLast"},
    {"ICSerial", "FItemID FStockID FAuxPropID FStockPlace FKFPeriod FKFDate FBatchNo FStatus"},
};

void PrintTo(const Table& t, std::ostream* os) { *os << t.name; }

class SchemaTables : public testing::TestWithParam<Table> {};

// Names are matched without regard to case, as SQL Server does (t_SystemProFile is
// t_SystemProfile).
TEST_P(SchemaTables, HasEveryColumnTheReportsRead) {
  tsq::datatest::Connection db(tsq::test::DemoDatabasePath());
  QStringList present;
  // The second field of a table_info row is the column name. Both sides are lower-cased, so
  // spelling case never fails the check.
  for (const auto& row : db.rows(QString("PRAGMA table_info(%1)").arg(GetParam().name)))
    present << row[1].toString().toLower();
  // An empty list means the demo database has no such table, and the column checks would be
  // meaningless.
  ASSERT_FALSE(present.isEmpty()) << GetParam().name;
  for (const QString& column : QString(GetParam().columns).split(' '))
    EXPECT_TRUE(present.contains(column.toLower()))
        << GetParam().name << "." << column.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Data, SchemaTables, testing::ValuesIn(kTables));

TEST(Schema, TextColumnsCompareAsSqlServerDoes) {
  tsq::datatest::Connection db(tsq::test::DemoDatabasePath());
  // Case and trailing blanks do not count, in comparisons and in unique keys.
  EXPECT_EQ(db.number("SELECT COUNT(*) FROM t_Stock WHERE FNumber='011  '"), 1);
  EXPECT_EQ(db.number("SELECT COUNT(*) FROM t_MeasureUnit WHERE FNumber='kg'"), 1);
  // The table name, column names and values all differ only in case here.
  EXPECT_EQ(db.number("SELECT COUNT(*) FROM t_SystemProFile WHERE fkey='startyear' AND "
                      "FCategory='ic'"),
            1);
}

}  // namespace
