#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "suite/ComponentRegistry.h"

namespace tsq {

namespace progid {
// The suite's export component: writes a table that its caller describes and feeds row by
// row into a spreadsheet or CSV file the user chooses.
inline constexpr const char* kExportComponent = "TarnExpImp80.Export";
}  // namespace progid

// The row object the component hands to its caller for each row: the caller appends the
// row's cell texts in column order, and may say how the row is shown (fill, bold).
class ExportRow {
 public:
  void Add(const QString& text) { items_.append(text); }
  int Count() const { return static_cast<int>(items_.size()); }
  const QString& Item(int index) const { return items_.at(index); }
  // Background of the whole row; invalid (the default) for none.
  void SetFill(const QColor& colour) { fill_ = colour; }
  const QColor& Fill() const { return fill_; }
  void SetBold(bool on) { bold_ = on; }
  bool Bold() const { return bold_; }
  // A totals line whose grid glues this label to the front of a quantity ("合计：1,234.50"):
  // a text file keeps the cell as it is, a spreadsheet gives the label a cell of its own so
  // that the quantity stays a number. Empty (the default) for any other row.
  void SetTotalsLabel(const QString& label) { totalsLabel_ = label; }
  const QString& TotalsLabel() const { return totalsLabel_; }
  void Clear() {
    items_.clear();
    fill_ = QColor();
    bold_ = false;
    totalsLabel_.clear();
  }

 private:
  QStringList items_;
  QColor fill_;
  bool bold_ = false;
  QString totalsLabel_;
};

// Whoever runs an export answers the component's row requests.
class ExportRowSource {
 public:
  virtual ~ExportRowSource() = default;
  // Fills `rowData` with data row `row` (1-based).
  virtual void Export_LoadData(int row, ExportRow& rowData) = 0;
};

// "TarnExpImp80.Export". The caller describes the table (column count; per column a caption,
// a type, a width; the row count), names the row source and runs the export with a title.
// The user then chooses the file and its format (.xlsx or .csv) in a save dialog of the
// prompt service, unless a file name was preset (the command line). Column types: 0 shows a
// cell as the text it is, or as a number when the column holds numbers; 7 is a date column.
// Widths are the most characters a column may be wide; a column's display width, when
// given, is how wide the caller showed it.
class ExportComponent : public Component {
 public:
  static constexpr int kTypeDate = 7;

  virtual void SetColCount(int count) = 0;
  virtual void SetColCaption(int col, const QString& caption) = 0;
  virtual void SetColType(int col, int type) = 0;
  virtual void SetColWidth(int col, int width) = 0;
  // How wide the caller shows the column, in twips (1440 to the inch); 0 for unknown.
  virtual void SetColDisplayWidth(int col, int twips) = 0;
  // Whether the column shows numbers (the caller's grid aligns them to the right).
  virtual void SetColNumeric(int col, bool numeric) = 0;
  virtual void SetRowCount(int rows) = 0;
  virtual void SetRowSource(ExportRowSource* source) = 0;
  // A file to write without asking; its extension chooses the format.
  virtual void SetFileName(const QString& path) = 0;
  // Told of the rows written so far: 0 once the file is chosen and the writing starts, then
  // every few thousand rows and at the end.
  virtual void SetProgress(std::function<void(qint64 done, qint64 total)> progress) = 0;
  // Runs the export and returns when it is finished: true when the file was written. While it
  // writes it asks the thread's BatchWatch (db/BatchWatch.h) with the rows written so far; a
  // watch that says no, like a cancelled dialog, makes it answer false with no message and
  // no file (an older file of the name stays as it was); a failure tells the user the reason,
  // leaves no file under the chosen name (an older file there stays as it was) and answers
  // false.
  virtual bool ExportData(const QString& title) = 0;
  // The file written by the last ExportData, or empty.
  virtual QString FileName() const = 0;
  // Why the last ExportData wrote nothing; empty after success or a cancel.
  virtual QString LastError() const = 0;
};

namespace builtin {
ComponentPtr MakeExportComponent();
}  // namespace builtin

}  // namespace tsq
