#pragma once

#include <functional>
#include <optional>

#include "base/Dictionary.h"

class QWidget;

namespace tsq {

// Opens a report's filter dialog again from its result window: given the query type and the
// window's condition set, answers the confirmed new condition set, or nothing when the user
// cancelled. The filter dialogs install it; until then the window's Filter tool is disabled.
using FilterDialogRunner = std::function<std::optional<Dictionary>(
    int queryType, const Dictionary& current, QWidget* parent)>;
void SetFilterDialogRunner(FilterDialogRunner runner);
// The runner installed last (empty before the filter dialogs install theirs).
const FilterDialogRunner& InstalledFilterDialogRunner();

}  // namespace tsq
