#include "filter/frmFilter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "base/SqlQuote.h"
#include "base/Variant.h"
#include "filter/FilterTexts.h"
#include "filter/Pickers.h"
#include "suite/scheme/ProfileStore.h"

namespace tsq {

QString BatchLookupFilter(const QString& fromItem, const QString& toItem) {
  if (fromItem.isEmpty() && toItem.isEmpty()) return QString();
  QString filter = " FItemID In (Select FItemID From t_ICItem Where  ";
  if (fromItem.isEmpty()) return filter + "FNumber<='" + SqlEscape(toItem) + "')";
  filter += " FNumber >='" + SqlEscape(fromItem) + "'";
  if (!toItem.isEmpty()) return filter + " AND FNumber<='" + SqlEscape(toItem) + "')";
  return filter + ")";
}

frmFilter::frmFilter(QWidget* parent) : FilterDialog("frmFilter", parent) {
  QWidget* p = page();

  QGroupBox* fraPeriod = buildPeriodBox("即时库存");

  auto* fraItem = new QGroupBox(p);
  fraItem->setObjectName("fraItem");
  auto* ranges = new QGridLayout(fraItem);
  const char* rangeLabels[] = {"物料代码:", "批号:", "仓库代码:"};
  for (int row = 0; row < 3; ++row) addRangeRow(ranges, fraItem, row, rangeLabels[row], row * 2);
  ranges->setColumnStretch(1, 1);
  ranges->setColumnStretch(4, 1);

  auto* fraContain = new QGroupBox(p);
  fraContain->setObjectName("fraContain");
  auto* contains = new QGridLayout(fraContain);
  addContainRows(contains, fraContain, 0,
                 {{7, "物料代码:", true}, {8, "物料名称:", true}, {6, "规格型号:", false}});
  contains->setColumnStretch(1, 1);

  auto* fraStyle = new QGroupBox(p);
  fraStyle->setObjectName("fraStyle");
  chkExpandByStock_ = makeCheck(fraStyle, "chkExpandByStock", "按仓库展开");
  chkExpandByAuxProp_ = makeCheck(fraStyle, "chkExpandByAuxProp", "按辅助属性展开");
  chkExpandByBatchNo_ = makeCheck(fraStyle, "chkExpandByBatchNo", "按批次展开");
  cmbStockType_ = new QComboBox(fraStyle);
  cmbStockType_->setObjectName("cmbStockType");
  cmbPerformStyle_ = new QComboBox(fraStyle);
  cmbPerformStyle_->setObjectName("cmbPerformStyle");
  auto* style = new QGridLayout(fraStyle);
  style->addWidget(chkExpandByStock_, 0, 0);
  style->addWidget(chkExpandByAuxProp_, 1, 0);
  style->addWidget(chkExpandByBatchNo_, 2, 0);
  style->addWidget(makeLabel(fraStyle, "仓库类型:"), 0, 1);
  style->addWidget(cmbStockType_, 0, 2);
  style->addWidget(makeLabel(fraStyle, "查看方式:"), 1, 1);
  style->addWidget(cmbPerformStyle_, 1, 2);
  style->setColumnStretch(2, 1);

  auto* fraShow = new QGroupBox(p);
  fraShow->setObjectName("fraShow");
  chkShowZeroStock_ = makeCheck(fraShow, "chkShowZeroStock", "显示零库存物料");
  chkShowNextlevelOnly_ = makeCheck(fraShow, "chkShowNextlevelOnly", "只显示下一级明细");
  chkShowForbidden_ = makeCheck(fraShow, "chkShowForbidden", "显示禁用物料");
  auto* show = new QVBoxLayout(fraShow);
  show->addWidget(chkShowZeroStock_);
  show->addWidget(chkShowNextlevelOnly_);
  show->addWidget(chkShowForbidden_);

  auto* layout = new QGridLayout(p);
  layout->addWidget(fraPeriod, 0, 0, 1, 2);
  layout->addWidget(fraItem, 1, 0, 1, 2);
  layout->addWidget(fraContain, 2, 0, 1, 2);
  layout->addWidget(fraStyle, 3, 0);
  layout->addWidget(fraShow, 3, 1);
  layout->setColumnStretch(0, 3);
  layout->setColumnStretch(1, 2);

  bindings_ = {{"Date", DtpDate_, QVariant()},
               {"InstantStock", chkInstantStock_, 1},
               {"BItem", txtItem_[0], ""},
               {"EItem", txtItem_[1], ""},
               {"BBatchNo", txtItem_[2], ""},
               {"EBatchNo", txtItem_[3], ""},
               {"BStock", txtItem_[4], ""},
               {"EStock", txtItem_[5], ""},
               {"Model", txtItem_[6], ""},
               {"IncludeNumber", txtItem_[7], ""},
               {"IncludeName", txtItem_[8], ""},
               {"StockType", cmbStockType_, 0},
               {"PerformStyle", cmbPerformStyle_, 0},
               {"ExpandByBatchNo", chkExpandByBatchNo_, 1},
               {"ExpandByAuxProp", chkExpandByAuxProp_, 1},
               {"ExpandByStock", chkExpandByStock_, 1},
               {"ShowForbidden", chkShowForbidden_, 0},
               {"ShowNextlevelOnly", chkShowNextlevelOnly_, 0},
               {"ShowZeroStock", chkShowZeroStock_, 0}};
  // A fresh dialog shows the defaults even before a scheme is loaded.
  chkInstantStock_->setChecked(true);
  chkExpandByBatchNo_->setChecked(true);
  chkExpandByAuxProp_->setChecked(true);
  chkExpandByStock_->setChecked(true);

  connectInstantStock();
  for (QCheckBox* box : {chkExpandByStock_, chkShowNextlevelOnly_})
    connect(box, &QCheckBox::clicked, this, [this] { applyZeroStockRule(); });
  for (QComboBox* list : {cmbPerformStyle_, cmbStockType_})
    connect(list, &QComboBox::currentIndexChanged, this, [this] { applyZeroStockRule(); });
  finishLayout();
  applyRules();
}

void frmFilter::fillLists() {
  QSignalBlocker blockType(cmbStockType_), blockStyle(cmbPerformStyle_);
  cmbStockType_->clear();
  cmbStockType_->addItems({Txt("全部"), Txt("实仓"), Txt("虚仓")});
  cmbPerformStyle_->clear();
  cmbPerformStyle_->addItems({Txt("按仓库分类查询"), Txt("按物料分类查询")});
  cmbStockType_->setCurrentIndex(0);
  cmbPerformStyle_->setCurrentIndex(0);
}

void frmFilter::applyZeroStockRule() {
  const bool allowed = cmbPerformStyle_->currentIndex() == 0 && !chkExpandByStock_->isChecked() &&
                       !chkShowNextlevelOnly_->isChecked() && cmbStockType_->currentIndex() == 0;
  if (!allowed) chkShowZeroStock_->setChecked(false);
  chkShowZeroStock_->setEnabled(allowed);
}

void frmFilter::applyRules() {
  FilterDialog::applyRules();
  applyZeroStockRule();
}

void frmFilter::writeConditions() {
  writePeriodConditions();
  Dictionary& d = conditions();
  const char* textKeys[] = {"BItem",  "EItem", "BBatchNo",      "EBatchNo",   "BStock",
                            "EStock", "Model", "IncludeNumber", "IncludeName"};
  for (int i = 0; i < 9; ++i) d.SetValue(textKeys[i], txtItem_[i]->text());
  d.SetValue("StockType", cmbStockType_->currentIndex());
  d.SetValue("PerformStyle", cmbPerformStyle_->currentIndex());
  d.SetValue("ExpandByBatchNo", flag(chkExpandByBatchNo_));
  d.SetValue("ExpandByAuxProp", flag(chkExpandByAuxProp_));
  d.SetValue("ExpandByStock", flag(chkExpandByStock_));
  d.SetValue("ShowForbidden", flag(chkShowForbidden_));
  d.SetValue("ShowNextlevelOnly", flag(chkShowNextlevelOnly_));
  d.SetValue("ShowZeroStock", flag(chkShowZeroStock_));
  writeConfirmation();
  d.SetValue("QueryType", 1);
}

void frmFilter::lookup(int index) {
  switch (index) {
    case 0:
    case 1:
      pickInto(index, 4, modelFilter(txtItem_[6]->text()), false);
      break;
    case 4:
    case 5:
      pickInto(index, 5, QString(), false);
      break;
    case 7:
      pickInto(index, 4, QString(), false);
      break;
    case 8:
      pickInto(index, 4, QString(), true);
      break;
    case 2:
    case 3: {
      RecordsetPtr rows = PickFromList(18, txtItem_[index]->text(),
                                       BatchLookupFilter(txtItem_[0]->text(), txtItem_[1]->text()));
      if (!rows || rows->RecordCount() < 1) return;
      rows->MoveFirst();
      txtItem_[index]->setText(ToText(rows->Value("FBatchNo")));
      break;
    }
    default:
      break;
  }
}

}  // namespace tsq
