#pragma once

#include <QString>
#include <initializer_list>

#include "base/SqlLines.h"

namespace tsq {

// Builds a batch piece by piece. `add` appends a fragment as it stands, `line` appends a
// fragment followed by CR LF.
class SqlText {
 public:
  SqlText() = default;
  explicit SqlText(const QString& start) : text_(start) {}

  SqlText& add(const QString& fragment) {
    text_ += fragment;
    return *this;
  }
  SqlText& line(const QString& fragment = QString()) {
    text_ += fragment;
    text_ += SqlCrLf();
    return *this;
  }
  // Every fragment followed by CR LF.
  SqlText& lines(std::initializer_list<QString> fragments) {
    for (const QString& f : fragments) line(f);
    return *this;
  }

  const QString& text() const { return text_; }
  operator const QString&() const { return text_; }

 private:
  QString text_;
};

// Checks a user sort list ("FMaterialNumber ASC,FStockNumber DESC"): column names, optionally
// qualified, each with an optional direction. Anything else is refused because the list is
// placed into the batch as SQL, not as a literal. Throws std::invalid_argument naming it.
void CheckSortList(const QString& order);

}  // namespace tsq
