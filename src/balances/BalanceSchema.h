#pragma once

struct sqlite3;

namespace tsq::balances {

// The month-end balance tables and the triggers that keep their validity, on the embedded
// database. Any insert, change or delete of a bill or a bill line that could count in a kept
// month marks that month and every later one stale in the same transaction; so does a change
// of what the balances were computed with: the settings the report reads (the stock-update
// switch, the start period and its calendar row) and a material's stock unit or a unit's
// coefficient (the stock-unit quantities are kept summed).
//
// Opening balances are not part of the month ends: the report reads them as they stand, so a
// change to them makes nothing stale.
//
// The batch numbers a material writes in more than one spelling that the database counts as
// one (other letters, trailing blanks) are kept on a list, with the bills that hold a line of
// them: triggers on the bill lines and the opening balances add to it, in the writing
// transaction. A report that shows batches reads those from all history (StockBalanceCut.h).

// Creates what is missing (tables, index, triggers); throws DbError.
void InstallBalanceSchema(sqlite3* db);
// Drops the tables and the triggers: the database is as before, writes cost nothing more.
void RemoveBalanceSchema(sqlite3* db);
// Whether the month table exists.
bool BalanceSchemaInstalled(sqlite3* db);

}  // namespace tsq::balances
