#include "print/PrintColumnFit.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <algorithm>

#include "db/BatchWatch.h"
#include "print/GridPrintSource.h"
#include "print/HeadingBreak.h"

namespace tsq {

std::vector<double> PrintColumnWidths(const GridPrintSource& source,
                                      const std::vector<PrintColumn>& columns, const QFont& font,
                                      const QFont& bold, QPaintDevice* device, double pad,
                                      double pageWidth) {
  const double dpi = device->logicalDpiX();
  const QFontMetricsF regular(font, device);
  const QFontMetricsF strong(bold, device);
  std::vector<double> widths;
  std::vector<double> room;
  for (const PrintColumn& column : columns) {
    const double grid = column.widthTwips * dpi / 1440.0;
    const double heading = WidestHeadingWord(regular, column.heading) + 2 * pad;
    widths.push_back(std::min(pageWidth, std::max(grid, heading)));
  }
  // A text shorter than the room by its widest possible glyphs needs no measuring.
  const double widestGlyph = std::max(regular.maxWidth(), strong.maxWidth());
  QStringList cells;
  QColor background;
  const int lines = source.Lines();
  for (int line = 2; line <= lines; ++line) {
    // Every line is read: the thread's watch may stop a long print here already.
    if ((line & 1023) == 0) BatchWatch::GoOnOrStop(0);
    source.Line(line, cells, background);
    const QFontMetricsF& metrics = source.IsTotalLine(line) ? strong : regular;
    for (size_t i = 0; i < columns.size(); ++i) {
      const int cell = columns[i].col - 1;
      if (cell < 0 || cell >= cells.size()) continue;
      const QString& text = cells.at(cell);
      const double available = widths[i] - 2 * pad;
      if (text.isEmpty() || text.size() * widestGlyph <= available) continue;
      const double needed = metrics.horizontalAdvance(text);
      if (needed > available) widths[i] = std::min(pageWidth, needed + 2 * pad);
    }
  }
  return widths;
}

}  // namespace tsq
