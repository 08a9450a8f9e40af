#pragma once

#include <vector>

#include "db/tsql/Ast.h"

namespace tsq::tsql {

// Folds a delete of the groups a SELECT ... INTO has just written into its HAVING:
//
//   Select ..., Sum(u1.FQty) as FBUQty Into #R From ... Group By ...
//   Delete From #R Where FBUQty=0
//
// becomes the same SELECT ... INTO with "Having (Case When Sum(u1.FQty)=0 Then 0 Else 1
// End)=1", so the rows are never written. The CASE keeps a row whose condition is unknown
// (a NULL sum), as the delete keeps it.
//
// Made only for the statement right after the SELECT ... INTO, when the delete's condition
// compares sums of the select list (its columns, unqualified or named by the table) with
// number literals through comparisons, AND, OR, NOT and IS NULL: such a value is the same
// whether read from the written row or from the group.
void FoldZeroRowDeletes(std::vector<Statement>& statements);

}  // namespace tsq::tsql
