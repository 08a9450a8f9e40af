#pragma once

#include <QDialog>

#include "tools/SearchFieldTable.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;

namespace tsq {

class FindCellDelegate;

// The result window's search, sort and filter dialog. One grid row per searchable column of
// the window (its search field table); the user enters a search text, a sort direction, or a
// condition and a value per row. The dialog never touches the rows: it writes the choices
// back into the table and raises FindNow, SortNow or FilterNow for the window to carry out.
class frmFind : public QDialog {
  Q_OBJECT
 public:
  enum Mode : int { kSearch = 0, kSort = 1, kFilter = 2, kFind = 3 };

  explicit frmFind(QWidget* parent = nullptr);
  ~frmFind() override;

  int ActionMode() const { return actionMode_; }
  void SetActionMode(int mode) { actionMode_ = mode; }
  // The window's table; the dialog reads and writes it and keeps no copy.
  void SetFieldTable(SearchFieldTable* table) { table_ = table; }

  // Captions, stored position and the grid for the mode; run before each showing.
  void Load();

  // Texts shown before a mode is applied and the mode's own texts.
  static QString ModeWord(int mode);

  // What the window reports back after carrying out a filter (shown under the grid).
  void SetResultText(const QString& text);
  QString ResultText() const;

  // Grid access for the window's tests and for F7.
  QTableWidget* Grid() const { return vspSearch_; }
  // The drop-down of a row in sort, filter and find modes (nullptr in search mode).
  QComboBox* ChoiceBox(int row) const;
  // Opens the look-up of the active cell (F7).
  void LookupActiveCell();

 signals:
  // Search mode OK: fuzzy 1/0, case-sensitive 1/0, and every row's search text joined.
  void FindNow(int fuzzy, int caseSensitive, const QString& searchText);
  // Sort mode OK with at least one column chosen: "F1 DESC,F3 ASC".
  void SortNow(const QString& sortText);
  // Filter or find mode OK: the conditions are in the table; case-sensitive 1/0.
  void FilterNow(int caseSensitive);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void done(int result) override;

 private:
  void BuildUi();
  void SetNeutralCaptions();
  void BuildGrid();
  void OnOK();
  void OkSearch();
  void OkSort();
  void OkFilter();
  void RestorePosition();
  void SavePosition();
  int EntryColumn() const;
  QString CellText(int row, int col) const;

  int actionMode_ = kSearch;
  SearchFieldTable* table_ = nullptr;
  bool positionRestored_ = false;

  QTabWidget* SSTab_ = nullptr;
  QWidget* tabGrid_ = nullptr;
  QWidget* tabOptions_ = nullptr;
  QTableWidget* vspSearch_ = nullptr;
  QGroupBox* fraMatch_ = nullptr;
  QRadioButton* optBlur_ = nullptr;
  QRadioButton* optMatch_ = nullptr;
  QGroupBox* fraUL_ = nullptr;
  QRadioButton* optUL_Yes_ = nullptr;
  QRadioButton* optUL_No_ = nullptr;
  QLabel* lblResult_ = nullptr;
  QPushButton* cmdOK_ = nullptr;
  QPushButton* cmdCancel_ = nullptr;
  FindCellDelegate* delegate_ = nullptr;
};

}  // namespace tsq
