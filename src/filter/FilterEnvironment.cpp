#include "filter/FilterEnvironment.h"

#include "entry/LoginContext.h"

namespace tsq {

FilterEnvironment FilterEnvironment::FromLogin() {
  return FilterEnvironment{[] { return GetPropsString(); },
                           [] { return QDate::fromString(GetStartDate().left(10), "yyyy-MM-dd"); },
                           [] { return static_cast<long>(GetDebugLevel()); },
                           [] { return CreateProfile(); }};
}

FilterEnvironment& CurrentFilterEnvironment() {
  static FilterEnvironment environment = FilterEnvironment::FromLogin();
  return environment;
}

ScopedFilterEnvironment::ScopedFilterEnvironment(FilterEnvironment environment)
    : previous_(CurrentFilterEnvironment()) {
  CurrentFilterEnvironment() = std::move(environment);
}

ScopedFilterEnvironment::~ScopedFilterEnvironment() { CurrentFilterEnvironment() = previous_; }

}  // namespace tsq
