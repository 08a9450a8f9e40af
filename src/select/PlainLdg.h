#pragma once

#include <QList>
#include <QStringList>

#include "TarnStockQuery/LdgControl.h"

namespace tsq {

// A grid without a window: it keeps what the provider sets, so that the rows a picking
// window would list can be produced on a command line or checked in a test.
class PlainLdg : public LdgControl {
 public:
  qint32 GridRows() const override { return rows; }
  void SetGridRows(qint32 value) override { rows = value; }
  qint32 GridCols() const override { return static_cast<qint32>(hidden.size()); }
  void SetGridCols(qint32 cols) override {
    hidden = QList<bool>(cols, false);
    align = QList<qint32>(cols, 0);
    width = QList<double>(cols, 0);
  }
  void SetColHidden(qint32 col, bool value) override {
    if (col >= 1 && col <= hidden.size()) hidden[col - 1] = value;
  }
  void SetColAlign(qint32 col, qint32 value) override {
    if (col >= 1 && col <= align.size()) align[col - 1] = value;
  }
  void SetColWidthTwips(qint32 col, double twips) override {
    if (col >= 1 && col <= width.size()) width[col - 1] = twips;
  }
  void SetRowHeightTwips(qint32 twips) override { rowHeight = twips; }
  void SetBackColor(qint32 r, qint32 g, qint32 b) override { backColor = {r, g, b}; }
  void SetGridMode(qint32 value) override { mode = value; }
  void SetHeadings(const QStringList& captions) override { headings = captions; }
  void Rebuild() override { ++rebuilds; }

  qint32 rows = 0;
  QList<bool> hidden;
  QList<qint32> align;
  QList<double> width;
  qint32 rowHeight = 0;
  QList<qint32> backColor;
  qint32 mode = 0;
  QStringList headings;
  int rebuilds = 0;
};

}  // namespace tsq
