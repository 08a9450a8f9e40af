#include "browse/ReportExport.h"

#include <memory>

#include "browse/ExportSequence.h"
#include "browse/HeadlessResult.h"
#include "browse/ReportGrid.h"

namespace tsq {

bool ExportReportResult(int queryType, const Dictionary& conditions, RecordsetPtr result,
                        const QString& path,
                        const std::function<void(qint64 done, qint64 total)>& progress,
                        QString* error) {
  std::unique_ptr<HeadlessResult> lines;
  try {
    // A CSV file keeps no column widths: its lines need no fonts to be measured in.
    const HeadlessResult::Widths widths = path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)
                                              ? HeadlessResult::Widths::Unused
                                              : HeadlessResult::Widths::Fitted;
    lines = std::make_unique<HeadlessResult>(
        queryType, conditions, result ? result : std::make_shared<Recordset>(), widths);
  } catch (const std::exception&) {
    if (error) *error = QStringLiteral("the report's result could not be read");
    return false;
  }
  ExportSequence sequence(lines->Grid(), queryType);
  ExportOptions options;
  options.fileName = path;
  options.progress = progress;
  const bool written = sequence.Run(options);
  if (error) *error = sequence.LastError();
  return written;
}

}  // namespace tsq
