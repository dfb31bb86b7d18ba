// A sample given as an instrument text export (".arw", ".csv", ...) rather
// than as a raw-data file: its trace is read through the instrument import
// and resampled as the signal windows resample a ".qzc"; its run parameters
// come from the ".set" beside it when there is one, then from the values
// given (which take precedence), then from the export's header (injection
// volume as loop volume, flow rate, concentration).
#pragma once

#include <optional>
#include <string>

#include "evaluation/core/evaluation.h"
#include "files/core/instrumentimport.h"

namespace elvano::evaluation {

struct RunParameterValues {
    std::optional<Real> flowRate;       // ml/min
    std::optional<Real> loopVolume;     // ul
    std::optional<Real> concentration;  // mg/ml
    std::optional<Real> detectorLag;    // ul
};

// The input of the source's trace.  mapping: the columns and units chosen
// over those the table suggests.  The light-scattering path needs a
// ".set" beside the source.  Throws files::InstrumentImportError,
// files::FileError, and EvaluationError naming the run parameters that are
// still missing.  A detector lag that nothing gives is taken as 0 (a note
// says so).
EvaluationInput inputFromInstrumentSource(const std::string& source, Detector detector,
                                          const files::MappingOverrides& mapping, const RunParameterValues& values,
                                          std::vector<std::string>* notes = nullptr);

}  // namespace elvano::evaluation
