#include "browse/ExportSequence.h"

#include <QApplication>
#include <QLabel>
#include <QScopeGuard>
#include <memory>

#include "base/Format.h"
#include "browse/BusyWork.h"
#include "browse/LedgerGrid.h"
#include "browse/LedgerModel.h"
#include "detail/BaseDetail.h"
#include "entry/Rights.h"
#include "entry/Texts.h"
#include "suite/prompt/PromptService.h"

namespace tsq {

int LedgerExportView::Cols() const { return grid_.Cols(); }
int LedgerExportView::Rows() const { return grid_.Rows(); }
bool LedgerExportView::ColHidden(int col) const { return grid_.ColSwitch(col); }
QString LedgerExportView::Heading(int col) const { return grid_.TextMatrix(1, col); }
QStringList LedgerExportView::LineCells(int line) const { return grid_.Model().LineCells(line); }
QColor LedgerExportView::LineColour(int line) const { return grid_.Model().LineColour(line); }
bool LedgerExportView::LineBold(int line) const {
  // The grid draws its totals line, the last of a grid with data lines, in bold.
  return line == grid_.Rows() && grid_.Rows() > 2;
}
int LedgerExportView::ColTwips(int col) const { return grid_.ColWidth(col); }
bool LedgerExportView::ColNumeric(int col) const {
  return (grid_.Model().ColAlignment(col) & Qt::AlignRight) != 0;
}

QString ExportSequence::Title() const {
  return Txt(queryType_ == 1 ? QStringLiteral("即时库存") : QStringLiteral("可用库存"));
}

bool ExportSequence::Run(const ExportOptions& options) {
  fileName_.clear();
  lastError_.clear();
  if (!CheckRight(rights::kSubsystem, rights::kStockQuery, rights::kExport)) {
    ShowPrompt(Txt(QStringLiteral("你没有引出权限！")), Txt(QStringLiteral("Halden提示")), kOkOnly,
               PromptIcon::Information);
    return false;
  }
  // The component goes in every case, also when a call below failed.
  const auto release = qScopeGuard([this] { export_.reset(); });
  try {
    export_ = CreateComponentAs<ExportComponent>(QString::fromLatin1(progid::kExportComponent));
  } catch (const std::exception& e) {
    // Without the component nothing can be written; the user hears why instead of nothing.
    lastError_ = QString::fromUtf8(e.what());
    ShowPrompt(Txt(QStringLiteral("无法引出：")) + lastError_, Txt(QStringLiteral("Halden提示")),
               kOkOnly, PromptIcon::Warning);
    return false;
  }
  // A call the component refuses does not stop the sequence.
  auto call = [](const auto& step) {
    try {
      step();
    } catch (const std::exception&) {
    }
  };
  visible_.clear();
  for (int col = 1; col <= grid_.Cols(); ++col)
    if (!grid_.ColHidden(col)) visible_.push_back(col);
  call([&] { export_->SetColCount(static_cast<int>(visible_.size())); });
  int k = 0;
  for (int col : visible_) {
    ++k;
    call([&] { export_->SetColCaption(k, grid_.Heading(col)); });
    if (grid_.ColDate(col)) call([&] { export_->SetColType(k, ExportComponent::kTypeDate); });
    call([&] { export_->SetColWidth(k, kColumnWidth); });
    call([&] { export_->SetColDisplayWidth(k, grid_.ColTwips(col)); });
    call([&] { export_->SetColNumeric(k, grid_.ColNumeric(col)); });
  }
  // Data lines with the subtotal and totals lines, as the grid shows them.
  call([&] { export_->SetRowCount(std::max(grid_.Rows() - kHeaderRows, 0)); });
  call([&] { export_->SetRowSource(this); });
  if (!options.fileName.isEmpty()) call([&] { export_->SetFileName(options.fileName); });
  if (options.progress) call([&] { export_->SetProgress(options.progress); });
  bool written = false;
  call([&] {
    written = export_->ExportData(Title());
    fileName_ = export_->FileName();
    lastError_ = export_->LastError();
  });
  return written;
}

void ExportSequence::Export_LoadData(int row, ExportRow& rowData) {
  const int line = row + kHeaderRows;
  const QStringList cells = grid_.LineCells(line);
  for (int col : visible_) rowData.Add(col - 1 < cells.size() ? cells.at(col - 1) : QString());
  rowData.SetFill(grid_.LineColour(line));
  rowData.SetBold(grid_.LineBold(line));
  // The bold line is the totals line, whose first quantity carries the label.
  if (grid_.LineBold(line)) rowData.SetTotalsLabel(BaseDetail::TotalsLabel());
}

bool ExportFromGrid(const LedgerGrid& grid, int queryType, QWidget& window, QLabel& status,
                    QStatusBar* bar) {
  LedgerExportView view(grid);
  ExportSequence sequence(view, queryType);
  ExportOptions options;
  // The long work begins when the component starts writing (the file dialog is behind it)
  // and ends with the last row (the closing message is still to come).
  std::unique_ptr<BusyWork> work;
  bool started = false;
  bool stopped = false;
  options.progress = [&](qint64 done, qint64 total) {
    if (!started) {
      started = true;
      work = std::make_unique<BusyWork>(
          window, status, bar,
          Txt(QStringLiteral("正在引出 %1 行数据"))
              .arg(Format(static_cast<double>(total), QStringLiteral("#,##0"))),
          Txt(QStringLiteral("已写 %1 行")));
    } else if (work && done >= total) {
      work.reset();
    }
  };
  const auto end = qScopeGuard([&] {
    if (work) stopped = work->Watch().Stopped();
    work.reset();
    status.setText(stopped ? Txt(QStringLiteral("引出已取消")) : Txt(QStringLiteral("就绪")));
  });
  return sequence.Run(options);
}

}  // namespace tsq
