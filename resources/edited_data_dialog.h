// The question a window asks when edited values come back from a zoom
// window: dialog 116 / 216 "Changes - Options" with the buttons Yes (6) and
// No (7).
#pragma once

#include "resources.h"

namespace res {

const platform::DialogTemplate& changesOptionsDialog();  // 116 / 216

}  // namespace res
