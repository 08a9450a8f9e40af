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
// - t_TsqBalanceBatchSpelling keeps every spelling, byte for byte, of the lines the months
//   counted when they were built (with the first day of the month that counted it first) and
//   of the lines of every bill after them (with that bill's date);
// - every batch number with more than one spelling there or in the opening balances is listed
//   (t_TsqBalanceSpelling, each with the order it was found in: the list only grows), and
//   every bill holding a line of a listed batch is on the bill list (t_TsqBalanceSpellingBill).
// A write in between asks one index (BalanceSchema.cpp): a line or an opening balance in a
// spelling the build did not see, of a batch it saw otherwise and did not list, marks every
// month from that batch's first day stale, and the next build lists it. Every other write
// leaves the list alone: spellings only in bills after a valid month end come in the same
// order in both readings of a report, and a line no month counts is in neither.

// Notes the spellings of the lines a month counts, from the build's #TempInventory; the month
// starts on `firstDay` ('YYYY-MM-DD').
void NoteMonthSpellings(sqlite3* db, const QString& firstDay);

// Once the months are built: notes the spellings of the lines of the bills dated
// `laterFromDay` or later (every bill when it is empty), puts the bills dated `builtFromDay` or
// later (every bill when empty) holding a line of a listed batch on the bill list, and lists
// the batch numbers now in more than one spelling. Runs in the caller's transaction; throws
// DbError.
void NoteBatchSpellings(sqlite3* db, const QString& laterFromDay, const QString& builtFromDay);

}  // namespace tsq::balances
