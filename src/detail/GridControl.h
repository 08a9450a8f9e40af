#pragma once

namespace tsq {

// What the detail provider needs of the ledger grid it sizes and redraws. The grid widget of
// the result window implements it; the provider never sees a widget, so its row rules are
// tested against a plain implementation.
//
// Rows count grid lines with the heading line included (1 = heading only). Columns are
// numbered from 1; column c shows title column c - 1 of the provider.
class GridControl {
 public:
  virtual ~GridControl() = default;
  virtual int Rows() const = 0;
  virtual void SetRows(int rows) = 0;
  virtual int Cols() const = 0;
  virtual void SetCols(int cols) = 0;
  // The grid's "Switch" of a column: true hides it.
  virtual bool ColSwitch(int col) const = 0;
  virtual void SetColSwitch(int col, bool hidden) = 0;
  // Asks the grid to fetch its lines again (texts, colours, heading).
  virtual void Redraw() = 0;
};

}  // namespace tsq
