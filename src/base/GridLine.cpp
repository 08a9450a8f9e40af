#include "base/GridLine.h"

namespace tsq {

QStringList SplitGridLine(const QString& line) {
  QStringList cells = line.split(QLatin1Char('|'));
  if (!cells.isEmpty() && cells.last().isEmpty()) cells.removeLast();
  return cells;
}

}  // namespace tsq
