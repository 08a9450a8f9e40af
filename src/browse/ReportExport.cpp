#include "browse/ReportExport.h"

#include "base/Variant.h"
#include "browse/ExportSequence.h"
#include "browse/ReportGrid.h"
#include "detail/BaseDetail.h"
#include "suite/SettingsStore.h"

namespace tsq {

namespace {

const QString kApp = QStringLiteral("TarnStockQuery");

QVariant Setting(const QString& key, const QVariant& fallback) {
  try {
    return Settings().GetSetting(kApp, key, fallback);
  } catch (const std::exception&) {
    return fallback;
  }
}

bool SettingBool(const QString& key, bool fallback) {
  try {
    const QVariant value = Setting(key, fallback);
    return IsEmptyOrNull(value) ? fallback : ToBoolean(value);
  } catch (const std::exception&) {
    return fallback;
  }
}

}  // namespace

bool ExportReportResult(int queryType, const Dictionary& conditions, RecordsetPtr result,
                        const QString& path,
                        const std::function<void(qint64 done, qint64 total)>& progress,
                        QString* error) {
  BaseDetail detail;
  ReportGrid grid(detail);
  detail.SetGrid(&grid);
  detail.dict = conditions;
  detail.SetQueryType(queryType);
  detail.SetFormatKey(queryType, QStringLiteral("BrowseBase"));
  // The view settings the user's result window reads.
  detail.SetHideZero(SettingBool(QStringLiteral("UnShowZero"), true));
  detail.SetQtyDecimal(ToIntegerOr(Setting(QStringLiteral("QtyDecimal"), -1), -1));
  detail.SetPriceDecimal(ToIntegerOr(Setting(QStringLiteral("PriceDecimal"), -1), -1));
  detail.GetTitleInfo();
  bool itemLayout = false;
  try {
    const QVariant perform = conditions.Value(QStringLiteral("PerformStyle"));
    itemLayout = !IsEmptyOrNull(perform) && ToBoolean(perform);
  } catch (const std::exception&) {
  }
  const QString suffix = itemLayout ? QStringLiteral("ICItemCol") : QStringLiteral("SupplyCol");
  for (int col = 1; col <= grid.Cols(); ++col)
    grid.SetColTwips(col, ToLongOr(Setting(QString::number(col) + suffix, 1200), 1200));
  if (!detail.TakeJournalData(QString(), result ? result : std::make_shared<Recordset>())) {
    if (error) *error = QStringLiteral("the report's result could not be read");
    return false;
  }
  detail.sumdata();
  grid.Redraw();
  ExportSequence sequence(grid, queryType);
  ExportOptions options;
  options.fileName = path;
  options.progress = progress;
  const bool written = sequence.Run(options);
  if (error) *error = sequence.LastError();
  return written;
}

}  // namespace tsq
