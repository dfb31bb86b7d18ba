// The light-scattering calibration line ".pka": one text line of numbers in
// scientific real text separated by one blank.  The evaluation library writes
// slope and intercept of ln M = slope * v + intercept (47 characters); the
// desmearing library replaces it with D, K and sigma (71 characters).
#pragma once

#include <span>
#include <string>
#include <vector>

#include "files/core/fileerror.h"
#include "types/svxtypes.h"

namespace elvano::files {

void writePeakLine(const std::string& path, std::span<const Real> values);
inline void writePeakLine(const std::string& path, std::initializer_list<Real> values)
{
    writePeakLine(path, std::span<const Real>(values.begin(), values.size()));
}

// The first `count` numbers of the first line, one character apart.  Throws
// FileError: Open; Format when the line does not hold them.
std::vector<Real> readPeakLine(const std::string& path, std::size_t count);

}  // namespace elvano::files
