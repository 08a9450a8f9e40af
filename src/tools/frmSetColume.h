#pragma once

#include <QDialog>
#include <array>

class QLabel;
class QListWidget;
class QPushButton;

namespace tsq {

class LedgerColumns;

// "显示/隐藏列": lists the columns of the result grid with a tick for each shown column and
// writes the choice straight into the grid's column switches. The result window stores the
// hidden set once the dialog has closed.
class frmSetColume : public QDialog {
  Q_OBJECT
 public:
  explicit frmSetColume(QWidget* parent = nullptr);

  // The grid to edit; fills the list from its heading. The grid must outlive the dialog.
  void SetLedger(LedgerColumns* ledger);
  LedgerColumns* Ledger() const { return ledger_; }

  // Writes the ticks into the grid's switches; refuses (with a message, changing nothing)
  // when no entry is ticked. Answers whether it wrote.
  bool Apply();

 private:
  void FillList();
  void Command_Click(int index);

  LedgerColumns* ledger_ = nullptr;
  QLabel* Label1_ = nullptr;
  QListWidget* ColList_ = nullptr;
  std::array<QPushButton*, 3> Command_{};
};

}  // namespace tsq
