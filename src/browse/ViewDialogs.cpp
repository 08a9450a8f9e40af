#include "browse/ViewDialogs.h"

#include "base/Variant.h"
#include "browse/LedgerGrid.h"
#include "detail/BaseDetail.h"
#include "entry/Texts.h"
#include "suite/SettingsStore.h"
#include "suite/prompt/WindowRunner.h"
#include "tools/frmSetColume.h"
#include "tools/frmSetDecimal.h"

namespace tsq {

int GridColumns::Cols() const { return grid_.Cols(); }

int GridColumns::FixedRows() const { return grid_.FixedRows(); }

QString GridColumns::HeadingText(int row, int col) const { return grid_.HeadingText(row, col); }

bool GridColumns::ColSwitch(int col) const { return grid_.ColSwitch(col); }

void GridColumns::SetColSwitch(int col, bool hidden) { grid_.SetColSwitch(col, hidden); }

void RunColumnDialog(LedgerGrid& grid, BaseDetail& detail, QWidget* parent) {
  GridColumns columns(grid);
  frmSetColume dialog(parent);
  dialog.SetLedger(&columns);
  Windows().RunModal(dialog);
  // Whatever the dialog left in the grid (an Apply before Cancel counts) is what the user
  // finds next time.
  detail.SaveLdgColHideProperty();
}

void RunPrecisionDialog(LedgerGrid& grid, BaseDetail& detail, QWidget* parent) {
  frmSetDecimal dialog(parent);
  dialog.setWindowTitle(Txt(QStringLiteral("汇总行精度设置")));
  dialog.SetQtyDecimal(detail.QtyDecimal());
  dialog.SetPriceDecimal(detail.PriceDecimal());
  Windows().RunModal(dialog);
  detail.SetQtyDecimal(dialog.QtyDecimal());
  detail.SetPriceDecimal(dialog.PriceDecimal());
  grid.Redraw();
  // Kept at once, not only when the window closes: a later failure does not lose the choice.
  const QString app = QStringLiteral("TarnStockQuery");
  try {
    Settings().SaveSetting(app, QStringLiteral("QtyDecimal"), detail.QtyDecimal());
    Settings().SaveSetting(app, QStringLiteral("PriceDecimal"), detail.PriceDecimal());
  } catch (const std::exception&) {
    // The window writes them again when it closes.
  }
}

int PrecisionSetting(const QVariant& stored) {
  const int value = ToIntegerOr(stored, frmSetDecimal::kAuto);
  return value >= frmSetDecimal::kAuto && value <= frmSetDecimal::kMaxDecimals
             ? value
             : frmSetDecimal::kAuto;
}

}  // namespace tsq
