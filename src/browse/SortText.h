#pragma once

#include <QString>

namespace tsq {

// The sort a double click on the heading of `field` asks for, given the sort in force: the
// field descending when the sort in force sorts that field ascending, else ascending.
// "FBUQty ASC" -> "FBUQty DESC"; "FBUQty DESC" -> "FBUQty ASC"; anything else -> "FBUQty ASC".
QString HeaderSortText(const QString& current, const QString& field);

}  // namespace tsq
