#pragma once

struct sqlite3;

namespace tsq {

// Rebuilds ICInventory from the opening balances of the first period and every stock bill
// that counts (the same rules as the dated stock query, up to today), in one transaction.
// This is what "EXEC CheckInventory" runs on the embedded database. Throws DbError.
void RebuildInventory(sqlite3* db);

}  // namespace tsq
