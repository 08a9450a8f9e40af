#pragma once

#include <QString>
#include <vector>

namespace tsq {

// One searchable column of a result window: what the search dialog shows for it and what the
// user chose there. The window keeps one table for itself (two windows of different reports
// search different fields); the dialog reads and writes it, and it outlives the dialog so the
// next opening shows the last entries.
struct SearchField {
  // Value type codes as the suite's variants number them; they choose the editor.
  enum Type : int { kInteger = 2, kNumber = 5, kDate = 7, kText = 8 };
  // Filter and find conditions, by their index in the dialog's condition list.
  enum Condition : int {
    kNone = 0,
    kEqual = 1,
    kNotEqual = 2,
    kLess = 3,
    kGreater = 4,
    kContains = 5,
    kNotContains = 6
  };

  QString FieldName;
  QString Caption;
  int DataType = kText;
  // 0 none, 1 ascending, 2 descending; -1 once a sort was confirmed with this row blank.
  int SortChoice = 0;
  QString SearchText;
  int FilterCondition = kNone;
  QString FilterValue;
  // Class type of the F7 look-up (4 materials, 5 stocks, 0 none) and what it writes back
  // (1 the pick's number, 2 its name).
  int LookupClass = 0;
  int LookupDisplay = 0;
};

using SearchFieldTable = std::vector<SearchField>;

// The searchable fields of a report: the instant stock query (query type 1) or the
// available stock query (any other type), captions passed through the text hook.
SearchFieldTable SearchFieldsFor(int queryType);

}  // namespace tsq
