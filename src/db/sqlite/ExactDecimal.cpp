#include "db/sqlite/ExactDecimal.h"

#include <sqlite3.h>

#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace tsq::exact {

Fixed pow10(int n) {
  static const auto table = [] {
    std::array<Fixed, 39> t{};
    t[0] = 1;
    for (size_t i = 1; i < t.size(); ++i) t[i] = t[i - 1] * 10;
    return t;
  }();
  return table[n];
}

bool toFixed(double v, Fixed& out) {
  if (!std::isfinite(v)) return false;
  // Stored amounts have few decimals: find the fewest decimals k for which v * 10^k is an
  // integer m that reads back as v. Below 2^50 at most one integer rounds to v at that scale,
  // so m / 10^k is exactly the shortest decimal text of v, found without formatting it.
  {
    static constexpr double kPow[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
    for (int k = 0; k <= 10; ++k) {
      double scaled = v * kPow[k];
      if (!(std::fabs(scaled) < 1125899906842624.0)) break;  // 2^50
      double m = std::nearbyint(scaled);
      // m / 10^k == v puts scaled within a few units in the last place of m; testing that
      // first spares the division for the scales that cannot match (every scale of a
      // quotient such as 1/3).
      if (std::fabs(scaled - m) > std::fabs(scaled) * 0x1p-50) continue;
      if (m / kPow[k] == v) {
        out = static_cast<Fixed>(static_cast<sqlite3_int64>(m)) * pow10(kScale - k);
        return true;
      }
    }
  }
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  if (res.ec != std::errc()) return false;
  return textToFixed(buf, res.ptr, out);
}

bool textToFixed(const char* begin, const char* end, Fixed& out) {
  const char* p = begin;
  bool negative = false;
  if (p < end && *p == '-') {
    negative = true;
    ++p;
  }
  Fixed digits = 0;
  int exponent = 0;
  int count = 0;
  bool afterPoint = false;
  for (; p < end && *p != 'e'; ++p) {
    if (*p == '.') {
      afterPoint = true;
      continue;
    }
    if (*p < '0' || *p > '9' || count >= 36) return false;
    digits = digits * 10 + (*p - '0');
    ++count;
    if (afterPoint) --exponent;
  }
  if (p < end && *p == 'e') {
    // to_chars does not terminate its text: the exponent ends at `end`, not at a NUL, or the
    // digits an earlier, longer conversion left in the buffer would be read as part of it.
    int e = 0;
    const char* from = p + 1;
    if (from < end && *from == '+') ++from;
    if (std::from_chars(from, end, e).ec != std::errc()) return false;
    exponent += e;
  }
  if (count == 0 || exponent < -1000 || exponent > 1000) return false;
  int shift = exponent + kScale;
  if (shift >= 0) {
    if (shift > 19 + (17 - count)) return false;  // beyond the 128-bit range
    out = digits * pow10(shift);
  } else {
    if (-shift > 36) {
      out = 0;
    } else {
      Fixed div = pow10(-shift);
      Fixed q = digits / div, rem = digits % div;
      if (rem * 2 >= div) ++q;  // half away from zero
      out = q;
    }
  }
  if (negative) out = -out;
  return true;
}

double fromFixed(Fixed v) {
  // Values with at most ten decimals (every stored DECIMAL(28,10)): q / 10^10 with q and 10^10
  // exact doubles is one correctly rounded division, the same double the decimal text reads as.
  {
    constexpr sqlite3_int64 kDrop = 100000000;  // 10^(kScale - 10)
    constexpr Fixed kExact = Fixed(1) << 53;
    if (v % kDrop == 0) {
      Fixed q = v / kDrop;
      if (q < kExact && q > -kExact)
        return static_cast<double>(static_cast<sqlite3_int64>(q)) / 1e10;
    }
  }
  bool negative = v < 0;
  unsigned __int128 u =
      negative ? static_cast<unsigned __int128>(-v) : static_cast<unsigned __int128>(v);
  char digits[64];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + static_cast<int>(u % 10));
    u /= 10;
  } while (u);
  std::string text;
  if (negative) text += '-';
  if (n <= kScale) {
    text += "0.";
    text.append(kScale - n, '0');
    for (int i = n - 1; i >= 0; --i) text += digits[i];
  } else {
    for (int i = n - 1; i >= kScale; --i) text += digits[i];
    text += '.';
    for (int i = kScale - 1; i >= 0; --i) text += digits[i];
  }
  return std::strtod(text.c_str(), nullptr);
}

}  // namespace tsq::exact
