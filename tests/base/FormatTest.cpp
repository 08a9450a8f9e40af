#include <gtest/gtest.h>

#include <QDateTime>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <vector>

#include "base/Format.h"
#include "base/Variant.h"

using tsq::Format;
using tsq::FormatQtyText;

TEST(Format, NumberPatterns) {
  struct Case {
    QVariant value;
    const char* pattern;
    const char* text;
  };
  const Case cases[] = {
      // Grouped whole numbers; the comma's place among the # does not matter.
      {1234.5, "#,##0", "1,235"},
      {1234.4, "#,##0", "1,234"},
      {-1234.5, "#,##0", "-1,235"},
      {0, "#,##0", "0"},
      {99.5, "#,##0", "100"},
      {999999.5, "#,##0", "1,000,000"},
      {1234.5, "##,#0", "1,235"},
      {0.0, "##,#0", "0"},
      {-0.4, "##,#0", "0"},
      // Decimals: half away from zero on the value's decimal digits, not on the binary.
      {1234.5678, "#,##0.000", "1,234.568"},
      {2.675, "#,##0.00", "2.68"},
      {-2.675, "#,##0.00", "-2.68"},
      {1.005, "0.00", "1.01"},
      {0.125, "0.00", "0.13"},
      {999.995, "#,##0.00", "1,000.00"},
      {0.0005, "#,##0.000", "0.001"},
      {1e-7, "0.00", "0.00"},
      {-0.001, "#,##0.00", "0.00"},
      {1234567.891, "##,#0.00", "1,234,567.89"},
      {1234.5, "##,##0.00", "1,234.50"},
      {0.00005, "##,##0.0000", "0.0001"},
      {-12345.6789, "##,##0.0000", "-12,345.6789"},
      {2.5, "0", "3"},
      {-2.5, "0", "-3"},
      {1234, "#,##0.", "1,234."},
      {1234567.0, "#,##0,", "1,235"},
      // No leading zero with "#." (the browse window's timings), two with "00.".
      {0.5, "#.00", ".50"},
      {0.25 * 1000, "#.00", "250.00"},
      {2.5, "#.00", "2.50"},
      {0.0, "#.00", ".00"},
      {-0.5, "#.00", "-.50"},
      {1234.5, "#.00", "1234.50"},
      {5.5, "00.00", "05.50"},
      {123.456, "00.00", "123.46"},
      // Very large values in full, never with an exponent; whole numbers exactly.
      {1e15, "#,##0.00", "1,000,000,000,000,000.00"},
      {1.5e20, "#,##0", "150,000,000,000,000,000,000"},
      {qlonglong(123456789012345678LL), "#,##0", "123,456,789,012,345,678"},
      {qlonglong(-9223372036854775807LL - 1), "0", "-9223372036854775808"},
      {qint32(-42), "#,##0.00", "-42.00"},
      // Texts that are numbers are formatted as numbers; other values come back as text.
      {QStringLiteral("1234.5"), "#,##0.00", "1,234.50"},
      {QStringLiteral(" 1,234.5 "), "#,##0", "1,235"},
      {QStringLiteral("abc"), "#,##0", "abc"},
      {QStringLiteral(""), "#,##0", ""},
      {true, "0", "-1"},
      {tsq::Null(), "#,##0", ""},
      {QVariant(), "0.00", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Format(c.value, QString::fromUtf8(c.pattern)), QString::fromUtf8(c.text))
        << c.value.toString().toStdString() << " with " << c.pattern;
  }
}

TEST(Format, DatePatterns) {
  const QDateTime afternoon(QDate(2026, 1, 5), QTime(13, 4, 5));
  struct Case {
    QVariant value;
    const char* pattern;
    const char* text;
  };
  const Case cases[] = {
      {QDate(2026, 1, 5), "YYYY-MM-DD", "2026-01-05"},
      {afternoon, "yyyy-mm-dd", "2026-01-05"},
      {QDate(2026, 1, 5), "YYYY年M月D日", "2026年1月5日"},
      {QDate(2026, 11, 25), "YYYY年M月D日", "2026年11月25日"},
      {afternoon, "yyyy-mm-dd hh:mm:ss", "2026-01-05 13:04:05"},
      {afternoon, "h:nn", "13:04"},
      {QStringLiteral("2024-03-09 00:00:00"), "YYYY-MM-DD", "2024-03-09"},
      {QStringLiteral("2024/3/9"), "YYYY-MM-DD", "2024-03-09"},
      {QStringLiteral("not a date"), "YYYY-MM-DD", "not a date"},
      {45000.0, "YYYY-MM-DD", "2023-03-15"},
      {tsq::Null(), "YYYY-MM-DD", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Format(c.value, QString::fromUtf8(c.pattern)), QString::fromUtf8(c.text))
        << c.value.toString().toStdString() << " with " << c.pattern;
  }
}

TEST(Format, QuantityTextDropsTrailingZeros) {
  struct Case {
    const char* value;
    int decimals;
    const char* text;
  };
  const Case cases[] = {
      {"1234.5", 3, "1,234.5"},
      {"1234", 3, "1,234"},
      {"1234.567", 3, "1,234.567"},
      {"0", 2, "0"},
      {"-1234.50", 2, "-1,234.5"},
      {"1234.5", 0, "1,235"},
      {"1234.5678", 2, "1,234.57"},
      {"0.001", 2, "0"},
      {"-0.001", 2, "0"},
      {"100", 2, "100"},
      {"1000", 0, "1,000"},
      {"1,234.50", 2, "1,234.5"},
      {"1e15", 2, "1,000,000,000,000,000"},
      {"", 2, ""},
      {"abc.10", 2, "abc.10"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatQtyText(QString::fromUtf8(c.value), c.decimals), QString::fromUtf8(c.text))
        << c.value << " with " << c.decimals;
  }
}

// The grid formats a number cell without writing and reading back its text; both ways must
// give the same text for every double, those whose shortest text has more than fifteen
// digits and those exactly halfway between two fifteen-digit decimals included.
TEST(Format, QuantityOfANumberIsTheQuantityOfItsText) {
  std::vector<double> values = {
      0.1 + 0.2,
      291.941,
      -1378.51,
      1e15,
      123456789012345.6,
      999999999999999.5,
      0.0001,
      -0.00049999,
      1.0 / 3.0,
      2.0 / 3.0,
      12345678901.03125,
      0.5000152587890625,
      123456789012345.5,
      1e-7,
      -1e22,
      4503599627370497.0,
      9007199254740993.0,
      1.7976931348623157e308,
      5e-324,
      2.2250738585072014e-308,
      0.30000000000000004,
      1234.5678,
      -0.0,
      1.005,
  };
  std::uint64_t seed = 0x9E3779B97F4A7C15ULL;
  for (int i = 0; i < 20000; ++i) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    const int scale = static_cast<int>(seed >> 59) - 8;  // 1e-8 .. 1e23
    const double mantissa = static_cast<double>(seed >> 11) / 9007199254740992.0;
    values.push_back((seed & 1 ? -1 : 1) * mantissa * std::pow(10.0, scale));
    // Sums of short decimals, as quantities add up.
    values.push_back(static_cast<double>(seed % 100000) / 1000 + 0.1 * static_cast<double>(i % 7));
  }
  for (double value : values) {
    for (int decimals : {0, 2, 3, 4, 10}) {
      ASSERT_EQ(tsq::FormatQtyNumber(value, decimals),
                FormatQtyText(tsq::ToText(QVariant(value)), decimals))
          << std::setprecision(17) << value << " with " << decimals;
    }
  }
}

TEST(Format, IsoDateIsTheDatePattern) {
  for (const QDate& date : {QDate(2026, 6, 5), QDate(1900, 1, 1), QDate(999, 12, 31),
                            QDate(1, 1, 9), QDate(9999, 12, 31), QDate(2024, 2, 29)})
    EXPECT_EQ(tsq::FormatIsoDate(date), Format(date, QStringLiteral("YYYY-MM-DD")))
        << date.toString(Qt::ISODate).toStdString();
}
