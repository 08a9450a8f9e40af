#pragma once

#include <QString>

namespace tsq {

// The caller's pending error in the suite's style: a number (0 = none) with its
// description, help context, help file and source. A routine that must not disturb its
// caller's error (the operation log) saves and restores it around its own work.
struct ErrorRecord {
  qint32 number = 0;
  QString description;
  qint32 helpContext = 0;
  QString helpFile;
  QString source;

  bool operator==(const ErrorRecord&) const = default;
};

// The process-wide current error (one user-interface thread, as everywhere in the suite).
ErrorRecord& CurrentError();
void ClearCurrentError();

}  // namespace tsq
