#pragma once

#include <QVariant>

#include "entry/ReportPath.h"

namespace tsq {

// The report path of both reports: the scheme marked for direct entry or the filter
// dialog, then the result window, modal when the host's "ShowInBill" is 1.
class FilterReportPath : public ReportPath {
 public:
  WindowOutcome RunReport(WindowRequest& request) override;
};

// Whether the host's "ShowInBill" asks the run to wait: the number 1, or a text that
// reads as the number 1, as the suite's comparison with 1 converts it.
bool ShowInBillWaits(const QVariant& value);

// Registers the report path with the public entry, the filter dialog with the result
// window's "过滤" command and, unless some are installed, the login's look-ups. Safe to call more
// than once; the program and the component library call it at start-up.
void InstallFilterWindows();

}  // namespace tsq
