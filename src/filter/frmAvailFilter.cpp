#include "filter/frmAvailFilter.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "filter/FilterTexts.h"

namespace tsq {

namespace {

QCheckBox* check(QWidget* parent, const char* name, const char* caption) {
  auto* box = new QCheckBox(Txt(caption), parent);
  box->setObjectName(name);
  return box;
}

QLabel* label(QWidget* parent, const QString& caption) { return new QLabel(Txt(caption), parent); }

}  // namespace

frmAvailFilter::frmAvailFilter(QWidget* parent) : FilterDialog("frmAvailFilter", parent) {
  QWidget* p = page();

  auto* fraPeriod = new QGroupBox(p);
  fraPeriod->setObjectName("fraPeriod");
  chkInstantStock_ = check(fraPeriod, "chkInstantStock", "即时可用库存");
  DtpDate_ = new QDateEdit(QDate::currentDate(), fraPeriod);
  DtpDate_->setObjectName("DtpDate");
  DtpDate_->setCalendarPopup(true);
  DtpDate_->setDisplayFormat("yyyy-MM-dd");
  DtpDate_->setMinimumWidth(120);
  auto* periodRow = new QHBoxLayout(fraPeriod);
  periodRow->addWidget(chkInstantStock_);
  periodRow->addSpacing(24);
  periodRow->addWidget(label(fraPeriod, "截止日期:"));
  periodRow->addWidget(DtpDate_);
  periodRow->addStretch(1);

  auto* fraItem = new QGroupBox(p);
  fraItem->setObjectName("fraItem");
  auto* rows = new QGridLayout(fraItem);
  rows->addWidget(label(fraItem, "物料代码:"), 0, 0);
  rows->addWidget(addTextBox(0), 0, 1);
  rows->addWidget(addLookupButton(0), 0, 2);
  rows->addWidget(label(fraItem, "至: "), 0, 3);
  rows->addWidget(addTextBox(1), 0, 4);
  rows->addWidget(addLookupButton(1), 0, 5);
  struct Contain {
    int index;
    const char* caption;
    bool hasLookup;
  };
  int row = 1;
  for (const Contain& c : {Contain{2, "物料代码:", true}, Contain{3, "物料名称:", true},
                           Contain{4, "规格型号:", false}}) {
    rows->addWidget(label(fraItem, c.caption), row, 0);
    rows->addWidget(addTextBox(c.index), row, 1);
    if (c.hasLookup) rows->addWidget(addLookupButton(c.index), row, 2);
    rows->addWidget(label(fraItem, "(包含)"), row, 3);
    ++row;
  }
  rows->setColumnStretch(1, 1);
  rows->setColumnStretch(4, 1);

  auto* fraOption = new QGroupBox(p);
  fraOption->setObjectName("fraOption");
  chkExpandByAuxProp_ = check(fraOption, "chkExpandByAuxProp", "按辅助属性展开");
  chkIncGQ_ = check(fraOption, "chkIncGQ", "包含过期商品库存量");
  auto* option = new QVBoxLayout(fraOption);
  option->addWidget(chkExpandByAuxProp_);
  option->addWidget(chkIncGQ_);

  auto* fraShow = new QGroupBox(p);
  fraShow->setObjectName("fraShow");
  chkShowForbidden_ = check(fraShow, "chkShowForbidden", "显示禁用物料");
  chkShowZeroStock_ = check(fraShow, "chkShowZeroStock", "显示可用库存为零的物料");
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
  Dictionary& d = conditions();
  auto flag = [](QCheckBox* box) { return box->isChecked() ? 1 : 0; };
  d.SetValue("Date", DtpDate_->date().toString("yyyy-MM-dd"));
  d.SetValue("InstantStock", flag(chkInstantStock_));
  d.SetValue("BItem", txtItem_[0]->text());
  d.SetValue("EItem", txtItem_[1]->text());
  d.SetValue("IncludeNumber", txtItem_[2]->text());
  d.SetValue("IncludeName", txtItem_[3]->text());
  d.SetValue("Model", txtItem_[4]->text());
  d.SetValue("IncludeGQ", flag(chkIncGQ_));
  d.SetValue("ExpandByAuxProp", flag(chkExpandByAuxProp_));
  d.SetValue("ShowForbidden", flag(chkShowForbidden_));
  d.SetValue("ShowZeroStock", flag(chkShowZeroStock_));
  d.SetValue("OK", true);
  d.SetValue("chkNextChoose", flag(chkNextChoose_));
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
