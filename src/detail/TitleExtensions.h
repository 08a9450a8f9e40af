#pragma once

#include <functional>

#include "base/Dictionary.h"

namespace tsq {

// Suite extensions that add result columns: each is offered a fresh dictionary and may put
// field name -> caption entries into it (the suite's FireChangeTitle). None is installed in
// a plain installation; an installation that ships one registers it at start-up.
using TitleExtension = std::function<void(Dictionary& titles)>;

void FireChangeTitle(Dictionary& titles);

// Registers an extension for the life of the guard.
class ScopedTitleExtension {
 public:
  explicit ScopedTitleExtension(TitleExtension extension);
  ~ScopedTitleExtension();
  ScopedTitleExtension(const ScopedTitleExtension&) = delete;
  ScopedTitleExtension& operator=(const ScopedTitleExtension&) = delete;

 private:
  int id_;
};

}  // namespace tsq
