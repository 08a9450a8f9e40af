// Our own export component of the suite: the table its caller describes, written row by row
// into an .xlsx or .csv file.
#include "suite/export/ExportComponent.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <vector>

#include "db/BatchWatch.h"
#include "suite/export/ExportWriter.h"
#include "suite/export/FileBeside.h"
#include "suite/prompt/PromptService.h"

namespace tsq {

namespace {

const QString kTitle = QStringLiteral("Halden提示");
// The caller hears of progress this often.
constexpr qint64 kProgressRows = 4096;
// The thread's watch is asked once in this many rows, less one (a mask).
constexpr qint64 kRowsPerAsk = 255;

class TableExport : public ExportComponent {
 public:
  void SetColCount(int count) override {
    if (count < 0) throw ComponentError(QStringLiteral("列数不能为负：%1").arg(count));
    columns_.resize(static_cast<size_t>(count));
  }
  void SetColCaption(int col, const QString& caption) override { Column(col).caption = caption; }
  void SetColType(int col, int type) override { Column(col).type = type; }
  void SetColWidth(int col, int width) override { Column(col).width = width; }
  void SetColDisplayWidth(int col, int twips) override { Column(col).displayTwips = twips; }
  void SetColNumeric(int col, bool numeric) override { Column(col).numeric = numeric; }
  void SetRowCount(int rows) override { rows_ = rows < 0 ? 0 : rows; }
  void SetRowSource(ExportRowSource* source) override { source_ = source; }
  void SetFileName(const QString& path) override { preset_ = path; }
  void SetProgress(std::function<void(qint64, qint64)> progress) override {
    progress_ = std::move(progress);
  }
  QString FileName() const override { return written_; }
  QString LastError() const override { return error_; }

  bool ExportData(const QString& title) override {
    written_.clear();
    error_.clear();
    const bool asked = preset_.isEmpty();
    QString path = asked ? AskPath(title) : preset_;
    if (path.isEmpty()) return false;  // the user cancelled
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix.isEmpty())
      path += XlsxAvailable() ? QStringLiteral(".xlsx") : QStringLiteral(".csv");
    try {
      std::unique_ptr<ExportWriter> writer;
      const QString format = QFileInfo(path).suffix().toLower();
      if (format == QLatin1String("xlsx"))
        writer = MakeXlsxWriter(path);
      else if (format == QLatin1String("csv"))
        writer = MakeCsvWriter(path);
      else
        throw ExportFailure(QStringLiteral("只能引出为 Excel 工作簿 (.xlsx) 或 CSV 文件 (.csv)：%1")
                                .arg(QDir::toNativeSeparators(path)));
      if (!source_ && rows_ > 0) throw ExportFailure(QStringLiteral("引出没有数据来源"));
      Write(*writer, title);
    } catch (const WorkStopped&) {
      // The user stopped it: the temporary file is gone with the writer, nothing to say.
      return false;
    } catch (const ExportFailure& e) {
      return Failed(e.message());
    } catch (const std::exception& e) {
      // The row source failed: what was written so far is gone with the temporary file.
      return Failed(WriteFailureText(path, QString::fromUtf8(e.what())));
    }
    written_ = path;
    if (asked)
      ShowPrompt(
          QStringLiteral("已引出 %1 行到文件 %2").arg(rows_).arg(QDir::toNativeSeparators(path)),
          kTitle, kOkOnly, PromptIcon::Information);
    return true;
  }

 private:
  ExportColumn& Column(int col) {
    if (col < 1 || col > static_cast<int>(columns_.size()))
      throw ComponentError(
          QStringLiteral("没有第 %1 列（共 %2 列）").arg(col).arg(columns_.size()));
    return columns_[static_cast<size_t>(col - 1)];
  }

  QString AskPath(const QString& title) const {
    PromptRequest request;
    request.kind = PromptRequest::Kind::SaveFile;
    request.title = QStringLiteral("引出");
    QString name = title.trimmed().isEmpty() ? QStringLiteral("引出") : title.trimmed();
    for (QChar& c : name)
      if (QStringLiteral("\\/:*?\"<>|").contains(c)) c = QLatin1Char('_');
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString xlsx = QStringLiteral("Excel 工作簿 (*.xlsx)");
    const QString csv = QStringLiteral("CSV 文件，逗号分隔 (*.csv)");
    request.defaultText = QDir(folder).filePath(name + (XlsxAvailable() ? ".xlsx" : ".csv"));
    request.fileFilter = XlsxAvailable() ? xlsx + QStringLiteral(";;") + csv : csv;
    return Prompts().AskFile(request);
  }

  void Write(ExportWriter& writer, const QString& title) {
    ExportTable table;
    table.title = title;
    table.columns = columns_;
    table.rows = rows_;
    writer.Begin(table);
    if (progress_) progress_(0, rows_);
    ExportRow row;
    for (int r = 1; r <= rows_; ++r) {
      // The thread's watch (the window's 取消) hears the rows written so far.
      if (((r - 1) & kRowsPerAsk) == 0) BatchWatch::GoOnOrStop(r - 1);
      row.Clear();
      source_->Export_LoadData(r, row);
      writer.WriteRow(row);
      if (progress_ && r % kProgressRows == 0) progress_(r, rows_);
    }
    writer.Finish();
    if (progress_) progress_(rows_, rows_);
  }

  bool Failed(const QString& message) {
    error_ = message;
    ShowPrompt(message, kTitle, kOkOnly, PromptIcon::Warning);
    return false;
  }

  std::vector<ExportColumn> columns_;
  int rows_ = 0;
  ExportRowSource* source_ = nullptr;
  QString preset_;
  std::function<void(qint64, qint64)> progress_;
  QString written_;
  QString error_;
};

}  // namespace

namespace builtin {
ComponentPtr MakeExportComponent() { return std::make_shared<TableExport>(); }
}  // namespace builtin

}  // namespace tsq
