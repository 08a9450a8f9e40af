#pragma once

#include <QString>
#include <memory>

#include "suite/lookup/Lookup.h"

namespace tsq {

// The condition (on alias t1 of the class's table) that keeps out of a look-up the rows the
// login's user may not see: base-data rights of t_ItemRight for materials (4) and stocks (5),
// granted to the user or a group of the user, on single items or, when bit 4 of the user's
// class right is set, on classes matched by code prefix; for stocks also the data rights
// (FRightUserID) when they are switched on. "" when nothing restricts the user.
QString LookupRightsCondition(int classId);

// The database look-ups of the login (its connection, its user's rights).
std::shared_ptr<LookupProvider> MakeLoginLookups();

}  // namespace tsq
