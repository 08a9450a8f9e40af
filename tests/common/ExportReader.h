#pragma once

#include <QJsonObject>
#include <QString>

namespace tsq::test {

// Reads an exported file back with readers independent of our writers (openpyxl for .xlsx,
// Python's csv module for .csv; common/read_export.py says what comes back). On failure the
// answer is empty and `error` says why.
QJsonObject ReadExportedFile(const QString& kind, const QString& path, QString* error);

}  // namespace tsq::test
