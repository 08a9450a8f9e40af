#include "browse/DetailPrintSource.h"

#include <QGuiApplication>
#include <QScreen>
#include <stdexcept>

#include "base/Variant.h"
#include "browse/ColumnFit.h"
#include "browse/ReportGrid.h"
#include "detail/BaseDetail.h"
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

}  // namespace

DetailPrintSource::DetailPrintSource(int queryType, const Dictionary& conditions,
                                     RecordsetPtr result)
    : detail_(std::make_unique<BaseDetail>()), grid_(std::make_unique<ReportGrid>(*detail_)) {
  if (!result) throw std::runtime_error("the report returned no result set");
  detail_->SetQueryType(queryType);
  detail_->SetFormatKey(queryType, QStringLiteral("BrowseBase"));
  detail_->SetGrid(grid_.get());
  detail_->dict = conditions;
  const int perform = ConditionInt(conditions, QStringLiteral("PerformStyle"));
  detail_->ShowInfoDegree = static_cast<qint16>(perform);
  detail_->SetHideZero(SettingBool("UnShowZero", true));
  detail_->SetQtyDecimal(ToIntegerOr(Setting("QtyDecimal", -1), -1));
  detail_->SetPriceDecimal(ToIntegerOr(Setting("PriceDecimal", -1), -1));
  detail_->GetTitleInfo();
  if (!detail_->TakeJournalData(QString(), result))
    throw std::runtime_error("the report's result could not be taken");
  detail_->sumdata();

  // The grid puts installed Song faces in for 宋体; without a grid the print does the same,
  // so that a command-line PDF looks like the window's.
  if (QFont::substitutes(QStringLiteral("宋体")).isEmpty())
    QFont::insertSubstitutions(QStringLiteral("宋体"),
                               {"SimSun", "NSimSun", "Noto Serif CJK SC", "Source Han Serif SC",
                                "AR PL UMing CN", "Noto Sans CJK SC"});
  QString fontName = ToText(Setting("CFontName", QStringLiteral("宋体")));
  if (fontName.trimmed().isEmpty()) fontName = QStringLiteral("宋体");
  font_ = QFont(fontName);
  const double size = ToDoubleOr(Setting("CFontSize", 9), 9);
  font_.setPointSizeF(size > 0 ? size : 9);
  font_.setBold(SettingBool("CFontBold", false));
  font_.setItalic(SettingBool("CFontItalic", false));

  // The heading line also applies the user's hidden columns to the grid. Widths as the result
  // window gives them: a stored width, else the width that fits the column's heading and first
  // lines in the grid font.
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
    if (grid_->ColHidden(col)) continue;
    PrintColumn column;
    column.col = col;
    column.heading = grid_->Heading(col);
    column.widthTwips = grid_->ColTwips(col);
    column.alignment = grid_->ColNumeric(col) ? (Qt::AlignRight | Qt::AlignVCenter)
                                              : (Qt::AlignLeft | Qt::AlignVCenter);
    columns_.push_back(column);
  }
}

DetailPrintSource::~DetailPrintSource() = default;

std::vector<PrintColumn> DetailPrintSource::Columns() const { return columns_; }

int DetailPrintSource::Lines() const { return grid_->Rows(); }

void DetailPrintSource::Line(int line, QStringList& cells, QColor& background) const {
  cells = grid_->LineCells(line);
  background = grid_->LineColour(line);
}

}  // namespace tsq
