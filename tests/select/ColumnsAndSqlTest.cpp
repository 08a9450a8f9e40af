// The picking provider's column collections and the pieces of its batches that come from the
// host: display modes, whole-number ids, the quoted batch number, the free filter, rights.
#include <gtest/gtest.h>

#include <QSet>

#include "base/Variant.h"
#include "common/DemoDatabase.h"
#include "common/LoginFixture.h"
#include "db/AppConnection.h"
#include "entry/LoginContext.h"
#include "select/SelectColumns.h"
#include "select/SelectSql.h"

namespace tsq {
namespace {

QStringList visibleFields(const ListColList& cols) {
  QStringList out;
  for (const auto& c : cols)
    if (c->Visible() == 1) out << c->FieldName();
  return out;
}

struct ModeCase {
  int queryType, mode, visible;
  QStringList hidden;
};

TEST(ListCols, VisibleColumnsPerQueryTypeAndMode) {
  const QStringList material{"FMaterialNumber", "FMaterialName", "FMaterialMode"};
  const ModeCase cases[] = {
      {1, 0, 14, {}},
      {1, 1, 14, {}},
      {1, 8, 14, {}},
      {1, 2, 11, material},
      {1, 3, 12, {"FStockNumber", "FStockName"}},
      {1, 4, 10, material + QStringList{"FBatchNo"}},
      // Places are not columns of the list: only the stock columns go.
      {1, 5, 12, {"FStockNumber", "FStockName"}},
      {1, 6, 8, material + QStringList{"FBatchNo", "FStockNumber", "FStockName"}},
      {1, 7, 11, material},
      {2, 1, 14, {}},
      {2, 2, 11, material},
      // The available list has no stock or batch columns: nothing to hide.
      {2, 3, 14, {}},
      {2, 4, 11, material},
      {2, 5, 14, {}},
      {2, 6, 11, material},
      {2, 7, 11, material},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "query " << c.queryType << " mode " << c.mode);
    const ListColList cols = BuildListCols(c.queryType, c.mode, false);
    ASSERT_EQ(cols.size(), 14);
    EXPECT_EQ(visibleFields(cols).size(), c.visible);
    for (const QString& f : c.hidden)
      EXPECT_EQ(FindListCol(cols, f)->Visible(), 0) << f.toStdString();
  }
}

TEST(ListCols, OrderIndexesTypesAndFilterNames) {
  const ListColList stock = BuildListCols(1, 0, false);
  QStringList fields;
  QList<int> indexes;
  for (const auto& c : stock) {
    fields << c->FieldName();
    indexes << c->ColIndex();
    EXPECT_EQ(c->ColWidth(), 1000);
    EXPECT_FALSE(c->IsDefaultFilter());
    EXPECT_EQ(c->FilterValue(), "");
  }
  EXPECT_EQ(fields,
            (QStringList{"FMaterialNumber", "FMaterialName", "FMaterialMode", "FAuxPropName",
                         "FBatchNo", "FStockNumber", "FStockName", "FBUUnitName", "FBUQty",
                         "FCUUnitName", "FCUUQty", "FKFPeriod", "FKFDate", "FMaturityDate"}));
  EXPECT_EQ(indexes, (QList<int>{1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15}));
  EXPECT_EQ(FindListCol(stock, "FMaterialNumber")->FilterName(), "t1.FNumber");
  EXPECT_EQ(FindListCol(stock, "FStockNumber")->FilterName(), "t2.FNumber");
  EXPECT_EQ(FindListCol(stock, "FCUUQty")->FilterName(), "");
  EXPECT_EQ(FindListCol(stock, "FCUUQty")->FilterType(), "");
  EXPECT_EQ(FindListCol(stock, "FBUQty")->FieldType(), kListColDecimal);
  EXPECT_EQ(FindListCol(stock, "FKFPeriod")->FieldType(), kListColInteger);
  EXPECT_EQ(FindListCol(stock, "FKFDate")->FieldType(), kListColDate);

  const ListColList shortCodes = BuildListCols(1, 0, true);
  EXPECT_EQ(FindListCol(shortCodes, "FMaterialNumber")->FilterName(), "t1.FShortNumber");
  EXPECT_EQ(FindListCol(shortCodes, "FStockNumber")->FilterName(), "t2.FShortNumber");

  const ListColList avail = BuildListCols(2, 0, true);
  EXPECT_EQ(avail[4]->FieldName(), "FBUUnitName");
  EXPECT_EQ(avail[13]->FieldName(), "FCUAvailQty");
  for (int i = 4; i < avail.size(); ++i) {
    EXPECT_EQ(avail[i]->FilterName(), "");
    EXPECT_EQ(avail[i]->FilterType(), "");
  }
  EXPECT_EQ(FindListCol(avail, "FMaterialNumber")->FilterName(), "t1.FShortNumber");
}

Dictionary dictOf(std::initializer_list<std::pair<const char*, QVariant>> values) {
  Dictionary d;
  for (const auto& [k, v] : values) d.SetValue(k, v);
  return d;
}

TEST(HostCondition, TextPerMode) {
  const Dictionary d = dictOf({{"FMaterialID", 1001},
                               {"FStockID", "23"},
                               {"FSPID", 2},
                               {"FBatchNo", "B1"},
                               {"FAuxPropID", 3}});
  const QString m = "AND t1.FItemID=1001\r\n", s = "AND t2.FItemID=23\r\n",
                p = "AND t5.FSPID=2\r\n", b = "AND u1.FBatchNo='B1'\r\n";
  const std::pair<int, QString> cases[] = {{2, m},
                                           {3, s},
                                           {4, m + b},
                                           {5, s + p},
                                           {6, m + b + s + p},
                                           {7, m + "AND u1.FAuxPropID=3\r\n"},
                                           {1, ""},
                                           {8, ""}};
  for (const auto& [mode, text] : cases) {
    QString error;
    EXPECT_EQ(BuildHostCondition(mode, d, &error).Text(), text) << mode;
    EXPECT_EQ(error, "");
  }
  // No batch and no auxiliary property: restricted by the material only.
  const Dictionary bare = dictOf({{"FMaterialID", 7}, {"FBatchNo", ""}, {"FAuxPropID", 0}});
  EXPECT_EQ(BuildHostCondition(4, bare, nullptr).Text(), "AND t1.FItemID=7\r\n\r\n");
  EXPECT_EQ(BuildHostCondition(7, dictOf({{"FMaterialID", 7}}), nullptr).Text(),
            "AND t1.FItemID=7\r\n\r\n");
  // The stock side of mode 6: batch, stock and place, in the order they come.
  EXPECT_EQ(BuildHostCondition(6, d, nullptr).Side(true), b + s + p);
  EXPECT_EQ(BuildHostCondition(6, d, nullptr).Side(false), m);
}

TEST(HostCondition, BatchNumbersAreQuotedTexts) {
  const Dictionary d = dictOf({{"FMaterialID", 1}, {"FBatchNo", "B' OR 1=1 --"}});
  EXPECT_EQ(BuildHostCondition(4, d, nullptr).Text(),
            "AND t1.FItemID=1\r\nAND u1.FBatchNo='B'' OR 1=1 --'\r\n");
}

TEST(HostCondition, IdsThatAreNoWholeNumbersAreRefusedByName) {
  const QVariant bad[] = {QVariant(),
                          QVariant("1 OR 1=1"),
                          QVariant(""),
                          QVariant("abc"),
                          QVariant(1.5),
                          QVariant("99999999999"),
                          QVariant("1;drop table t_Stock"),
                          QVariant(true),
                          Null()};
  for (const QVariant& value : bad) {
    SCOPED_TRACE(value.toString().toStdString());
    QString error;
    const SelectHostCondition c =
        BuildHostCondition(5, dictOf({{"FStockID", 3}, {"FSPID", value}}), &error);
    EXPECT_TRUE(c.lines.isEmpty());
    EXPECT_TRUE(error.contains("FSPID")) << error.toStdString();
  }
  QString error;
  BuildHostCondition(7, dictOf({{"FMaterialID", 1}, {"FAuxPropID", "x"}}), &error);
  EXPECT_TRUE(error.contains("FAuxPropID"));
  // Whole numbers in any dress are fine.
  for (const QVariant& good :
       {QVariant(12), QVariant(" 12 "), QVariant(12.0), QVariant(qlonglong(12)), QVariant("+12")}) {
    QString none;
    EXPECT_EQ(BuildHostCondition(3, dictOf({{"FStockID", good}}), &none).Text(),
              "AND t2.FItemID=12\r\n");
    EXPECT_EQ(none, "");
  }
}

TEST(SelectRightsText, AdministratorsAndExemptUsersGetNone) {
  EXPECT_FALSE(BuildSelectRights({5, true, false, true, true}).apply);
  EXPECT_FALSE(BuildSelectRights({5, false, true, true, true}).apply);
  const SelectRights r = BuildSelectRights({5, false, false, true, false});
  EXPECT_TRUE(r.apply);
  EXPECT_TRUE(r.materialWhere.contains("inner join t_Item t8"));
  EXPECT_FALSE(r.stockWhere.contains("t_Item t9"));
  EXPECT_TRUE(r.stockWhere.contains("t11.FItemID=t2.FItemID And t11.FTypeID=5"));
  const Dictionary handed = r.AsDictionary();
  EXPECT_EQ(handed.Value("RightSqlFrom"), QVariant(QString()));
  EXPECT_EQ(handed.Value("RightSqlWhere").toString(), r.materialWhere + r.stockWhere);
  EXPECT_EQ(handed.Value("HasRight"), QVariant(true));
}

// With both rights tests (material and stock, on items or on classes) the batches of both
// lists run: a table alias used twice in one statement would be refused as ambiguous.
TEST(SelectBatch, RightsAliasesAreTheirOwnAndTheBatchesRun) {
  test::ScopedLogin login(test::DemoDatabasePath(), 1);
  for (int queryType : {1, 2})
    for (bool classRights : {false, true}) {
      SelectBatchInput in;
      in.queryType = queryType;
      in.rights = BuildSelectRights({2, false, false, classRights, classRights});
      QString error;
      in.host = BuildHostCondition(
          6, dictOf({{"FMaterialID", 1001}, {"FBatchNo", "B"}, {"FStockID", 23}, {"FSPID", 1}}),
          &error);
      in.hostFilter = "(t1.FQtyDecimal>=0)";
      const QString sql = SelectSql(in);
      EXPECT_NO_THROW(Connection()->ExecuteWithProtect(sql)) << sql.toStdString();
    }
}

TEST(SelectBatch, MaturityDateOfAnUndatedBatchIsUnknown) {
  SelectBatchInput in;
  const QString sql = StockSelectSql(in);
  EXPECT_TRUE(
      sql.contains("Case when ISDATE(u1.FKFDate)=0 then NULL else "
                   "Convert(datetime,u1.FKFDate) + u1.FKFPeriod END AS FMaturityDate,"));
  in.shortNumber = true;
  EXPECT_TRUE(
      StockSelectSql(in).contains("t2.FShortNumber AS FStockNumber, t1.FShortNumber AS "
                                  "FMaterialNumber,t5.FShortNumber as FSPNumber"));
  in.queryType = 2;
  EXPECT_TRUE(AvailSelectSql(in).contains("t1.FShortNumber ,t4.FShortNumber \r\n"));
  // Orders are audited unless stock is updated on saving.
  EXPECT_TRUE(AvailSelectSql(in).contains(" and v1.FStatus<>3  and v1.FStatus>0 "));
  in.upStockWhenSave = true;
  EXPECT_FALSE(AvailSelectSql(in).contains("v1.FStatus>0"));
}

}  // namespace
}  // namespace tsq
