#include "filter/frmAvailFilter.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include "filter/FilterTexts.h"

namespace tsq {

frmAvailFilter::frmAvailFilter(QWidget* parent) : FilterDialog("frmAvailFilter", parent) {
  QWidget* p = page();

  QGroupBox* fraPeriod = buildPeriodBox("即时可用库存");

  auto* fraItem = new QGroupBox(p);
  fraItem->setObjectName("fraItem");
  auto* rows = new QGridLayout(fraItem);
  addRangeRow(rows, fraItem, 0, "物料代码:", 0);
  addContainRows(rows, fraItem, 1,
                 {{2, "物料代码:", true}, {3, "物料名称:", true}, {4, "规格型号:", false}});
  rows->setColumnStretch(1, 1);
  rows->setColumnStretch(4, 1);

  auto* fraOption = new QGroupBox(p);
  fraOption->setObjectName("fraOption");
  chkExpandByAuxProp_ = makeCheck(fraOption, "chkExpandByAuxProp", "按辅助属性展开");
  chkIncGQ_ = makeCheck(fraOption, "chkIncGQ", "包含过期商品库存量");
  auto* option = new QVBoxLayout(fraOption);
  option->addWidget(chkExpandByAuxProp_);
  option->addWidget(chkIncGQ_);

  auto* fraShow = new QGroupBox(p);
  fraShow->setObjectName("fraShow");
  chkShowForbidden_ = makeCheck(fraShow, "chkShowForbidden", "显示禁用物料");
  chkShowZeroStock_ = makeCheck(fraShow, "chkShowZeroStock", "显示可用库存为零的物料");
  auto* show = new QVBoxLayout(fraShow);
  show->addWidget(chkShowForbidden_);
  show->addWidget(chkShowZeroStock_);

  auto* layout = new QGridLayout(p);
  layout->addWidget(fraPeriod, 0, 0, 1, 2);
  layout->addWidget(fraItem, 1, 0, 1, 2);
  layout->addWidget(fraOption, 2, 0);
  layout->addWidget(fraShow, 2, 1);
  layout->setRowStretch(3, 1);

  bindings_ = {{"Date", DtpDate_, QVariant()},
               {"InstantStock", chkInstantStock_, 1},
               {"BItem", txtItem_[0], ""},
               {"EItem", txtItem_[1], ""},
               {"IncludeNumber", txtItem_[2], ""},
               {"IncludeName", txtItem_[3], ""},
               {"Model", txtItem_[4], ""},
               {"IncludeGQ", chkIncGQ_, 0},
               {"ExpandByAuxProp", chkExpandByAuxProp_, 1},
               {"ShowForbidden", chkShowForbidden_, 0},
               {"ShowZeroStock", chkShowZeroStock_, 0}};
  chkInstantStock_->setChecked(true);
  chkExpandByAuxProp_->setChecked(true);

  connectInstantStock();
  finishLayout();
  applyRules();
}

void frmAvailFilter::writeConditions() {
  writePeriodConditions();
  Dictionary& d = conditions();
  d.SetValue("BItem", txtItem_[0]->text());
  d.SetValue("EItem", txtItem_[1]->text());
  d.SetValue("IncludeNumber", txtItem_[2]->text());
  d.SetValue("IncludeName", txtItem_[3]->text());
  d.SetValue("Model", txtItem_[4]->text());
  d.SetValue("IncludeGQ", flag(chkIncGQ_));
  d.SetValue("ExpandByAuxProp", flag(chkExpandByAuxProp_));
  d.SetValue("ShowForbidden", flag(chkShowForbidden_));
  d.SetValue("ShowZeroStock", flag(chkShowZeroStock_));
  writeConfirmation();
  d.SetValue("StockType", 0);
  d.SetValue("PerformStyle", 1);
  d.SetValue("ShowNextlevelOnly", false);
  d.SetValue("QueryType", 2);
}

void frmAvailFilter::lookup(int index) {
  switch (index) {
    case 0:
    case 1:
      pickInto(index, 4, modelFilter(txtItem_[4]->text()), false);
      break;
    case 2:
      pickInto(index, 4, QString(), false);
      break;
    case 3:
      pickInto(index, 4, QString(), true);
      break;
    default:
      break;
  }
}

}  // namespace tsq
