#pragma once

// `stockquery report --format xlsx|csv --out FILE`: the report as a spreadsheet or CSV file,
// written as the result window exports it.
#include <QString>

#include "host/ArgParser.h"

namespace tsq::host {

// Whether the command line asks for a file written through the export component: .xlsx
// always, .csv when it names the file (CSV on standard output stays the raw result).
bool IsExportFormat(const QString& format, const ArgParser& parser);

// Runs the report and writes the file; exit status 0 when written.
int WriteReportFile(const ArgParser& parser, const QString& format);

}  // namespace tsq::host
