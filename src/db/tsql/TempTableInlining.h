#pragma once

#include <vector>

#include "db/tsql/Ast.h"
#include "db/tsql/Translator.h"

namespace tsq::tsql {

// Folds a temporary table that a batch only uses as a hand-over into the one statement that
// reads it:
//
//   Create Table #T (...)                     -> nothing
//   Insert Into #T Select <q>                 -> nothing
//   <statement reading From #T x ...>         -> the same statement reading From (<q>) x
//   Drop Table #T                             -> nothing
//
// SQLite then plans the reading statement over the original tables (their indexes, their
// order) instead of writing every row to a temporary table and sorting it again.
//
// A table filled by several consecutive INSERT ... SELECTs whose reader groups its rows is
// folded the same way, the inserts' selects joined by UNION ALL: the rows stream straight
// into the grouping instead of being written to the table first.
//
// The fold is made only where the result cannot differ: the table is created, filled by
// INSERT ... SELECTs only, read by exactly one FROM entry of the very next statement
// and dropped afterwards, with no other reference anywhere in the batch; every column the
// insert leaves out has a default or may be NULL; and every NOT NULL column receives a
// value that cannot be NULL (so the insert could not have failed). The derived select
// converts each value to its column's type as the insert would have.
void InlineSingleUseTempTables(std::vector<Statement>& statements, SchemaSource& schema);

}  // namespace tsq::tsql
