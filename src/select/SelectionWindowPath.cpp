/*
 * Runs the picking window modally for one request and hands back whether the user confirmed and
 * which rows were picked.
 */
#include "select/SelectionWindowPath.h"

#include <memory>

#include "base/Variant.h"
#include "entry/LoginContext.h"
#include "select/frmFilterBrowse.h"
#include "suite/prompt/WindowRunner.h"

namespace tsq {

WindowOutcome SelectionWindowPath::RunSelection(WindowRequest& request) {
  WindowOutcome outcome;
  // Set first, so a run refused by InitiData still comes back as waited, with no rows.
  outcome.waited = true;
  SetLastDisplayMode(request.sMode);
  frmFilterBrowse window;
  window.SetReturnData(request.returnData);
  window.SetQueryType(request.queryType);
  if (!window.InitiData(request.sMode, request.dict, request.filter)) return outcome;
  window.Load();
  Windows().RunModal(window);
  outcome.ok = ToBoolean(window.OK());
  outcome.returnRecordSet = window.ReturnRecordSet();
  return outcome;
}

void InstallSelectWindows() {
  // Only a path that is not already a SelectionWindowPath is replaced, so repeated calls keep one
  // instance.
  if (!std::dynamic_pointer_cast<SelectionWindowPath>(RegisteredSelectionPath()))
    SetSelectionPath(std::make_shared<SelectionWindowPath>());
}

}  // namespace tsq
