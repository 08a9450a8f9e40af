/*
 * Builds a dialog that lists the grid's headed columns as tickable entries and writes the ticks
 * back as column switches. SetLedger stores the grid and fills the list. Apply reads each entry's
 * stored column number back, so skipped columns and list order do not matter. Without a grid the
 * list stays empty and Apply returns false.
 */
#include "tools/frmSetColume.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "entry/Texts.h"
#include "suite/prompt/PromptService.h"
#include "tools/LedgerColumns.h"

namespace tsq {

namespace {
// Holds each entry's 1-based grid column. Columns with a blank heading are skipped, so list rows
// do not line up with columns.
constexpr int kColumnRole = Qt::UserRole;
}

frmSetColume::frmSetColume(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmSetColume"));
  setWindowTitle(Txt(QStringLiteral("显示/隐藏列")));

  Label1_ = new QLabel(Txt(QStringLiteral("列(&L):")), this);
  Label1_->setObjectName(QStringLiteral("Label1"));
  ColList_ = new QListWidget(this);
  ColList_->setObjectName(QStringLiteral("ColList"));
  ColList_->setSelectionMode(QAbstractItemView::SingleSelection);
  Label1_->setBuddy(ColList_);

  const char* captions[] = {"确定(&O)", "应用(&A)", "取消(&C)"};
  auto* buttons = new QVBoxLayout;
  for (int i = 0; i < 3; ++i) {
    auto* button = new QPushButton(Txt(QString::fromUtf8(captions[i])), this);
    button->setObjectName(QStringLiteral("Command%1").arg(i));
    // Keeps a focused Apply or Cancel from taking over Enter, so Enter stays with OK, the default
    // set below.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, i] { Command_Click(i); });
    buttons->addWidget(button);
    Command_[static_cast<size_t>(i)] = button;
  }
  Command_[0]->setDefault(true);
  buttons->addStretch(1);

  auto* listColumn = new QVBoxLayout;
  listColumn->addWidget(Label1_);
  listColumn->addWidget(ColList_, 1);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(listColumn, 1);
  layout->addLayout(buttons);
  resize(330, 360);

  DictionaryPtr texts;
  LoadFormTexts(this, texts, QString());
}

void frmSetColume::SetLedger(LedgerColumns* ledger) {
  ledger_ = ledger;
  FillList();
}

void frmSetColume::FillList() {
  // Clearing first makes a repeated SetLedger replace the entries rather than append to them.
  ColList_->clear();
  if (!ledger_) return;
  auto add = [this](const QString& text, int col) {
    auto* item = new QListWidgetItem(text, ColList_);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    // A set switch means hidden, so the tick is its inverse.
    item->setCheckState(ledger_->ColSwitch(col) ? Qt::Unchecked : Qt::Checked);
    item->setData(kColumnRole, col);
  };
  const int cols = ledger_->Cols();
  if (ledger_->FixedRows() == 1) {
    // A column whose heading is blank gets no entry, so Apply never touches its switch.
    for (int i = 1; i <= cols; ++i) {
      const QString text = ledger_->HeadingText(1, i);
      if (!text.trimmed().isEmpty()) add(text, i);
    }
    return;
  }
  // Two heading rows: a column under a group caption is listed as the group's caption
  // joined to its own; a column whose caption spans both rows under that caption alone.
  QString group;
  for (int i = 1; i <= cols; ++i) {
    const QString top = ledger_->HeadingText(1, i);
    const QString sub = ledger_->HeadingText(2, i);
    // The group carries over until a column has both captions. Top 数量 over sub 期初 lists 数量期初. A
    // next column with a blank top and sub 期末 then lists 数量期末.
    if (!top.trimmed().isEmpty() && !sub.trimmed().isEmpty()) group = top;
    const QString text = sub.trimmed().isEmpty() ? top : group + sub;
    if (!text.trimmed().isEmpty()) add(text, i);
  }
}

bool frmSetColume::Apply() {
  if (!ledger_) return false;
  bool anyShown = false;
  // This first pass only looks, so a refused apply leaves every switch as it was. An empty list
  // also counts as nothing ticked.
  for (int row = 0; row < ColList_->count(); ++row)
    if (ColList_->item(row)->checkState() == Qt::Checked) anyShown = true;
  if (!anyShown) {
    ShowPrompt(Txt(QStringLiteral("不能将全部列都隐藏，请至少保留一列")),
               Txt(QStringLiteral("Halden提示")), kOkOnly, PromptIcon::Information);
    return false;
  }
  for (int row = 0; row < ColList_->count(); ++row) {
    const QListWidgetItem* item = ColList_->item(row);
    ledger_->SetColSwitch(item->data(kColumnRole).toInt(), item->checkState() != Qt::Checked);
  }
  return true;
}

void frmSetColume::Command_Click(int index) {
  switch (index) {
    case 0:
      // OK closes even when the apply was refused: the message said why nothing changed.
      Apply();
      accept();
      break;
    case 1:
      Apply();
      break;
    default:
      // Cancel only closes, so switches written by an earlier Apply stay written.
      reject();
      break;
  }
}

}  // namespace tsq
