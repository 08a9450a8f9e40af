#include <gtest/gtest.h>

#include <stdexcept>

#include "query/ConditionSet.h"

namespace tsq {
namespace {

TEST(ConditionSet, DefaultsAreTheFreshDialogs) {
  const QDate today(2026, 5, 4);
  const Dictionary s = DefaultStockConditions(today);
  EXPECT_EQ(s.Value("Date").toString(), "2026-05-04");
  for (const char* one :
       {"InstantStock", "ExpandByBatchNo", "ExpandByAuxProp", "ExpandByStock", "QueryType"})
    EXPECT_EQ(ConditionInt(s, one), 1) << one;
  for (const char* zero :
       {"StockType", "PerformStyle", "ShowForbidden", "ShowZeroStock", "ShowNextlevelOnly"})
    EXPECT_EQ(ConditionInt(s, zero), 0) << zero;
  const Dictionary a = DefaultAvailConditions(today);
  EXPECT_EQ(ConditionInt(a, "QueryType"), 2);
  EXPECT_EQ(ConditionInt(a, "PerformStyle"), 1);
  EXPECT_EQ(ConditionInt(a, "IncludeGQ"), 0);
  EXPECT_EQ(ConditionInt(a, "ExpandByAuxProp"), 1);
  EXPECT_FALSE(a.Contains("ExpandByStock"));
}

TEST(ConditionSet, AssignmentsConvertToTheKeysType) {
  struct Case {
    const char* assignment;
    const char* key;
    QVariant value;
  };
  const std::vector<Case> cases = {
      {"Date=2026-02-28", "Date", QString("2026-02-28")},
      {"BItem=1.01", "BItem", QString("1.01")},
      {"IncludeName= 钢 ", "IncludeName", QString(" 钢 ")},
      {"Model=a=b", "Model", QString("a=b")},
      {"StockType=2", "StockType", 2},
      {"ExpandByStock= 0", "ExpandByStock", 0},
      {"ShowNextlevelOnly=False", "ShowNextlevelOnly", 0},
      {"OK=false", "OK", false},
  };
  for (const auto& k : cases) {
    Dictionary d;
    ApplyConditionAssignment(d, k.assignment);
    EXPECT_EQ(d.Value(k.key), k.value) << k.assignment;
  }
}

TEST(ConditionSet, WrongKeysAndValuesAreRefusedByName) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"Colour=red", "Colour"},
      {"date=2026-01-01", "date"},
      {"Date=2026-02-30", "Date"},
      {"Date=yesterday", "Date"},
      {"StockType=3", "StockType"},
      {"InstantStock=yes", "InstantStock"},
      {"ExpandByBatchNo=1.5", "ExpandByBatchNo"},
      {"OK=maybe", "OK"},
      {"NoEquals", "NoEquals"},
  };
  for (const auto& [assignment, named] : cases) {
    Dictionary d = DefaultStockConditions(QDate(2026, 1, 1));
    const Dictionary before = d;
    try {
      ApplyConditionAssignment(d, assignment);
      ADD_FAILURE() << assignment << " accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_TRUE(QString::fromUtf8(e.what()).contains(named)) << e.what();
    }
    EXPECT_TRUE(d == before) << assignment;
  }
}

TEST(ConditionSet, ReadersFollowTheSuiteRules) {
  Dictionary d;
  d.SetValue("A", true);
  d.SetValue("B", "1");
  d.SetValue("C", "  ");
  EXPECT_EQ(ConditionInt(d, "A"), -1);  // True never passes an "= 1" test
  EXPECT_EQ(ConditionInt(d, "B"), 1);
  EXPECT_EQ(ConditionInt(d, "Missing"), 0);
  EXPECT_FALSE(ConditionHasText(d, "C"));
  EXPECT_FALSE(ConditionHasText(d, "Missing"));
}

}  // namespace
}  // namespace tsq
