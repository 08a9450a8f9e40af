#pragma once

#include <QString>
#include <memory>
#include <stdexcept>
#include <vector>

#include "suite/export/ExportComponent.h"

namespace tsq {

// A write that could not be completed; the message names the file and the reason.
class ExportFailure : public std::runtime_error {
 public:
  explicit ExportFailure(const QString& message)
      : std::runtime_error(message.toStdString()), message_(message) {}
  const QString& message() const { return message_; }

 private:
  QString message_;
};

struct ExportColumn {
  QString caption;
  int type = 0;
  int width = 255;       // most characters the column may be wide
  int displayTwips = 0;  // how wide the caller showed it; 0 for unknown
  bool numeric = false;  // the column shows numbers
};

struct ExportTable {
  QString title;
  std::vector<ExportColumn> columns;
  qint64 rows = 0;
};

// One file format. Begin opens a temporary file beside the target, WriteRow adds data rows in
// order, Finish completes the file and puts it under the target's name; Abandon (or the
// destructor without Finish) removes the temporary file and leaves the target alone. Begin,
// WriteRow and Finish throw ExportFailure.
class ExportWriter {
 public:
  virtual ~ExportWriter() = default;
  virtual void Begin(const ExportTable& table) = 0;
  virtual void WriteRow(const ExportRow& row) = 0;
  virtual void Finish() = 0;
  virtual void Abandon() noexcept = 0;
};

// UTF-8 with a byte-order mark, comma-separated, CR LF line ends, fields quoted where they
// hold a comma, a quote, a line break or blanks at either end; the heading line, then the
// rows, each text as it was given.
std::unique_ptr<ExportWriter> MakeCsvWriter(const QString& path);

// Whether this build can write .xlsx files.
bool XlsxAvailable();
// Rows one worksheet holds, headings included.
inline constexpr qint64 kXlsxSheetRows = 1048576;
// An .xlsx workbook written in constant memory: the title in the first row, the bold
// headings below it with the panes frozen under them, then the rows. A result longer than
// one sheet goes on in further sheets, each with its title and headings. `sheetRows` is the
// number of rows one sheet may hold (headings included).
std::unique_ptr<ExportWriter> MakeXlsxWriter(const QString& path,
                                             qint64 sheetRows = kXlsxSheetRows);

}  // namespace tsq
