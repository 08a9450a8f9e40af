#pragma once

// SQL Server's division of two decimals, computed exactly: the operands are the decimal
// values stored (a double read as its shortest decimal text, the value that was written), the
// quotient is cut toward zero to the scale of the result type, as the server does, and a
// quotient whose integral digits do not fit that type overflows.

#include <string>

namespace tsq::exact {

// ±digits * 10^exponent.
struct Decimal {
  unsigned __int128 digits = 0;
  int exponent = 0;
  bool negative = false;
};

// The decimal a finite double stands for (its shortest text); false for infinities and NaN.
bool DecimalOfDouble(double value, Decimal& out);
Decimal DecimalOfInteger(long long value);

enum class DivisionStatus { Ok, DivideByZero, Overflow };

// a / b as decimal(integralDigits + scale, scale) writes it: plain decimal text with exactly
// `scale` decimals ("1.9850000000000", "-0.333333"), in `text`.
DivisionStatus DivideDecimals(const Decimal& a, const Decimal& b, int scale, int integralDigits,
                              std::string& text);

// The same quotient as the double its text reads as (strtod of DivideDecimals' text), made
// without the text where the digits are an exact double: one correctly rounded division of
// two exact doubles is the double nearest the decimal, which is what strtod gives.
DivisionStatus DivideDecimalsToDouble(const Decimal& a, const Decimal& b, int scale,
                                      int integralDigits, double& out);

}  // namespace tsq::exact
