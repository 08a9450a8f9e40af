#include <gtest/gtest.h>

#include "base/Dictionary.h"

using tsq::Dictionary;

TEST(Dictionary, MissingKeyReadsEmptyAndDefaultApplies) {
  Dictionary d;
  EXPECT_FALSE(d.Value("Date").isValid());
  EXPECT_EQ(d.GetValue("Date", 7).toInt(), 7);
  d.SetValue("Date", "2026-01-01");
  EXPECT_EQ(d.GetValue("Date", 7).toString(), "2026-01-01");
}

TEST(Dictionary, KeysCompareExactlyAndKeepFirstInsertionOrder) {
  Dictionary d;
  d.SetValue("b", 1);
  d.SetValue("a", 2);
  d.SetValue("B", 3);
  d.SetValue("b", 4);  // overwrite keeps the original position
  EXPECT_EQ(d.Keys(), (QStringList{"b", "a", "B"}));
  EXPECT_EQ(d.Value("b").toInt(), 4);
  EXPECT_EQ(d.Value("B").toInt(), 3);
  d.Remove("a");
  EXPECT_EQ(d.Keys(), (QStringList{"b", "B"}));
}

TEST(Dictionary, NestsInsideVariantsAsAValue) {
  Dictionary row;
  row.SetValue("FItemID", 5);
  Dictionary outer;
  outer.SetValue("Data", QVariant::fromValue(row));
  row.SetValue("FItemID", 6);
  EXPECT_EQ(outer.Value("Data").value<Dictionary>().Value("FItemID").toInt(), 5);
}
