#pragma once

// A stock result as a query by stock and batch gives it: two batch rows and a subtotal row per
// material, every column of the stock report's grid. Made in memory, so that the benchmarks
// that take it measure the window or the print, not the database.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

#include "db/Recordset.h"

inline tsq::RecordsetPtr MakeResult(int rows) {
  const QStringList names{"FMaterialNumber", "FMaterialName", "FMaterialModel", "FAuxPropName",
                          "FBatchNo",        "FStockNumber",  "FStockName",     "FBUUnitName",
                          "FBUQty",          "FCUUnitName",   "FCUUQty",        "FKFDate",
                          "FKFPeriod",       "FMaturityDate", "FNote",          "FQtyDecimal",
                          "FPriceDecimal",   "FStockTypeID"};
  std::vector<tsq::FieldInfo> fields;
  for (const QString& n : names)
    fields.push_back(
        {n, n.endsWith("Qty") || n.endsWith("Decimal") || n == "FStockTypeID" || n == "FKFPeriod"
                ? tsq::FieldType::Number
                : tsq::FieldType::Text});
  std::vector<QVariant> values;
  values.reserve(static_cast<size_t>(rows) * names.size());
  for (int r = 0; r < rows; ++r) {
    const int material = r / 3;
    const bool subtotal = r % 3 == 2;
    const QString number = QStringLiteral("1.%1").arg(material, 6, 10, QLatin1Char('0'));
    values.insert(
        values.end(),
        {subtotal ? number + QStringLiteral("小计") : number,
         subtotal ? QString() : QStringLiteral("物料%1").arg(material),
         QStringLiteral("M%1").arg(material % 50), QString(),
         subtotal ? QString() : QStringLiteral("B%1").arg(r % 3),
         QStringLiteral("01.%1").arg(r % 7), QStringLiteral("成品仓%1").arg(r % 7),
         QStringLiteral("个"), 1000.0 + r * 0.25, QStringLiteral("箱"), 100.0 + r * 0.025,
         QStringLiteral("2026-03-04 00:00:00"), 180, QStringLiteral("2026-08-31 00:00:00"),
         QStringLiteral(" "), 2, 2, (r % 5 == 0) ? 501 : 1});
  }
  return std::make_shared<tsq::Recordset>(fields, std::move(values), QStringLiteral("bench"));
}
