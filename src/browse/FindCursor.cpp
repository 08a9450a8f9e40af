#include "browse/FindCursor.h"

namespace tsq {

std::vector<int> MatchingRows(const Recordset& result, const RowConditions& conditions) {
  std::vector<int> rows;
  const int count = result.RecordCount();
  for (int row = 0; row < count; ++row)
    if (conditions.Matches(result, row)) rows.push_back(row);
  return rows;
}

void FindCursor::Reset() {
  counter_ = 0;
  key_.clear();
  result_ = nullptr;
  matches_.clear();
}

int FindCursor::Next(const Recordset& result, const RowConditions& conditions) {
  // Other conditions, other rows or another order: the walk starts again at the first match
  // instead of jumping to the n-th match of something else.
  const QString key = conditions.Key() + QChar(0x1E) + result.Sort() + QChar(0x1E) +
                      result.Filter() + QChar(0x1E) + QString::number(result.RecordCount());
  if (key != key_ || &result != result_) {
    counter_ = 0;
    key_ = key;
    result_ = &result;
  }
  // The matches are read afresh on each Find: the rows may have been sorted in between.
  matches_ = MatchingRows(result, conditions);
  if (counter_ < static_cast<int>(matches_.size())) {
    const int row = matches_[static_cast<size_t>(counter_)];
    ++counter_;
    return row + 1;
  }
  counter_ = 0;
  return 0;
}

}  // namespace tsq
