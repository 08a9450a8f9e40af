#pragma once

#include <QString>
#include <vector>

#include "browse/RowConditions.h"
#include "db/Recordset.h"

namespace tsq {

// Walks the matches of a search one Find at a time: the first Find takes the first match in
// the result's order, each further Find with the same conditions on the same rows the next,
// and once every match was shown the cursor says so and starts again at the first.
class FindCursor {
 public:
  // Record position (1-based, in the result's current order) of the next match, or 0 when
  // the matches are used up (or there are none); the following call starts at the first.
  int Next(const Recordset& result, const RowConditions& conditions);
  void Reset();
  int Counter() const { return counter_; }
  int MatchCount() const { return static_cast<int>(matches_.size()); }

 private:
  int counter_ = 0;
  QString key_;
  const Recordset* result_ = nullptr;
  std::vector<int> matches_;
};

// Rows (0-based, in the result's current order) that meet the conditions.
std::vector<int> MatchingRows(const Recordset& result, const RowConditions& conditions);

}  // namespace tsq
