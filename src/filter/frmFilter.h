#pragma once

#include "filter/FilterDialog.h"

namespace tsq {

// The stock query's filter dialog (report 999).
class frmFilter : public FilterDialog {
  Q_OBJECT

 public:
  explicit frmFilter(QWidget* parent = nullptr);

 protected:
  void fillLists() override;
  void applyRules() override;
  void writeConditions() override;
  void lookup(int index) override;

 private:
  void applyZeroStockRule();

  QComboBox* cmbStockType_ = nullptr;
  QComboBox* cmbPerformStyle_ = nullptr;
  QCheckBox* chkExpandByBatchNo_ = nullptr;
  QCheckBox* chkExpandByAuxProp_ = nullptr;
  QCheckBox* chkExpandByStock_ = nullptr;
  QCheckBox* chkShowForbidden_ = nullptr;
  QCheckBox* chkShowNextlevelOnly_ = nullptr;
  QCheckBox* chkShowZeroStock_ = nullptr;
};

// The batch look-up's condition from the material range of the dialog ("" when both
// boxes are empty); texts are quoted with their apostrophes doubled.
QString BatchLookupFilter(const QString& fromItem, const QString& toItem);

}  // namespace tsq
