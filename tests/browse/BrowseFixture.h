#pragma once

#include <QString>
#include <QVariant>
#include <map>
#include <memory>

#include "base/Dictionary.h"
#include "suite/ComponentRegistry.h"
#include "suite/SettingsStore.h"
#include "suite/scheme/ProfileStore.h"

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

// Report formats in memory; the scheme half of the store is not used by the result window.
class MemoryFormats : public ProfileStore {
 public:
  QString LoadRptFormat(const QString&, int reportId, const QString& name) override {
    return texts[QString::number(reportId) + "/" + name];
  }
  void SaveRptFormat(const QString&, int reportId, const QString& name,
                     const QString& text) override {
    texts[QString::number(reportId) + "/" + name] = text;
  }
  std::vector<PlanInfo> GetPlanList(const QString&, int) override { return {}; }
  std::vector<PlanValue> GetPlanValue(const QString&, int, const QString&) override { return {}; }
  void UpdateNextChooseValue(const QString&, int) override {}
  void SaveProfile(const QString&, const QList<Dictionary>&) override {}
  void DelPlan(const QString&, int, const QString&) override {}
  QString FindChooseValue(const QString&, int) override { return {}; }
  std::map<QString, QString> texts;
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
