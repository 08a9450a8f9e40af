#pragma once

struct sqlite3;

namespace tsq {

// Registers on a SQLite connection everything that gives SQL Server's results to the
// translated T-SQL: the TSQL collation (case-insensitive, trailing blanks ignored; text
// columns of the schema are declared with it), functions and aggregates. Every connection
// that touches a database of ours calls it right after opening, before any statement.
void RegisterTsqlDialect(sqlite3* db);

}  // namespace tsq
