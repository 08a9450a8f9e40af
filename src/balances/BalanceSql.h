#pragma once

#include <QString>

struct sqlite3;

namespace tsq::balances {

// Runs statements of the month-end balances' own on the raw connection, in the caller's
// transaction; a failure throws DbError with "month-end balances: " and SQLite's message.
void RunBalanceSql(sqlite3* db, const QString& sql);

}  // namespace tsq::balances
