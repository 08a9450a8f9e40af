#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "base/Dictionary.h"
#include "db/Recordset.h"

namespace tsq {

// The row a base-data look-up hands back (the suite's ReturnObject).
struct BaseDataPick {
  int itemId = 0;
  QString Number;
  QString Name;
  QString FShortNumber;
};

// The look-up's answer object; ReturnObject is empty when the user picked nothing.
struct LookupAnswer {
  std::optional<BaseDataPick> ReturnObject;
};
using LookupAnswerPtr = std::shared_ptr<LookupAnswer>;

// The suite's base-data look-up (TarnEBCGLView.GLView). Arguments follow the suite's call:
// class type (4 materials, 5 stocks, ...), search text, filter text (an SQL condition on
// the class's table, already quoted by the caller) and the options dictionary
// ("BeShortNumber", "GetDataType", "Search", "Refresh"). Throws on failure (for instance
// when the user may not see that class).
class GLView {
 public:
  virtual ~GLView() = default;
  virtual LookupAnswerPtr ItemLookUp(int classId, const QString& search, const QString& filter,
                                     const Dictionary& options) = 0;
  virtual LookupAnswerPtr UnitLookup(int unitGroup, const QString& search) = 0;
  virtual LookupAnswerPtr SubMesLookup(int classId, const QString& search) = 0;
  virtual LookupAnswerPtr CurrencyLookup(const QString& search) = 0;
  virtual LookupAnswerPtr SettTypeLookup(const QString& search) = 0;
  virtual LookupAnswerPtr AccountLookup(const QString& search) = 0;
};

// The suite's list picker (TarnBaseList.BaseList): a key word, a filter condition, and
// Show(0, class) answering the picked rows (class 18: batch numbers, field "FBatchNo"), or
// nullptr when nothing was picked.
class BaseList {
 public:
  virtual ~BaseList() = default;
  QString KeyWord;
  QString Filter;
  virtual RecordsetPtr Show(int mode, int& classId) = 0;
};

// The rights object's Refresh (TarnEBCGLView.GLData) and the creation of look-ups, in one
// place so that the program installs the database-backed windows and tests a recorder.
class LookupProvider {
 public:
  virtual ~LookupProvider() = default;
  virtual void RefreshRights() = 0;
  virtual std::shared_ptr<GLView> View() = 0;  // created once per process by the caller
  virtual std::shared_ptr<BaseList> NewBaseList() = 0;
};

// nullptr until the program installs one; callers then report look-ups as unavailable.
std::shared_ptr<LookupProvider> Lookups();
void SetLookups(std::shared_ptr<LookupProvider> provider);

}  // namespace tsq
