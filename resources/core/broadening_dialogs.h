// Dialog template of the band-broadening correction: the results of the
// concentration evaluation with the averages corrected for the spreading of
// the column set beside the measured ones (3750 / 3850).  It carries every
// control of the results dialog 133 under the same numbers.
#pragma once

#include "platform/core/resources.h"

namespace elvano::resources {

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

// The spreading of the column set of a calibration (3760 / 3860): typed, or
// measured from runs of narrow standards of a stated dispersity.
constexpr int ColumnSpreadingDialogId = 3760;
constexpr int SpreadingSigma0 = 41;      // ml
constexpr int SpreadingSlope = 42;       // ml per ml
constexpr int SpreadingV0 = 43;          // ml
constexpr int SpreadingDispersity = 44;  // Mw/Mn of the standards
constexpr int SpreadingStandards = 45;   // list of the standards' runs
constexpr int SpreadingAddStandard = 46;
constexpr int SpreadingLine = 47;  // check: a straight line in v
constexpr int SpreadingMeasure = 48;
const platform::DialogTemplate& columnSpreadingDialog();

// The command of the calibration window that opens it.
constexpr int CmColumnSpreading = 2510;  // = number(Command::ColumnSpreading), checked in the register

}  // namespace elvano::resources
