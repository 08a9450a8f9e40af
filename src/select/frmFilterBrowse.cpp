#include "select/frmFilterBrowse.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "base/Variant.h"
#include "browse/HelpWindow.h"
#include "browse/LedgerGrid.h"
#include "entry/Texts.h"
#include "print/HeadingBreak.h"
#include "report/PickRows.h"
#include "suite/prompt/WindowRunner.h"

namespace tsq {

namespace {

const char16_t* const kInitialCaptions[frmFilterBrowse::kTitleCells] = {
    u"物料代码:", u"物料名称:", u"规格型号:", u"仓库代码:",
    u"仓库名称:", u"仓位:",     u"批号:",     u"仓位名称:"};

// Three title cells to a line: 375 twips hold one line, 735 two, 1215 three.
constexpr int kCellsPerLine = 3;

}  // namespace

frmFilterBrowse::frmFilterBrowse(QWidget* parent)
    : QDialog(parent),
      titlePicture_(new QWidget(this)),
      ldgBase_(new LedgerGrid(this)),
      ldg_(ldgBase_),
      lblHint_(new QLabel(this)) {
  setObjectName(QStringLiteral("frmFilterBrowse"));
  titlePicture_->setObjectName(QStringLiteral("TitlePicture"));
  auto* titleLayout = new QGridLayout(titlePicture_);
  titleLayout->setContentsMargins(8, 4, 8, 4);
  titleLayout->setHorizontalSpacing(24);
  for (int i = 0; i < kTitleCells; ++i) {
    auto* cell = new QLabel(QString::fromUtf16(kInitialCaptions[i]), titlePicture_);
    cell->setObjectName(QStringLiteral("Title%1").arg(i));
    cell->setTextInteractionFlags(Qt::TextSelectableByMouse);
    titleLayout->addWidget(cell, i / kCellsPerLine, i % kCellsPerLine);
    titles_.append(cell);
  }
  for (int c = 0; c < kCellsPerLine; ++c) titleLayout->setColumnStretch(c, 1);
  ldgBase_->SetSource(this);
  ldgBase_->installEventFilter(this);
  lblHint_->setObjectName(QStringLiteral("lblHint"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addWidget(titlePicture_);
  layout->addWidget(ldgBase_, 1);
  layout->addWidget(lblHint_);
  connect(ldgBase_, &LedgerGrid::RowDoubleClicked, this, [this](int) { Pick(); });
  connect(ldgBase_, &LedgerGrid::EnterPressed, this, [this] { Pick(); });
  resize(900, 520);
}

frmFilterBrowse::~frmFilterBrowse() {
  // The grid asks its source for lines until it goes; it goes before the provider.
  ldgBase_->SetSource(nullptr);
}

bool frmFilterBrowse::InitiData(qint16 ShowForMode, DictionaryPtr& dict, QString& Filter) {
  provider_ = std::make_unique<clsFilterBrowse>();
  provider_->ldg(&ldg_);
  provider_->QueryType(queryType_);
  return provider_->InitiData(ShowForMode, dict, Filter);
}

QLabel* frmFilterBrowse::TitleCell(int index) const {
  return index >= 0 && index < titles_.size() ? titles_[index] : nullptr;
}

int frmFilterBrowse::TitleHeightTwips(int lines) {
  if (lines <= 3) return 375;
  if (lines <= 6) return 735;
  return 1215;
}

void frmFilterBrowse::Load() {
  setWindowTitle(
      Txt(queryType_ == 2 ? QStringLiteral("可用库存查询") : QStringLiteral("库存查询")));
  for (int i = 0; i < kTitleCells; ++i)
    titles_[i]->setText(Txt(QString::fromUtf16(kInitialCaptions[i])));
  DictionaryPtr texts;
  LoadFormTexts(this, texts, QStringLiteral("M9INDUSTRY"));
  ldgBase_->SetOption(LedgerGrid::kOptionMultiSelect, returnData_);
  lblHint_->setText(
      returnData_ ? Txt(QStringLiteral("双击或按回车键选取所选的行；可按住 Ctrl 或 Shift 选多行。"))
                  : QString());
  lblHint_->setVisible(returnData_);
  layoutTitles();
  if (provider_) provider_->Refresh();
  fitColumns();
  // The first record is current, so Enter picks at once.
  if (ldg_.GridRows() > 3) ldgBase_->SetRow(FilterLdg::LineOfRow(3));
}

void frmFilterBrowse::fitColumns() {
  // The columns start at their defined width; one that its texts would overflow (codes,
  // large quantities, dates) is widened to the texts of the first screenful and the total
  // line, so they are read without dragging the column borders. The total line is bold and is
  // measured so; a heading may take two lines, broken between its words only.
  const QFontMetrics metrics(ldgBase_->font());
  QFont bold = ldgBase_->font();
  bold.setBold(true);
  const QFontMetrics boldMetrics(bold);
  const QFontMetricsF headingMetrics(ldgBase_->horizontalHeader()->font());
  const int lastLine = ldgBase_->Rows();
  for (int col = 1; col <= ldgBase_->Cols(); ++col) {
    if (ldgBase_->ColSwitch(col)) continue;
    const QString caption = ldgBase_->TextMatrix(1, col);
    const double half = headingMetrics.horizontalAdvance(caption) / 2;
    int wanted =
        static_cast<int>(std::ceil(std::max(half, WidestHeadingWord(headingMetrics, caption)))) +
        metrics.horizontalAdvance(QChar(0x4E00)) + 12;
    for (int line = 2; line <= std::min(lastLine - 1, 60); ++line)
      wanted = std::max(wanted, metrics.horizontalAdvance(ldgBase_->TextMatrix(line, col)) + 14);
    if (lastLine > 2)
      wanted =
          std::max(wanted, boldMetrics.horizontalAdvance(ldgBase_->TextMatrix(lastLine, col)) + 14);
    const int twips = ldgBase_->PixelsToTwips(std::min(wanted, 400));
    if (twips > ldgBase_->ColWidth(col)) ldgBase_->SetColWidth(col, twips);
  }
}

void frmFilterBrowse::layoutTitles() {
  for (QLabel* cell : titles_) cell->hide();
  int shown = 0;
  if (provider_) {
    for (const Dictionary& entry : provider_->TitleInfo()) {
      const int index = ToLongOr(entry.Value(QStringLiteral("FIndex")), -1);
      QLabel* cell = TitleCell(index);
      if (!cell) continue;
      cell->setText(ToText(entry.Value(QStringLiteral("FCaption"))));
      cell->show();
      ++shown;
    }
  }
  titlePicture_->setFixedHeight(ldgBase_->TwipsToPixels(TitleHeightTwips(shown)));
}

QString frmFilterBrowse::LedgerRowText(int line, qint32& colour) {
  if (!provider_) return {};
  // Asked while the grid paints: a failure leaves the line empty.
  try {
    if (line == 1) return provider_->TRowData(1);
    return provider_->DRowData(FilterLdg::RowOfLine(line), colour);
  } catch (const std::exception&) {
    return {};
  }
}

void frmFilterBrowse::Pick() {
  if (!returnData_ || !provider_) return;
  returnRecordSet_ = std::make_shared<Dictionary>();
  ok_ = false;
  const int current = ldg_.CurrentRow();
  if (current <= 1) return;
  // The row the cursor is on is what Enter means. Other selected rows come with it only when
  // the user selected several (Ctrl or Shift) and the cursor is among them: a selection the
  // cursor left behind (Ctrl+End to the total) is not picked.
  QList<int> rows = ldg_.SelectedRows();
  if (!rows.contains(current)) rows = {current};
  int taken = 0;
  if (RecordsetPtr rs = provider_->rsQuery())
    *returnRecordSet_ = PickRecords(*rs, ldg_.GridRows(), rows, &taken);
  ok_ = taken > 0;
  // Only a pick that took records ends the run: a double click on the total row does not.
  if (ok_) accept();
}

bool frmFilterBrowse::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ldgBase_ && event->type() == QEvent::KeyPress) {
    const QString text = static_cast<QKeyEvent*>(event)->text();
    if (text == QStringLiteral("\"") || text == QStringLiteral("'")) return true;
  }
  return QDialog::eventFilter(watched, event);
}

void frmFilterBrowse::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    auto* help = findChild<HelpWindow*>();
    if (!help)
      help = new HelpWindow(QStringLiteral("TarnV11.chm"), HelpWindow::kPickingTopic, this);
    Windows().ShowModeless(*help);
    event->accept();
    return;
  }
  const QString text = event->text();
  if (text == QStringLiteral("\"") || text == QStringLiteral("'")) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace tsq
