#pragma once

#include <QDialog>
#include <QList>
#include <memory>

#include "TarnStockQuery/clsFilterBrowse.h"
#include "base/Dictionary.h"
#include "browse/LedgerRowSource.h"
#include "select/FilterLdg.h"

class QLabel;

namespace tsq {

class LedgerGrid;

// The picking window: title cells saying what the list is restricted to, and the ledger
// grid fed row by row by its provider. With ReturnData on, a double click or Enter on data
// rows hands them back (OK, ReturnRecordSet) and closes the window.
class frmFilterBrowse : public QDialog, private LedgerRowSource {
  Q_OBJECT
 public:
  // Title cells 0 to 6 as the window has always had them, and an eighth for the place
  // name of display mode 6, which names eight title lines.
  static constexpr int kTitleCells = 8;

  explicit frmFilterBrowse(QWidget* parent = nullptr);
  ~frmFilterBrowse() override;

  bool ReturnData() const { return returnData_; }
  void SetReturnData(bool value) { returnData_ = value; }
  qint32 QueryType() const { return queryType_; }
  void SetQueryType(qint32 value) { queryType_ = value; }
  QVariant OK() const { return QVariant(ok_); }
  // The picked rows; null until a pick.
  DictionaryPtr ReturnRecordSet() const { return returnRecordSet_; }

  // Creates the provider for the grid and the query type and prepares it.
  bool InitiData(qint16 ShowForMode, DictionaryPtr& dict, QString& Filter);
  // Texts, title cells, the grid's selection mode, then the rows.
  void Load();
  // Picks the grid's selected data rows, as a double click or Enter does.
  void Pick();

  clsFilterBrowse* Provider() const { return provider_.get(); }
  LedgerGrid* Grid() const { return ldgBase_; }
  FilterLdg& GridControl() { return ldg_; }
  QLabel* TitleCell(int index) const;
  QWidget* TitlePicture() const { return titlePicture_; }
  // Height of the title area for a number of title lines, in twips.
  static int TitleHeightTwips(int lines);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QString LedgerRowText(int line, qint32& colour) override;
  void layoutTitles();
  void fitColumns();

  bool returnData_ = false;
  qint32 queryType_ = 1;
  bool ok_ = false;
  DictionaryPtr returnRecordSet_;
  std::unique_ptr<clsFilterBrowse> provider_;
  QWidget* titlePicture_;
  QList<QLabel*> titles_;
  LedgerGrid* ldgBase_;
  FilterLdg ldg_;
  QLabel* lblHint_;
};

}  // namespace tsq
