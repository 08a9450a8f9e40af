#pragma once

// Every caption and message of the filter windows passes through the component's text
// hook before it is shown.
#include "entry/Texts.h"
