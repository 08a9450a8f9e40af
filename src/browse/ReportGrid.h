#pragma once

#include <QStringList>
#include <vector>

#include "browse/ExportSequence.h"
#include "detail/GridControl.h"

namespace tsq {

class BaseDetail;

// The result grid without a window: the lines the detail provider renders, as the result
// window's grid shows them, for work that runs without a display (the command line's
// export). The provider sizes it and hides its columns as it does the window's grid.
class ReportGrid : public GridControl, public ExportGridView {
 public:
  explicit ReportGrid(BaseDetail& detail) : detail_(detail) {}

  // GridControl
  int Rows() const override { return rows_; }
  void SetRows(int rows) override { rows_ = rows < 1 ? 1 : rows; }
  int Cols() const override { return static_cast<int>(hidden_.size()); }
  void SetCols(int cols) override;
  bool ColSwitch(int col) const override;
  void SetColSwitch(int col, bool hidden) override;
  // Fetches the heading line again (which applies the stored hidden columns).
  void Redraw() override;

  void SetColTwips(int col, int twips);

  // ExportGridView
  bool ColHidden(int col) const override { return ColSwitch(col); }
  QString Heading(int col) const override;
  QStringList LineCells(int line) const override;
  QColor LineColour(int line) const override;
  bool LineBold(int line) const override { return line == rows_ && rows_ > 2; }
  int ColTwips(int col) const override;
  bool ColNumeric(int col) const override;

 private:
  // The cells and colour of one line, kept for the next question about the same line.
  void Fetch(int line) const;

  BaseDetail& detail_;
  int rows_ = 1;
  std::vector<bool> hidden_;
  std::vector<int> twips_;
  QStringList heading_;
  mutable int fetched_ = 0;
  mutable QStringList cells_;
  mutable QColor colour_;
};

}  // namespace tsq
