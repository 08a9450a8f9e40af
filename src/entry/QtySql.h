#pragma once

#include <QString>

namespace tsq {

// The quantity query of StockQueryFace::GetQty. The stock and material numbers are
// trimmed, the batch number is taken as given; all three go in as literals with their
// apostrophes doubled, so a number holding one cannot change what the query does.
QString QtySql(const QString& stockNumber, const QString& itemNumber, const QString& batchNo);

}  // namespace tsq
