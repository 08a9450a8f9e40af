#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "base/Dictionary.h"

namespace tsq {

// One line of the host condition. Stock-side lines (stock, stock place, batch) restrict
// stock rows only; the available list's open orders belong to no stock.
struct HostLine {
  QString text;  // ends with CR LF
  bool stockSide = false;
};

struct SelectHostCondition {
  QList<HostLine> lines;
  // Every line, in order.
  QString Text() const;
  // The lines of one side.
  QString Side(bool stockSide) const;
};

// The host condition for a display mode from the host's dictionary. Modes 2 to 7 restrict
// the list; other modes give no lines. Ids are checked to be whole numbers; on a value
// that is not one, `error` gets a message naming the key and the result has no lines.
// A missing or empty FAuxPropID counts as 0 (no restriction), a missing FBatchNo as "".
SelectHostCondition BuildHostCondition(int mode, const Dictionary& dict, QString* error);

// The dictionary keys the host condition of a display mode reads (none outside 2 to 7).
QStringList HostConditionKeys(int mode);

// Reads a whole number from a host value (a number, or a text of digits with an optional
// sign and blanks around it). False for anything else, and for values outside 32 bits.
bool HostWholeNumber(const QVariant& value, qint64* number);

// The user's data rights on the picking list: tests on t_ItemRight for materials (type 4)
// and stocks (type 5), to the user or a group of the user, on single items or, with the
// class right, on classes covering the item by code. Each is an EXISTS test with aliases of
// its own, so a row covered by several rights rows is still listed once.
struct SelectRights {
  bool apply = false;
  QString materialWhere;  // lines "AND EXISTS (...)" + CR LF, or ""
  QString stockWhere;
  // The handover of the rights routine: "RightSqlFrom" (always ""), "RightSqlWhere" and
  // "HasRight".
  Dictionary AsDictionary() const;
};

struct RightsFacts {
  int userId = 0;
  bool admin = false;
  bool dataRightFree = false;
  bool materialClassRight = false;  // class right of item class 4
  bool stockClassRight = false;     // class right of item class 5
};
SelectRights BuildSelectRights(const RightsFacts& facts);

struct SelectBatchInput {
  int queryType = 1;
  bool shortNumber = false;
  SelectRights rights;
  SelectHostCondition host;
  QString hostFilter;            // "(...)" or ""
  bool upStockWhenSave = false;  // available list: unaudited orders count too
};

// The stock list's batch with its rows in the list's order, for the embedded database only
// (it names SQLite's row key): material, stock, place and batch numbers as the database
// compares texts, rows that tie in the order they were stored in the temporary table, which
// is the order the plain batch reads them in. The database's comparison is the list's own for
// texts of plain ASCII only: rows with a batch number beyond it come first, so a first row
// with a plain batch number means that every row has one; the other numbers are checked
// beforehand with StockListKeysBeyondAsciiSql.
QString StockSelectSqlInListOrder(const SelectBatchInput& in);
// One row, one field: how many material, stock and stock place numbers (short numbers when
// the list shows those) go beyond plain ASCII.
QString StockListKeysBeyondAsciiSql(bool shortNumber);

// The stock list's batch (query type 1) and the available list's (any other type).
QString StockSelectSql(const SelectBatchInput& in);
QString AvailSelectSql(const SelectBatchInput& in);
QString SelectSql(const SelectBatchInput& in);

}  // namespace tsq
