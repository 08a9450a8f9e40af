#include <gtest/gtest.h>

#include "browse/SortText.h"

namespace tsq {
namespace {

TEST(HeaderSortText, TogglesTheFieldsOwnDirection) {
  struct Case {
    const char* current;
    const char* field;
    const char* expected;
  };
  const Case cases[] = {
      {"", "FBUQty", "FBUQty ASC"},
      {"FBUQty ASC", "FBUQty", "FBUQty DESC"},
      {"FBUQty DESC", "FBUQty", "FBUQty ASC"},
      {"FBUQty", "FBUQty", "FBUQty DESC"},                // no direction sorts ascending
      {"fbuqty asc", "FBUQty", "FBUQty DESC"},            // names and words in any case
      {"FCUUQtyLock ASC", "FCUUQty", "FCUUQty ASC"},      // a longer name is another field
      {"FName ASC,FBUQty DESC", "FBUQty", "FBUQty ASC"},  // another key's ASC does not count
      {"FName DESC", "FBUQty", "FBUQty ASC"},
      {"[FBUQty] DESC", "FBUQty", "FBUQty ASC"},
      {"R.FBUQty ASC", "FBUQty", "FBUQty DESC"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HeaderSortText(c.current, c.field), c.expected) << c.current;
}

}  // namespace
}  // namespace tsq
