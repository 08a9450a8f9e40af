#pragma once

// Exact decimal arithmetic for the dialect's sums and additions: a double is read as its
// shortest decimal text (the value that was stored, e.g. 0.1) and held as a 128-bit integer
// scaled by 10^18, so that 0.1 + 0.2 - 0.3 is 0 as it is in SQL Server's decimals.

namespace tsq::exact {

using Fixed = __int128;
constexpr int kScale = 18;

// 10^n for 0 <= n <= 38.
Fixed pow10(int n);

// The scaled value of a finite double; false when it lies outside the fixed range.
bool toFixed(double v, Fixed& out);

// The scaled value of a number's text in [begin, end), as std::to_chars writes it (optional
// sign, digits with an optional point, optional exponent). The text need not be terminated:
// nothing past `end` is read. False for a text that is not such a number or out of range.
bool textToFixed(const char* begin, const char* end, Fixed& out);

// The double nearest to a scaled value.
double fromFixed(Fixed v);

}  // namespace tsq::exact
