#pragma once

#include <QString>
#include <QVariant>
#include <map>
#include <memory>

#include "common/MemoryFormats.h"
#include "suite/ComponentRegistry.h"
#include "suite/SettingsStore.h"

namespace tsq::test {

// Per-user settings in memory, so that every test starts from an empty store.
class MemorySettings : public SettingsStore {
 public:
  QVariant GetSetting(const QString& app, const QString& key, const QVariant& fallback) override {
    const auto it = values.find(app + "/" + key);
    return it == values.end() ? fallback : it->second;
  }
  void SaveSetting(const QString& app, const QString& key, const QVariant& value) override {
    values[app + "/" + key] = value;
  }
  void DeleteSetting(const QString& app, const QString& key) override {
    values.erase(app + "/" + key);
  }
  QVariant Get(const QString& key) const {
    const auto it = values.find("TarnStockQuery/" + key);
    return it == values.end() ? QVariant() : it->second;
  }
  std::map<QString, QVariant> values;
};

// Installs both for the lifetime of the guard.
class ScopedViewStores {
 public:
  ScopedViewStores()
      : settings(std::make_shared<MemorySettings>()),
        formats(std::make_shared<MemoryFormats>()),
        profile(progid::kProfile, [f = formats] { return f; }),
        profileRead(progid::kProfileRead, [f = formats] { return f; }) {
    SetSettings(settings);
  }
  ~ScopedViewStores() { SetSettings(nullptr); }
  std::shared_ptr<MemorySettings> settings;
  std::shared_ptr<MemoryFormats> formats;
  ScopedComponent profile;
  ScopedComponent profileRead;
};

}  // namespace tsq::test
