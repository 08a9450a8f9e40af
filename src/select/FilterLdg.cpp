#include "select/FilterLdg.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <algorithm>
#include <cmath>

#include "browse/LedgerGrid.h"

namespace tsq {

FilterLdg::FilterLdg(LedgerGrid* grid) : grid_(grid) {}

qint32 FilterLdg::GridRows() const { return RowOfLine(grid_->Rows()); }

void FilterLdg::SetGridRows(qint32 rows) { grid_->SetRows(std::max(1, LineOfRow(rows))); }

qint32 FilterLdg::GridCols() const { return grid_->Cols(); }

void FilterLdg::SetGridCols(qint32 cols) { grid_->SetCols(cols); }

void FilterLdg::SetColHidden(qint32 col, bool hidden) { grid_->SetColSwitch(col, hidden); }

void FilterLdg::SetColAlign(qint32 col, qint32 alignment) {
  grid_->SetColAlignment(col, (alignment == 1 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
}

void FilterLdg::SetColWidthTwips(qint32 col, double twips) {
  grid_->SetColWidth(col, static_cast<int>(std::lround(twips)));
}

void FilterLdg::SetRowHeightTwips(qint32 twips) {
  // Never lower than the grid font needs, or the digits would be cut.
  const int needed = QFontMetrics(grid_->font()).height() + 6;
  grid_->verticalHeader()->setDefaultSectionSize(std::max(needed, grid_->TwipsToPixels(twips)));
}

void FilterLdg::SetBackColor(qint32 red, qint32 green, qint32 blue) {
  QPalette palette = grid_->palette();
  palette.setColor(QPalette::Base, QColor(red, green, blue));
  grid_->setPalette(palette);
}

void FilterLdg::Rebuild() { grid_->Redraw(); }

int FilterLdg::CurrentRow() const {
  const int line = grid_->Row();
  return line >= 2 ? RowOfLine(line) : 0;
}

QList<int> FilterLdg::SelectedRows() const {
  QList<int> rows;
  for (int line : grid_->SelectedRows()) rows.append(RowOfLine(line));
  return rows;
}

}  // namespace tsq
