// Division of decimals as SQL Server computes it: the result type from the operands'
// precision and scale, the exact quotient cut to that scale, and the errors it raises. Integer
// and float division keep their own rules.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "TsqlFixture.h"
#include "base/Format.h"
#include "base/Variant.h"
#include "db/DbError.h"
#include "db/sqlite/DecimalDivision.h"
#include "db/tsql/DecimalType.h"

namespace tsq::test {
namespace {

using tsql::DecimalType;

TEST(DecimalTypeTest, OperandsAndResultsFollowSqlServersRules) {
  struct Literal {
    const char* text;
    DecimalType type;
  };
  for (const Literal& c :
       {Literal{"35.73", {4, 2}}, Literal{"0.5", {1, 1}}, Literal{".5", {1, 1}},
        Literal{"123.450", {6, 3}}, Literal{"18", {2, 0}}, Literal{"3000000000", {10, 0}},
        Literal{"1e5", {}}, Literal{"2.5E-3", {}}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(tsql::DecimalOfLiteral(QString::fromLatin1(c.text)), c.type);
  }
  for (const Literal& c :
       {Literal{"DECIMAL(28,10)", {28, 10}}, Literal{"decimal", {18, 0}},
        Literal{"numeric(9)", {9, 0}}, Literal{"DECIMAL(20,2)", {20, 2}}, Literal{"INT", {10, 0}},
        Literal{"bigint", {19, 0}}, Literal{"smallint", {5, 0}}, Literal{"float", {}},
        Literal{"money", {}}, Literal{"VARCHAR(10) COLLATE TSQL", {}}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(tsql::DecimalOfDeclaration(QString::fromLatin1(c.text)), c.type);
  }
  struct Operation {
    const char* name;
    DecimalType (*rule)(DecimalType, DecimalType);
    DecimalType a, b, result;
  };
  const Operation operations[] = {
      // p1 - s1 + s2 + max(6, s1 + p2 + 1), scale max(6, s1 + p2 + 1)
      {"35.73 / 18", tsql::DividedType, {4, 2}, {2, 0}, {8, 6}},
      {"1 / 3.0", tsql::DividedType, {1, 0}, {2, 1}, {8, 6}},
      {"numeric(9,6) / 3", tsql::DividedType, {9, 6}, {1, 0}, {11, 8}},
      {"decimal / int column", tsql::DividedType, {9, 6}, {10, 0}, {20, 17}},
      // 67 digits: the 28 integral ones stay, the scale gives way to 10.
      {"stock quantity / coefficient", tsql::DividedType, {28, 10}, {28, 10}, {38, 10}},
      // 38 integral digits leave no room: the scale drops to 6.
      {"decimal(38,10) / decimal(38,10)", tsql::DividedType, {38, 10}, {38, 10}, {38, 6}},
      {"decimal(28,10) / int", tsql::DividedType, {28, 10}, {10, 0}, {38, 20}},
      {"a small scale stays below 6", tsql::DividedType, {38, 0}, {1, 1}, {38, 6}},
      {"unknown operand", tsql::DividedType, {}, {10, 0}, {}},
      {"sum of two", tsql::AddedType, {28, 10}, {20, 2}, {29, 10}},
      {"sum beyond 38 keeps 6 decimals", tsql::AddedType, {38, 10}, {38, 0}, {38, 6}},
      {"sum beyond 38 keeps the integral digits", tsql::AddedType, {38, 20}, {20, 0}, {38, 17}},
      {"product", tsql::MultipliedType, {8, 6}, {1, 0}, {10, 6}},
      {"product beyond 38", tsql::MultipliedType, {28, 10}, {28, 10}, {38, 6}},
      {"small product beyond 38", tsql::MultipliedType, {20, 10}, {20, 10}, {38, 17}},
  };
  for (const Operation& c : operations) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.rule(c.a, c.b), c.result);
  }
  EXPECT_EQ(tsql::SummedType({28, 10}), (DecimalType{38, 10}));
}

class DecimalDivisionTest : public ::testing::Test {
 protected:
  TsqlFixture fixture;
};

TEST_F(DecimalDivisionTest, QuotientsAreCutToTheResultScale) {
  struct Case {
    const char* name;
    const char* expression;
    const char* value;  // the decimal SQL Server gives, or "NULL"
  };
  const Case cases[] = {
      {"exactly on a half, not just below it", "35.73/18", "1.985000"},
      // 1.0/60.0 is 0.016666 (cut), so the quotient is not 60 but 60.0024000960.
      {"a cut quotient divides on", "1.0/(1.0/60.0)", "60.0024000960"},
      {"cut, not rounded", "2.0/3", "0.666666"},
      {"an integer constant divides as the decimal of its digits", "cast(1.0 as numeric(9,6))/3",
       "0.33333333"},
      {"negative quotients are cut toward zero", "-2.0/3", "-0.666666"},
      {"the cut goes on through later arithmetic", "1/3.0*3", "0.999999"},
      {"scale 6 when 38 digits leave no room",
       "cast(1.67574 as decimal(38,10))/cast(10000 as decimal(38,10))", "0.000167"},
      {"scale 10 for stock units", "cast(1 as decimal(28,10))/cast(3 as decimal(28,10))",
       "0.3333333333"},
      {"tiny quantities keep their digits",
       "cast(0.0001 as decimal(28,10))/cast(3 as decimal(28,10))", "0.0000333333"},
      {"whole results", "cast(35.73 as decimal(28,10))/cast(0.01 as decimal(28,10))", "3573"},
      {"a decimal by an int", "7.0/2", "3.5"},
      {"NULL stays NULL", "cast(NULL as decimal(28,10))/2.0", "NULL"},
      {"int / int still truncates", "7/2", "3"},
      {"float division is binary", "cast(1 as float)/3", "0.3333333333333333"},
      {"a float literal too", "1e0/3", "0.3333333333333333"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordsetPtr rs;
    try {
      rs = fixture.connection().Execute(QStringLiteral("Select %1 as q").arg(c.expression));
    } catch (const DbError& e) {
      ADD_FAILURE() << e.message().toStdString();
      continue;
    }
    ASSERT_TRUE(rs);
    ASSERT_EQ(rs->RecordCount(), 1);
    const QVariant v = rs->ValueAt(0, 0);
    if (QLatin1String(c.value) == QLatin1String("NULL")) {
      EXPECT_TRUE(IsNull(v));
      continue;
    }
    EXPECT_EQ(v.toDouble(), std::strtod(c.value, nullptr)) << v.toString().toStdString();
  }
}

TEST_F(DecimalDivisionTest, AQuotientOnAHalfIsShownRoundedUp) {
  // The picking window shows stock-unit quantities with the material's decimals.
  RecordsetPtr rs = fixture.connection().Execute(
      "Create Table #T( [q] [decimal](28, 10) NOT NULL , [c] [decimal](28, 10) NOT NULL )\n"
      "Insert Into #T Select 35.73, 18\nInsert Into #T Select 0.0003, 0.0002\n"
      "Select q/c as u From #T\nDrop Table #T");
  ASSERT_TRUE(rs);
  ASSERT_EQ(rs->RecordCount(), 2);
  EXPECT_EQ(Format(rs->ValueAt(0, 0), QStringLiteral("##,#0.00")), "1.99");
  EXPECT_EQ(Format(rs->ValueAt(1, 0), QStringLiteral("##,#0")), "2");
}

TEST_F(DecimalDivisionTest, ZeroDivisorsAndOverflowsRaiseSqlServersErrors) {
  struct Case {
    const char* expression;
    const char* message;
  };
  const Case cases[] = {
      {"1.5/0", "Divide by zero error encountered."},
      {"1.5/0.0", "Divide by zero error encountered."},
      {"cast(1 as decimal(28,10))/cast(0 as decimal(28,10))", "Divide by zero error encountered."},
      {"cast(99999999999999999999999999999999 as decimal(38,0))/0.1",
       "Arithmetic overflow error converting expression to data type numeric."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    try {
      fixture.connection().Execute(QStringLiteral("Select %1 as q").arg(c.expression));
      ADD_FAILURE() << "no error";
    } catch (const DbError& e) {
      EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.message)))
          << e.message().toStdString();
    }
    EXPECT_EQ(Rows(fixture.connection().Execute("Select 1 as one")), QStringList{"1"});
  }
}

// The quotient as a double is made without its text where the digits allow; it must be the
// very double the text reads as, and a stored value must stand for the decimal of its
// shortest text, on every path: few decimals, endless ones, beyond 2^53, zeros and signs.
TEST(ExactDivisionTest, TheQuotientsDoubleIsTheOneItsTextReadsAs) {
  // The decimal of a double's shortest text, worked out from that text.
  auto shortest = [](double v) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    // strtod, not stod: a subnormal such as 5e-324 reads back with ERANGE, which stod throws.
    return std::strtod(std::string(buf, res.ptr).c_str(), nullptr);
  };
  auto valueOf = [](const exact::Decimal& d) {
    std::string text = d.negative ? "-" : "";
    unsigned __int128 u = d.digits;
    std::string digits;
    do {
      digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(u % 10)));
      u /= 10;
    } while (u != 0);
    return std::strtod((text + digits + "e" + std::to_string(d.exponent)).c_str(), nullptr);
  };
  const double values[] = {0.0,
                           -0.0,
                           291,
                           -55,
                           0.1,
                           0.3,
                           1e-10,
                           -1.5e-10,
                           35.73,
                           123456789.123,
                           1.0 / 3,
                           2.0 / 3 * 1e6,
                           1e15,
                           -9007199254740993.0,
                           1e17,
                           1e22,
                           123456.7890123,
                           0.07,
                           -4621.25,
                           5e-324};
  const double divisors[] = {1, 12, 18, -3, 0.3, 1000, 7, 1e-5, 5000, 0.125};
  for (double a : values) {
    exact::Decimal da;
    ASSERT_TRUE(exact::DecimalOfDouble(a, da)) << a;
    EXPECT_EQ(valueOf(da), shortest(a)) << a;
    EXPECT_EQ(da.negative, std::signbit(a)) << a;
    for (double b : divisors) {
      exact::Decimal db;
      ASSERT_TRUE(exact::DecimalOfDouble(b, db));
      for (int scale : {0, 6, 10, 17, 20, 22, 26}) {
        for (int integral : {28, 10, 2}) {
          SCOPED_TRACE(std::to_string(a) + " / " + std::to_string(b) + " scale " +
                       std::to_string(scale) + " integral " + std::to_string(integral));
          std::string text;
          const exact::DivisionStatus viaText =
              exact::DivideDecimals(da, db, scale, integral, text);
          double quotient = 12345;
          const exact::DivisionStatus direct =
              exact::DivideDecimalsToDouble(da, db, scale, integral, quotient);
          ASSERT_EQ(direct, viaText);
          if (direct != exact::DivisionStatus::Ok) continue;
          const double expected = std::strtod(text.c_str(), nullptr);
          EXPECT_EQ(std::memcmp(&quotient, &expected, sizeof quotient), 0)
              << quotient << " / " << text;
        }
      }
    }
  }
}

}  // namespace
}  // namespace tsq::test
