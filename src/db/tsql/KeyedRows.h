#pragma once

#include <vector>

#include "db/tsql/Ast.h"
#include "db/tsql/Translator.h"

namespace tsq::tsql {

// Whether a select's own rows (not those of selects UNION ALL-ed to it) are at most one for
// each value of the items at the given positions: it does not group, its first table is a
// table of the database whose declared primary key is made of columns those items pass on as
// they are and of columns its WHERE fixes to a constant (`u1.FMonthEnd='2026-02-28'` among the
// AND-ed conditions), and every other table is LEFT joined on a key of its own, so no row is
// repeated. The month-end balances, read for one month end, are such rows for the dated stock
// report's partial grouping (material, stock, batch, dates, property).
//
// A question of cost, not of results: grouping such rows on those items cannot shrink them.
bool OneRowPerKey(const Select& select, const std::vector<int>& items, SchemaSource& schema);

// For a table of the database LEFT joined on `own.key = other.column` (a key of its own, a
// column of another table), so that each row meets one of its rows or none: that other
// column. Null for any other join.
const Expr* KeyJoinPartner(const TableRef& ref, SchemaSource& schema);

}  // namespace tsq::tsql
