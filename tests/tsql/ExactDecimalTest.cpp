// The exact decimal reading of doubles behind the dialect's sums.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "db/sqlite/ExactDecimal.h"

namespace tsq::exact {
namespace {

std::string Text(Fixed v) {
  const bool negative = v < 0;
  unsigned __int128 u = negative ? -static_cast<unsigned __int128>(v) : v;
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(u % 10)));
    u /= 10;
  } while (u);
  return (negative ? "-" : "") + digits;
}

// A number's text is read only up to its end: what follows in the buffer (here the digits a
// longer, earlier conversion left there) is not part of its exponent or digits.
TEST(ExactDecimal, TextIsReadOnlyUpToItsEnd) {
  struct Case {
    const char* text;
    const char* garbage;
    const char* scaled;  // value * 10^18, rounded half away from zero
  };
  const Case cases[] = {
      {"1.4285714285714285e-05", "8", "14285714285714"},
      {"-1.2857142857142858e-04", "58", "-128571428571429"},
      {"5.555555555555556e-06", "0000", "5555555555556"},
      {"1e+20", "9", "100000000000000000000000000000000000000"},
      {"0.000125", "77", "125000000000000"},
      {"42", "e5", "42000000000000000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    char buffer[64];
    std::memset(buffer, '7', sizeof buffer);
    const size_t n = std::strlen(c.text);
    std::memcpy(buffer, c.text, n);
    std::memcpy(buffer + n, c.garbage, std::strlen(c.garbage));
    Fixed out = 0;
    if (std::string(c.scaled).size() > 37) {
      EXPECT_FALSE(textToFixed(buffer, buffer + n, out)) << "beyond the fixed range";
      continue;
    }
    ASSERT_TRUE(textToFixed(buffer, buffer + n, out));
    EXPECT_EQ(Text(out), c.scaled);
  }
}

TEST(ExactDecimal, MalformedTextIsRefused) {
  for (const char* text : {"", "-", "1.2e", "1.2e-", "abc", "1.2x3", "e5"}) {
    Fixed out = 0;
    EXPECT_FALSE(textToFixed(text, text + std::strlen(text), out)) << text;
  }
}

TEST(ExactDecimal, DoublesNeedingScientificFormKeepTheirValue) {
  for (double v : {0.0001 / 18, 0.0001 / 7, -0.00012857142857142858, 1e-17, 123.456}) {
    Fixed f = 0;
    ASSERT_TRUE(toFixed(v, f)) << v;
    EXPECT_NEAR(fromFixed(f), v, 1e-18) << v;
  }
}

}  // namespace
}  // namespace tsq::exact
