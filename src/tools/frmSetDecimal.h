#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

namespace tsq {

// "汇总行精度设置": how many decimals the subtotal and total lines show, for quantities and
// for prices and costs. Each setting is 0 to 10, or -1 for "自动" (the report's own choice).
// The result window hands the settings in before showing the dialog and reads them back
// afterwards; Cancel leaves them as they were handed in.
class frmSetDecimal : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kAuto = -1;
  static constexpr int kMaxDecimals = 10;

  explicit frmSetDecimal(QWidget* parent = nullptr);

  int PriceDecimal() const { return priceDecimal_; }
  void SetPriceDecimal(int decimals);
  int QtyDecimal() const { return qtyDecimal_; }
  void SetQtyDecimal(int decimals);

  // The list entry that shows a setting: its value + 1, and "自动" (entry 0) for -1 and for
  // any value the lists do not offer.
  static int EntryOf(int decimals);

 private:
  void cmdOK_Click();
  static int ValueOf(const QComboBox& list);

  int priceDecimal_ = kAuto;
  int qtyDecimal_ = kAuto;
  QComboBox* cmbPricedecimal_ = nullptr;
  QComboBox* cmbQtyDecimal_ = nullptr;
  QPushButton* cmdOK_ = nullptr;
  QPushButton* cmdCancel_ = nullptr;
};

}  // namespace tsq
