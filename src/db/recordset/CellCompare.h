#pragma once

#include <QString>
#include <QStringView>
#include <optional>

#include "db/recordset/ColumnStore.h"

namespace tsq::recordset {

// Text comparison of record-set filters and sorts, the way the database compares its text
// columns: case-insensitive, trailing blanks ignored.
int CompareText(QStringView a, QStringView b);

// Orders two cells of one column: empty and NULL first, then numbers, dates, texts.
int CompareCells(const Column& column, std::size_t a, std::size_t b);

// The cell as a filter reads it when a text is wanted (Like, or a text compared with a
// number column): numbers in their shortest form, dates as "YYYY-MM-DD[ HH:MM:SS]".
QString CellText(const Column& column, std::size_t row);

// A date written "YYYY-MM-DD" or "YYYY/MM/DD" (month and day with or without their leading
// zero), optionally followed by a blank or "T" and "HH:MM[:SS[.fff]]", as a date key of
// Column. Fast enough to run on every cell of a large result.
std::optional<std::uint64_t> ReadDateKey(QStringView text);

}  // namespace tsq::recordset
