#pragma once

#include <QString>
#include <map>
#include <vector>

#include "base/Dictionary.h"
#include "suite/scheme/ProfileStore.h"

namespace tsq::test {

// Report formats in memory, so that every test starts from an empty store; the scheme half
// of the store is not used by the grid's provider nor by the result window.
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

}  // namespace tsq::test
