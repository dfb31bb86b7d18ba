// Dialog templates of the frame: the information box shown at start, the
// About box and the calibration values dialog.
#pragma once

#include "platform/core/resources.h"

namespace elvano::resources {

const platform::DialogTemplate& infoBox();            // 1
const platform::DialogTemplate& aboutBox();           // 104 / 204
const platform::DialogTemplate& calibrationValues();  // 1001 / 1101

}  // namespace elvano::resources
