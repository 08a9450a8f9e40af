#pragma once

#include "browse/RowConditions.h"
#include "db/Recordset.h"

namespace tsq {

// What a filter kept of a result.
struct FilteredResult {
  RecordsetPtr rows;  // a result of its own, in the source's order
  int matched = 0;    // detail rows that met the conditions
  int total = 0;      // detail rows of the source
};

// Keeps the detail rows of `source` (in its current order) that meet the conditions. A
// material's subtotal row ("...小计") stays when at least one of its rows stays and then
// carries the sums of the rows that stayed, so subtotals, the totals line and the rows shown
// always agree. The source is left as it was. Asks the thread's BatchWatch with the rows
// looked at so far and throws WorkStopped when it says no.
FilteredResult FilterResult(const Recordset& source, const RowConditions& conditions);

}  // namespace tsq
