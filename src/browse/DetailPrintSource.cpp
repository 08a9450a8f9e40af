#include "browse/DetailPrintSource.h"

#include <stdexcept>

#include "base/Variant.h"
#include "browse/LedgerModel.h"
#include "detail/BaseDetail.h"
#include "detail/GridControl.h"
#include "query/ConditionSet.h"
#include "suite/SettingsStore.h"

namespace tsq {

namespace {

const QString kApp = QStringLiteral("TarnStockQuery");

QVariant Setting(const char* key, const QVariant& fallback) {
  try {
    return Settings().GetSetting(kApp, QString::fromLatin1(key), fallback);
  } catch (const std::exception&) {
    return fallback;
  }
}

bool SettingBool(const char* key, bool fallback) {
  try {
    const QVariant value = Setting(key, fallback);
    return IsEmptyOrNull(value) ? fallback : ToBoolean(value);
  } catch (const std::exception&) {
    return fallback;
  }
}

QStringList SplitCells(const QString& text) {
  QStringList cells = text.split(QLatin1Char('|'));
  if (!cells.isEmpty() && cells.last().isEmpty()) cells.removeLast();
  return cells;
}

}  // namespace

// The grid the provider sizes: lines, columns and hidden switches, nothing drawn.
class DetailPrintSource::PlainGrid : public GridControl {
 public:
  int Rows() const override { return rows_; }
  void SetRows(int rows) override { rows_ = rows < 1 ? 1 : rows; }
  int Cols() const override { return static_cast<int>(hidden_.size()); }
  void SetCols(int cols) override { hidden_.resize(static_cast<size_t>(cols < 0 ? 0 : cols)); }
  bool ColSwitch(int col) const override {
    return col >= 1 && col <= Cols() && hidden_[static_cast<size_t>(col - 1)];
  }
  void SetColSwitch(int col, bool hidden) override {
    if (col >= 1 && col <= Cols()) hidden_[static_cast<size_t>(col - 1)] = hidden;
  }
  void Redraw() override {}

 private:
  int rows_ = 1;
  std::vector<bool> hidden_;
};

DetailPrintSource::DetailPrintSource(int queryType, const Dictionary& conditions,
                                     RecordsetPtr result)
    : grid_(std::make_unique<PlainGrid>()), detail_(std::make_unique<BaseDetail>()) {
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

  QString fontName = ToText(Setting("CFontName", QStringLiteral("宋体")));
  if (fontName.trimmed().isEmpty()) fontName = QStringLiteral("宋体");
  font_ = QFont(fontName);
  const double size = ToDoubleOr(Setting("CFontSize", 9), 9);
  font_.setPointSizeF(size > 0 ? size : 9);
  font_.setBold(SettingBool("CFontBold", false));
  font_.setItalic(SettingBool("CFontItalic", false));

  // The heading line also applies the user's hidden columns to the grid.
  const QStringList headings = SplitCells(detail_->TRowData(1));
  const QString suffix = perform != 0 ? QStringLiteral("ICItemCol") : QStringLiteral("SupplyCol");
  const auto& titles = detail_->Titles();
  for (int col = 1; col <= grid_->Cols(); ++col) {
    if (grid_->ColSwitch(col)) continue;
    PrintColumn column;
    column.col = col;
    column.heading = col - 1 < headings.size() ? headings.at(col - 1) : QString();
    const long width =
        ToLongOr(Settings().GetSetting(kApp, QString::number(col) + suffix, 1200), 1200);
    column.widthTwips = width > 0 && width < 100000 ? static_cast<int>(width) : 1200;
    const qint16 type = col - 1 < static_cast<int>(titles.size())
                            ? titles[static_cast<size_t>(col - 1)].DataType
                            : 0;
    column.alignment = (type == TitleColumn::kNumber || type == TitleColumn::kInteger)
                           ? (Qt::AlignRight | Qt::AlignVCenter)
                           : (Qt::AlignLeft | Qt::AlignVCenter);
    columns_.push_back(column);
  }
}

DetailPrintSource::~DetailPrintSource() = default;

std::vector<PrintColumn> DetailPrintSource::Columns() const { return columns_; }

int DetailPrintSource::Lines() const { return grid_->Rows(); }

void DetailPrintSource::Line(int line, QStringList& cells, QColor& background) const {
  qint32 colour = BaseDetail::kWhite;
  cells = SplitCells(detail_->DRowData(line, colour));
  background = LedgerModel::FromGridColour(colour);
}

}  // namespace tsq
