// Dialog templates of the baseline models and the noise statistics: the
// options and progress dialogs of the statistics calculation, the model
// choice (as "Select Baseline Type" and as "Select Statistical Methods") and
// the result dialogs of the five noise tests.
#pragma once

#include "platform/core/resources.h"

namespace elvano::resources {

const platform::DialogTemplate& statisticsOptions();  // 119 / 219
// The significance level edit of the options (in percent) and the text
// beside the decisions of the test result dialogs that names it.
constexpr int SignificanceLevelEdit = 5570;
constexpr int SignificanceLevelText = 112;
const platform::DialogTemplate& workingDialog();             // 120 / 220
const platform::DialogTemplate& selectStatisticalMethods();  // 121 / 221
const platform::DialogTemplate& selectBaselineType();        // 131 / 231

// Result dialogs of the tests: 122 chi-square, 123 t-test, 124 F-test,
// 125 Kolmogorov-Smirnov, 126 drift of the baseline (German + 100).
const platform::DialogTemplate& noiseTestResults(int englishId);

// Control ids of the model choice: radio buttons and chi-squared texts of
// model m (1..5) on the left and the right side.
int leftModelRadio(int model);
int rightModelRadio(int model);
int leftChiText(int model);
int rightChiText(int model);

}  // namespace elvano::resources
