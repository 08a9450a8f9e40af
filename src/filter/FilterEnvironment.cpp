#include "filter/FilterEnvironment.h"

namespace tsq {

FilterEnvironment& CurrentFilterEnvironment() {
  static FilterEnvironment environment;
  return environment;
}

ScopedFilterEnvironment::ScopedFilterEnvironment(FilterEnvironment environment)
    : previous_(CurrentFilterEnvironment()) {
  CurrentFilterEnvironment() = std::move(environment);
}

ScopedFilterEnvironment::~ScopedFilterEnvironment() { CurrentFilterEnvironment() = previous_; }

}  // namespace tsq
