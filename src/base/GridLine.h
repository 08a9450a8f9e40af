#pragma once

#include <QString>
#include <QStringList>

namespace tsq {

// The cells of a grid line in the suite's text form, each cell followed by "|". The piece
// after the last bar is a cell only if it holds text, so a line that ends without its bar
// (the available-stock totals line) still gives its last cell.
QStringList SplitGridLine(const QString& line);

}  // namespace tsq
