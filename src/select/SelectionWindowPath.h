#pragma once

#include "entry/ReportPath.h"

namespace tsq {

// The picking path of Show and ShowAvail with a display mode of 2 or more: the picking
// window, prepared from the host's dictionary and filter, shown modally; its OK and picked
// rows go back to the face. Host values that were refused open no window: the run ends
// with OK False and no rows, so the host never takes an earlier pick for this one.
class SelectionWindowPath : public SelectionPath {
 public:
  WindowOutcome RunSelection(WindowRequest& request) override;
};

// Registers the picking path with the public entry unless it is registered already. The
// program and the component library call it at start-up.
void InstallSelectWindows();

}  // namespace tsq
