#pragma once

#include <QString>

namespace tsq {

// A value a user gave, as an error message quotes it: long values (a pasted file, a runaway
// script) are cut to their start and their length, so the message stays readable.
inline QString CutForMessage(const QString& value, qsizetype keep = 80) {
  if (value.size() <= keep) return value;
  return value.left(keep) + QStringLiteral("... (%1 characters)").arg(value.size());
}

}  // namespace tsq
