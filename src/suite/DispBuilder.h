#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "suite/ComponentRegistry.h"

namespace tsq {

namespace progid {
inline constexpr const char* kDispBuilder = "TarnDisplayer.DispBuilder";
}

// "TarnDisplayer.DispBuilder": the suite's list window. The caller sets the caption, the
// number of columns and their titles ("title|title|...|"), the column widths in twips, adds
// rows as texts of the same form, and shows it; Show returns once the user closed the list.
class DispBuilder : public Component {
 public:
  QString Caption;
  int Cols = 0;
  QString Titles;

  // Column `col` (from 1) gets `twips` (1440 to the inch).
  void SetColWidth(int col, int twips);
  // One row: each value followed by "|".
  void Add(const QString& row) { rows_.push_back(row); }
  virtual void Show() = 0;

  int ColWidth(int col) const;
  const std::vector<QString>& Rows() const { return rows_; }

 private:
  std::vector<int> widths_;
  std::vector<QString> rows_;
};

}  // namespace tsq
