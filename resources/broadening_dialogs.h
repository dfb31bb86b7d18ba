// Dialog template of the band-broadening correction: the results of the
// concentration evaluation with the averages corrected for the spreading of
// the column set beside the measured ones (3750 / 3850).  It carries every
// control of the results dialog 133 under the same numbers.
#pragma once

#include "resources.h"

namespace res {

constexpr int BroadeningResultsDialogId = 3750;
constexpr int CorrectedMn = 21;
constexpr int CorrectedMw = 22;
constexpr int CorrectedMz = 23;
constexpr int CorrectedMwMn = 24;
constexpr int CorrectedMzMw = 25;
constexpr int CorrectedSigma = 26;       // spreading at the peak, ml
constexpr int CorrectedAnalyticMn = 27;  // analytic correction, for comparison
constexpr int CorrectedAnalyticMw = 28;

const platform::DialogTemplate& broadeningResultsDialog();

}  // namespace res
