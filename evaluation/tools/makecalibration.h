// elvano-eval --make-calibration: a calibration file from runs of narrow
// standards.
#pragma once

#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "evaluation/core/instrumentsample.h"
#include "evaluation/core/standardruns.h"

namespace elvano::evaluation {

struct MakeCalibrationOptions {
    std::string output;                         // the ".kal" to write
    PeakSearch search;                          // min
    std::optional<long double> flowRate;        // ml/min (else the .set beside the first run)
    std::optional<long double> detectorLag;     // ul (else that .set, else 0)
    std::map<std::string, long double> masses;  // run (path or file name) -> Mp
    std::vector<std::string> excluded;          // runs (path or file name) left out
    bool leaveOutDoubtful = false;
    elvano::files::MappingOverrides mapping;
};

// Reads the runs, finds the apexes, prints one CSV line per run
// (standard,file,Mp,apex time,apex volume,used,doubts) to out, the doubts to
// err, and writes the calibration file.  Returns the exit status (0, or 1
// with the reason on err; nothing is written then).
int makeCalibration(const MakeCalibrationOptions& options, const std::vector<std::string>& runs, std::ostream& out,
                    std::ostream& err);

}  // namespace elvano::evaluation
