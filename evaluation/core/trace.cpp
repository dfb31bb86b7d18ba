#include "evaluation/core/trace.h"

#include <stdexcept>

#include "files/core/rawdatafile.h"
#include "libs/svxmath3/svxmath3.h"

namespace elvano::evaluation {

Trace resample(const Real* t, const Real* y, long n)
{
    if (n < 2) throw std::runtime_error("the measurement holds fewer than two usable points");
    for (long i = 1; i < n; ++i)
        if (!(t[i].value() > t[i - 1].value()))
            throw std::runtime_error("the times of the measurement do not increase (point " + std::to_string(i + 1) +
                                     ")");
    auto x = std::make_unique<Mess>();
    auto v = std::make_unique<Mess>();
    auto y2 = std::make_unique<Mess>();
    for (long i = 1; i <= n; ++i) {
        (*x)[i] = t[i - 1];
        (*v)[i] = y[i - 1];
    }
    PMess px = x->first(), pv = v->first(), py2 = y2->first();
    // The spline is solved only when a grid point falls between two raw
    // points.  At a raw point x[j] the cubic of its interval has the weights
    // A = (x[j+1] - x)/h = 1 and B = 0 exactly (h, the difference of two
    // Reals, is itself a Real), so its value there is y[j] whatever the
    // second derivatives are (at the last point A = 0 and B = 1).  A zero
    // value is left to the spline: there the sign of the sum can differ.
    bool solved = false;
    auto solve = [&] {
        SPLINE(&px, &pv, static_cast<int16_t>(n), Real(1e30L), Real(1e30L), &py2);
        if (SVXMATH3_LASTERROR() != 0) throw std::runtime_error(SVXMATH3_LASTERRORTEXT());
        solved = true;
    };
    const Mess& X = *x;
    const Mess& Y = *v;
    auto knotValue = [&](long& j, long double tv, Real& value) {
        while (j < n && X[j].value() < tv) ++j;
        if (X[j].value() != tv || Y[j].value() == 0) return false;
        const long lo = j < n ? j : n - 1;
        const long double d = X[lo + 1].value() - X[lo].value();
        if (Real(d).value() != d) return false;
        value = Y[j];
        return true;
    };

    Trace out;
    const long double e = t[n - 2].value();
    Real tt = Real(t[0].value() - ResampleStep);
    long k = 0;
    long j = 1;
    while (e >= tt.value()) {
        tt = Real(tt.value() + ResampleStep);
        if (k == MessCapacity)
            throw svx::CapacityError("the resampled measurement would hold more than 5000 points");
        ++k;
        (*out.time)[k] = tt;
        Real value;
        if (!solved && knotValue(j, tt.value(), value)) {
            (*out.signal)[k] = value;
            continue;
        }
        if (!solved) solve();
        (*out.signal)[k] = SPLINEVALUE(&px, &pv, &py2, static_cast<int16_t>(n), tt);
        if (SVXMATH3_LASTERROR() != 0) throw std::runtime_error(SVXMATH3_LASTERRORTEXT());
    }
    out.n = static_cast<Integer>(k);
    return out;
}

Trace loadTrace(const std::string& rawDataFile, Detector detector)
{
    return traceFromRecords(files::readRawData(rawDataFile, RawRecordCapacity), detector);
}

Trace traceFromRecords(const std::vector<SignalData>& records, Detector detector)
{
    if (records.size() < 3) throw std::runtime_error("the measurement holds fewer than three records");
    // The last record of the file is not used.
    const long n = static_cast<long>(records.size()) - 1;
    std::vector<Real> t(n), y(n);
    for (long i = 0; i < n; ++i) {
        t[i] = records[i].x;
        y[i] = detector == Detector::Concentration ? records[i].y : records[i].z;
    }
    return resample(t.data(), y.data(), n);
}

}  // namespace elvano::evaluation
