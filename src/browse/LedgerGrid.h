#pragma once

#include <QList>
#include <QSet>
#include <QTableView>
#include <vector>

#include "detail/GridControl.h"

namespace tsq {

class LedgerModel;
class LedgerRowSource;

// The result window's ledger grid (`ldgBase`): a virtual table whose lines come from a
// LedgerRowSource when they are drawn. Line 1 is the heading and stays fixed above the
// data lines; lines and columns are numbered from 1 as the detail provider counts them.
class LedgerGrid : public QTableView, public GridControl {
  Q_OBJECT
 public:
  // Option flag: several lines may be selected (the window's return mode).
  static constexpr int kOptionMultiSelect = 512;

  explicit LedgerGrid(QWidget* parent = nullptr);
  ~LedgerGrid() override;

  void SetSource(LedgerRowSource* source);
  LedgerModel& Model() const { return *model_; }

  // GridControl
  int Rows() const override;
  void SetRows(int rows) override;
  int Cols() const override;
  void SetCols(int cols) override;
  bool ColSwitch(int col) const override;
  void SetColSwitch(int col, bool hidden) override;
  void Redraw() override;

  // Widths in twips (1440 to the inch), the unit the saved view settings use.
  int ColWidth(int col) const;
  void SetColWidth(int col, int twips);
  void SetColAlignment(int col, Qt::Alignment alignment);

  bool Option(int flag) const { return (options_ & flag) != 0; }
  void SetOption(int flag, bool on);

  void SetGridFont(const QFont& font);
  QFont GridFont() const { return font(); }

  // Current line (2 and up), 0 when no data line is current.
  int Row() const;
  void SetRow(int line);
  // Selected lines in the order the user selected them.
  QList<int> SelectedRows() const { return selectedOrder_; }
  // Text of one cell (line 1 = heading) as the grid shows it.
  QString TextMatrix(int line, int col) const;
  // The heading is one fixed row: the provider's captions.
  int FixedRows() const { return 1; }
  // Text of heading row `row` in column `col`; "" for any row but the first.
  QString HeadingText(int row, int col) const { return row == 1 ? TextMatrix(1, col) : QString(); }
  // The number format request the grid puts to its source.
  QString FormatValue(const QVariant& value) const;

  int TwipsToPixels(int twips) const;
  int PixelsToTwips(int pixels) const;

 signals:
  void SelChanged(int line);
  void HeaderDoubleClicked(int col);
  void RowDoubleClicked(int line);
  void EnterPressed();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void ApplySwitches();
  void ApplySelectionMode();
  void OnSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);

  LedgerModel* model_;
  int options_ = 0;
  std::vector<bool> switches_;
  QList<int> selectedOrder_;
  QSet<int> selectedSet_;
};

}  // namespace tsq
