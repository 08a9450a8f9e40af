#include "browse/ReportGrid.h"

#include "browse/LedgerModel.h"
#include "detail/BaseDetail.h"

namespace tsq {

namespace {
constexpr int kDefaultTwips = 1200;
}  // namespace

void ReportGrid::SetCols(int cols) {
  cols = cols < 0 ? 0 : cols;
  hidden_.resize(static_cast<size_t>(cols), false);
  twips_.resize(static_cast<size_t>(cols), kDefaultTwips);
  fetched_ = 0;
}

bool ReportGrid::ColSwitch(int col) const {
  return col >= 1 && col <= Cols() && hidden_[static_cast<size_t>(col - 1)];
}

void ReportGrid::SetColSwitch(int col, bool hidden) {
  if (col >= 1 && col <= Cols()) hidden_[static_cast<size_t>(col - 1)] = hidden;
}

void ReportGrid::Redraw() {
  heading_ = detail_.TRowCells();
  fetched_ = 0;
}

void ReportGrid::SetColTwips(int col, int twips) {
  if (col >= 1 && col <= Cols() && twips > 0) twips_[static_cast<size_t>(col - 1)] = twips;
}

QString ReportGrid::Heading(int col) const { return heading_.value(col - 1); }

void ReportGrid::Fetch(int line) const {
  if (line == fetched_) return;
  qint32 colour = BaseDetail::kWhite;
  cells_ = line >= 2 && line <= rows_ ? detail_.DRowCells(line, colour) : QStringList();
  colour_ = LedgerModel::FromGridColour(colour);
  fetched_ = line;
}

QStringList ReportGrid::LineCells(int line) const {
  Fetch(line);
  return cells_;
}

QColor ReportGrid::LineColour(int line) const {
  Fetch(line);
  return colour_;
}

int ReportGrid::ColTwips(int col) const {
  return col >= 1 && col <= Cols() ? twips_[static_cast<size_t>(col - 1)] : 0;
}

bool ReportGrid::ColNumeric(int col) const {
  const auto& titles = detail_.Titles();
  if (col < 1 || col > static_cast<int>(titles.size())) return false;
  const qint16 type = titles[static_cast<size_t>(col - 1)].DataType;
  return type == TitleColumn::kNumber || type == TitleColumn::kInteger;
}

}  // namespace tsq
