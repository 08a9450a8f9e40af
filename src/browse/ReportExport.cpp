#include "browse/ReportExport.h"

#include <QFont>
#include <QGuiApplication>
#include <QScreen>

#include "base/Variant.h"
#include "browse/ColumnFit.h"
#include "browse/ExportSequence.h"
#include "browse/ReportGrid.h"
#include "detail/BaseDetail.h"
#include "entry/Texts.h"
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

// The font the user's result window shows its grid in.
QFont GridFont() {
  QString name = QStringLiteral("宋体");
  try {
    if (DictionaryPtr props = GetFontProps()) {
      const QVariant value = props->GetValue(QStringLiteral("Font.Name"), name);
      if (!IsEmptyOrNull(value)) name = ToText(value);
    }
  } catch (const std::exception&) {
  }
  const QString stored = ToText(Setting(QStringLiteral("CFontName"), name));
  QFont font(stored.trimmed().isEmpty() ? name : stored);
  const double size = ToDoubleOr(Setting(QStringLiteral("CFontSize"), 9), 9);
  font.setPointSizeF(size > 0 ? size : 9);
  font.setBold(SettingBool(QStringLiteral("CFontBold"), false));
  font.setItalic(SettingBool(QStringLiteral("CFontItalic"), false));
  return font;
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
  if (!detail.TakeJournalData(QString(), result ? result : std::make_shared<Recordset>())) {
    if (error) *error = QStringLiteral("the report's result could not be read");
    return false;
  }
  detail.sumdata();
  grid.Redraw();
  // Widths as the result window gives them: a stored width, else the width that fits the
  // column's heading and first lines in the user's grid font.
  const QFont font = GridFont();
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
  for (int col = 1; col <= grid.Cols(); ++col) {
    const QVariant stored = Setting(QString::number(col) + suffix, QVariant());
    const int twips = IsEmptyOrNull(stored) || !stored.isValid()
                          ? FittingColumnTwips(grid, col, font, dpi)
                          : static_cast<int>(ToLongOr(stored, 1200));
    grid.SetColTwips(col, twips > 0 ? twips : 1200);
  }
  ExportSequence sequence(grid, queryType);
  ExportOptions options;
  options.fileName = path;
  options.progress = progress;
  const bool written = sequence.Run(options);
  if (error) *error = sequence.LastError();
  return written;
}

}  // namespace tsq
