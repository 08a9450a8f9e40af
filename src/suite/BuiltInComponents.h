#pragma once

#include "suite/ComponentRegistry.h"

namespace tsq::builtin {

// Makers of our own implementations; the registry installs them on first use.
ComponentPtr MakeShareProps();
ComponentPtr MakeAppConnectionSource();
ComponentPtr MakeSecurityInfo();
ComponentPtr MakeSystemProfile();
ComponentPtr MakeItemInfo();
ComponentPtr MakeGLData();
ComponentPtr MakeStockData();
ComponentPtr MakeLog();
ComponentPtr MakeAssistant();
ComponentPtr MakeFrmResLoader();
ComponentPtr MakeGridFormatter();
ComponentPtr MakeDispBuilder();

}  // namespace tsq::builtin
