// The dialog of FFT smoothing, shared by every window that smooths a curve:
// the grade of smoothing 0..100 on a scroll bar, shown in a text.
#pragma once

#include "resources.h"

namespace res {

constexpr int SmoothingScroll = 1020;  // scroll bar, range 0..100
constexpr int SmoothingGrade = 900;    // text: the current grade

const platform::DialogTemplate& smoothingDialog();  // 112 / 212 "Smoothing with FFT"

}  // namespace res
