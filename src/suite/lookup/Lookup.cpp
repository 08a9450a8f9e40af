/*
 * Holds the installed look-up provider in a function-local static that Lookups() returns and
 * SetLookups() replaces.
 */
#include "suite/lookup/Lookup.h"

namespace tsq {

namespace {
std::shared_ptr<LookupProvider>& current() {
  static std::shared_ptr<LookupProvider> provider;
  return provider;
}
}  // namespace

std::shared_ptr<LookupProvider> Lookups() { return current(); }
void SetLookups(std::shared_ptr<LookupProvider> provider) { current() = std::move(provider); }

}  // namespace tsq
