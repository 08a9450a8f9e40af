#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

#include "TarnStockQuery/Dictionary.h"
#include "TarnStockQuery/Export.h"
#include "TarnStockQuery/LdgControl.h"
#include "TarnStockQuery/clsListCol.h"

namespace tsq {

class Recordset;

// The data behind the picking window: from the display mode and the host's dictionary it
// builds the column collection, the title lines and one T-SQL batch; Refresh runs the
// batch and the grid then asks for its rows one at a time (TRowData for the two title
// rows, DRowData for the records and the total row), each row its cells joined by "|".
//
// The host's dictionary names what the list is restricted to by display mode:
//   2 FMaterialID; 3 FStockID; 4 FMaterialID and FBatchNo; 5 FStockID and FSPID;
//   6 FMaterialID, FBatchNo, FStockID and FSPID; 7 FMaterialID and FAuxPropID.
// Other display modes leave the host condition of the previous InitiData as it was. Ids must
// be whole numbers: InitiData refuses anything else, telling the user which key was wrong,
// and prepares no batch. FBatchNo goes into the batch as a quoted text. The
// host's Filter is a SQL condition added as it stands: it comes from the calling program,
// never from a user's typing. It must be one boolean expression of the dialect: a second
// statement, a separator, a stray parenthesis or a comment is refused with a message and
// no batch is prepared.
class TSQ_EXPORT clsFilterBrowse {
 public:
  clsFilterBrowse();
  virtual ~clsFilterBrowse();
  clsFilterBrowse(const clsFilterBrowse&) = delete;
  clsFilterBrowse& operator=(const clsFilterBrowse&) = delete;

  // The grid it feeds (not owned).
  void ldg(LdgControl* grid);
  // 1 stock, 2 available stock.
  qint32 QueryType() const;
  void QueryType(qint32 value);

  // Prepares columns, title lines and batch. False when the host's values were refused.
  bool InitiData(qint16 ShowForMode, DictionaryPtr& dict);
  bool InitiData(qint16 ShowForMode, DictionaryPtr& dict, QString& Filter);

  // Runs the batch, sizes the grid (records + 3 rows), totals the quantities.
  void Refresh();
  // The stock list without keeping it: runs the batch with the database reading the rows in
  // the list's order and hands each record's row text (as DRowData gives it) to `take` as
  // it is read, adding up the totals; the grid is then sized as Refresh sizes it, and
  // DRowData answers the total row but no record. False, with nothing handed over, where the
  // database's order could differ from the list's (the available list, a host's Filter, a
  // server database, a batch number of the list or any material, stock or place number beyond
  // plain ASCII): use Refresh there.
  bool StreamRecords(const std::function<void(const QString& rowText)>& take);
  QVariant SetLdgControl();
  QVariant SetLdgCols();
  QVariant SumQty();
  // Row 1: the headings; row 2: empty cells; any other row: "".
  QString TRowData(qint32 lRow);
  // Rows 3 .. GridRows - 1: the records; the last row: the totals.
  QString DRowData(qint32 lRow);
  QString DRowData(qint32 lRow, qint32& SColor);

  // The result of the last Refresh (null before one). Its class is the component's own; a
  // host reads the same rows through RecordCount, FieldNames and Record.
  std::shared_ptr<Recordset> rsQuery() const;
  // The records of the last Refresh as a host reads them: their number (0 before one), the
  // field names in the result's order, and record `record` (1-based) as a dictionary of
  // field name to value in that order, NULL as an invalid QVariant; an empty dictionary for
  // a number outside 1 .. RecordCount().
  qint32 RecordCount() const;
  QStringList FieldNames() const;
  Dictionary Record(qint32 record) const;
  // Title lines: "FIndex" (position) and "FCaption" (caption and value).
  const QList<Dictionary>& TitleInfo() const;
  // The column collection in order; ListCol answers null for a key it lacks.
  const QList<std::shared_ptr<clsListCol>>& ListCols() const;
  std::shared_ptr<clsListCol> ListCol(const QString& fieldName) const;

  qint16 ShowForMode() const;
  QString QuerySql() const;
  QString HostCondition() const;
  QString HostFilter() const;
  // The running total of one of the 13 quantity fields (0 for any other name).
  double Sum(const QString& fieldName) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace tsq
