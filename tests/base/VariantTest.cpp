#include <gtest/gtest.h>

#include <QDateTime>
#include <functional>
#include <optional>

#include "base/Variant.h"

using namespace tsq;

namespace {

QVariant Text(const char* s) { return QVariant(QString::fromUtf8(s)); }

template <typename T>
struct Case {
  QVariant value;
  std::optional<T> expected;  // nullopt: the conversion must fail
};

template <typename T>
void Check(const char* what, const std::vector<Case<T>>& cases,
           const std::function<T(const QVariant&)>& convert) {
  for (const auto& c : cases) {
    const std::string label = std::string(what) + "(" + c.value.toString().toStdString() + " " +
                              (c.value.isValid() ? c.value.typeName() : "Empty") + ")";
    if (c.expected) {
      try {
        EXPECT_EQ(convert(c.value), *c.expected) << label;
      } catch (const ConversionError& e) {
        ADD_FAILURE() << label << " failed: " << e.message().toStdString();
      }
    } else {
      EXPECT_THROW(convert(c.value), ConversionError) << label;
    }
  }
}

}  // namespace

TEST(Variant, EmptyAndNullAreTold) {
  EXPECT_TRUE(IsNull(Null()));
  EXPECT_FALSE(IsEmpty(Null()));
  EXPECT_TRUE(IsEmpty(QVariant()));
  EXPECT_FALSE(IsNull(QVariant()));
  EXPECT_FALSE(IsNull(QVariant(QString())));
  EXPECT_FALSE(IsEmptyOrNull(QVariant(0)));
  EXPECT_TRUE(IsEmptyOrNull(Null()));
  EXPECT_TRUE(IsEmptyOrNull(QVariant()));
}

TEST(Variant, IntegerAndLongRoundHalfToEvenAndFailOnOverflow) {
  Check<qint16>("ToInteger",
                {
                    {2.5, 2},
                    {3.5, 4},
                    {-2.5, -2},
                    {-3.5, -4},
                    {0.5, 0},
                    {1.5, 2},
                    {2.4999, 2},
                    {32767, 32767},
                    {32767.4, 32767},
                    {32767.5, std::nullopt},
                    {-32768.5, -32768},
                    {-32769, std::nullopt},
                    {qlonglong(70000), std::nullopt},
                    {Text("1,234"), 1234},
                    {Text(" 12 "), 12},
                    {Text("2.5"), 2},
                    {Text("-7"), -7},
                    {Text("1e3"), 1000},
                    {Text("&H10"), 16},
                    {Text("True"), -1},
                    {Text("false"), 0},
                    {true, -1},
                    {false, 0},
                    {QVariant(), 0},
                    {Text("abc"), std::nullopt},
                    {Text("12abc"), std::nullopt},
                    {Text(""), std::nullopt},
                    {Text("1,"), std::nullopt},
                    {Null(), std::nullopt},
                    {QDate(2026, 1, 5), std::nullopt},
                },
                ToInteger);
  Check<qint32>("ToLong",
                {
                    {2147483647.0, 2147483647},
                    {2147483647.5, std::nullopt},
                    {qlonglong(-2147483648LL), -2147483648},
                    {qlonglong(2147483648LL), std::nullopt},
                    {Text("3,000,000"), 3000000},
                    {2.5, 2},
                    {70000, 70000},
                    {QDate(1900, 1, 1), 2},
                    {Null(), std::nullopt},
                    {Text("x"), std::nullopt},
                },
                ToLong);
}

TEST(Variant, DoubleBooleanAndDateConversions) {
  Check<double>("ToDouble",
                {
                    {Text("1,234.5"), 1234.5},
                    {Text(" -0.5 "), -0.5},
                    {Text("1.5e2"), 150.0},
                    {Text("+.25"), 0.25},
                    {QVariant(), 0.0},
                    {true, -1.0},
                    {Text("TRUE"), -1.0},
                    {QDate(1900, 1, 1), 2.0},
                    {QDateTime(QDate(1899, 12, 30), QTime(12, 0)), 0.5},
                    {qlonglong(1) << 40, 1099511627776.0},
                    {Null(), std::nullopt},
                    {Text("x"), std::nullopt},
                    {Text("1.2.3"), std::nullopt},
                    {Text("--1"), std::nullopt},
                    {Text(","), std::nullopt},
                    {Text("1e"), std::nullopt},
                    {QVariant(QByteArray("12")), std::nullopt},
                },
                ToDouble);
  Check<bool>("ToBoolean",
              {
                  {QVariant(), false},
                  {Text("True"), true},
                  {Text(" false "), false},
                  {Text("0"), false},
                  {Text("2"), true},
                  {-1, true},
                  {0.0, false},
                  {Null(), std::nullopt},
                  {Text("yes"), std::nullopt},
              },
              ToBoolean);
  Check<QDateTime>("ToDate",
                   {
                       {Text("2026-01-05"), QDateTime(QDate(2026, 1, 5), QTime(0, 0))},
                       {Text("2026/1/5 13:04"), QDateTime(QDate(2026, 1, 5), QTime(13, 4))},
                       {Text("2026-01-05 13:04:05"), QDateTime(QDate(2026, 1, 5), QTime(13, 4, 5))},
                       {Text("2026年1月5日"), QDateTime(QDate(2026, 1, 5), QTime(0, 0))},
                       {2.5, QDateTime(QDate(1900, 1, 1), QTime(12, 0))},
                       {-1.5, QDateTime(QDate(1899, 12, 29), QTime(12, 0))},
                       {QDate(2026, 2, 28), QDateTime(QDate(2026, 2, 28), QTime(0, 0))},
                       {QVariant(), QDateTime(QDate(1899, 12, 30), QTime(0, 0))},
                       {Null(), std::nullopt},
                       {Text("tomorrow"), std::nullopt},
                       {Text("2026-02-30"), std::nullopt},
                       {true, std::nullopt},
                       {1e10, std::nullopt},
                   },
                   ToDate);
}

TEST(Variant, TextOfEachKind) {
  struct TextCase {
    QVariant value;
    const char* text;
  };
  const TextCase cases[] = {
      {Null(), ""},
      {QVariant(), ""},
      {true, "True"},
      {false, "False"},
      {0.1 + 0.2, "0.3"},
      {0.1f, "0.1"},
      {1234.5, "1234.5"},
      {-0.0, "0"},
      {1e15, "1E+15"},
      {0.00001, "1E-05"},
      {qlonglong(42), "42"},
      {QDate(2026, 1, 5), "2026-01-05"},
      {QDateTime(QDate(2026, 1, 5), QTime(13, 4, 5)), "2026-01-05 13:04:05"},
      {QDateTime(QDate(2026, 1, 5), QTime(0, 0)), "2026-01-05"},
      {Text(" 库存 "), " 库存 "},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(ToText(c.value), QString::fromUtf8(c.text)) << c.value.toString().toStdString();
  }
  // What ToText writes, ToDate reads back.
  const QDateTime when(QDate(2026, 3, 1), QTime(8, 0, 1));
  EXPECT_EQ(ToDate(ToText(when)), when);
}

TEST(Variant, FailuresNameTheValueAndTheTypeAndFallbacksApply) {
  struct FailCase {
    std::function<void()> convert;
    const char* value;
    const char* type;
  };
  const FailCase cases[] = {
      {[] { ToInteger(Text("abc")); }, "\"abc\"", "Integer"},
      {[] { ToLong(3e9); }, "3000000000", "Long"},
      {[] { ToDouble(Null()); }, "Null", "Double"},
      {[] { ToDate(Text("soon")); }, "\"soon\"", "Date"},
      {[] { ToBoolean(Text("maybe")); }, "\"maybe\"", "Boolean"},
  };
  for (const FailCase& c : cases) {
    try {
      c.convert();
      ADD_FAILURE() << c.value << " -> " << c.type << " did not fail";
    } catch (const ConversionError& e) {
      EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.value))) << e.message().toStdString();
      EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.type))) << e.message().toStdString();
    }
  }
  EXPECT_EQ(ToIntegerOr(Text("abc"), 7), 7);
  EXPECT_EQ(ToIntegerOr(Text("5"), 7), 5);
  EXPECT_EQ(ToIntegerOr(40000, 7), 7);
  EXPECT_EQ(ToLongOr(Null(), -1), -1);
  EXPECT_EQ(ToIntegerOr(Null(), 3), 3);
  EXPECT_EQ(ToDoubleOr(Null(), 2.5), 2.5);
  EXPECT_EQ(ToDoubleOr(Text("x"), 1.5), 1.5);
  EXPECT_EQ(ToDoubleOr(Text("2.25"), 1.5), 2.25);
}

TEST(Variant, ValReadsTheLeadingNumber) {
  struct ValCase {
    const char* text;
    double value;
  };
  const ValCase cases[] = {
      {"12abc", 12}, {" 1 2 3", 123}, {"1,234", 1}, {"-3.5e2x", -350}, {"abc", 0},
      {"", 0},       {"&H1F", 31},    {"&O17", 15}, {"1e", 1},         {".5", 0.5},
      {"+.5", 0.5},  {"1.2.3", 1.2},  {"&Hxyz", 0}, {"-", 0},          {"2D3", 2000},
  };
  for (const ValCase& c : cases)
    EXPECT_DOUBLE_EQ(Val(QString::fromUtf8(c.text)), c.value) << c.text;
}

// Dates in the forms databases write are read by hand; Qt's own parser, over every form a
// date text may take, is the reference they must agree with, whatever the text.
TEST(Variant, DateTextsReadLikeTheGeneralParser) {
  const char* const forms[] = {
      "yyyy-M-d H:m:s", "yyyy-M-d H:m", "yyyy-M-d",       "yyyy/M/d H:m:s",   "yyyy/M/d H:m",
      "yyyy/M/d",       "yyyy.M.d",     "yyyy-M-dTH:m:s", "yyyy-M-d H:m:s.z",
  };
  auto reference = [&forms](const QString& text) {
    for (const char* form : forms) {
      const QDateTime dt = QDateTime::fromString(text.trimmed(), QLatin1String(form));
      if (dt.isValid()) return dt;
    }
    return QDateTime();
  };
  const char* const texts[] = {
      "2024-04-15 00:00:00",
      "2024-04-15",
      "2024-4-5",
      "2024-4-5 9:5:7",
      " 2024-01-01 ",
      "2024-01-01T10:00:00",
      "2024-01-01T10:00",
      "2024/1/2 3:04",
      "2024/01/02",
      "2024.1.2",
      "2024-02-29",
      "2023-02-29",
      "2024-13-01",
      "2024-00-10",
      "0000-01-01",
      "2024-01-01 24:00:00",
      "2024-01-01 23:59:60",
      "2024-01-01 12:60",
      "2024-1-1 1:2:3.5",
      "2024-1-1 1:2:3.456",
      "2024-01-01 10:00:00 ",
      "2024-01-01  10:00:00",
      "2024-01-01 10:00:",
      "2024-01-001",
      "20240101",
      "2024/01-01",
      "24-01-01",
      "12024-01-01",
      "2024-01-01x",
      "-2024-01-01",
      "",
      "2024-1-1 1:2",
      "2024/1/1T1:2:3",
      "２０２４-01-01",
      "1899-12-30",
      "9999-12-31 23:59:59",
  };
  for (const char* text : texts) {
    QDateTime read;
    const bool ok = tsq::IsDateText(QString::fromUtf8(text), &read);
    const QDateTime expected = reference(QString::fromUtf8(text));
    EXPECT_EQ(ok, expected.isValid()) << text;
    if (ok && expected.isValid()) {
      EXPECT_EQ(read, expected) << text;
    }
  }
}
