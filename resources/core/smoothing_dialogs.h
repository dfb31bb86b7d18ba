// Dialog templates of the curve commands of the data windows: the grade of
// the FFT smoothing, the results of the Gaussian fit and the question whether
// data changed in a zoom window are taken over.
#pragma once

#include "platform/core/resources.h"

namespace elvano::resources {

// Controls of the smoothing dialog.
constexpr int SmoothGradeScroll = 1020;  // scroll bar, range 0..100
constexpr int SmoothGradeText = 900;     // text: the grade shown

// Texts of the Gaussian results dialog.
constexpr int GaussMedian = 1001;
constexpr int GaussWidth = 1002;
constexpr int GaussArea = 1003;

const platform::DialogTemplate& fftSmoothingDialog();    // 112 / 212 "Smoothing with FFT"
const platform::DialogTemplate& gaussResultsDialog();    // 114 / 214 "Results..." (Yes 6, No 7)
const platform::DialogTemplate& changesOptionsDialog();  // 116 / 216 "Changes - Options" (Yes 6, No 7)

}  // namespace elvano::resources
