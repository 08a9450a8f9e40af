#pragma once

#include <QString>
#include <QVariant>

#include "TarnStockQuery/LdgControl.h"
#include "suite/ComponentRegistry.h"

namespace tsq {

namespace progid {
inline constexpr const char* kGridFormatter = "TarnLdgFormat.LdgFormatter";
}

// "TarnLdgFormat.LdgFormatter": the suite's helper for the ledger grids of its picking
// windows.
class GridFormatter : public Component {
 public:
  // Prepares the grid's column headings from a header text: the captions of `headerRows`
  // heading rows, each caption followed by "$|" ("$" centres it). Answers the grid to use
  // from then on (this one: the headings are set on it).
  virtual LdgControl* PrepareHeaders(LdgControl* grid, int headerRows,
                                     const QString& headerText) = 0;
  // A field's value as grid text; Empty and Null give `defaultText`.
  virtual QString FieldText(const QVariant& field, const QString& defaultText) = 0;
};

}  // namespace tsq
