// The band-broadening correction in the results of a concentration
// evaluation: when a spreading of the column set is stored beside the
// calibration, the averages of the corrected eluogram are shown beside the
// measured ones and kept in the sample's ".bbx".
#pragma once

#include <QWidget>
#include <optional>

#include "evaluation/core/broadening.h"
#include "platform/ui/dialog.h"

namespace elvano::evaluation::ui {

// The correction of a concentration result, or nothing when no spreading
// is stored for its calibration (an earlier ".bbx" of the sample is then
// removed).  A failure is shown to the user and gives nothing.
std::optional<evaluation::BroadeningCorrection> resultsCorrection(QWidget* owner, const evaluation::EvaluationInput& in,
                                                                  const evaluation::EvaluationResult& r, int lang);

// Fills the corrected column of the results dialog 3750.
void showCorrected(platform::ui::Dialog& d, const evaluation::BroadeningCorrection& c);

}  // namespace elvano::evaluation::ui
