#pragma once

#include <QString>

namespace tsq {

// The optional timing log of long operations, through the suite's log component. When the
// component is missing or reports itself disabled, logging stays off for the rest of the
// process and LogStart answers 0.
qint32 LogStart(const QString& name);
// Ends the operation started with `handle`. Whatever fails inside the log, the caller's
// pending error (CurrentError(), and an exception being handled) is the same afterwards.
void LogEnd(qint32 handle, qint32 value);
// Forgets the log object and its state (tests; a host that changed the log's switch).
void ResetOpLog();

}  // namespace tsq
