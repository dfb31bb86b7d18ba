// Run settings ".set": a text file supplied with the measurement (never
// written by ELVANO).  Its data lines hold a number, one separator character
// and a number; lines 1, 2, 5 and 10 are not used.
//
//   line  first number                  second number
//   3                                   G0 in mV
//   4                                   attenuation constant
//   6     flow rate in ml/min           refractive index of the solvent
//   7     loop volume in ul             dn/dc in ml/g
//   8     sample concentration mg/ml    A2 value
//   9                                   detector lag in ul
//   11                                  scattering angle in degrees
//   12                                  1 / (sigma' L')
#pragma once

#include <string>

#include "files/core/fileerror.h"
#include "types/svxtypes.h"

namespace elvano::files {

// What the concentration signal needs: the first numbers of lines 6 to 8 and
// the second number of line 9 (a file of at least nine lines).
struct ConcentrationSettings {
    Real flowRate;       // ml/min
    Real loopVolume;     // ul
    Real concentration;  // mg/ml
    Real detectorLag;    // ul
};

// What the light-scattering evaluation needs: the second numbers of lines 3,
// 4, 6, 7, 8, 11 and 12 (a file of at least twelve lines).
struct DetectorSettings {
    Real G0;               // mV
    Real attenuation;      // attenuation constant
    Real refractiveIndex;  // of the solvent
    Real dndc;             // ml/g
    Real A2;               // second virial coefficient
    Real angle;            // scattering angle in degrees
    Real sigmaL;           // 1 / (sigma' L')
};

// Both sets.
struct RunSettings {
    ConcentrationSettings conc;
    DetectorSettings detector;
};

// Throw FileError: Open for a missing file; Format for a file with fewer
// lines than needed or a used line that does not hold its numbers (the
// message names the line).  Lines not listed for a read are not looked at.
ConcentrationSettings readConcentrationSettings(const std::string& path);
DetectorSettings readDetectorSettings(const std::string& path);
RunSettings readRunSettings(const std::string& path);

}  // namespace elvano::files
