#include "base/PlainDecimal.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace tsq {

int PlainDecimal10(double value, char* out) {
  if (!(std::fabs(value) < 1e15)) return -1;
  // The exact decimal of a double ends at its last binary place: a value with at most ten
  // fractional bits has at most ten decimals and needs no rounding at all, one with eleven
  // may end in an exact 5 at the eleventh decimal (a tie), and one with more cannot: a tie
  // would be a multiple of 2^-11. Away from ties, to_chars rounds as exactly as Qt does.
  const double tenBits = value * 1024.0;
  const double elevenBits = value * 2048.0;
  if (tenBits != std::trunc(tenBits) && elevenBits == std::trunc(elevenBits)) return -1;
  char digits[kPlainDecimalBytes];
  const auto written =
      std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 10);
  if (written.ec != std::errc()) return -1;
  const char* end = written.ptr;
  while (end[-1] == '0') --end;
  if (end[-1] == '.') --end;
  const int length = static_cast<int>(end - digits);
  if (length == 2 && digits[0] == '-' && digits[1] == '0') {
    out[0] = '0';
    return 1;
  }
  std::memcpy(out, digits, static_cast<std::size_t>(length));
  return length;
}

}  // namespace tsq
