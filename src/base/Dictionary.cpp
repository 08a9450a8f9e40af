#include "base/Dictionary.h"

namespace tsq {

QVariant Dictionary::Value(const QString& key) const { return values_.value(key); }

void Dictionary::SetValue(const QString& key, const QVariant& value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    keys_.append(key);
    values_.insert(key, value);
  } else {
    *it = value;
  }
}

QVariant Dictionary::GetValue(const QString& key, const QVariant& defaultValue) const {
  auto it = values_.constFind(key);
  return it == values_.constEnd() ? defaultValue : *it;
}

bool Dictionary::Contains(const QString& key) const { return values_.contains(key); }

void Dictionary::Remove(const QString& key) {
  if (values_.remove(key) > 0) keys_.removeOne(key);
}

void Dictionary::Clear() {
  keys_.clear();
  values_.clear();
}

bool Dictionary::operator==(const Dictionary& other) const {
  if (keys_ != other.keys_) return false;
  for (const QString& key : keys_) {
    if (values_.value(key) != other.values_.value(key)) return false;
  }
  return true;
}

}  // namespace tsq
