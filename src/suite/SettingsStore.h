#pragma once

#include <QString>
#include <QVariant>
#include <memory>

namespace tsq {

// The suite's per-user settings store: values by application name and key. Keys may name a
// section with "/" ("Columns/FQty"). The store is a process-wide object, not created by
// name; tests put another in place with SetSettings.
class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  // The stored value, or the default when there is none.
  virtual QVariant GetSetting(const QString& appName, const QString& key,
                              const QVariant& defaultValue = QVariant()) = 0;
  // Throws std::runtime_error naming the store when the value cannot be written.
  virtual void SaveSetting(const QString& appName, const QString& key, const QVariant& value) = 0;
  virtual void DeleteSetting(const QString& appName, const QString& key) = 0;
};

// INI files of the operating-system user, one per application name, under the
// organisation "Tarn" (on Linux ~/.config/Tarn/<appName>.ini).
class QtSettingsStore : public SettingsStore {
 public:
  QVariant GetSetting(const QString& appName, const QString& key,
                      const QVariant& defaultValue) override;
  void SaveSetting(const QString& appName, const QString& key, const QVariant& value) override;
  void DeleteSetting(const QString& appName, const QString& key) override;
};

SettingsStore& Settings();
// nullptr puts the QSettings store back.
void SetSettings(std::shared_ptr<SettingsStore> store);

}  // namespace tsq
