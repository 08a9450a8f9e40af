#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

namespace tsq {

// The suite's Format() for the patterns the reports use:
//   numbers: "#,##0", "#,##0.000" (any number of zeros), "##,#0", "##,#0.00",
//            "##,##0.00", "##,##0.0000", "#.00", "00.00", "0", "0.00"
//   dates:   "YYYY-MM-DD", "YYYY年M月D日" (case-insensitive letters)
// Numbers round half away from zero at the last digit, on the value's shortest decimal
// text (2.675 with two decimals gives 2.68); negatives keep their sign in front, except a
// value that rounds to zero, which shows no sign; large values are written in full, never
// with an exponent. Numeric texts ("1,234.5") are formatted as numbers. Null and Empty give
// "". A value that is not a number or date is returned as its text.
QString Format(const QVariant& value, const QString& pattern);

// Quantity text with up to `decimals` decimals and the trailing zeros dropped
// ("#,##0.###" style): 1234.5 with 3 gives "1,234.5"; 1234 gives "1,234".
QString FormatQtyText(const QString& valueText, int decimals);

// Format(date, "YYYY-MM-DD") of a valid date.
QString FormatIsoDate(const QDate& date);

// FormatQtyText of a number's own text (ToText), without writing and reading that text.
QString FormatQtyNumber(double value, int decimals);

}  // namespace tsq
