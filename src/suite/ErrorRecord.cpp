#include "suite/ErrorRecord.h"

namespace tsq {

ErrorRecord& CurrentError() {
  static ErrorRecord error;
  return error;
}

void ClearCurrentError() { CurrentError() = ErrorRecord{}; }

}  // namespace tsq
