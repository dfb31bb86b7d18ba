// The sibling files the evaluation library reads and writes, on top of the
// shared readers and writers of the measurement file family.  Every failure
// is thrown as an error that carries its svxabi.h code and names the file.
#pragma once

#include <string>
#include <vector>

#include "types/svxtypes.h"

namespace svx::signa {

// Records a staged file of this library may hold: its buffer has room for
// 1000 records.
constexpr long kRecordBuffer = 1000;

// The path of the member with `extension` (".qzx", ".set", ...) of the sample
// that `path` belongs to; the whole name of the sample is kept.
std::string sibling(const std::string& path, const char* extension);

// A file name passed across the C boundary: must not be null or empty.
std::string fileArgument(const char* name, const char* role);

// Two-column record files (".qzx" EV records, ".qzy" Lalls records).  The
// reader refuses a file of more than kRecordBuffer records, a file that ends
// inside a record and a missing file.
std::vector<EV> readEvFile(const std::string& path);
std::vector<Lalls> readLallsFile(const std::string& path);
void writeEvFile(const std::string& path, const std::vector<EV>& records);
void writeLallsFile(const std::string& path, const std::vector<Lalls>& records);
void writeSignalFile(const std::string& path, const std::vector<SignalData>& records);
// The light-scattering line: slope and intercept in the scientific real
// text, one blank apart, one line.
void writeLineFile(const std::string& path, Real slope, Real intercept);

// The points of a calibration file in file order (volume, lg M).
struct CalibrationPoints {
    std::vector<Real> volume;
    std::vector<Real> lgMass;
};
CalibrationPoints readCalibration(const std::string& path);

// The detector settings of a run, from its settings file.
struct DetectorSettings {
    Real g0;        // line 3, mV
    Real att;       // line 4, attenuation constant
    Real refIndex;  // line 6, refractive index of the solvent
    Real dndc;      // line 7, ml/g
    Real a2;        // line 8, second virial coefficient
    Real angle;     // line 11, degrees
    Real sigmaL;    // line 12, 1 / (sigma' L')
};
DetectorSettings readDetectorSettings(const std::string& path);

}  // namespace svx::signa
