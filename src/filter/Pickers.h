#pragma once

#include <QString>

#include "suite/lookup/Lookup.h"

namespace tsq {

// Opens the suite look-up that fits a base-data class and answers what was picked, or
// nullptr (nothing picked, no look-up for that class, or a failure, after the message
// "基础资料很有可能没有授权").
LookupAnswerPtr PickBaseData(int classId, const QString& search, const QString& second,
                             int dataType);

// Opens the list picker for a class with a key word and a filter condition; answers the
// picked rows or nullptr.
RecordsetPtr PickFromList(int classId, const QString& keyWord, const QString& filter);

}  // namespace tsq
