// The rows the picking lists hold, against the same lists computed from the raw tables: every
// display mode of both lists, for an administrator and for users under item rights, with and
// without the host's filter.
#include <gtest/gtest.h>

#include <cmath>

#include "TarnStockQuery/clsFilterBrowse.h"
#include "base/Format.h"
#include "base/Variant.h"
#include "common/DemoDatabase.h"
#include "common/LoginFixture.h"
#include "common/RawDb.h"
#include "db/Recordset.h"
#include "select/PickOracle.h"
#include "select/PlainLdg.h"

namespace tsq {
namespace {

using pickoracle::HostValues;

// A stock row to take the host's values from.
HostValues valuesOf(const QString& where) {
  test::RawDb db(test::DemoDatabasePath());
  const auto rows = db.rows(
      "select FItemID, FStockID, FStockPlaceID, FAuxPropID, FBatchNo from ICInventory where " +
      where + " order by FAuxPropID desc, FItemID, FBatchNo limit 1");
  if (rows.empty()) throw std::runtime_error("no stock row where " + where.toStdString());
  return {rows[0][0].toInt(), rows[0][1].toInt(), rows[0][2].toInt(), rows[0][3].toInt(),
          rows[0][4].toString()};
}

DictionaryPtr hostDict(const HostValues& v) {
  auto dict = std::make_shared<Dictionary>();
  dict->SetValue("FMaterialID", v.material);
  dict->SetValue("FStockID", QString::number(v.stock));  // ids may come as texts too
  dict->SetValue("FSPID", v.place);
  dict->SetValue("FAuxPropID", v.aux);
  dict->SetValue("FBatchNo", v.batch);
  return dict;
}

struct Case {
  const char* what;
  QString where;  // picks the host's values
};

class PickListTest : public testing::TestWithParam<Case> {};

TEST_P(PickListTest, ListsWhatTheRawTablesHold) {
  const HostValues values = valuesOf(GetParam().where);
  const QString path = test::DemoDatabasePath();
  int nonEmpty = 0;
  for (int queryType : {1, 2})
    for (int mode = 2; mode <= 7; ++mode)
      // 2: rights on classes for materials and stocks; 12: single materials, stock
      // classes; 21: material classes, single stocks.
      for (int user : {1, 2, 12, 21})
        for (bool decimalsOnly : {false, true}) {
          if (decimalsOnly && user > 2) continue;
          SCOPED_TRACE(QStringLiteral("query %1 mode %2 user %3 filter %4")
                           .arg(queryType)
                           .arg(mode)
                           .arg(user)
                           .arg(decimalsOnly)
                           .toStdString());
          test::ScopedLogin login(path, user);
          PlainLdg grid;
          clsFilterBrowse provider;
          provider.ldg(&grid);
          provider.QueryType(queryType);
          DictionaryPtr dict = hostDict(values);
          QString filter = decimalsOnly ? QStringLiteral("t1.FQtyDecimal>0") : QString();
          ASSERT_TRUE(provider.InitiData(mode, dict, filter));
          provider.Refresh();
          const pickoracle::Expected expected =
              pickoracle::Compute(path, {queryType, mode, values, user, decimalsOnly});
          RecordsetPtr rs = provider.rsQuery();
          ASSERT_TRUE(rs);
          ASSERT_EQ(rs->RecordCount(), expected.records);
          EXPECT_EQ(grid.GridRows(), expected.records + 3);
          if (expected.records > 0) ++nonEmpty;
          auto text = [&](int r, const char* f) {
            return ToText(rs->ValueAt(r, rs->FieldIndex(f)));
          };
          auto number = [&](int r, const char* f) {
            return ToDoubleOr(rs->ValueAt(r, rs->FieldIndex(f)), 0);
          };
          if (queryType == 1) {
            QMap<QString, double> qty;
            QMap<QString, int> count;
            double total = 0;
            for (int r = 0; r < rs->RecordCount(); ++r) {
              const QString key =
                  QStringList{text(r, "FMaterialNumber"), text(r, "FStockNumber"),
                              text(r, "FBatchNo"), text(r, "FSPNumber"), text(r, "FAuxPropID")}
                      .join('|');
              qty[key] += number(r, "FBUQty");
              count[key] += 1;
              total += number(r, "FBUQty");
            }
            EXPECT_EQ(count, expected.count);
            for (auto it = expected.qty.begin(); it != expected.qty.end(); ++it)
              EXPECT_NEAR(qty.value(it.key()), it.value(), 1e-6) << it.key().toStdString();
            EXPECT_NEAR(provider.Sum("FBUQty"), total, 1e-6);
          } else {
            QMap<QString, QList<double>> got;
            for (int r = 0; r < rs->RecordCount(); ++r)
              got[text(r, "FItemID") + '|' + text(r, "FAuxPropID")] = {
                  number(r, "FBUStockQty"), number(r, "FBUCGZDQty"), number(r, "FBUXSZDQty"),
                  number(r, "FBUAvailQty")};
            ASSERT_EQ(got.keys(), expected.avail.keys());
            double avail = 0;
            for (auto it = expected.avail.begin(); it != expected.avail.end(); ++it) {
              for (int i = 0; i < 4; ++i)
                EXPECT_NEAR(got[it.key()][i], it.value()[i], 1e-6) << it.key().toStdString();
              avail += it.value()[3];
            }
            EXPECT_NEAR(provider.Sum("FBUAvailQty"), avail, 1e-6);
          }
        }
  EXPECT_GT(nonEmpty, 20) << "the values should find rows in most lists";
}

INSTANTIATE_TEST_SUITE_P(
    Demo, PickListTest,
    testing::Values(
        // Shelves of the raw-material stock, a batch and an auxiliary property.
        Case{"RawStockShelf", "FStockID=23 and FStockPlaceID<>0 and FBatchNo<>'' and FQty>0"},
        // Stock 011, whose code begins with that of the class 01 without belonging to it.
        Case{"StockCodedLikeAClass", "FStockID=30 and FQty>0"},
        // A finished good in stock 01.02, granted to user 12 and to the group of 2 and 12.
        Case{"FinishedGoods", "FStockID=21 and FQty>0"}),
    [](const testing::TestParamInfo<Case>& c) { return std::string(c.param.what); });

}  // namespace
}  // namespace tsq
