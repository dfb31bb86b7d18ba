#include "evaluation/core/trace.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "files/core/rawdatafile.h"
#include "signals/core/signaltrace.h"

namespace svx::eval {

Trace resample(const Real* t, const Real* y, long n)
{
    if (n < 2) throw std::runtime_error("the measurement holds fewer than two usable points");
    // The resampling of the signal windows, with this module's messages.
    signalwin::Trace r;
    try {
        r = signalwin::resample(t, y, static_cast<int>(std::min<long>(n, std::numeric_limits<int>::max())));
    } catch (const signalwin::TraceError& e) {
        switch (e.code()) {
        case signalwin::TraceError::TimesNotIncreasing:
            throw std::runtime_error("the times of the measurement do not increase (point " +
                                     std::to_string(e.count()) + ")");
        case signalwin::TraceError::TooManyPoints:
            throw svx::CapacityError("the resampled measurement would hold more than 5000 points");
        default:
            throw std::runtime_error(e.what());
        }
    }
    Trace out;
    out.time = std::move(r.times);
    out.signal = std::move(r.signal);
    out.n = r.n;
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

}  // namespace svx::eval
