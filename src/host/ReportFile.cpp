#include "host/ReportFile.h"

#include <unistd.h>

#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>
#include <stdexcept>

#include "browse/ReportExport.h"
#include "entry/LoginContext.h"
#include "host/ReportOptions.h"
#include "query/ReportRequest.h"
#include "suite/prompt/PromptService.h"

namespace tsq::host {

namespace {

// Nobody is there to answer: every message goes to standard error and every question is
// answered as cancelled, so the command never waits.
class TerminalPrompts : public PromptService {
 public:
  int Message(const PromptRequest& request) override {
    QTextStream(stderr) << "stockquery report: " << request.text << "\n";
    return request.buttons == kOkOnly ? kAnswerOk : kAnswerCancel;
  }
  bool AskText(const PromptRequest&, QString&) override { return false; }
  QString AskFile(const PromptRequest&) override { return QString(); }
  bool AskFont(const PromptRequest&, QFont&) override { return false; }
};

class ScopedTerminalPrompts {
 public:
  ScopedTerminalPrompts() { SetPrompts(std::make_shared<TerminalPrompts>()); }
  ~ScopedTerminalPrompts() { SetPrompts(nullptr); }
};

// One line on the terminal that counts the rows, shown once an export has run a second.
class ProgressLine {
 public:
  ProgressLine() : terminal_(isatty(STDERR_FILENO) == 1) { clock_.start(); }
  ~ProgressLine() {
    if (shown_) QTextStream(stderr) << "\n";
  }
  void operator()(qint64 done, qint64 total) {
    if (!terminal_ || (!shown_ && clock_.elapsed() < 1000)) return;
    shown_ = true;
    QTextStream(stderr) << "\rexporting " << done << "/" << total << " rows" << Qt::flush;
  }

 private:
  bool terminal_;
  bool shown_ = false;
  QElapsedTimer clock_;
};

}  // namespace

bool IsExportFormat(const QString& format, const ArgParser& parser) {
  return format == QLatin1String("xlsx") || (format == QLatin1String("csv") && parser.has("out"));
}

int WriteReportFile(const ArgParser& parser, const QString& format) {
  if (!parser.has("out"))
    throw std::invalid_argument(
        ("--format " + format + " writes a file: name it with --out FILE." + format).toStdString());
  const QString out = parser.value("out");
  const QString suffix = QFileInfo(out).suffix().toLower();
  if (suffix != format)
    throw std::invalid_argument(
        ("--out " + out + " does not end in ." + format + " as --format " + format + " asks")
            .toStdString());
  const int queryType = ParseQueryType(parser.value("query"));
  const Dictionary conditions =
      ConditionsFromSettings(queryType, parser.values("set"), QDate::currentDate());
  const QString batch = BuildBatchFromOptions(parser, RowOutput::Export);
  RecordsetPtr result = Connection()->ExecuteWithProtect(batch);
  ScopedTerminalPrompts prompts;
  ProgressLine progress;
  QString error;
  const bool written = ExportReportResult(
      queryType, conditions, result, out,
      [&progress](qint64 done, qint64 total) { progress(done, total); }, &error);
  if (!written) return 1;
  QTextStream(stdout) << out << "\n";
  return 0;
}

}  // namespace tsq::host
