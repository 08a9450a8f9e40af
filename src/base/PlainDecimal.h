#pragma once

namespace tsq {

// Room PlainDecimal10 needs for its digits.
inline constexpr int kPlainDecimalBytes = 48;

// The text QString::number(value, 'f', 10) gives, without the trailing zeros of its fraction
// and without a bare point, "-0" written as "0" (the report's plain decimals), written into
// `out` without a locale or an allocation; answers its length. Answers -1, writing nothing,
// where this cannot promise the same digits: for values of 1e15 and more, values that are not
// finite, and values whose eleventh decimal is an exact 5 (where rounding the tenth differs
// between ways of writing numbers).
int PlainDecimal10(double value, char* out);

}  // namespace tsq
