#pragma once

#include <QString>
#include <QStringList>

namespace tsq {

// What the picking provider needs of the grid it feeds. Rows are counted as the provider
// counts them: rows 1 and 2 are the two title rows, the records follow from row 3 and the
// total row closes the grid. Columns are numbered from 1. The picking window puts its own
// grid behind this; a host that draws the rows itself may give another.
class LdgControl {
 public:
  virtual ~LdgControl() = default;
  virtual qint32 GridRows() const = 0;
  virtual void SetGridRows(qint32 rows) = 0;
  virtual qint32 GridCols() const = 0;
  virtual void SetGridCols(qint32 cols) = 0;
  virtual void SetColHidden(qint32 col, bool hidden) = 0;
  // 0 left, 1 right.
  virtual void SetColAlign(qint32 col, qint32 alignment) = 0;
  virtual void SetColWidthTwips(qint32 col, double twips) = 0;
  virtual void SetRowHeightTwips(qint32 twips) = 0;
  virtual void SetBackColor(qint32 red, qint32 green, qint32 blue) = 0;
  // The grid's drawing mode (2: whole rows, drawn on request).
  virtual void SetGridMode(qint32 mode) = 0;
  // Column headings in column order, as the grid formatter prepared them.
  virtual void SetHeadings(const QStringList& captions) = 0;
  // Fetch and paint the rows again.
  virtual void Rebuild() = 0;
};

}  // namespace tsq
