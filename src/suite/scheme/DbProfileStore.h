#pragma once

#include <functional>

#include "db/AppConnection.h"
#include "suite/scheme/ProfileStore.h"

namespace tsq {

// The scheme store on the login's database (tables t_RptPlan, t_RptPlanEntry and
// t_RptFormat; see data/scheme-*.sql). The connection and the current user are asked for
// on every call, from the call's PropsString, as the suite's components read the login afresh.
class DbProfileStore : public ProfileStore {
 public:
  // Both are asked with the call's PropsString.
  using ConnectionSource = std::function<AppConnectionPtr(const QString& props)>;
  using UserSource = std::function<int(const QString& props)>;

  DbProfileStore(ConnectionSource connection, UserSource user);

  std::vector<PlanInfo> GetPlanList(const QString& props, int rptId) override;
  std::vector<PlanValue> GetPlanValue(const QString& props, int rptId,
                                      const QString& plan) override;
  void UpdateNextChooseValue(const QString& props, int rptId) override;
  void SaveProfile(const QString& props, const QList<Dictionary>& rows) override;
  void DelPlan(const QString& props, int rptId, const QString& plan) override;
  QString FindChooseValue(const QString& props, int rptId) override;
  void SaveRptFormat(const QString& props, int rptId, const QString& name,
                     const QString& format) override;
  QString LoadRptFormat(const QString& props, int rptId, const QString& name) override;

 private:
  AppConnection& connection(const QString& props);

  ConnectionSource connection_;
  UserSource user_;
  AppConnectionPtr held_;
};

}  // namespace tsq
