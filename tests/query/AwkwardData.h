#pragma once

#include <QString>

namespace tsq::test {

// Turns a copy of the demo database into data as older installations and imports leave it:
// rights lists without their outer commas ("1,2" beside ",1,2,"), opening balances that keep a
// production date for materials without shelf life, and quantities so small that their
// stock-unit figure needs the scientific form. Throws when a change finds nothing to change.
void MakeAwkward(const QString& path);

}  // namespace tsq::test
