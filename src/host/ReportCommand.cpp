// stockquery report: runs a report's batch for one node and prints every column of the result.
#include <QFileInfo>
#include <QRegularExpression>
#include <optional>

#include "base/CheckedOutput.h"
#include "base/MessageText.h"
#include "entry/LoginContext.h"
#include "host/BatchProgress.h"
#include "host/Commands.h"
#include "host/PdfOutput.h"
#include "host/ReportFile.h"
#include "host/ReportFormats.h"
#include "host/ReportOptions.h"
#include "query/ReportRequest.h"

namespace {

const char* kUsage =
    "report --db FILE --query stock|avail [--node KEY] [--caption TEXT] [--order TEXT] "
    "[--user ID] [--set KEY=VALUE]... [--no-balances] [--format csv|json|table|summary|xlsx|pdf] "
    "[--out FILE]   "
    "run a report (xlsx, and csv with --out: the file the result window exports)";

// Rows read and written at a time by the forms that stream.
constexpr int kBlockRows = 4096;

// How many rows the summary shows before it gives the count and the totals.
constexpr int kSummaryRows = 20;

// Where the whole report goes instead of the summary.
QString moreHint(const tsq::host::ArgParser& parser) {
  // Quoted for the shell when it holds anything but plain path characters, so that the
  // line can be copied as it stands.
  QString db = parser.value("db");
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./+:-]+$"));
  if (!plain.match(db).hasMatch())
    db = QLatin1Char('\'') + db.replace(QLatin1Char('\''), QStringLiteral("'\\''")) +
         QLatin1Char('\'');
  const QString query = parser.value("query");
  return QStringLiteral(
             "All rows: stockquery report --db %1 --query %2 --format csv --out FILE.csv\n"
             "The result window (on a display): stockquery browse --db %1 --query %2")
      .arg(db, query);
}

int runReport(const QStringList& args) {
  return tsq::host::RunReportingErrors("report", [&args] {
    tsq::host::ArgParser parser(tsq::host::ReportOptionNames({"format", "out"}),
                                tsq::host::ReportFlagNames());
    parser.parse(args);
    tsq::host::RequireReportOptions(parser, kUsage);
    const QString format = parser.value("format", "table");
    if (parser.has("out") && QFileInfo(parser.value("out")).isFile() &&
        QFileInfo(parser.value("out")).canonicalFilePath() ==
            QFileInfo(parser.value("db")).canonicalFilePath())
      throw std::invalid_argument(
          ("--out " + tsq::CutForMessage(parser.value("out")) + " is the database itself")
              .toStdString());
    if (tsq::host::IsExportFormat(format, parser))
      return tsq::host::WriteReportFile(parser, format);
    static const QStringList streamed = {"csv", "json", "table", "summary"};
    if (!streamed.contains(format) && format != "pdf")
      throw std::invalid_argument(("format '" + tsq::CutForMessage(format) +
                                   "' is none of csv, json, table, summary, xlsx, pdf")
                                      .toStdString());
    if (format == "pdf") {
      if (!parser.has("out"))
        throw std::invalid_argument("a PDF needs a file name: --out FILE.pdf");
      const QString out = parser.value("out");
      if (QFileInfo(out).suffix().toLower() != QLatin1String("pdf"))
        throw std::invalid_argument(
            ("--out " + tsq::CutForMessage(out) + " does not end in .pdf as --format pdf asks")
                .toStdString());
      const QString batch = tsq::host::BuildBatchFromOptions(parser, tsq::host::RowOutput::Print);
      tsq::RecordsetPtr rs;
      {
        tsq::host::BatchProgress progress;
        rs = tsq::Connection()->ExecuteWithProtect(batch);
      }
      if (!rs) throw tsq::DbError(QStringLiteral("the report returned no result set"));
      return tsq::host::WriteReportPdf(parser, rs);
    }
    // A file that cannot be written is found out before the report runs.
    std::unique_ptr<tsq::CheckedOutput> out =
        parser.has("out") ? std::make_unique<tsq::CheckedOutput>(parser.value("out"))
                          : std::make_unique<tsq::CheckedOutput>();
    const QString batch =
        tsq::host::BuildBatchFromOptions(parser, tsq::host::OutputOfFormat(format));
    // Each row goes out as it is read, and the totals are summed on the way: the result is
    // never held whole.
    const std::unique_ptr<tsq::host::ReportStream> stream =
        tsq::host::MakeReportStream(format, *out, kSummaryRows, moreHint(parser));
    bool any = false;
    {
      // The table and the summary print nothing before the last row: meanwhile a terminal
      // shows how far the batch has come. Rows printed as they come need no such line.
      std::optional<tsq::host::BatchProgress> progress;
      if (format == "table" || format == "summary") progress.emplace();
      any = tsq::Connection()->ExecuteInBlocks(
          batch, kBlockRows, [&stream](tsq::RecordsetPtr block) { stream->Block(*block); });
    }
    if (!any) throw tsq::DbError(QStringLiteral("the report returned no result set"));
    stream->Finish();
    out->Commit();
    return 0;
  });
}

// Raw rows (csv to standard output, json, table, summary) and the window's lines as a CSV
// file (which keeps no column widths) need Qt's core alone; a workbook measures text in the
// grid's font for its widths, and a PDF paints pages.
tsq::host::AppKind reportNeeds(const QStringList& args) {
  tsq::host::ArgParser parser(tsq::host::ReportOptionNames({"format", "out"}),
                              tsq::host::ReportFlagNames());
  try {
    parser.parse(args);
  } catch (const std::exception&) {
    return tsq::host::AppKind::Core;
  }
  const QString format = parser.value("format", "table");
  if (format == "pdf") return tsq::host::AppKind::Widgets;
  if (format == "xlsx") return tsq::host::AppKind::Gui;
  return tsq::host::AppKind::Core;
}

tsq::host::CommandRegistration reg({"report", kUsage, runReport, false, reportNeeds});

}  // namespace
