#include "suite/scheme/ProfileStore.h"

#include "suite/SuiteComponents.h"
#include "suite/scheme/DbProfileStore.h"

namespace tsq {

namespace {

ComponentPtr makeStore() {
  return std::make_shared<DbProfileStore>(
      [](const QString& props) { return SuiteConnection(props); },
      [](const QString& props) {
        return CreateComponentAs<SecurityInfo>(progid::kSecurityInfo)->GetCurrentUserID(props);
      });
}

// Both names of the suite's scheme component lead to the same store: formats are written
// through the one and read through the other.
const ComponentRegistration registerProfile(progid::kProfile, makeStore);
const ComponentRegistration registerProfileRead(progid::kProfileRead, makeStore);

}  // namespace

ProfileStore::~ProfileStore() = default;

ProfileStorePtr CreateProfile() {
  // The registrations above sit in this file, so whoever creates a store links them.
  (void)registerProfile;
  (void)registerProfileRead;
  return CreateComponentAs<ProfileStore>(progid::kProfile);
}

}  // namespace tsq
