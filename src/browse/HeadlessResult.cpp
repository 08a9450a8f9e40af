#include "browse/HeadlessResult.h"

#include <QGuiApplication>
#include <QScreen>
#include <stdexcept>

#include "base/Variant.h"
#include "browse/ColumnFit.h"
#include "browse/ReportGrid.h"
#include "detail/BaseDetail.h"
#include "entry/Texts.h"
#include "query/ConditionSet.h"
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
  // The grid puts installed Song faces in for 宋体; without a grid the same is done here, so
  // that a command-line file looks like the window's.
  if (QFont::substitutes(QStringLiteral("宋体")).isEmpty())
    QFont::insertSubstitutions(QStringLiteral("宋体"),
                               {"SimSun", "NSimSun", "Noto Serif CJK SC", "Source Han Serif SC",
                                "AR PL UMing CN", "Noto Sans CJK SC"});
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

HeadlessResult::HeadlessResult(int queryType, const Dictionary& conditions, RecordsetPtr result)
    : detail_(std::make_unique<BaseDetail>()), grid_(std::make_unique<ReportGrid>(*detail_)) {
  if (!result) throw std::runtime_error("the report returned no result set");
  detail_->SetQueryType(queryType);
  detail_->SetFormatKey(queryType, QStringLiteral("BrowseBase"));
  detail_->SetGrid(grid_.get());
  detail_->dict = conditions;
  const int perform = ConditionInt(conditions, QStringLiteral("PerformStyle"));
  detail_->ShowInfoDegree = static_cast<qint16>(perform);
  detail_->SetHideZero(SettingBool(QStringLiteral("UnShowZero"), true));
  detail_->SetQtyDecimal(ToIntegerOr(Setting(QStringLiteral("QtyDecimal"), -1), -1));
  detail_->SetPriceDecimal(ToIntegerOr(Setting(QStringLiteral("PriceDecimal"), -1), -1));
  detail_->GetTitleInfo();
  if (!detail_->TakeJournalData(QString(), result))
    throw std::runtime_error("the report's result could not be read");
  detail_->sumdata();
  font_ = GridFont();

  // The heading line also applies the user's hidden columns to the grid.
  grid_->Redraw();
  const QString suffix = perform != 0 ? QStringLiteral("ICItemCol") : QStringLiteral("SupplyCol");
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
  for (int col = 1; col <= grid_->Cols(); ++col) {
    const QVariant stored = Setting(QString::number(col) + suffix, QVariant());
    const int twips = IsEmptyOrNull(stored) || !stored.isValid()
                          ? FittingColumnTwips(*grid_, col, font_, dpi)
                          : static_cast<int>(ToLongOr(stored, 1200));
    grid_->SetColTwips(col, twips > 0 && twips < 100000 ? twips : 1200);
  }
}

HeadlessResult::~HeadlessResult() = default;

}  // namespace tsq
