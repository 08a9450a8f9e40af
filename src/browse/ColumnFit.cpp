#include "browse/ColumnFit.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <algorithm>

#include "browse/LedgerGrid.h"
#include "browse/LedgerModel.h"

namespace tsq {

namespace {
// Lines measured from the top: what a user sees first, at a cost that does not grow with
// the result.
constexpr int kSampleLines = 200;
constexpr int kMinTwips = 600;
constexpr int kMaxTwips = 4800;
// Room for the cell's margins and grid line on either side of the text.
constexpr int kPaddingPixels = 14;
}  // namespace

int FittingColumnTwips(const LedgerGrid& grid, int col) {
  if (col < 1 || col > grid.Cols()) return 0;
  const QFontMetrics cellFont(grid.font());
  QFont bold = grid.font();
  bold.setBold(true);
  const QFontMetrics totalFont(bold);
  const QFontMetrics headFont(grid.horizontalHeader()->font());
  int pixels = headFont.horizontalAdvance(grid.TextMatrix(1, col));
  const int rows = grid.Rows();
  const int last = std::min(rows - 1, kSampleLines + 1);
  for (int line = 2; line <= last; ++line)
    pixels = std::max(pixels, cellFont.horizontalAdvance(grid.TextMatrix(line, col)));
  // The totals line is the grid's last line once there are data lines.
  if (rows > 2) pixels = std::max(pixels, totalFont.horizontalAdvance(grid.TextMatrix(rows, col)));
  const int twips = grid.PixelsToTwips(pixels + kPaddingPixels);
  return std::clamp(twips, kMinTwips, kMaxTwips);
}

}  // namespace tsq
