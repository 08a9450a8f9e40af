#include "browse/DetailPrintSource.h"

#include "browse/HeadlessResult.h"
#include "browse/ReportGrid.h"

namespace tsq {

DetailPrintSource::DetailPrintSource(int queryType, const Dictionary& conditions,
                                     RecordsetPtr result)
    : result_(std::make_unique<HeadlessResult>(queryType, conditions, std::move(result))) {
  const ReportGrid& grid = result_->Grid();
  for (int col = 1; col <= grid.Cols(); ++col) {
    if (grid.ColHidden(col)) continue;
    PrintColumn column;
    column.col = col;
    column.heading = grid.Heading(col);
    column.widthTwips = grid.ColTwips(col);
    column.alignment = grid.ColNumeric(col) ? (Qt::AlignRight | Qt::AlignVCenter)
                                            : (Qt::AlignLeft | Qt::AlignVCenter);
    columns_.push_back(column);
  }
}

DetailPrintSource::~DetailPrintSource() = default;

std::vector<PrintColumn> DetailPrintSource::Columns() const { return columns_; }

int DetailPrintSource::Lines() const { return result_->Grid().Rows(); }

void DetailPrintSource::Line(int line, QStringList& cells, QColor& background) const {
  cells = result_->Grid().LineCells(line);
  background = result_->Grid().LineColour(line);
}

QFont DetailPrintSource::Font() const { return result_->Font(); }

}  // namespace tsq
