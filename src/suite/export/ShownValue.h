#pragma once

#include <QDateTime>
#include <QString>

namespace tsq {

// A number as a grid shows it ("1,234.50", "-3", "0.125"), read back into its value and the
// spreadsheet number format that shows the same digits again: grouping when the text groups
// (or could not show a group), as many decimals as the text has.
struct ShownNumber {
  bool ok = false;
  double value = 0;
  bool grouped = false;
  int decimals = 0;
  // "#,##0.00", "0", ...
  QString Pattern() const;
};

// Not a number (ok false): an empty text, a text with anything beyond an optional minus,
// digits, well-placed thousands commas and one decimal point, a leading zero before another
// digit (a code such as "007", not a quantity), or more significant digits than a
// spreadsheet's numbers keep (15): such a text is kept as text so that no digit is lost.
ShownNumber ReadShownNumber(const QString& text);

// A date as the grid shows it, its fields as they stand (no time zone involved).
struct ShownDate {
  QDate date;  // invalid when the text is not a date
  QTime time;  // 00:00:00 for a date without a time
  bool withTime = false;
  bool IsValid() const { return date.isValid(); }
};

// "YYYY-MM-DD", optionally followed by " HH:MM:SS". Invalid for anything else and for dates
// before 1900, which spreadsheets cannot hold.
ShownDate ReadShownDate(const QString& text);

}  // namespace tsq
