#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include "base/GridLine.h"

namespace tsq {

// Where the ledger grid gets its lines. The grid holds no data of its own: it asks for a
// line only when the line is drawn, so a result of any size opens at once.
class LedgerRowSource {
 public:
  virtual ~LedgerRowSource() = default;
  // Text of grid line `line` (1 = heading line, 2... data and total lines): the cells in
  // column order, each followed by "|". `colour` receives the line's background in the
  // grid's encoding (0xBBGGRR); leave it alone for white.
  virtual QString LedgerRowText(int line, qint32& colour) = 0;
  // The same line as its cells. A source whose cells may hold "|" gives them here; by default
  // the text is cut at its bars.
  virtual QStringList LedgerRowCells(int line, qint32& colour) {
    return SplitGridLine(LedgerRowText(line, colour));
  }
  // Tooltip over a line (1 = heading); empty for none.
  virtual QString LedgerToolTip(int line) { return {}; }
  // The grid's number format request.
  virtual QString LedgerFormatValue(const QVariant& value) { return value.toString(); }
};

}  // namespace tsq
