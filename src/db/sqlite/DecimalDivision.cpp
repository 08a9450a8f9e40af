#include "db/sqlite/DecimalDivision.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace tsq::exact {

namespace {

using U128 = unsigned __int128;

// 10^38, one more digit than any decimal holds.
U128 tenTo(int n) {
  U128 v = 1;
  for (int i = 0; i < n; ++i) v *= 10;
  return v;
}

}  // namespace

bool DecimalOfDouble(double value, Decimal& out) {
  if (!std::isfinite(value)) return false;
  // Stored quantities have few decimals: the fewest decimals k for which value * 10^k is an
  // integer m that reads back as value give m * 10^-k, the value of the shortest text (below
  // 2^50 at most one integer rounds to the value at that scale), without formatting it.
  {
    static constexpr double kPow[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
    for (int k = 0; k <= 10; ++k) {
      const double scaled = value * kPow[k];
      if (!(std::fabs(scaled) < 1125899906842624.0)) break;  // 2^50
      const double m = std::nearbyint(scaled);
      if (std::fabs(scaled - m) > std::fabs(scaled) * 0x1p-50) continue;
      if (m / kPow[k] != value) continue;
      out = Decimal{};
      out.negative = std::signbit(value);
      out.digits = static_cast<U128>(static_cast<long long>(std::fabs(m)));
      out.exponent = -k;
      return true;
    }
  }
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  if (res.ec != std::errc()) return false;
  out = Decimal{};
  const char* p = buf;
  if (p < res.ptr && *p == '-') out.negative = true, ++p;
  bool afterPoint = false;
  for (; p < res.ptr && *p != 'e'; ++p) {
    if (*p == '.') {
      afterPoint = true;
      continue;
    }
    out.digits = out.digits * 10 + static_cast<unsigned>(*p - '0');
    if (afterPoint) --out.exponent;
  }
  if (p < res.ptr && *p == 'e') {
    int e = 0;
    const char* from = p + 1;
    if (from < res.ptr && *from == '+') ++from;
    if (std::from_chars(from, res.ptr, e).ec != std::errc()) return false;
    out.exponent += e;
  }
  return true;
}

Decimal DecimalOfInteger(long long value) {
  Decimal d;
  d.negative = value < 0;
  d.digits = d.negative ? static_cast<U128>(-(value + 1)) + 1 : static_cast<U128>(value);
  return d;
}

namespace {

// trunc(|a / b| * 10^scale), or the reason there is none.
DivisionStatus scaledQuotient(const Decimal& a, const Decimal& b, int scale, int integralDigits,
                              U128& quotient) {
  if (b.digits == 0) return DivisionStatus::DivideByZero;
  // The quotient at `scale` decimals is trunc(A * 10^shift / B).
  const int shift = a.exponent - b.exponent + scale;
  const U128 limit = tenTo(std::min(integralDigits + scale, 38));
  U128 q = 0;
  if (shift >= 0) {
    q = a.digits / b.digits;
    U128 r = a.digits % b.digits;
    if (q >= limit) return DivisionStatus::Overflow;
    for (int i = 0; i < shift; ++i) {
      // r < B, which comes from at most 20 digits: r * 10 cannot wrap.
      r *= 10;
      q = q * 10 + r / b.digits;
      r %= b.digits;
      if (q >= limit) return DivisionStatus::Overflow;
    }
  } else {
    q = a.digits / b.digits;
    // Cutting twice cuts once: trunc(trunc(x) / 10^k) = trunc(x / 10^k).
    q = -shift > 38 ? 0 : q / tenTo(-shift);
    if (q >= limit) return DivisionStatus::Overflow;
  }
  quotient = q;
  return DivisionStatus::Ok;
}

}  // namespace

DivisionStatus DivideDecimals(const Decimal& a, const Decimal& b, int scale, int integralDigits,
                              std::string& text) {
  U128 q = 0;
  const DivisionStatus status = scaledQuotient(a, b, scale, integralDigits, q);
  if (status != DivisionStatus::Ok) return status;
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(q % 10)));
    q /= 10;
  } while (q != 0);
  if (static_cast<int>(digits.size()) <= scale)
    digits.insert(0, static_cast<size_t>(scale + 1) - digits.size(), '0');
  text.clear();
  const bool zero = digits.find_first_not_of('0') == std::string::npos;
  if (a.negative != b.negative && !zero) text += '-';
  text.append(digits, 0, digits.size() - static_cast<size_t>(scale));
  if (scale > 0) {
    text += '.';
    text.append(digits, digits.size() - static_cast<size_t>(scale), std::string::npos);
  }
  return DivisionStatus::Ok;
}

DivisionStatus DivideDecimalsToDouble(const Decimal& a, const Decimal& b, int scale,
                                      int integralDigits, double& out) {
  static constexpr double kPow[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  constexpr U128 kExact = U128(1) << 53;
  U128 q = 0;
  if (scale >= 0 && scale <= 22) {
    const DivisionStatus status = scaledQuotient(a, b, scale, integralDigits, q);
    if (status != DivisionStatus::Ok) return status;
    if (q < kExact) {
      const double magnitude = static_cast<double>(static_cast<long long>(q)) / kPow[scale];
      // A zero quotient has no sign, as its text has none.
      out = q != 0 && a.negative != b.negative ? -magnitude : magnitude;
      return DivisionStatus::Ok;
    }
  }
  std::string text;
  const DivisionStatus status = DivideDecimals(a, b, scale, integralDigits, text);
  if (status == DivisionStatus::Ok) out = std::strtod(text.c_str(), nullptr);
  return status;
}

}  // namespace tsq::exact
