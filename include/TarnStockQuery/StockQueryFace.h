#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

#include "TarnStockQuery/Dictionary.h"
#include "TarnStockQuery/Export.h"

namespace tsq {

// The stock query component as a host sees it. Before creating it, the host describes its
// login in the shared property "PropsString" of its own process (see docs/login.md); the
// constructor opens the login's database as the process's application connection.
//
// Members keep the suite's order and names. Show and ShowAvail check the user's right and
// the stock module's initialisation, then open the report (display mode below 2) or the
// selection window (2 or more). A database error inside Show, ShowAvail or SignQtyLimited
// is thrown to the host as a std::exception carrying the database's message.
class TSQ_EXPORT StockQueryFace {
 public:
  StockQueryFace();
  ~StockQueryFace();
  StockQueryFace(const StockQueryFace&) = delete;
  StockQueryFace& operator=(const StockQueryFace&) = delete;

  // Test mode: the result window starts its timer when it opens.
  void IsTest(const bool& value);
  // True only after a run that waited for its window and in which the window said OK.
  QVariant OK() const;
  // Kept for the host; rights and data filters use the login's user.
  void UserID(qint32 sUserID);
  // Stock query. `dict` carries the host's options ("ShowInBill" = 1 waits for the
  // window); when null it is replaced by a new empty dictionary. `Filter` is the selection
  // path's extra condition.
  void Show(qint16 sMode);
  void Show(qint16 sMode, DictionaryPtr& dict);
  void Show(qint16 sMode, DictionaryPtr& dict, QString& Filter);
  // Available-stock query; as Show.
  void ShowAvail(qint16 sMode);
  void ShowAvail(qint16 sMode, DictionaryPtr& dict);
  void ShowAvail(qint16 sMode, DictionaryPtr& dict, QString& Filter);
  // True when quantity queries are blocked because the stock module is not initialised.
  bool SignQtyLimited();
  // On-hand quantity of a material in a warehouse (and batch, when given); 0 on any failure.
  double GetQty(const QString& sStockNumber, const QString& sItemNumber,
                const QString& sBatchNo = QString());
  // Accepted and ignored; BatchNo() stays empty.
  void GetBatchNo(bool value);
  QString BatchNo() const;
  bool ReturnData() const;
  void ReturnData(bool value);
  // The rows the last waiting run handed back (the same object), or null.
  DictionaryPtr ReturnRecordSet() const;
  // Dated stock reports start from the month-end balances the database keeps (true, the
  // default) or read all history (false), for comparison or as a way out. For the process.
  void UseBalances(bool value);
  bool UseBalances() const;

  // Event: the user double-clicked a line of a stock card (the result window's 联查) that
  // names a bill. `billId` is the bill's FInterID and `tranType` its FTranType (a stock bill's
  // type; 71 a purchase order, 81 a sales order), so that the host can open that bill. Report
  // windows opened after the call report to the handler; an empty handler stops the events.
  using BillHandler = std::function<void(qint32 billId, qint32 tranType)>;
  void OnBillActivated(BillHandler handler);

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace tsq
