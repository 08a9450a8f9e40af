#pragma once

#include <QHash>
#include <QMetaType>
#include <QStringList>
#include <QVariant>
#include <memory>

#include "TarnStockQuery/Export.h"

namespace tsq {

// The suite's string-keyed dictionary of variants. Keys compare exactly (case included)
// and keep the order in which they were first written: callers walk "FieldsDesc", the
// returned rows and the condition set in that order. A missing key reads as Empty
// (an invalid QVariant). Values are copied; a dictionary held inside a QVariant is a
// value too, so nested row sets are plain data.
class TSQ_EXPORT Dictionary {
 public:
  Dictionary() = default;

  QVariant Value(const QString& key) const;
  void SetValue(const QString& key, const QVariant& value);
  QVariant GetValue(const QString& key, const QVariant& defaultValue) const;

  bool Contains(const QString& key) const;
  void Remove(const QString& key);
  void Clear();
  int Count() const { return static_cast<int>(keys_.size()); }
  bool IsEmpty() const { return keys_.isEmpty(); }
  // Keys in insertion order.
  const QStringList& Keys() const { return keys_; }

  bool operator==(const Dictionary& other) const;

 private:
  QStringList keys_;
  QHash<QString, QVariant> values_;
};

// A shared handle: the host and the component see the same dictionary (null = nothing).
using DictionaryPtr = std::shared_ptr<Dictionary>;

}  // namespace tsq

Q_DECLARE_METATYPE(tsq::Dictionary)
