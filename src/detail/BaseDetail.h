#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

#include "base/Dictionary.h"
#include "db/AppConnection.h"
#include "db/Recordset.h"

namespace tsq {

class GridControl;
class ProfileStore;

// One result column: the field it shows, its heading and how its values are rendered.
struct TitleColumn {
  enum Type : qint16 { kText = 0, kInteger = 3, kNumber = 5, kDate = 7 };
  QString FieldName;
  QString Caption;
  qint16 DataType = kText;
};

// The data source behind the result grid: holds the result of the current report, knows
// its columns, renders grid lines and totals, and keeps the hidden columns. It never
// touches a widget: the grid is reached through GridControl.
class BaseDetail {
 public:
  static constexpr int kStockQuery = 1;
  // Line colours in the grid's encoding (0xBBGGRR).
  static constexpr qint32 kWhite = 0xFFFFFF;
  static constexpr qint32 kVirtualStockColour = 0xE3FFED;
  static constexpr qint32 kSubtotalColour = 0x98F8F8;
  // Precision value meaning "none chosen": the totals take the largest FQtyDecimal.
  static constexpr int kAutoPrecision = -1;
  static constexpr int kFormatReportId = 999;

  BaseDetail();
  ~BaseDetail();

  Dictionary dict;  // condition set of the current report
  qint16 ShowInfoDegree = 0;

  void SetGrid(GridControl* grid) { ldg_ = grid; }
  GridControl* Grid() const { return ldg_; }
  void SetConnection(AppConnectionPtr connection) { connection_ = std::move(connection); }
  int QueryType() const { return queryType_; }
  void SetQueryType(int queryType) { queryType_ = queryType; }
  bool HideZero() const { return hideZero_; }
  void SetHideZero(bool on) { hideZero_ = on; }
  int QtyDecimal() const { return qtyDecimal_; }
  void SetQtyDecimal(int decimals) { qtyDecimal_ = decimals; }
  int PriceDecimal() const { return priceDecimal_; }
  void SetPriceDecimal(int decimals) { priceDecimal_ = decimals; }
  // The number and name that identify the user's report view in the column-hide format name.
  void SetFormatKey(int number, const QString& name);
  QString FormatName() const;
  // Where the hidden columns are kept; the suite's scheme store of the login, made anew for each
  // use, unless set.
  void SetFormatStore(std::shared_ptr<ProfileStore> store) { formats_ = std::move(store); }

  // Columns of the current query type plus those an extension adds; sizes the grid.
  void GetTitleInfo();
  const std::vector<TitleColumn>& Titles() const { return titles_; }

  // Runs the batch (or takes `recordset` when given), counts the subtotal rows and sizes
  // the grid. A database error is shown to the user and answers false; the previous result
  // stays in place.
  bool TakeJournalData(const QString& sql, RecordsetPtr recordset = nullptr,
                       const QString& text = QString());
  // Runs the result's own query again.
  bool Refresh();
  // Whether a base-data item is a leaf; false for an id that is not a number.
  bool IsDetail(const QVariant& itemId);

  void sumdata();
  // Grid line `line` (1 heading, 2.. data, Rows() the totals line); `colour` gets the
  // line's background.
  QString DRowData(int line, qint32& colour);
  QString TRowData(int line);
  // The same lines as their cells, for callers that want them one by one: a cell may hold
  // the "|" that separates the cells of DRowData.
  QStringList DRowCells(int line, qint32& colour);
  QStringList TRowCells();

  void GetLdgColHideProperty();
  void SaveLdgColHideProperty();

  // Checks that serial-managed quantities agree with their serial numbers: of bill lines
  // (`bills` true) or of the current stock. With no disagreement it answers true at once;
  // otherwise it lists them in the suite's display window and answers whether the user
  // chose to go on. A check that cannot run is reported and answers false.
  bool CheckSNQty(bool bills);
  static QString SNCheckSql(bool bills);

  RecordsetPtr Result() const { return recordset_; }
  int RecordCount() const { return recordset_ ? recordset_->RecordCount() : 0; }
  int SubtotalCount() const { return subtotalCount_; }
  // Totals of the last sumdata, in the order the totals line shows them.
  const std::vector<double>& Totals() const { return totals_; }
  int MaxQtyDecimal() const { return maxQtyDecimal_; }
  // Decimals the totals line and the subtotal quantities use.
  int SummaryDecimals() const;

  // Whether a material number marks a subtotal row.
  static bool IsSubtotalNumber(const QVariant& materialNumber);
  // What the totals line puts in front of its first quantity.
  static QString TotalsLabel();

 private:
  QString RenderCell(const TitleColumn& column, const QVariant& value, bool subtotal);
  QString TotalsLine() const;
  QString FormatTotal(double value) const;
  // Where the fields the lines read sit in the current result; found again whenever the
  // result or the title columns change.
  void FindCellFields();
  // Value of the current record at a field found by FindCellFields; Empty for -1.
  QVariant SlotValue(int slot) const;
  // Whether the current record is a subtotal row, read without a QVariant where it can be.
  bool CurrentIsSubtotal() const;
  // The decimals of the current record's quantities (or prices): RenderCell's
  // ToIntegerOr of the field, read once a line.
  struct LineDecimals {
    int qty = -1;    // -1 until read
    int price = -1;  // -1 until read
  };
  int LineDecimalsOf(bool price, LineDecimals& line) const;
  // RenderCell for the cells whose value it can read in place (a text, a number, an
  // integer, a null); false for the rest, which go through RenderCell.
  bool RenderCellInPlace(size_t column, bool subtotal, LineDecimals& line, QString* cell) const;
  void SizeGrid();
  std::shared_ptr<ProfileStore> Formats(bool forReading);
  AppConnectionPtr ActiveConnection() const;

  GridControl* ldg_ = nullptr;
  AppConnectionPtr connection_;
  int queryType_ = kStockQuery;
  bool hideZero_ = true;
  int qtyDecimal_ = kAutoPrecision;
  int priceDecimal_ = kAutoPrecision;
  int formatNumber_ = 0;
  QString formatName_;
  std::shared_ptr<ProfileStore> formats_;
  std::vector<TitleColumn> titles_;
  RecordsetPtr recordset_;
  int subtotalCount_ = 0;
  std::vector<double> totals_;
  int maxQtyDecimal_ = 0;
  // Where a title column's field sits and how the column renders, as RenderCell decides it.
  struct CellSlot {
    int field = -1;
    bool text = false;        // shown as its trimmed text
    bool numeric = false;     // a quantity, or an FBal column of another type
    bool price = false;       // FBal: its decimals are the price decimals
    bool summaryQty = false;  // on a subtotal line it takes the totals' decimals
    bool integer = false;     // a whole number
  };
  struct CellFields {
    std::vector<CellSlot> titles;  // per title column
    int materialNumber = -1;
    int stockType = -1;
    int qtyDecimal = -1;
    int priceDecimal = -1;
  };
  CellFields cellFields_;
};

}  // namespace tsq
