// Dialog templates of the calibration window.
#pragma once

#include "resources.h"

namespace res {

// Controls of the transformation dialog: the Staudinger-Mark-Houwink
// constants of the standard and of the sample.
constexpr int TransformKStandard = 101;
constexpr int TransformAStandard = 102;
constexpr int TransformKSample = 103;
constexpr int TransformASample = 104;

const platform::DialogTemplate& transformationDialog();  // 502 / 602 "Transformation"

}  // namespace res
