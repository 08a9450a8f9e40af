#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "suite/export/ExportComponent.h"

class QLabel;
class QStatusBar;
class QWidget;

namespace tsq {

class LedgerGrid;

// What the export reads of a result grid. Lines count from 1, the heading line; columns from 1.
class ExportGridView {
 public:
  virtual ~ExportGridView() = default;
  virtual int Cols() const = 0;
  // Lines, the heading line included.
  virtual int Rows() const = 0;
  virtual bool ColHidden(int col) const = 0;
  virtual QString Heading(int col) const = 0;
  // The cells of a line as the grid shows them, in column order.
  virtual QStringList LineCells(int line) const = 0;
  virtual QColor LineColour(int line) const = 0;
  virtual bool LineBold(int line) const = 0;
  virtual int ColTwips(int col) const = 0;
  // Whether the column shows numbers.
  virtual bool ColNumeric(int col) const = 0;
  // Whether the component is told that the column holds dates: the result grid's date column.
  virtual bool ColDate(int col) const { return col == 16; }
};

// The result window's ledger grid seen by the export.
class LedgerExportView : public ExportGridView {
 public:
  explicit LedgerExportView(const LedgerGrid& grid) : grid_(grid) {}
  int Cols() const override;
  int Rows() const override;
  bool ColHidden(int col) const override;
  QString Heading(int col) const override;
  QStringList LineCells(int line) const override;
  QColor LineColour(int line) const override;
  bool LineBold(int line) const override;
  int ColTwips(int col) const override;
  bool ColNumeric(int col) const override;

 private:
  const LedgerGrid& grid_;
};

struct ExportOptions {
  // A file to write without asking the user (the command line).
  QString fileName;
  std::function<void(qint64 done, qint64 total)> progress;
};

// The result window's export: checks the user's export right, describes the grid's visible
// columns and its lines to the suite's export component, answers the component's row
// requests and releases the component at the end, whatever happened.
class ExportSequence : public ExportRowSource {
 public:
  // The grid's heading line is the one line above the data lines.
  static constexpr int kHeaderRows = 1;
  // The grid column that the component is told holds dates.
  static constexpr int kDateColumn = 16;
  static constexpr int kColumnWidth = 255;

  ExportSequence(const ExportGridView& grid, int queryType) : grid_(grid), queryType_(queryType) {}

  // True when a file was written.
  bool Run(const ExportOptions& options = {});
  // For every visible grid column, in grid order, the cell text of the grid line `row` lines
  // below the heading.
  void Export_LoadData(int row, ExportRow& rowData) override;

  // The component, held while an export runs.
  const std::shared_ptr<ExportComponent>& Export() const { return export_; }
  const QString& FileName() const { return fileName_; }
  const QString& LastError() const { return lastError_; }
  // "即时库存" or "可用库存"
  QString Title() const;

 private:
  const ExportGridView& grid_;
  int queryType_;
  std::shared_ptr<ExportComponent> export_;
  std::vector<int> visible_;
  QString fileName_;
  QString lastError_;
};

// The window's export command: runs the sequence on the grid. While the rows are written
// (after the file was chosen, before the closing message) it is the window's long work: the
// busy pointer, the rows so far and the time on the status line, 取消 and Esc, which stop it
// and leave no file. The status line then says "就绪", or "引出已取消".
bool ExportFromGrid(const LedgerGrid& grid, int queryType, QWidget& window, QLabel& status,
                    QStatusBar* bar);

}  // namespace tsq
