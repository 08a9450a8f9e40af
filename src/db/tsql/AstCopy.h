#pragma once

#include "db/tsql/Ast.h"

namespace tsq::tsql {

// A deep copy of an expression, for rewrites that need the same expression in two places.
// A subquery inside it is shared, not copied: rewrites never change a subquery they copy.
ExprPtr CopyExpr(const Expr& e);

}  // namespace tsq::tsql
