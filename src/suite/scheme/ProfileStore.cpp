#include "suite/scheme/ProfileStore.h"

#include <stdexcept>

namespace tsq {

namespace {
ProfileFactory& factory() {
  static ProfileFactory current;
  return current;
}
}  // namespace

QString UndoubleApostrophes(const QString& text) {
  QString result = text;
  return result.replace(QStringLiteral("''"), QStringLiteral("'"));
}

QString DoubleApostrophes(const QString& text) {
  QString result = text;
  return result.replace(QStringLiteral("'"), QStringLiteral("''"));
}

void SetProfileFactory(ProfileFactory f) { factory() = std::move(f); }

ProfileStorePtr CreateProfile() {
  if (!factory())
    throw std::runtime_error("no scheme store is configured (TarnMCaculateRpt.Profile)");
  ProfileStorePtr store = factory()();
  if (!store) throw std::runtime_error("the scheme store (TarnMCaculateRpt.Profile) could not be created");
  return store;
}

}  // namespace tsq
