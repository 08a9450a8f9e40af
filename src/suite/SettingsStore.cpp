#include "suite/SettingsStore.h"

#include <QSettings>
#include <stdexcept>

namespace tsq {

namespace {

std::shared_ptr<SettingsStore>& current() {
  static std::shared_ptr<SettingsStore> store = std::make_shared<QtSettingsStore>();
  return store;
}

}  // namespace

QVariant QtSettingsStore::GetSetting(const QString& appName, const QString& key,
                                     const QVariant& defaultValue) {
  QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tarn"), appName);
  return settings.value(key, defaultValue);
}

void QtSettingsStore::SaveSetting(const QString& appName, const QString& key,
                                  const QVariant& value) {
  if (appName.trimmed().isEmpty() || key.trimmed().isEmpty())
    throw std::invalid_argument("a setting needs an application name and a key");
  QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tarn"), appName);
  settings.setValue(key, value);
  settings.sync();
  if (settings.status() != QSettings::NoError)
    throw std::runtime_error(QStringLiteral("the setting %1 could not be written to %2")
                                 .arg(key, settings.fileName())
                                 .toStdString());
}

void QtSettingsStore::DeleteSetting(const QString& appName, const QString& key) {
  QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tarn"), appName);
  settings.remove(key);
  settings.sync();
}

SettingsStore& Settings() { return *current(); }

void SetSettings(std::shared_ptr<SettingsStore> store) {
  current() = store ? std::move(store) : std::make_shared<QtSettingsStore>();
}

}  // namespace tsq
