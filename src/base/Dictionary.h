#pragma once

// The dictionary is part of the component's public interface (hosts pass and receive it),
// so its one declaration lives with the public headers.
#include "TarnStockQuery/Dictionary.h"
