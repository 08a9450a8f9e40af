#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "db/recordset/ColumnStore.h"

namespace tsq::recordset {

struct SortKey {
  int column = 0;
  bool descending = false;
};

// "f1 ASC,f2 DESC": fields by name (case-insensitive, [bracketed] names allowed), the
// direction optional (ASC). Empty items (a trailing comma) are skipped; an empty text gives
// no keys. Throws DbError naming an unknown field or direction.
std::vector<SortKey> ParseSort(const QString& text,
                               const std::function<int(const QString&)>& fieldIndex);

// Stable: rows that compare equal keep their order.
void SortRows(const std::vector<Column>& columns, const std::vector<SortKey>& keys,
              std::vector<int>& rows);

}  // namespace tsq::recordset
