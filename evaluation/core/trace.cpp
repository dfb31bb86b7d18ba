#include "evaluation/core/trace.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "files/core/rawdatafile.h"
#include "signals/core/signaltrace.h"

namespace elvano::evaluation {

Trace resample(const Real* t, const Real* y, long n)
{
    if (n < 2) throw std::runtime_error("the measurement holds fewer than two usable points");
    // The resampling of the signal windows, with this module's messages.
    // The arrays are taken over as they are (the aggregate initialisation
    // allocates no others).
    try {
        signals::Trace r =
            signals::resample(t, y, static_cast<int>(std::min<long>(n, std::numeric_limits<int>::max())));
        return Trace{std::move(r.times), std::move(r.signal), r.n};
    } catch (const signals::TraceError& e) {
        switch (e.code()) {
        case signals::TraceError::TimesNotIncreasing:
            throw std::runtime_error("the times of the measurement do not increase (point " +
                                     std::to_string(e.count()) + ")");
        case signals::TraceError::TooManyPoints:
            throw svx::CapacityError("the resampled measurement would hold more than 5000 points");
        default: throw std::runtime_error(e.what());
        }
    }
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
