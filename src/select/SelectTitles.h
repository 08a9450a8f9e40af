#pragma once

#include <QList>

#include "base/Dictionary.h"
#include "db/AppConnection.h"

namespace tsq {

// The title lines of the picking window for display modes 2 to 6: the material, batch,
// stock and stock place that the host named, each caption joined to its value looked up in
// the base tables ("FIndex" position, "FCaption" text). Ids must already have been checked
// to be whole numbers. When a lookup finds no row the user is told "此项数据不存在或无相应授权"
// once and the lines made so far are kept.
QList<Dictionary> BuildTitleInfo(AppConnection& db, int mode, const Dictionary& dict,
                                 bool shortNumber);

}  // namespace tsq
