#pragma once

namespace tsq {

class LedgerGrid;

// The width (twips) a column of the grid needs to show its heading and the cells of the
// lines loaded first, the totals line included, without cutting them; a very long text is
// held to a limit so that one note does not push every other column out of sight.
int FittingColumnTwips(const LedgerGrid& grid, int col);

}  // namespace tsq
