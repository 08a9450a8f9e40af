#pragma once

#include <QList>
#include <memory>

#include "TarnStockQuery/clsListCol.h"

namespace tsq {

using ListColList = QList<std::shared_ptr<clsListCol>>;

// The picking grid's columns for a query type (1 stock, otherwise available stock), with
// those that the display mode leaves out hidden. A mode may name a column that the query
// type's table lacks (the available list has no stock, batch or place columns): there is
// nothing to hide then. `shortNumber` makes the material and stock number columns filter
// on the short codes.
ListColList BuildListCols(int queryType, int showForMode, bool shortNumber);

// The column with this field name, or null.
std::shared_ptr<clsListCol> FindListCol(const ListColList& cols, const QString& fieldName);

// The 13 quantity fields that the total row sums.
const QStringList& QuantityFields();

}  // namespace tsq
