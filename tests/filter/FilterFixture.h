/*
 * Gives the filter dialog tests an in-memory scheme store, a look-up provider that records each
 * request and answers from fields a test sets, and a fixture that installs both. FilterFixture
 * creates the store and the look-ups and makes its look-ups the current provider for its lifetime.
 * It puts back the previous provider when destroyed. Its environment reads the start date, debug
 * level and store through lambdas, so a test may change start or debugLevel after construction.
 * RecordingBaseList logs its list shows into the same calls vector as ItemLookUp, so one check
 * covers both paths.
 */
#pragma once

#include <QDate>
#include <map>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <vector>

#include "base/SqlQuote.h"
#include "filter/FilterEnvironment.h"
#include "suite/lookup/Lookup.h"
#include "suite/scheme/ProfileStore.h"

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace tsq::test {

// A scheme store held in memory that records what the dialogs hand it, for the dialog
// tests; the database store has its own tests. It follows the store's contract: doubled
// apostrophes are undone, a save replaces the scheme, the saved "chkNextChoose" marks it.
class MemoryProfile : public ProfileStore {
 public:
  struct Scheme {
    std::vector<PlanValue> values;
    int status = 0;
  };
  // Keyed by report id and unescaped plan name, so GetPlanList and FindChooseValue walk a report's
  // plans in name order.
  std::map<std::pair<int, QString>, Scheme> schemes;
  QStringList calls;      // "SaveProfile:<plan as passed>" ...
  bool failSave = false;  // SaveProfile throws before changing anything
  bool failList = false;  // GetPlanList throws

  // The call is logged before failList can throw, so a failing list still shows in calls.
  std::vector<PlanInfo> GetPlanList(const QString&, int rptId) override {
    calls << "GetPlanList";
    if (failList) throw std::runtime_error("list failed");
    std::vector<PlanInfo> list;
    for (const auto& [key, scheme] : schemes)
      if (key.first == rptId) list.push_back({key.second, scheme.status});
    return list;
  }
  // The plan arrives with doubled apostrophes and is unescaped before the lookup, so O''Brien
  // finds the scheme stored as O'Brien; an unknown plan gives an empty list.
  std::vector<PlanValue> GetPlanValue(const QString&, int rptId, const QString& plan) override {
    calls << "GetPlanValue:" + plan;
    auto it = schemes.find({rptId, SqlUnescape(plan)});
    return it == schemes.end() ? std::vector<PlanValue>{} : it->second.values;
  }
  void UpdateNextChooseValue(const QString&, int) override { calls << "UpdateNextChooseValue"; }
  void SaveProfile(const QString&, const QList<Dictionary>& rows) override {
    // rows.value(0) gives a default Dictionary for an empty list, so every save is logged, even an
    // empty or failing one, before anything changes.
    calls << "SaveProfile:" + rows.value(0).Value("Plan").toString();
    if (failSave) throw std::runtime_error("disk full");
    if (rows.isEmpty()) return;
    const int rptId = rows[0].Value("RptID").toInt();
    const QString plan = SqlUnescape(rows[0].Value("Plan").toString());
    Scheme scheme;
    for (const Dictionary& row : rows) {
      scheme.values.push_back({row.Value("Key").toString(), row.Value("Value")});
      // A later chkNextChoose row overrides an earlier one, and any value other than "1" clears
      // the mark.
      if (row.Value("Key") == "chkNextChoose") scheme.status = row.Value("Value") == "1" ? 1 : 0;
    }
    // A marked save clears the mark on every other scheme of the same report, which keeps at most
    // one marked scheme per report; an unmarked save leaves other marks alone.
    if (scheme.status == 1)
      for (auto& [key, other] : schemes)
        if (key.first == rptId) other.status = 0;
    // Assignment replaces the whole scheme, so keys missing from this save are dropped.
    schemes[{rptId, plan}] = scheme;
  }
  void DelPlan(const QString&, int rptId, const QString& plan) override {
    calls << "DelPlan:" + plan;
    schemes.erase({rptId, SqlUnescape(plan)});
  }
  // Returns the first marked plan in name order, or an empty string when none is marked.
  QString FindChooseValue(const QString&, int rptId) override {
    for (const auto& [key, scheme] : schemes)
      if (key.first == rptId && scheme.status == 1) return key.second;
    return QString();
  }
  void SaveRptFormat(const QString&, int, const QString&, const QString&) override {}
  QString LoadRptFormat(const QString&, int, const QString&) override { return QString(); }

  // Takes the plan already unescaped, as stored, and returns distinct markers for a missing scheme
  // or key so a mismatch reads clearly in a failure.
  QString value(int rptId, const QString& plan, const QString& key) const {
    auto it = schemes.find({rptId, plan});
    if (it == schemes.end()) return "<no scheme>";
    for (const auto& v : it->second.values)
      if (v.key == key) return v.value.toString();
    return "<no key>";
  }
};

// Records the look-ups the dialogs open and answers from a script.
class RecordingLookups : public LookupProvider, public GLView {
 public:
  struct Call {
    int classId;
    QString search;
    QString filter;
    Dictionary options;
  };
  std::vector<Call> calls;
  std::optional<BaseDataPick> answer;
  RecordsetPtr listAnswer;
  int refreshes = 0;

  void RefreshRights() override { ++refreshes; }
  std::shared_ptr<GLView> View() override {
    // The aliasing constructor with an empty owner gives a pointer to this object that owns
    // nothing, so the view lives exactly as long as the provider.
    return std::shared_ptr<GLView>(std::shared_ptr<GLView>{}, this);
  }
  std::shared_ptr<BaseList> NewBaseList() override;

  LookupAnswerPtr ItemLookUp(int classId, const QString& search, const QString& filter,
                             const Dictionary& options) override {
    // Each request is logged, then a new answer carries the scripted pick; an empty answer means
    // nothing was picked.
    calls.push_back({classId, search, filter, options});
    auto result = std::make_shared<LookupAnswer>();
    result->ReturnObject = answer;
    return result;
  }
  LookupAnswerPtr UnitLookup(int, const QString&) override { return record("Unit"); }
  LookupAnswerPtr SubMesLookup(int, const QString&) override { return record("SubMes"); }
  LookupAnswerPtr CurrencyLookup(const QString&) override { return record("Currency"); }
  LookupAnswerPtr SettTypeLookup(const QString&) override { return record("SettType"); }
  LookupAnswerPtr AccountLookup(const QString&) override { return record("Account"); }
  QStringList others;

 private:
  LookupAnswerPtr record(const QString& kind) {
    others << kind;
    return nullptr;
  }
};

class RecordingBaseList : public BaseList {
 public:
  explicit RecordingBaseList(RecordingLookups& owner) : owner_(owner) {}
  RecordsetPtr Show(int mode, int& classId) override {
    // mode is ignored; the show is logged with the list's KeyWord and Filter and empty options,
    // then the scripted record set is returned.
    owner_.calls.push_back({classId, KeyWord, Filter, {}});
    return owner_.listAnswer;
  }

 private:
  // Not owned: the RecordingLookups that created this list must outlive it.
  RecordingLookups& owner_;
};

inline std::shared_ptr<BaseList> RecordingLookups::NewBaseList() {
  return std::make_shared<RecordingBaseList>(*this);
}

// The dialogs' environment for one test: a memory store, a fixed start date, the debug
// switch off, and the recording look-ups.
class FilterFixture {
 public:
  // previousLookups_ is read before SetLookups replaces the provider. The lambdas read start and
  // debugLevel only when called, so start being set after env_ does no harm.
  explicit FilterFixture(QDate startDate = QDate(2020, 1, 1))
      : profile(std::make_shared<MemoryProfile>()),
        lookups(std::make_shared<RecordingLookups>()),
        previousLookups_(Lookups()),
        env_(FilterEnvironment{[] { return QStringLiteral("props"); }, [this] { return start; },
                               [this] { return debugLevel; },
                               [this] { return ProfileStorePtr(profile); }}),
        start(startDate) {
    SetLookups(lookups);
  }
  // Restores the provider that was current at construction; env_ is destroyed after this body
  // runs.
  ~FilterFixture() { SetLookups(previousLookups_); }

  std::shared_ptr<MemoryProfile> profile;
  std::shared_ptr<RecordingLookups> lookups;

 private:
  std::shared_ptr<LookupProvider> previousLookups_;
  ScopedFilterEnvironment env_;

 public:
  QDate start;
  long debugLevel = 0;
};

}  // namespace tsq::test
