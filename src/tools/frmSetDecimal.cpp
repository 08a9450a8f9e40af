/*
 * Builds a dialog with two read-only lists, one for price and cost decimals and one for quantity
 * decimals. Each list offers 自动 followed by 0 to kMaxDecimals. The setters store a value and
 * select its entry through EntryOf. OK turns the selected entries back into values through ValueOf
 * and accepts, while Cancel rejects without touching the stored values.
 */
#include "tools/frmSetDecimal.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "entry/Texts.h"

namespace tsq {

frmSetDecimal::frmSetDecimal(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmSetDecimal"));
  setWindowTitle(Txt(QStringLiteral("汇总行精度设置")));

  auto makeList = [this](const char* name) {
    auto* list = new QComboBox(this);
    list->setObjectName(QString::fromLatin1(name));
    list->setEditable(false);
    return list;
  };
  cmbPricedecimal_ = makeList("cmbPricedecimal");
  cmbQtyDecimal_ = makeList("cmbQtyDecimal");
  auto* lblPrice = new QLabel(Txt(QStringLiteral("单价/成本精度:")), this);
  lblPrice->setObjectName(QStringLiteral("lblPricedecimal"));
  lblPrice->setBuddy(cmbPricedecimal_);
  auto* lblQty = new QLabel(Txt(QStringLiteral("数量精度:")), this);
  lblQty->setObjectName(QStringLiteral("lblQtyDecimal"));
  lblQty->setBuddy(cmbQtyDecimal_);

  cmdOK_ = new QPushButton(Txt(QStringLiteral("确定(&O)")), this);
  cmdOK_->setObjectName(QStringLiteral("cmdOK"));
  cmdOK_->setDefault(true);
  cmdCancel_ = new QPushButton(Txt(QStringLiteral("取消(&C)")), this);
  cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
  connect(cmdOK_, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
  connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::reject);

  auto* grid = new QGridLayout;
  grid->addWidget(lblPrice, 0, 0);
  grid->addWidget(cmbPricedecimal_, 0, 1);
  grid->addWidget(lblQty, 1, 0);
  grid->addWidget(cmbQtyDecimal_, 1, 1);
  grid->setColumnStretch(1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdOK_);
  buttons->addWidget(cmdCancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addStretch(1);
  layout->addLayout(buttons);

  DictionaryPtr texts;
  LoadFormTexts(this, texts, QString());
  QStringList entries{Txt(QStringLiteral("自动"))};
  // Entry 0 is 自动 and entry n+1 shows n decimals, which gives 12 entries for kMaxDecimals 10.
  // EntryOf and ValueOf rely on this order.
  for (int decimals = 0; decimals <= kMaxDecimals; ++decimals) entries << QString::number(decimals);
  for (QComboBox* list : {cmbPricedecimal_, cmbQtyDecimal_}) {
    list->addItems(entries);
    list->setCurrentIndex(0);
  }
  resize(300, 140);
}

int frmSetDecimal::EntryOf(int decimals) {
  // For example, 2 selects entry 3, while -1 or 11 fall outside 0..10 and select entry 0.
  return decimals >= 0 && decimals <= kMaxDecimals ? decimals + 1 : 0;
}

void frmSetDecimal::SetPriceDecimal(int decimals) {
  // The value is kept as given. An out-of-range 15 shows as 自动, yet PriceDecimal still returns 15
  // until OK replaces it with -1.
  priceDecimal_ = decimals;
  cmbPricedecimal_->setCurrentIndex(EntryOf(decimals));
}

void frmSetDecimal::SetQtyDecimal(int decimals) {
  qtyDecimal_ = decimals;
  cmbQtyDecimal_->setCurrentIndex(EntryOf(decimals));
}

int frmSetDecimal::ValueOf(const QComboBox& list) {
  // Entry 0, or -1 when nothing is selected, gives kAuto; entry 3 gives 2.
  return list.currentIndex() <= 0 ? kAuto : list.currentIndex() - 1;
}

void frmSetDecimal::cmdOK_Click() {
  priceDecimal_ = ValueOf(*cmbPricedecimal_);
  qtyDecimal_ = ValueOf(*cmbQtyDecimal_);
  accept();
}

}  // namespace tsq
