// The question a window asks when edited values come back from a zoom
// window: dialog 116 / 216 "Changes - Options" with the buttons Yes (6) and
// No (7).  It is one of the curve commands' templates.
#pragma once

#include "smoothing_dialogs.h"
