#pragma once

#include <QString>
#include <functional>

#include "base/Dictionary.h"
#include "db/Recordset.h"

namespace tsq {

// Writes a report's result to a file (.xlsx or .csv by its extension) as the result window
// would show and export it: the same columns (the user's hidden columns left out, the user's
// column widths), the same texts, subtotal and totals lines, through the same export
// sequence, the user's right checked. For work without a window (the command line). Messages
// go through the prompt service; answers whether the file was written, and in `error` why not.
bool ExportReportResult(int queryType, const Dictionary& conditions, RecordsetPtr result,
                        const QString& path,
                        const std::function<void(qint64 done, qint64 total)>& progress,
                        QString* error = nullptr);

}  // namespace tsq
