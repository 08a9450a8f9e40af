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
// The triggers on bills and lines run only when the write's date lies in a kept month (one
// look-up of the last valid month end), or, of a line, when its batch number is a spelling the
// last build did not see of a batch it saw otherwise (BalanceSpelling.h): a write dated after
// every kept month marks nothing and writes nothing.
//
// The batch numbers a material writes in more than one spelling that the database counts as
// one (other letters, trailing blanks) are kept on a list, with the bills that hold a line of
// them; the build makes it (BalanceSpelling.h). A report that shows batches reads those from
// all history (StockBalanceCut.h).

// Creates what is missing (tables, index, triggers) and replaces triggers of another text;
// balances kept by an earlier version get their spellings noted. Throws DbError.
void InstallBalanceSchema(sqlite3* db);
// Drops the tables and the triggers: the database is as before, writes cost nothing more.
void RemoveBalanceSchema(sqlite3* db);
// Whether the month table exists.
bool BalanceSchemaInstalled(sqlite3* db);

}  // namespace tsq::balances
