#pragma once

// A stock result as a query by stock and batch gives it: two batch rows and a subtotal row per
// material, every column of the stock report's grid. Made in memory, straight into the record
// set's column store, so that the benchmarks that take it measure the window, the print or the
// export, not the database, and a million rows fit.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

#include "db/Recordset.h"

// How the sample holds its two date columns: as the texts an embedded database gives
// ("2026-03-04 00:00:00"), or as dates, as a server's datetime columns arrive.
enum class SampleDates { Text, Stored };

inline tsq::RecordsetPtr MakeResult(int rows, SampleDates dates = SampleDates::Text) {
  const QStringList names{"FMaterialNumber", "FMaterialName", "FMaterialModel", "FAuxPropName",
                          "FBatchNo",        "FStockNumber",  "FStockName",     "FBUUnitName",
                          "FBUQty",          "FCUUnitName",   "FCUUQty",        "FKFDate",
                          "FKFPeriod",       "FMaturityDate", "FNote",          "FQtyDecimal",
                          "FPriceDecimal",   "FStockTypeID"};
  const bool stored = dates == SampleDates::Stored;
  std::vector<tsq::FieldInfo> fields;
  for (const QString& n : names)
    fields.push_back(
        {n, n.endsWith("Qty") || n.endsWith("Decimal") || n == "FStockTypeID" || n == "FKFPeriod"
                ? tsq::FieldType::Number
            : n.endsWith("Date") && stored ? tsq::FieldType::Date
                                           : tsq::FieldType::Text});
  tsq::RecordsetBuilder builder(fields, QStringLiteral("bench"));
  builder.Reserve(rows);
  const QDateTime made(QDate(2026, 3, 4), QTime(0, 0));
  const QDateTime due(QDate(2026, 8, 31), QTime(0, 0));
  auto addDate = [&](const QDateTime& date) {
    if (stored)
      builder.AddDateTime(date);
    else
      builder.AddText(date.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
  };
  for (int r = 0; r < rows; ++r) {
    const int material = r / 3;
    const bool subtotal = r % 3 == 2;
    const QString number = QStringLiteral("1.%1").arg(material, 6, 10, QLatin1Char('0'));
    builder.AddText(subtotal ? number + QStringLiteral("小计") : number);
    builder.AddText(subtotal ? QString() : QStringLiteral("物料%1").arg(material));
    builder.AddText(QStringLiteral("M%1").arg(material % 50));
    builder.AddText(QString());
    builder.AddText(subtotal ? QString() : QStringLiteral("B%1").arg(r % 3));
    builder.AddText(QStringLiteral("01.%1").arg(r % 7));
    builder.AddText(QStringLiteral("成品仓%1").arg(r % 7));
    builder.AddText(QStringLiteral("个"));
    builder.AddNumber(1000.0 + r * 0.25);
    builder.AddText(QStringLiteral("箱"));
    builder.AddNumber(100.0 + r * 0.025);
    addDate(made);
    builder.Add(180);
    addDate(due);
    builder.AddText(QStringLiteral(" "));
    builder.Add(2);
    builder.Add(2);
    builder.Add((r % 5 == 0) ? 501 : 1);
  }
  return builder.Build();
}
