#include <gtest/gtest.h>

#include <QString>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "base/PlainDecimal.h"

namespace {

// The report's plain decimal written the straightforward way, through Qt's own formatting.
QString QtPlainDecimal(double value) {
  QString t = QString::number(value, 'f', 10);
  if (t.contains(QLatin1Char('.'))) {
    while (t.endsWith(QLatin1Char('0'))) t.chop(1);
    if (t.endsWith(QLatin1Char('.'))) t.chop(1);
  }
  return t == QLatin1String("-0") ? QStringLiteral("0") : t;
}

// The fast text, or a null string where it declines.
QString Fast(double value) {
  char out[tsq::kPlainDecimalBytes];
  const int length = tsq::PlainDecimal10(value, out);
  return length < 0 ? QString() : QString::fromLatin1(out, length);
}

TEST(PlainDecimal, WritesWhatQtWritesOrDeclines) {
  struct Case {
    const char* name;
    double value;
    bool declined;
  };
  const Case cases[] = {
      {"zero", 0.0, false},
      {"negative zero", -0.0, false},
      {"below the last decimal, negative: no sign", -4e-11, false},
      {"rounds up into the last decimal", 6e-11, false},
      {"a tie in binary (1/2048) is left to Qt", 0.00048828125, true},
      {"a negative tie", -3.00048828125, true},
      {"ten fractional bits need no rounding", 1.0009765625, false},
      {"just above a decimal tie", std::nextafter(1.00000000005, 2.0), false},
      {"just below a decimal tie", std::nextafter(1.00000000005, 0.0), false},
      {"the double nearest 2.675", 2.675, false},
      {"0.1 + 0.2", 0.1 + 0.2, false},
      {"a whole quantity", 1234567.0, false},
      {"a large quantity", 987654321012.34567, false},
      {"just under 1e15", 999999999999999.9, false},
      {"1e15 is left to Qt", 1e15, true},
      {"a subnormal", 5e-324, false},
      {"infinity", std::numeric_limits<double>::infinity(), true},
      {"not a number", std::numeric_limits<double>::quiet_NaN(), true},
  };
  for (const Case& c : cases) {
    const QString fast = Fast(c.value);
    EXPECT_EQ(fast.isNull(), c.declined) << c.name;
    if (!fast.isNull()) {
      EXPECT_EQ(fast, QtPlainDecimal(c.value)) << c.name;
    }
  }
}

TEST(PlainDecimal, AgreesWithQtAcrossMagnitudesAndQuantities) {
  // Seeded: the same values every run. Random bit patterns, powers of ten across the range,
  // quantities of three and six decimals and their quotients, and neighbours of ties.
  std::mt19937_64 random(20261213);
  std::uniform_real_distribution<double> exponent(-14, 15.2);
  std::uniform_int_distribution<long long> whole(-100000000000LL, 100000000000LL);
  int declined = 0;
  int compared = 0;
  auto check = [&](double value) {
    const QString fast = Fast(value);
    if (fast.isNull()) {
      ++declined;
      return;
    }
    ++compared;
    ASSERT_EQ(fast, QtPlainDecimal(value)) << "value " << value;
  };
  for (int i = 0; i < 20000; ++i) {
    const double power = std::pow(10.0, exponent(random));
    check((random() & 1) ? power : -power);
    check(static_cast<double>(whole(random)) / 1000.0);
    check(static_cast<double>(whole(random)) / 1e6 / 7.0);
    check(static_cast<double>(whole(random)) / 1e11);
    check(std::nextafter(static_cast<double>(whole(random)) / 2e10, 0.0));
    const std::uint64_t bits = random();
    double any = 0;
    std::memcpy(&any, &bits, sizeof any);
    check(any);
  }
  EXPECT_GT(compared, 100000);
  EXPECT_LT(declined, compared / 4) << "random bits beyond 1e15 are declined, little else";
}

}  // namespace
