#pragma once

// The text forms in which `report` and `exec` print a record set. Each is written to a
// CheckedOutput a row at a time, so a large report never sits in memory twice and a failed
// write stops the command at once.
#include <QJsonArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

#include "base/CheckedOutput.h"
#include "db/Recordset.h"

namespace tsq::host {

// A cell as the text formats print it: nothing for NULL, numbers as plain decimals (no
// exponent, no trailing zeros of the fraction), datetimes as "yyyy-MM-dd HH:mm:ss".
QString ReportCellText(const QVariant& value);

// A text form written a block of rows at a time, as AppConnection::ExecuteInBlocks hands them
// over: the bytes of the whole-record-set writer below, without holding the result. The
// first block (which comes even for no rows) gives the columns.
class ReportStream {
 public:
  virtual ~ReportStream() = default;
  virtual void Block(const Recordset& rows) = 0;
  virtual void Finish() = 0;
};

// The stream of "csv", "json", "table" or "summary" (its first `summaryRows` rows and
// `moreHint`, as WriteReportSummary); nullptr for another format.
std::unique_ptr<ReportStream> MakeReportStream(const QString& format, CheckedOutput& out,
                                               int summaryRows = 0,
                                               const QString& moreHint = QString());

// Header line and one line per row, LF line ends.
void WriteReportCsv(const Recordset& rs, CheckedOutput& out);
// {"columns": [...], "rows": [[...], ...]}, indented, the same bytes as QJsonDocument writes.
void WriteReportJson(const Recordset& rs, CheckedOutput& out);
// Columns padded to their display width (CJK characters take two cells), then "(N rows)".
void WriteReportTable(const Recordset& rs, CheckedOutput& out);

// What a person at a terminal can read: the first `firstRows` rows as a table, the number of
// rows (and of records and subtotal lines when there are subtotals), the totals of the
// quantity columns over the records alone, and how to get all rows (`moreHint`).
void WriteReportSummary(const Recordset& rs, CheckedOutput& out, int firstRows,
                        const QString& moreHint);

// An array as QJsonDocument's indented form writes it as a value inside a container whose
// members are indented by `indent` blanks (no line break at the end, no blanks in front).
QByteArray NestedJsonArray(const QJsonArray& array, int indent);

// The columns a summary totals: numeric columns whose name says they hold a quantity.
QList<int> QuantityColumns(const Recordset& rs);

// The exec command's CSV: RecordsetCsv's bytes (CR LF line ends), row by row.
void WriteExecCsv(const Recordset& rs, CheckedOutput& out);

}  // namespace tsq::host
