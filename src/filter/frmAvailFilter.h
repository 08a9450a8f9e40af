#pragma once

#include "filter/FilterDialog.h"

namespace tsq {

// The available-stock query's filter dialog (report 1125).
class frmAvailFilter : public FilterDialog {
  Q_OBJECT

 public:
  explicit frmAvailFilter(QWidget* parent = nullptr);

 protected:
  void writeConditions() override;
  void lookup(int index) override;

 private:
  QCheckBox* chkIncGQ_ = nullptr;
  QCheckBox* chkExpandByAuxProp_ = nullptr;
  QCheckBox* chkShowForbidden_ = nullptr;
  QCheckBox* chkShowZeroStock_ = nullptr;
};

}  // namespace tsq
