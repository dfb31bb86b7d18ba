// The names of the calibration models as the user sees them (English and
// German), beside the names the files and the command line use: "linear",
// "poly2".."poly7", "spline".
#pragma once

#include <QString>
#include <string>
#include <vector>

namespace elvano::resources {

struct CalibrationModelName {
    const char* key;  // "linear", "poly2", ...
    const char* en;
    const char* de;
};

// The eight models in the order of the choices.
const std::vector<CalibrationModelName>& calibrationModelNames();

// The label of a model name in the language of the offset; the name itself
// for an unknown one.
QString calibrationModelText(const std::string& key, int languageOffset);

}  // namespace elvano::resources
