#include "entry/OpLog.h"

#include "suite/ErrorRecord.h"
#include "suite/SuiteComponents.h"

namespace tsq {

namespace {

struct LogState {
  std::shared_ptr<LogComponent> object;
  bool initialised = false;
};

LogState& state() {
  static LogState s;
  return s;
}

// Once the log says it is disabled it is dropped for good and never asked again.
bool loggingOn() {
  LogState& s = state();
  if (!s.object) return false;
  if (!s.object->IsEnabled()) {
    s.object.reset();
    return false;
  }
  return true;
}

}  // namespace

qint32 LogStart(const QString& name) {
  try {
    LogState& s = state();
    if (!s.initialised) {
      s.initialised = true;
      try {
        s.object = CreateComponentAs<LogComponent>(progid::kLog);
      } catch (const std::exception&) {
        s.object.reset();
      }
    }
    if (!loggingOn()) return 0;
    return s.object->LogStart(name);
  } catch (const std::exception&) {
    return 0;
  }
}

void LogEnd(qint32 handle, qint32 value) {
  const ErrorRecord saved = CurrentError();
  try {
    if (loggingOn()) state().object->LogEnd(handle, value);
  } catch (...) {
    // A failing log never becomes the caller's problem.
  }
  // Put the caller's error back as it was; a caller without one does not get the log's.
  CurrentError() = saved;
}

void ResetOpLog() { state() = LogState{}; }

}  // namespace tsq
