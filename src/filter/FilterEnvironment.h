#pragma once

#include <QDate>
#include <QString>
#include <functional>

#include "suite/scheme/ProfileStore.h"

namespace tsq {

// What the filter dialogs need from the login: its descriptor for the scheme store, the
// stock module's start date, the unattended-run switch and the scheme store itself. By
// default these are the login context's routines; tests put their own in place.
struct FilterEnvironment {
  std::function<QString()> propsString;
  // Invalid when the start date cannot be read: the date check is then skipped.
  std::function<QDate()> startDate;
  std::function<long()> debugLevel;
  std::function<ProfileStorePtr()> profile;

  static FilterEnvironment FromLogin();
};

FilterEnvironment& CurrentFilterEnvironment();

// Installs an environment for the lifetime of the guard (tests, the demo host).
class ScopedFilterEnvironment {
 public:
  explicit ScopedFilterEnvironment(FilterEnvironment environment);
  ~ScopedFilterEnvironment();

 private:
  FilterEnvironment previous_;
};

}  // namespace tsq
