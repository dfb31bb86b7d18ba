// Dialog templates of the eluogram windows: the results of the
// concentration evaluation (133 / 233) and of the light-scattering
// evaluation (134 / 234), and the peak limits the user sets (136 / 236).
#pragma once

#include "platform/core/resources.h"

namespace elvano::resources {

constexpr int ResultInputFile = 1000;
constexpr int ResultCalibrationFile = 1001;
constexpr int ResultPeakStart = 1002;
constexpr int ResultPeakEnd = 1003;
constexpr int ResultMn = 11;
constexpr int ResultMw = 12;
constexpr int ResultMz = 13;
constexpr int ResultMwMn = 14;
constexpr int ResultMzMw = 15;
constexpr int ResultIntegral = 16;
constexpr int ResultLimitsUsed = 20;  // light scattering: which limits the averages were taken over
// The peak limits dialog of the eluogram windows.
constexpr int LimitsStart = 1004;
constexpr int LimitsEnd = 1005;
// Below the fields of the concentration results: the peak molar mass, the
// viscosity average and the calibration model of the evaluation.
constexpr int ResultMp = 17;
constexpr int ResultMv = 18;
constexpr int ResultModel = 19;

const platform::DialogTemplate& calibrationResultsDialog();  // 133 / 233
const platform::DialogTemplate& lallsResultsDialog();        // 134 / 234
const platform::DialogTemplate& peakLimitsDialog();          // 136 / 236

}  // namespace elvano::resources
