#include "browse/FilterDialogRunner.h"

namespace tsq {

namespace {

FilterDialogRunner& installed() {
  static FilterDialogRunner runner;
  return runner;
}

}  // namespace

void SetFilterDialogRunner(FilterDialogRunner runner) { installed() = std::move(runner); }

const FilterDialogRunner& InstalledFilterDialogRunner() { return installed(); }

}  // namespace tsq
