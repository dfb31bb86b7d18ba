// Small generated measurements for the signal window tests.
#pragma once

#include <QString>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "files/core/rawdatafile.h"
#include "tests/support/testsupport.h"
#include "types/svxtypes.h"

namespace sigtest {

// r records from time t0 in steps dt; y(t) and z(t) in volts.
inline std::vector<SignalData> records(int r, long double t0, long double dt,
                                       const std::function<long double(long double)>& y,
                                       const std::function<long double(long double)>& z)
{
    std::vector<SignalData> out;
    for (int i = 0; i < r; ++i) {
        const long double t = t0 + i * dt;
        out.push_back(SignalData{Real(t), Real(y(t)), Real(z(t))});
    }
    return out;
}

// A chromatogram: a Gaussian peak at 15 min on a flat baseline (volts).
inline long double concPeak(long double t) { return 0.0123 + 0.2 * std::exp(-(t - 15) * (t - 15) / 2.0L); }
inline long double lallsPeak(long double t) { return 0.050 + 0.1 * std::exp(-(t - 14) * (t - 14) / 1.5L); }

// A sample of 30 min at 1/60 min.
inline std::vector<SignalData> sample() { return records(1801, 0.0L, 1.0L / 60, concPeak, lallsPeak); }

inline QString write(const svxtest::TempDir& dir, const std::string& name, const std::vector<SignalData>& recs)
{
    const std::string path = dir.file(name);
    elvano::files::writeRawData(path, recs);
    return QString::fromStdString(path);
}

// The independent count of the 0.05 min grid over used times x[0..n-1]:
// grid points x[0] + k 0.05 while the point before does not pass x[n-2].
inline int gridCount(long double first, long double secondLast)
{
    return int(std::floor((secondLast - first) / 0.05L + 1e-9L)) + 2;
}

}  // namespace sigtest
