#pragma once

#include <QList>
#include <QString>
#include <functional>

#include "base/Dictionary.h"

namespace tsq {

// The extra SQL that enforces a user's data rights on the tables of a query.
struct DataRightClause {
  QString join;    // for the FROM part; never filled, kept for the callers' shape
  QString filter;  // for the WHERE part, without a leading connective; empty when no rights apply
};

// For every table descriptor ("DataTable" = table name, "DataTableAs" = its alias) whose kind
// (t_organization customers, t_supplier suppliers, t_stock stocks) has rights switched on for
// the user, adds one test that the user's id is in the table's FRightUserID list.
//
// FRightUserID holds the allowed ids with a comma before and after each (",1,12,"), so the test
// looks for ",<id>," and user 1 never matches a list that grants only 12 or 21.
// `rightOn(kind)` answers the item-information component's question for 1, 2 and 4.
// Returns true, as the login routine always did.
bool BuildDataRightCondition(const std::function<bool(int kind)>& rightOn, int userId,
                             const QList<Dictionary>& tables, DataRightClause& clause);

// The descriptor the report builders send: t_Stock under `alias`.
Dictionary StockRightsTable(const QString& alias);

}  // namespace tsq
