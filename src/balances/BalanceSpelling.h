#pragma once

#include <QString>

struct sqlite3;

namespace tsq::balances {

// Batch numbers the database counts as one in more than one spelling ('B250112-72',
// 'b250112-72', 'B250112-72 '). A report row shows the spelling of its group's first line; from
// a month end that is the balance row's, which need not be the line all history meets first.
// So a report that shows batches reads a listed batch from all history (StockBalanceCut.h).
//
// The list is made when the months are built, not as bills are written:
// - t_TsqBalanceBatchSpelling keeps every spelling, byte for byte, that the bill lines held when
//   the months were last built, with the date of the first bill holding it;
// - every batch number with more than one spelling there or in the opening balances is listed
//   (t_TsqBalanceSpelling, each with the order it was found in: the list only grows), and
//   every bill holding a line of a listed batch is on the bill list (t_TsqBalanceSpellingBill).
// A write in between asks one index (BalanceSchema.cpp): a line or an opening balance in a
// spelling the build did not see, of a batch it saw otherwise and did not list, marks every
// month from that batch's first bill stale, and the next build lists it. Every other write
// leaves the list alone: spellings only in bills after a valid month end come in the same
// order in both readings of a report.

// Notes the spellings of the lines of the bills dated `fromDay` ('YYYY-MM-DD') or later, of
// every bill when it is empty, lists the batch numbers now in more than one spelling and puts
// the bills of those dates holding a line of a listed batch on the bill list. Runs in the
// caller's transaction; throws DbError.
void NoteBatchSpellings(sqlite3* db, const QString& fromDay);

}  // namespace tsq::balances
