#pragma once

#include <QString>

namespace tsq {

// What the column dialog needs of a ledger grid: its columns (numbered from 1), how many
// heading rows it has and their texts, and each column's hidden switch. The result window
// adapts its grid to it; a grid with a two-row heading (group captions over their columns)
// answers both rows.
class LedgerColumns {
 public:
  virtual ~LedgerColumns() = default;
  virtual int Cols() const = 0;
  // Number of heading rows (the grid's fixed rows).
  virtual int FixedRows() const = 0;
  // Text of heading row `row` (1 or 2) in column `col`.
  virtual QString HeadingText(int row, int col) const = 0;
  // True when the column is hidden.
  virtual bool ColSwitch(int col) const = 0;
  virtual void SetColSwitch(int col, bool hidden) = 0;
};

}  // namespace tsq
