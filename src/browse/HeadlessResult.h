#pragma once

#include <QFont>
#include <memory>

#include "base/Dictionary.h"
#include "db/Recordset.h"

namespace tsq {

class ReportGrid;
class ReportRun;

// A report's result laid out as the user's result window lays it out, without a window: the
// report run's lines under the user's view settings (hidden zero rows, summary precisions,
// hidden columns), read and checked as the window reads them, the grid font, and each
// column's stored width or, for a column never sized, the width that fits it. The command line's
// export and PDF read the same lines the window would show, so both give the file the window gives.
class HeadlessResult {
 public:
  // What the columns' widths are for: a file that keeps them (a workbook, a PDF) fits each
  // column never sized to its texts in the grid font; a file without widths (CSV) leaves the
  // fonts alone, so that it needs no font database and no QGuiApplication.
  enum class Widths { Fitted, Unused };

  // Throws std::runtime_error when the result cannot be taken.
  HeadlessResult(int queryType, const Dictionary& conditions, RecordsetPtr result,
                 Widths widths = Widths::Fitted);
  ~HeadlessResult();
  HeadlessResult(const HeadlessResult&) = delete;
  HeadlessResult& operator=(const HeadlessResult&) = delete;

  ReportGrid& Grid() const { return *grid_; }
  const QFont& Font() const { return font_; }

 private:
  std::unique_ptr<ReportRun> run_;
  std::unique_ptr<ReportGrid> grid_;
  QFont font_;
};

}  // namespace tsq
