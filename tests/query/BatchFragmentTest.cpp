// Targeted pieces of the report batches, table by table: what each condition adds, which
// grouping each combination of expansions picks, the final order, zero rows and subtotals,
// and the safe handling of user texts.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "query/tvwBuilder.h"

namespace tsq {
namespace {

using Settings = std::vector<std::pair<const char*, QVariant>>;

Dictionary Conditions(const Settings& settings, bool instant = false) {
  Dictionary c;
  c.SetValue("Date", "2026-03-31");
  c.SetValue("InstantStock", instant ? 1 : 0);
  c.SetValue("ExpandByBatchNo", 0);
  c.SetValue("ExpandByAuxProp", 0);
  c.SetValue("ExpandByStock", 0);
  for (const auto& [k, v] : settings) c.SetValue(k, v);
  return c;
}

std::shared_ptr<FixedQueryEnvironment> Env() {
  auto env = std::make_shared<FixedQueryEnvironment>();
  env->startDate = QDate(2026, 1, 1);
  env->today = QDate(2026, 6, 15);
  env->userId = 1;
  return env;
}

struct FragmentCase {
  const char* name;
  Settings settings;
  std::vector<const char*> present;
  std::vector<const char*> absent;
};

void CheckFragments(const QString& sql, const FragmentCase& fc) {
  for (const char* p : fc.present)
    EXPECT_TRUE(sql.contains(QString::fromUtf8(p))) << fc.name << ": missing [" << p << "]";
  for (const char* a : fc.absent)
    EXPECT_FALSE(sql.contains(QString::fromUtf8(a))) << fc.name << ": unexpected [" << a << "]";
}

TEST(StockBatchFragments, EachConditionAddsItsClause) {
  const std::vector<FragmentCase> cases = {
      {"only date and instant: no filters at all",
       {{"ShowForbidden", 1}},
       {" Where 1=1 \r\n\r\n"},
       {"FDeleted", "t1.FNumber>=", "t2.FTypeID", "u1.FBatchNo>", "Like"}},
      {"forbidden materials left out by default",
       {},
       {" Where 1=1 \r\n And t1.FDeleted=0\r\n"},
       {}},
      {"upper material bound alone",
       {{"EItem", "2.01"}},
       {" And t1.FNumber<='2.01' \r\n"},
       {"t1.FNumber>="}},
      {"lower material bound alone",
       {{"BItem", "2.01"}},
       {" And t1.FNumber>='2.01' \r\n"},
       {"t1.FNumber<="}},
      {"blank text adds nothing",
       {{"BItem", "   "}, {"Model", " "}},
       {},
       {"t1.FNumber>=", "t1.FModel Like"}},
      {"contains texts combine with AND",
       {{"Model", "M8"}, {"IncludeNumber", "01"}, {"IncludeName", "钢"}},
       {" And t1.FModel Like '%M8%' \r\n And t1.FNumber Like '%01%' \r\n And t1.FName Like '%钢%' "
        "\r\n"},
       {}},
      {"stock range",
       {{"BStock", "01"}, {"EStock", "03"}},
       {" And t2.FNumber>='01' \r\n And t2.FNumber<='03' \r\n"},
       {}},
      {"batch range",
       {{"BBatchNo", "A1"}, {"EBatchNo", "A9"}},
       {" And u1.FBatchNo>='A1' \r\n And u1.FBatchNo<='A9' \r\n"},
       {}},
      {"all stocks", {{"StockType", 0}}, {}, {"t2.FTypeID<>502", "t2.FTypeID= 502"}},
      {"real stocks", {{"StockType", 1}}, {" And t2.FTypeID<>502 \r\n"}, {"t2.FTypeID= 502"}},
      {"virtual stocks", {{"StockType", 2}}, {" And t2.FTypeID= 502 \r\n"}, {"t2.FTypeID<>502"}},
      {"audited bills only",
       {},
       {" And v1.FTranType IN (1,2,10,40,41)  And v1.FStatus>0 \r\n"},
       {}},
      {"dates from the start to the day after the cut-off",
       {},
       {" And v1.FDate>='2026-01-01'  And v1.FDate<'2026-04-01' \r\n"},
       {"ICInventory"}},
  };
  tvwBuilder b(nullptr, Env());
  for (const auto& fc : cases)
    CheckFragments(b.GetDetailSql(Conditions(fc.settings), "gc0", ""), fc);
}

TEST(StockBatchFragments, InstantStockReadsCurrentStockOnly) {
  auto env = Env();
  tvwBuilder b(nullptr, env);
  const QString sql = b.GetDetailSql(Conditions({{"Date", "not a date"}}, true), "gc0", "");
  EXPECT_TRUE(sql.contains("From ICInventory u1"));
  for (const char* absent : {"ICStockBill", "ICInvBal", "v1.FDate", "v1.FStatus"})
    EXPECT_FALSE(sql.contains(absent)) << absent;
}

TEST(StockBatchFragments, SavedBillsCountWhenStockUpdatesOnSave) {
  auto env = Env();
  env->upStockWhenSave = 1;
  tvwBuilder b(nullptr, env);
  EXPECT_FALSE(b.GetDetailSql(Conditions({}), "gc0", "").contains("FStatus"));
}

struct VariantCase {
  int batch, aux, stock;
  const char* sumFirst;
  const char* groupTail;  // what follows the common GROUP BY columns
  const char* order;      // final order without subtotals
};

TEST(StockBatchFragments, ExpansionsPickTheirGrouping) {
  const std::vector<VariantCase> cases = {
      {1, 1, 1,
       " u1.FBatchNo as FBatchNo,t2.FNumber AS FStockNumber,t2.FName as FStockName,t2.FTypeID as "
       "FStockTypeID,t9.FName as FAuxPropName,t9.FNumber as FAuxPropNumber, \r\n",
       ",t2.FNumber,t2.FName,t2.FTypeID,u1.FBatchNo,t9.FName,t9.FNumber,u1.FKFPeriod,u1.FKFDate "
       ",t4.FMeasureUnitID,t4.FNumber \r\n",
       " Order By FMaterialNumber,FStockNumber,FBatchNo "},
      {1, 1, 0,
       " u1.FBatchNo as FBatchNo,' ' AS FStockNumber,' ' as FStockName,0 as "
       "FStockTypeID,t9.FNumber as FAuxPropNumber,t9.FName as FAuxPropName, \r\n",
       ",u1.FBatchNo,t9.FNumber,t9.FName,u1.FKFPeriod,u1.FKFDate ,t4.FMeasureUnitID,t4.FNumber "
       "\r\n",
       " Order By FMaterialNumber,FBatchNo"},
      {0, 1, 1,
       " ' ' as FBatchNo,t2.FNumber AS FStockNumber,t2.FName as FStockName,t2.FTypeID as "
       "FStockTypeID,t9.FNumber as FAuxPropNumber,t9.FName as FAuxPropName,\r\n",
       ",t9.FNumber,t9.FName,t2.FNumber,t2.FName,t2.FTypeID ,t4.FMeasureUnitID,t4.FNumber \r\n",
       " Order By FMaterialNumber,FStockNumber,FAuxPropName"},
      {1, 0, 1,
       " u1.FBatchNo as FBatchNo,t2.FNumber AS FStockNumber,t2.FName as FStockName,t2.FTypeID as "
       "FStockTypeID,' ' as FAuxPropName,\r\n",
       ",u1.FBatchNo,t2.FNumber,t2.FName,t2.FTypeID,u1.FKFPeriod,u1.FKFDate "
       ",t4.FMeasureUnitID,t4.FNumber \r\n",
       " Order By FMaterialNumber,FStockNumber,FBatchNo"},
      {1, 0, 0,
       " u1.FBatchNo as FBatchNo,' ' AS FStockNumber,' ' as FStockName,0 as FStockTypeID,' ' as "
       "FAuxPropName, \r\n",
       ",u1.FBatchNo,u1.FKFPeriod,u1.FKFDate ,t4.FMeasureUnitID,t4.FNumber \r\n",
       " Order By FMaterialNumber,FBatchNo"},
      {0, 1, 0,
       " ' ' as FBatchNo,' ' AS FStockNumber,' ' as FStockName,0 as FStockTypeID,t9.FName as "
       "FAuxPropName,t9.FNumber as FAuxPropNumber,\r\n",
       ",t9.FName,t9.FNumber ,t4.FMeasureUnitID,t4.FNumber \r\n",
       " Order By FMaterialNumber,FAuxPropName"},
      {0, 0, 1,
       " ' ' as FBatchNo,t2.FNumber AS FStockNumber,t2.FName as FStockName,t2.FTypeID as "
       "FStockTypeID,' ' as FAuxPropName,\r\n",
       ",t2.FNumber,t2.FName,t2.FTypeID ,t4.FMeasureUnitID,t4.FNumber \r\n",
       " Order By FMaterialNumber,FStockNumber"},
  };
  const QString common = QStringLiteral(
      "  Group By t1.FItemID,t1.FName,t1.FModel,t1.FNumber,t1.FNote,t3.FName,t4.FName,"
      "t1.FQtyDecimal,t1.FPriceDecimal");
  tvwBuilder b(nullptr, Env());
  for (const auto& v : cases) {
    const Dictionary c = Conditions(
        {{"ExpandByBatchNo", v.batch}, {"ExpandByAuxProp", v.aux}, {"ExpandByStock", v.stock}});
    const QString label =
        QStringLiteral("batch %1 aux %2 stock %3").arg(v.batch).arg(v.aux).arg(v.stock);
    const QString sql = b.GetDetailSql(c, "gc0", "");
    EXPECT_TRUE(sql.contains(QString::fromUtf8(v.sumFirst))) << label.toStdString();
    EXPECT_TRUE(sql.contains(common + QString::fromUtf8(v.groupTail))) << label.toStdString();
    // Shelf-life columns come with the batch only.
    EXPECT_EQ(sql.contains("DateAdd(dd,u1.FKFPeriod,u1.FKFDate)"), v.batch == 1)
        << label.toStdString();
    // Every expansion brings subtotals unless the user chose an order.
    EXPECT_TRUE(sql.contains(QStringLiteral("'小计' as FMaterialNumber"))) << label.toStdString();
    const QString ordered = b.GetDetailSql(c, "gc0", "FItemID");
    EXPECT_FALSE(ordered.contains(QStringLiteral("小计"))) << label.toStdString();
    EXPECT_TRUE(ordered.contains(" Select * From #ReturnInventory  Order By FItemID \r\n"));
    // With subtotals the material code comes first and each subtotal follows its material.
    QString withSubtotal = QString::fromUtf8(v.order);
    withSubtotal.replace(
        "FMaterialNumber",
        "t1.FNumber, case when charIndex('小计',FMaterialNumber)>0 then 1 else 0 end ");
    EXPECT_TRUE(sql.contains(
        " Select R.* From #ReturnInventory R inner join t_ICItem t1 on R.FItemID=t1.FItemID " +
        withSubtotal + " \r\n"))
        << label.toStdString();
  }
}

TEST(StockBatchFragments, ZeroRowsOnlyAtTheRoot) {
  tvwBuilder b(nullptr, Env());
  const Dictionary c = Conditions({{"ShowZeroStock", 1}});
  EXPECT_TRUE(b.GetDetailSql(c, "gc0", "")
                  .contains("Not IN (Select Distinct FItemID From #ReturnInventory)"));
  for (const char* node : {"gi12", "7"})
    EXPECT_FALSE(b.GetDetailSql(c, node, "").contains("Not IN")) << node;
  EXPECT_FALSE(b.GetDetailSql(Conditions({}), "gc0", "").contains("Not IN"));
}

TEST(AvailBatchFragments, MaterialConditionCombinesRangeWithAndContainsWithOr) {
  const std::vector<FragmentCase> cases = {
      {"no material condition", {}, {" Where 1=1  And t1.FDeleted=0\r\n"}, {"AND ("}},
      {"range",
       {{"BItem", "1"}, {"EItem", "2"}},
       {" AND ( t1.FNumber>='1'  AND t1.FNumber<='2' )"},
       {}},
      {"upper bound alone", {{"EItem", "2"}}, {" AND ( t1.FNumber<='2' )"}, {}},
      {"range or contains",
       {{"BItem", "1"}, {"Model", "M"}, {"IncludeName", "钢"}},
       {" AND ( t1.FNumber>='1'  OR t1.FModel Like '%M%'  OR t1.FName Like '%钢%' )"},
       {}},
      {"contains alone", {{"IncludeNumber", "05"}}, {" AND ( t1.FNumber Like '%05%' )"}, {}},
      {"forbidden shown", {{"ShowForbidden", 1}}, {" Where 1=1 \r\n"}, {"FDeleted"}},
      {"stock and batch conditions are not used",
       {{"BStock", "01"}, {"EBatchNo", "X"}, {"StockType", 2}},
       {},
       {"t2.FNumber>=", "FBatchNo", "FTypeID"}},
  };
  tvwBuilder b(nullptr, Env());
  for (const auto& fc : cases)
    CheckFragments(b.GetAvailSql(Conditions(fc.settings), "gc0", "", ""), fc);
}

TEST(AvailBatchFragments, DatesExpiryAndOrderChecks) {
  struct Case {
    const char* name;
    bool instant;
    int includeGq;
    int upStock;
    std::vector<const char*> present;
    std::vector<const char*> absent;
  };
  const std::vector<Case> cases = {
      {"dated, expiry counted from the day after the cut-off",
       false,
       0,
       0,
       {" And v1.FDate>='2026-01-01'  And v1.FDate<'2026-04-01' \r\n",
        " And ISNULL(u1.FPeriodDate,'2999-1-1')>='2026-04-01' ", " And v1.FStatus>0 \r\n",
        " and  1=1 \r\n"},
       {"FCheckerID"}},
      {"instant: no upper date, expiry from tomorrow",
       true,
       0,
       0,
       {" And v1.FDate>='2026-01-01'\r\n", " And ISNULL(u1.FPeriodDate,'2999-1-1')>='2026-06-16' "},
       {"v1.FDate<"}},
      {"expired stock included", false, 1, 0, {}, {"FPeriodDate"}},
      {"stock updated on save: orders need a checker, any status but closed",
       false,
       0,
       1,
       {" and v1.FCheckerID>0\r\n", " and v1.FStatus<>3 "},
       {"v1.FStatus>0", " 1=1 \r\n"}},
  };
  for (const auto& k : cases) {
    auto env = Env();
    env->upStockWhenSave = k.upStock;
    tvwBuilder b(nullptr, env);
    const QString sql =
        b.GetAvailSql(Conditions({{"IncludeGQ", k.includeGq}}, k.instant), "gc0", "", "");
    CheckFragments(sql, {k.name, {}, k.present, k.absent});
    EXPECT_FALSE(sql.contains("ICInventory")) << k.name;
    // Orders carry neither a stock join nor the expiry clause.
    const int po = sql.indexOf("From POOrder");
    const int aggregate = sql.indexOf("Into #ReturnInventory");
    const QString orders = sql.mid(po, aggregate - po);
    EXPECT_FALSE(orders.contains("t_Stock")) << k.name;
    EXPECT_FALSE(orders.contains("FPeriodDate")) << k.name;
  }
}

TEST(AvailBatchFragments, ZeroRowsFollowTheNode) {
  struct Case {
    const char* node;
    const char* caption;
    const char* tail;  // what follows the common zero-row insert
  };
  const std::vector<Case> cases = {
      {"gc0", "物料", "#ReturnInventory) \r\nInsert Into #ReturnInventory(FItemID,FMaterialName"},
      {"gi12", "1.01(原料)",
       "#ReturnInventory) \r\n and  t1.FNumber <> '1.01' and t1.FNumber like '1.01.%' \r\n"},
      {"gi12", "1.01",
       "#ReturnInventory) \r\n and  t1.FNumber <> '1.01' and t1.FNumber like '1.01.%' \r\n"},
      {"gi12", "O'K(x)", " t1.FNumber <> 'O''K' and t1.FNumber like 'O''K.%' "},
      {"345", "1.01.001(螺钉)", "#ReturnInventory) \r\n and t1.FItemId = 345\r\n"},
  };
  tvwBuilder b(nullptr, Env());
  b.IsItemTree = true;
  for (const auto& k : cases) {
    const QString sql = b.GetAvailSql(Conditions({{"ShowZeroStock", 1}, {"ExpandByAuxProp", 1}}),
                                      k.node, "", k.caption);
    EXPECT_TRUE(sql.contains(QString::fromUtf8(k.tail))) << k.node << " " << k.caption;
  }
}

TEST(AvailBatchFragments, SubtotalsOnlyWithAuxiliaryExpansionAndNoUserOrder) {
  tvwBuilder b(nullptr, Env());
  EXPECT_TRUE(
      b.GetAvailSql(Conditions({{"ExpandByAuxProp", 1}}), "gc0", "", "").contains("'小计'"));
  EXPECT_FALSE(
      b.GetAvailSql(
           Conditions({{"ExpandByAuxProp", 0}, {"ExpandByStock", 1}, {"ExpandByBatchNo", 1}}),
           "gc0", "", "")
          .contains("小计"));
  const QString ordered =
      b.GetAvailSql(Conditions({{"ExpandByAuxProp", 1}}), "gc0", " FBUAvailQty DESC", "");
  EXPECT_FALSE(ordered.contains("小计"));
  EXPECT_TRUE(ordered.contains(" Select * From #ReturnInventory  Order By  FBUAvailQty DESC \r\n"));
  EXPECT_TRUE(
      b.GetAvailSql(Conditions({{"ExpandByAuxProp", 0}}), "gc0", "", "")
          .contains(" 0 as FAuxPropID,' ' as FAuxPropName,  Sum(u1.FStockQty) as FBUStockQty,"));
}

// The batch with the user's literals taken out: what is left is the builder's own text.
QString WithoutLiterals(QString sql) {
  for (const char* literal : {"'%##strSum##%'", "'##OrderBy##'", "'%##strGroupBy##%'"})
    sql.remove(QString::fromUtf8(literal));
  return sql;
}

// User texts can neither end their literal nor be taken for the batch's own markers.
TEST(BatchSafety, UserTextsStayInsideTheirLiterals) {
  tvwBuilder b(nullptr, Env());
  const Dictionary c = Conditions({{"BItem", "1' or 1=1 --"},
                                   {"IncludeName", "##strSum##"},
                                   {"EBatchNo", "##OrderBy##"},
                                   {"Model", "##strGroupBy##"},
                                   {"ExpandByStock", 1}});
  const QString stock = b.GetDetailSql(c, "gc0", "");
  EXPECT_TRUE(stock.contains(" And t1.FNumber>='1'' or 1=1 --' "));
  EXPECT_TRUE(stock.contains(" And t1.FName Like '%##strSum##%' "));
  EXPECT_TRUE(stock.contains(" And u1.FBatchNo<='##OrderBy##' "));
  EXPECT_TRUE(stock.contains(" And t1.FModel Like '%##strGroupBy##%' "));
  EXPECT_FALSE(WithoutLiterals(stock).contains("##"));
  const QString avail = b.GetAvailSql(c, "gc0", "", "");
  EXPECT_TRUE(avail.contains(" t1.FNumber>='1'' or 1=1 --' "));
  EXPECT_TRUE(avail.contains(" OR t1.FName Like '%##strSum##%' "));
  EXPECT_FALSE(WithoutLiterals(avail).contains("##"));
}

TEST(BatchSafety, BadInputIsRefusedWithItsName) {
  struct Case {
    const char* what;
    Settings settings;
    const char* node;
    const char* order;
    const char* mention;
  };
  const std::vector<Case> cases = {
      {"date", {{"Date", "31.03.2026"}}, "gc0", "", "Date"},
      {"node key", {}, "gi12;drop table t_ICItem", "", "gi12;drop"},
      {"stock node", {}, "12 or 1=1", "", "12 or 1=1"},
      {"order", {}, "gc0", "FItemID; delete from t_Stock", "delete"},
      {"order with a literal", {}, "gc0", "'x'", "'x'"},
  };
  tvwBuilder b(nullptr, Env());
  for (const auto& k : cases) {
    for (int report = 0; report < 2; ++report) {
      try {
        const Dictionary c = Conditions(k.settings);
        if (report == 0)
          b.GetDetailSql(c, k.node, k.order);
        else
          b.GetAvailSql(c, k.node, k.order, "");
        ADD_FAILURE() << k.what << " was accepted";
      } catch (const std::invalid_argument& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(k.mention)) << e.what();
      }
    }
  }
}

TEST(NodeClause, ByTreeModeAndKey) {
  struct Case {
    bool itemTree;
    const char* key;
    const char* clause;
  };
  const std::vector<Case> cases = {
      {true, "gc0", ""},
      {false, "", ""},
      {false, "xgc5", ""},
      {true, "gi7",
       " AND t1.FNumber LIKE (SELECT CASE FDetail WHEN 0 THEN FFullNumber + '.%' WHEN 1 THEN "
       "FFullNumber ELSE '' END FROM t_Item WHERE FItemID=7)\r\n"},
      {true, "1001", " AND t1.FItemID=1001\r\n"},
      {false, "gi7",
       " AND t2.FNumber LIKE (SELECT CASE FDetail WHEN 0 THEN FFullNumber + '%' WHEN 1 THEN "
       "FFullNumber ELSE '' END FROM t_Item WHERE FItemID=7)\r\n"},
      {false, "42", " AND t2.FItemID=42\r\n"},
  };
  tvwBuilder b(nullptr, Env());
  for (const auto& k : cases) {
    b.IsItemTree = k.itemTree;
    EXPECT_EQ(b.NodeClause(k.key), QString::fromUtf8(k.clause)) << k.key;
  }
}

TEST(DataRights, ClauseByKindsSwitchedOn) {
  struct Case {
    const char* name;
    std::vector<int> kindsOn;
    std::vector<std::pair<const char*, const char*>> tables;
    const char* filter;
  };
  const std::vector<Case> cases = {
      {"nothing on", {}, {{"t_Stock", "t2"}}, ""},
      {"customers only: stock reports unrestricted", {1}, {{"t_Stock", "t2"}}, ""},
      {"stocks on", {4}, {{"t_Stock", "t2"}}, " CharIndex(',12,',','+t2.FRightUserID+',')>0 "},
      {"table names compare without case",
       {4},
       {{"T_STOCK", "s"}},
       " CharIndex(',12,',','+s.FRightUserID+',')>0 "},
      {"two kinds, in descriptor order",
       {2, 4},
       {{"t_Stock", "t2"}, {"t_Supplier", "t8"}, {"t_Organization", "t7"}},
       " CharIndex(',12,',','+t2.FRightUserID+',')>0  And  "
       "CharIndex(',12,',','+t8.FRightUserID+',')>0 "},
  };
  for (const auto& k : cases) {
    QList<Dictionary> tables;
    for (const auto& [t, a] : k.tables) {
      Dictionary d;
      d.SetValue("DataTable", t);
      d.SetValue("DataTableAs", a);
      tables << d;
    }
    DataRightClause clause;
    const auto on = [&](int kind) {
      return std::find(k.kindsOn.begin(), k.kindsOn.end(), kind) != k.kindsOn.end();
    };
    EXPECT_TRUE(BuildDataRightCondition(on, 12, tables, clause));
    EXPECT_EQ(clause.filter, QString::fromUtf8(k.filter)) << k.name;
    EXPECT_TRUE(clause.join.isEmpty());
  }
}

TEST(DataRights, ReachOnlyTheStockBillAndBalanceInserts) {
  auto env = Env();
  env->stockRights = true;
  tvwBuilder b(nullptr, env);
  const QString stock = b.GetDetailSql(Conditions({}), "gc0", "");
  EXPECT_EQ(stock.count(" and  CharIndex(',1,',','+t2.FRightUserID+',')>0 \r\n"), 4);
  const QString instant = b.GetDetailSql(Conditions({}, true), "gc0", "");
  EXPECT_EQ(instant.count("CharIndex(',1,'"), 1);
  const QString avail = b.GetAvailSql(Conditions({}), "gc0", "", "");
  EXPECT_EQ(avail.count(" and  CharIndex(',1,',','+t2.FRightUserID+',')>0 \r\n"), 4);
}

TEST(TreeQueries, TextByMode) {
  auto env = Env();
  env->stockRights = true;
  tvwBuilder b(nullptr, env);
  b.IsItemTree = true;
  EXPECT_EQ(
      b.TreeClassSql(Conditions({})),
      "SELECT t1.FItemID,t1.FName,t1.FNumber,t1.FParentID,t1.FLevel,t1.FDetail FROM t_Item t1 \r\n"
      " where 1=1 \r\n and t1.FDeleted<>1 And  t1.FItemClassID=4 AND t1.FDetail=0 \r\n"
      " Order By t1.FLevel,t1.FNumber");
  EXPECT_EQ(
      b.TreeClassSql(Conditions({{"ShowForbidden", 1}})),
      "SELECT t1.FItemID,t1.FName,t1.FNumber,t1.FParentID,t1.FLevel,t1.FDetail FROM t_Item t1 \r\n"
      " where 1=1 \r\n And t1.FItemClassID=4 AND t1.FDetail=0 \r\n"
      " Order By t1.FLevel,t1.FNumber");
  b.IsItemTree = false;
  EXPECT_EQ(
      b.TreeClassSql(Conditions({})),
      "SELECT t1.FItemID,t1.FName,t1.FNumber,t1.FParentID,t1.FLevel,t1.FDetail FROM t_Item t1 \r\n"
      " where 1=1 \r\n and t1.FDeleted=0 And t1.FItemClassID=5 AND t1.FDetail=0  and  "
      "CharIndex(',1,',','+t1.FRightUserID+',')>0  Order By t1.FLevel,t1.FNumber");
  EXPECT_EQ(
      b.TreeStockSql(Conditions({{"BStock", "0'1"}, {"EStock", "09"}})),
      " SELECT FLevel=1,t1.FItemID,t1.FName,t1.FTypeID,t1.FNumber,t1.FParentID FROM t_Stock t1 "
      " where 1=1  and  CharIndex(',1,',','+t1.FRightUserID+',')>0 \r\n And t1.FNumber>= '0''1'  "
      "And t1.FNumber<= '09'  Order By t1.FLevel,t1.FNumber");
}

TEST(TreeQueries, StockTypeFilterAndImages) {
  struct Case {
    int stockType;
    std::vector<int> shown;
  };
  const std::vector<int> types = {500, 501, 502, 503, 20291, 20293};
  const std::vector<Case> cases = {
      {0, {500, 501, 502, 503, 20291, 20293}},
      {1, {500, 20291, 20293}},
      {2, {502}},
  };
  for (const auto& k : cases) {
    std::vector<int> shown;
    for (int t : types)
      if (StockTypeShown(StockTypeFilterFor(k.stockType), t)) shown.push_back(t);
    EXPECT_EQ(shown, k.shown) << k.stockType;
  }
  EXPECT_TRUE(StockTypeShown(1, 503));
  EXPECT_FALSE(StockTypeShown(1, 500));
  EXPECT_TRUE(StockTypeShown(4, 501));
  EXPECT_FALSE(StockTypeShown(6, 501));
  EXPECT_TRUE(StockTypeShown(9, 20291));
  const std::vector<std::pair<int, int>> images = {{500, 16}, {20291, 16}, {20293, 16},
                                                   {501, 21}, {502, 17},   {503, 22}};
  for (const auto& [type, image] : images) EXPECT_EQ(StockTypeImage(type), image) << type;
}

}  // namespace
}  // namespace tsq
