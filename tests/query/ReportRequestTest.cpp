#include <gtest/gtest.h>

#include <stdexcept>

#include "query/ConditionSet.h"
#include "query/ReportRequest.h"

namespace tsq {
namespace {

TEST(ReportRequest, QueryNamesAndNodeKeys) {
  EXPECT_EQ(ParseQueryType("stock"), 1);
  EXPECT_EQ(ParseQueryType("AVAIL"), 2);
  EXPECT_THROW(ParseQueryType("stocks"), std::invalid_argument);
  EXPECT_EQ(BuilderNodeKey("gb27"), "27");
  EXPECT_EQ(BuilderNodeKey("gi3"), "gi3");
  EXPECT_EQ(BuilderNodeKey("gc0"), "gc0");
}

TEST(ReportRequest, SettingsStartFromTheReportsDialog) {
  const QDate today(2025, 3, 9);
  const Dictionary avail = ConditionsFromSettings(2, {"IncludeGQ=1"}, today);
  EXPECT_EQ(ConditionInt(avail, "QueryType"), 2);
  EXPECT_EQ(ConditionInt(avail, "IncludeGQ"), 1);
  EXPECT_EQ(ConditionText(avail, "Date"), "2025-03-09");
  try {
    ConditionsFromSettings(1, {"ExpandByStock=0", "ExpandByStok=0"}, today);
    ADD_FAILURE() << "a misspelt key was accepted";
  } catch (const std::invalid_argument& e) {
    EXPECT_TRUE(QString::fromUtf8(e.what()).contains("ExpandByStok"));
  }
}

// The tree mode follows the condition set, so a class node selects materials or stocks.
TEST(ReportRequest, TreeModeFollowsPerformStyle) {
  auto env = std::make_shared<FixedQueryEnvironment>();
  tvwBuilder builder(nullptr, env);
  ReportRequest r;
  r.nodeKey = "gi4";
  r.conditions = ConditionsFromSettings(1, {"PerformStyle=1"}, QDate(2025, 3, 9));
  EXPECT_TRUE(BuildReportBatch(builder, r).contains(" AND t1.FNumber LIKE (SELECT"));
  r.conditions = ConditionsFromSettings(1, {"PerformStyle=0"}, QDate(2025, 3, 9));
  EXPECT_TRUE(BuildReportBatch(builder, r).contains(" AND t2.FNumber LIKE (SELECT"));
  r.nodeKey = "gb27";
  EXPECT_TRUE(BuildReportBatch(builder, r).contains(" AND t2.FItemID=27\r\n"));
}

}  // namespace
}  // namespace tsq
