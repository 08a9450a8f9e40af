#include "detail/TitleExtensions.h"

#include <map>

namespace tsq {

namespace {
std::map<int, TitleExtension>& Registry() {
  static std::map<int, TitleExtension> extensions;
  return extensions;
}
int nextId = 1;
}  // namespace

void FireChangeTitle(Dictionary& titles) {
  for (const auto& [id, extension] : Registry()) extension(titles);
}

ScopedTitleExtension::ScopedTitleExtension(TitleExtension extension) : id_(nextId++) {
  Registry().emplace(id_, std::move(extension));
}

ScopedTitleExtension::~ScopedTitleExtension() { Registry().erase(id_); }

}  // namespace tsq
