#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "db/recordset/ColumnStore.h"

namespace tsq::recordset {

// A record-set filter: comparisons "Field op Value" joined by AND and OR (AND binds
// tighter) with parentheses. op is one of = <> < > <= >= Like; a value is 'text' (an
// apostrophe inside doubled), a number, #date# or Null (with = and <> only). Like takes %
// or * as "any characters". Texts compare case-insensitively with trailing blanks ignored;
// a quoted value compared with a number or date column is read as a number or date when it
// is one; a text cell compares as a number with an unquoted number and as a date with a
// #date# (or with any date when the field is a date field) when it reads as one; a date
// field's text that is no date matches no date comparison. A NULL cell matches only
// "= Null".
class RowFilter {
 public:
  // Throws DbError naming the part of the text it cannot read, or the unknown field.
  static std::shared_ptr<const RowFilter> Parse(
      const QString& text, const std::function<int(const QString&)>& fieldIndex,
      const std::function<bool(int)>& isDateField);

  bool Matches(const std::vector<Column>& columns, int row) const;

  struct Node;
  ~RowFilter();

 private:
  RowFilter();
  bool Eval(int node, const std::vector<Column>& columns, int row) const;
  std::vector<Node> nodes_;
  int root_ = -1;
  friend class FilterParser;
};

}  // namespace tsq::recordset
