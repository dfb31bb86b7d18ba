// Dialog templates of the extrapolation window.
#pragma once

#include "platform/core/resources.h"

namespace elvano::resources {

const platform::DialogTemplate& extrapolationResults();  // 3700 / 3800

}  // namespace elvano::resources
