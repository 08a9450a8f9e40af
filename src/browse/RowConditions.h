#pragma once

#include <QDate>
#include <QString>
#include <stdexcept>
#include <vector>

#include "db/Recordset.h"
#include "tools/SearchFieldTable.h"

namespace tsq {

// A condition the user entered that cannot be applied (a value that is not a number or a
// date for its column, a condition without a value, a column the result does not have). The
// message names the column and says what is wrong, ready to be shown.
class ConditionError : public std::runtime_error {
 public:
  explicit ConditionError(const QString& message)
      : std::runtime_error(message.toStdString()), message_(message) {}
  const QString& message() const { return message_; }

 private:
  QString message_;
};

// The conditions of the search field table, read once against a result and then tested row
// by row. Values are compared as values of their column's type, never pasted into a filter
// text, so an apostrophe, %, *, [ or ] in a value is just that character and a number in a
// number column is a number in either match mode.
class RowConditions {
 public:
  struct Term {
    int column = -1;  // field index in the record set
    QString caption;
    int type = SearchField::kText;
    int op = SearchField::kEqual;
    QString text;  // the value as entered, trimmed
    double number = 0;
    bool hasNumber = false;
    QDate date;
  };

  // Search mode: every row with a search text. Fuzzy finds a text anywhere in a text column;
  // exact wants the whole text. Dates, numbers and whole numbers are compared for equality
  // in both modes.
  static RowConditions ForSearch(const SearchFieldTable& table, const Recordset& result, bool fuzzy,
                                 bool caseSensitive);
  // Filter and find modes: every row with a condition (等于 ... 不包含) and its value.
  static RowConditions ForFilter(const SearchFieldTable& table, const Recordset& result,
                                 bool caseSensitive);

  bool Empty() const { return terms_.empty(); }
  const std::vector<Term>& Terms() const { return terms_; }
  bool CaseSensitive() const { return caseSensitive_; }
  // Whether row `row` (0-based, in the result's current order) meets every condition.
  bool Matches(const Recordset& result, int row) const;
  // A text that differs whenever the conditions differ.
  QString Key() const;

 private:
  void Add(const SearchField& field, const Recordset& result, int op, const QString& value);
  bool TermMatches(const Term& term, const QVariant& cell) const;

  std::vector<Term> terms_;
  bool caseSensitive_ = false;
};

// Reads a date as users type it: 2024-03-05, 2024/3/5, 2024.3.5 or 20240305.
QDate ReadUserDate(const QString& text);

}  // namespace tsq
