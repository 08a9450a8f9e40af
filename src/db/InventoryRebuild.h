#pragma once

struct sqlite3;

namespace tsq {

// Rebuilds ICInventory from the opening balances of the first period and every stock bill
// that counts (the same rules as the dated stock query, from the module start date on with
// no upper bound: a bill dated ahead is already on the books), in one transaction (a
// savepoint, so it also works inside the caller's transaction). Rows with a zero quantity are
// dropped; locked quantities stay with the rows that remain. Shelf-life dates are kept as
// 'YYYY-MM-DD' ('' when none, and always '' for materials without shelf-life management).
// This is what "EXEC CheckInventory" runs on the embedded database. Throws DbError; on error
// ICInventory is left as it was.
void RebuildInventory(sqlite3* db);

}  // namespace tsq
