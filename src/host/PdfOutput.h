#pragma once

// PDF output of the `report` and `browse` commands: the pages the result window prints.
#include <QString>

#include "db/Recordset.h"
#include "host/ArgParser.h"

namespace tsq {
class BrowseBase;
}

namespace tsq::host {

// Whether the login's user holds the print right, asked without showing anything: a command
// line run says no on standard error instead.
bool HasPrintRight();

// report --format pdf --out FILE: the result of the report's batch as the window prints it.
// Throws on failure (no print right, no --out, the file cannot be written).
int WriteReportPdf(const ArgParser& parser, RecordsetPtr result);

// browse --pdf FILE: the window's grid of its first node; answers the number of pages.
int WriteWindowPdf(BrowseBase& window, const QString& fileName);

}  // namespace tsq::host
