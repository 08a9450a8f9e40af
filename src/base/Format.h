#pragma once

#include <QString>
#include <QVariant>

namespace tsq {

// The suite's Format() for the patterns the reports use:
//   numbers: "#,##0", "#,##0.000" (any number of zeros), "##,#0", "##,#0.00",
//            "##,##0.00", "##,##0.0000", "#.00", "00.00", "0", "0.00"
//   dates:   "YYYY-MM-DD", "YYYY年M月D日" (case-insensitive letters)
// Numbers round half away from zero at the last digit; negatives keep their sign in front.
// A value that is not a number or date is returned as its text.
QString Format(const QVariant& value, const QString& pattern);

// Quantity text with up to `decimals` decimals and the trailing zeros dropped
// ("#,##0.###" style): 1234.5 with 3 gives "1,234.5"; 1234 gives "1,234".
QString FormatQtyText(const QString& valueText, int decimals);

}  // namespace tsq
