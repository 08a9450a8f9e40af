#pragma once

#include <QString>
#include <QVariant>

#include "db/Recordset.h"

namespace tsq::tsql {

// One value as the exec command and the tests print it: NULL as nothing, numbers in their
// shortest exact form, datetimes as 'YYYY-MM-DD HH:MM:SS'.
QString ValueText(const QVariant& value);

// One CSV field: quoted, with quotes doubled, when it holds a comma, a quote or a line break.
QString CsvField(const QString& text);

// The record set as CSV (header line, CR LF line ends as RFC 4180 asks, fields quoted when
// they hold a comma, a quote or a line break).
QString RecordsetCsv(const Recordset& recordset);

}  // namespace tsq::tsql
