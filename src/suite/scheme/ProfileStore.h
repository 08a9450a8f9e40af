#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

#include "base/Dictionary.h"
#include "suite/ComponentRegistry.h"

namespace tsq {

// One stored scheme of a report, as the scheme list shows it.
struct PlanInfo {
  QString plan;    // the name as the user typed it (apostrophes single)
  int status = 0;  // 1 = marked for direct entry
};

// One saved control value of a scheme. value is Null when the database holds NULL.
struct PlanValue {
  QString key;
  QVariant value;
};

// The suite's scheme store (ProgID "TarnMCaculateRpt.Profile"): named filter schemes per
// report and per user, and the report formats (column-hide texts) of the result grid.
//
// Names and values arrive with their apostrophes doubled, because the dialogs double them
// before every call; the store undoes that, so a name or value comes back exactly as the
// user typed it. Every call throws DbError (or std::invalid_argument for malformed rows)
// and then has changed nothing.
class ProfileStore : public Component {
 public:
  // Defined beside the registration of the suite's names, so that every program that uses
  // the interface links the registration too.
  ~ProfileStore() override;

  // The report's schemes of the current user, ordered by name.
  virtual std::vector<PlanInfo> GetPlanList(const QString& props, int rptId) = 0;
  // The rows of one scheme, in the order they were saved; empty when there is no such
  // scheme.
  virtual std::vector<PlanValue> GetPlanValue(const QString& props, int rptId,
                                              const QString& plan) = 0;
  // Brings every scheme's direct-entry mark of the report in line with its saved
  // "chkNextChoose" row, keeping only the most recently saved one when several claim it.
  virtual void UpdateNextChooseValue(const QString& props, int rptId) = 0;
  // rows: Dictionaries with "RptID", "Plan", "Key", "Value". Each scheme named in the
  // rows is replaced as a whole: on failure the earlier version stays, whole.
  // A scheme saved with "chkNextChoose" = "1" becomes the report's only marked scheme.
  virtual void SaveProfile(const QString& props, const QList<Dictionary>& rows) = 0;
  virtual void DelPlan(const QString& props, int rptId, const QString& plan) = 0;
  // The name of the scheme marked for direct entry, or "".
  virtual QString FindChooseValue(const QString& props, int rptId) = 0;

  // Report formats (the column-hide text of a result grid), by report and format name.
  virtual void SaveRptFormat(const QString& props, int rptId, const QString& name,
                             const QString& format) = 0;
  // "" when nothing was saved under that name.
  virtual QString LoadRptFormat(const QString& props, int rptId, const QString& name) = 0;
};

using ProfileStorePtr = std::shared_ptr<ProfileStore>;

namespace progid {
inline constexpr const char* kProfile = "TarnMCaculateRpt.Profile";
inline constexpr const char* kProfileRead = "TarnMCaculateRpt.ProfileRead";
}  // namespace progid

// A new store per use, as the suite creates its components: by default the database store
// of the login named in each call's PropsString. Throws ComponentError when it cannot be made.
ProfileStorePtr CreateProfile();

}  // namespace tsq
