#pragma once

#include <vector>

#include "db/tsql/Ast.h"
#include "db/tsql/Translator.h"

namespace tsq::tsql {

// Groups the rows of a batch's own large table before joining them to the tables that only
// name them:
//
//   Select t1.FName, u1.FBatchNo, Sum(u1.FQty), Sum(u1.FQty/t4.FCoefficient)
//   From #T u1 left join t_Stock t2 on u1.FStockID=t2.FItemID
//              left join t_ICItem t1 on u1.FItemID=t1.FItemID
//              left join t_MeasureUnit t4 on t1.FStoreUnitID=t4.FMeasureUnitID
//   Where t1.FDeleted=0
//   Group By t1.FItemID, t1.FName, t2.FNumber, u1.FBatchNo, ...
//
// reads, in place of #T, its rows grouped on the columns of #T the statement uses outside
// its sums (FItemID, FStockID, FBatchNo), each sum kept as its group's exact running total;
// the statement itself is unchanged but for adding those totals up. Joining and sorting
// every row on the report's many text terms then happens for the (far fewer) partial rows.
//
// Made only where the rows cannot differ:
// - the only aggregates are SUMs; every column reference is qualified; no subquery;
// - a sum may read tables joined (LEFT, on their key, so each row keeps exactly one match)
//   to the large table; the partial step joins them too, so each row's value is computed
//   as before, and the totals are exact (the partial sum hands on its exact state);
// - the WHERE conditions that read only those tables filter the rows of the partial step;
// - a text (or other non-integer) column of the large table used outside the sums appears
//   only as a grouping term, in the select list or in HAVING/ORDER BY: rows it puts into one
//   partial group (equal under the case- and blank-insensitive comparison) then also share
//   their final group, and joins and conditions compare integers only.
//
// Applied to a `#` table and to a table folded from several inserts (TempTableInlining.h):
// the database's own tables are read in their key order, where grouping first gains nothing.
void AggregateEagerly(std::vector<Statement>& statements, SchemaSource& schema);

}  // namespace tsq::tsql
