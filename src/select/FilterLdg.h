#pragma once

#include <QList>
#include <QStringList>

#include "TarnStockQuery/LdgControl.h"

namespace tsq {

class LedgerGrid;

// The picking provider's view of the window's ledger grid. The provider counts two title
// rows before the records; the grid shows one heading line (the captions; the second title
// row is empty and is not drawn), so provider row r is grid line r - 1.
class FilterLdg : public LdgControl {
 public:
  explicit FilterLdg(LedgerGrid* grid);

  qint32 GridRows() const override;
  void SetGridRows(qint32 rows) override;
  qint32 GridCols() const override;
  void SetGridCols(qint32 cols) override;
  void SetColHidden(qint32 col, bool hidden) override;
  void SetColAlign(qint32 col, qint32 alignment) override;
  void SetColWidthTwips(qint32 col, double twips) override;
  void SetRowHeightTwips(qint32 twips) override;
  void SetBackColor(qint32 red, qint32 green, qint32 blue) override;
  void SetGridMode(qint32 mode) override { mode_ = mode; }
  void SetHeadings(const QStringList& captions) override { headings_ = captions; }
  void Rebuild() override;

  qint32 GridMode() const { return mode_; }
  const QStringList& Headings() const { return headings_; }
  // Provider rows: the current one (0 when none) and the selected ones in selection order.
  int CurrentRow() const;
  QList<int> SelectedRows() const;
  // Provider row r as a grid line, and back.
  static int LineOfRow(int row) { return row - 1; }
  static int RowOfLine(int line) { return line + 1; }

 private:
  LedgerGrid* grid_;
  qint32 mode_ = 0;
  QStringList headings_;
};

}  // namespace tsq
