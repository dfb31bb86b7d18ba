#include "signals/core/signaltrace.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "files/core/fileio.h"
#include "files/core/rawdatafile.h"
#include "libs/svxmath3/svxmath3.h"

namespace elvano::signals {

namespace {

// Truncation towards zero of a real to an integer.
long trunc(long double v) { return static_cast<long>(std::trunc(v)); }

// Rounding to the nearest integer, ties to even (the default rounding).
long roundEven(long double v) { return static_cast<long>(std::nearbyint(v)); }

// A value in millivolts.  A volt value that is a whole number of
// millivolts is rarely exact in a Real (0.05 V is stored a little below);
// a product within a few units of the Real's precision of a whole number is
// taken as that number, so that 50.0 mV stays 50 and is not truncated to 49.
long double millivolts(Real volts)
{
    const long double mv = volts.value() * 1000.0L;
    const long double whole = std::nearbyint(mv);
    const long double tolerance = 16.0L * 1.8189894035458565e-12L * std::max(1.0L, std::fabs(mv));
    return std::fabs(mv - whole) <= tolerance ? whole : mv;
}

Integer toInteger(long v, const char* what)
{
    if (v < -32768 || v > 32767)
        throw TraceError(TraceError::SignalOutOfRange, v,
                         std::string(what) + " of " + std::to_string(v) + " does not fit the range of a signal window");
    return static_cast<Integer>(v);
}

void checkIncreasing(const Real* t, int n)
{
    for (int i = 1; i < n; ++i)
        if (!(t[i].value() > t[i - 1].value()))
            throw TraceError(TraceError::TimesNotIncreasing, i + 1,
                             "the time of point " + std::to_string(i + 1) + " does not follow the time before it");
}

// A natural spline through n points of two Mess arrays.
class Spline {
public:
    Spline(const Real* x, const Real* y, int n) : n_(static_cast<Integer>(n))
    {
        svx::checkCount("spline points", n);
        for (int i = 0; i < n; ++i) {
            (*x_)[i + 1] = x[i];
            (*y_)[i + 1] = y[i];
        }
        PMess px = x_->first(), py = y_->first(), p2 = y2_->first();
        SPLINE(&px, &py, n_, Real(1.0E30L), Real(1.0E30L), &p2);
        fail();
    }
    Real at(Real t) const
    {
        PMess px = x_->first(), py = y_->first(), p2 = y2_->first();
        const Real v = SPLINEVALUE(&px, &py, &p2, n_, t);
        fail();
        return v;
    }

private:
    static void fail()
    {
        if (SVXMATH3_LASTERROR() != 0)
            throw TraceError(TraceError::SplineFailed, SVXMATH3_LASTERROR(), SVXMATH3_LASTERRORTEXT());
    }
    Integer n_;
    std::unique_ptr<Mess> x_ = std::make_unique<Mess>();
    std::unique_ptr<Mess> y_ = std::make_unique<Mess>();
    std::unique_ptr<Mess> y2_ = std::make_unique<Mess>();
};

}  // namespace

Real signalColumn(const SignalData& r, SignalKind kind) { return kind == SignalKind::Concentration ? r.y : r.z; }

std::vector<SignalData> readUsedRecords(const std::string& path)
{
    std::vector<SignalData> records;
    try {
        records = files::readRawData(path, MaxRawRecords);
    } catch (const files::FileError& e) {
        if (e.kind() != files::FileErrorKind::Capacity) throw;
        std::error_code ec;
        const auto size = std::filesystem::file_size(files::resolveExisting(path), ec);
        const long count = ec ? 0 : static_cast<long>(size / sizeof(SignalData));
        throw TraceError(TraceError::TooManyRecords, count,
                         "the file holds " + std::to_string(count) + " records; at most " +
                             std::to_string(MaxRawRecords) + " can be loaded");
    }
    // The last record of the file is never used.
    if (!records.empty()) records.pop_back();
    return records;
}

Trace resample(const Real* times, const Real* values, int n, const Progress& progress)
{
    Trace out;
    svx::checkCount("points to resample", n);
    if (n < 2) {
        for (int i = 0; i < n; ++i) {
            (*out.times)[i + 1] = times[i];
            (*out.signal)[i + 1] = values[i];
        }
        out.n = static_cast<Integer>(n);
        if (progress) progress(n);
        return out;
    }
    checkIncreasing(times, n);
    // The spline is read straight from the caller's arrays (SPLINE and
    // SPLINEVALUE only read x and y); its second derivatives are solved the
    // first time a grid point falls between two raw points.  At a raw point
    // x[j] the cubic of its interval has the weights A = R((x[j+1] - x)/h) = 1
    // and B = 0 exactly when h = x[j+1] - x[j] is itself a Real, so its value
    // there, A y[j] + B y[j+1] + ((A^3 - A) y2[j] + (B^3 - B) y2[j+1]) h^2/6,
    // is y[j] whatever the second derivatives are (at the last point A = 0
    // and B = 1).  A zero value is left to the spline, which gives the plain
    // zero whatever bits the raw zero has.  A run sampled on the grid thus
    // needs no spline.
    std::vector<Real> secondDerivatives;
    auto splineFailed = [] {
        throw TraceError(TraceError::SplineFailed, SVXMATH3_LASTERROR(), SVXMATH3_LASTERRORTEXT());
    };
    // The grid increases, so the interval of each grid point is found by
    // walking on from the last one: lo is the last raw point not above the
    // grid time (0 before the first, n - 2 from the second last on), which
    // is the interval SPLINEVALUE's bisection picks.  SPLINEVALUE is then
    // given that interval alone, two points, and computes the same value.
    int lo = 0;
    const long double e = times[n - 2].value();  // the second last time
    Real t = Real(times[0].value() - GridStep);
    int count = 0;
    while (e >= t.value()) {
        t = Real(t.value() + GridStep);
        if (count == MessCapacity)
            throw TraceError(TraceError::TooManyPoints, count + 1,
                             "resampled at 0.05 min the signal takes more than " + std::to_string(MessCapacity) +
                                 " points");
        ++count;
        (*out.times)[count] = t;
        const double tv = t.asDouble();
        while (lo < n - 2 && times[lo + 1].asDouble() <= tv) ++lo;
        // The raw point at the grid time, if there is one.
        const int j = times[lo].asDouble() == tv ? lo : times[lo + 1].asDouble() == tv ? lo + 1 : -1;
        if (j >= 0 && values[j].asDouble() != 0) {
            const long double h = times[lo + 1].value() - times[lo].value();
            if (svx::roundToReal(h) == h) {
                (*out.signal)[count] = values[j];
                if (progress) progress(count);
                continue;
            }
        }
        if (secondDerivatives.empty()) {
            secondDerivatives.resize(static_cast<std::size_t>(n));
            PMess px = const_cast<Real*>(times), py = const_cast<Real*>(values), p2 = secondDerivatives.data();
            SPLINE(&px, &py, static_cast<Integer>(n), Real(1.0E30L), Real(1.0E30L), &p2);
            if (SVXMATH3_LASTERROR() != 0) splineFailed();
        }
        PMess px = const_cast<Real*>(times + lo), py = const_cast<Real*>(values + lo),
              p2 = secondDerivatives.data() + lo;
        (*out.signal)[count] = SPLINEVALUE(&px, &py, &p2, 2, t);
        if (SVXMATH3_LASTERROR() != 0) splineFailed();
        if (progress) progress(count);
    }
    out.n = static_cast<Integer>(count);
    return out;
}

Trace loadTrace(const std::string& path, SignalKind kind, const Progress& progress)
{
    const std::vector<SignalData> records = readUsedRecords(path);
    std::vector<Real> t(records.size()), v(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        t[i] = records[i].x;
        v[i] = signalColumn(records[i], kind);
    }
    return resample(t.data(), v.data(), static_cast<int>(records.size()), progress);
}

Real lowerToMultipleOf5(Real minimum)
{
    for (int k = 0; k <= 4; ++k) {
        const long m = trunc(millivolts(minimum) - k);
        if (m % 5 == 0) minimum = Real(static_cast<long double>(m) / 1000.0L);
    }
    return minimum;
}

SignalScale scaleFor(const Real* times, const Real* signal, int n, int wideThreshold)
{
    SignalScale s;
    if (n <= 0) return s;
    const long origin = trunc(times[0].value());
    s.timeOrigin = toInteger(origin, "a time origin in min");
    s.timeExtent = toInteger(trunc(times[n - 1].value() - origin), "a time extent in min");
    long double lo = signal[0].value(), hi = lo;
    for (int i = 1; i < n; ++i) {
        lo = std::min(lo, signal[i].value());
        hi = std::max(hi, signal[i].value());
    }
    s.minimum = lowerToMultipleOf5(Real(lo));
    s.maximum = Real(hi);
    const long double mvMin = millivolts(s.minimum);
    s.base = toInteger(roundEven(mvMin), "a signal minimum in mV");
    s.span = toInteger(roundEven(std::trunc(millivolts(s.maximum)) - mvMin), "a signal span in mV");
    s.yOrigin = toInteger(trunc(mvMin), "a signal minimum in mV");
    s.yStep = s.span > wideThreshold ? 250 : 20;
    return s;
}

Real chartX(const SignalScale& s, Real t) { return Real(t.value() - s.timeOrigin); }

Real chartY(const SignalScale& s, Real value) { return Real((value.value() - s.minimum.value()) * 1000.0L); }

long saveTrace(const std::string& source, const std::string& target, const Real* times, const Real* signal, int n,
               SignalKind kind, const Progress& progress)
{
    const std::vector<SignalData> records = readUsedRecords(source);
    const int nf = static_cast<int>(records.size());
    if (nf < 2 || n < 2)
        throw TraceError(TraceError::TooFewRecords, nf < 2 ? nf : n,
                         "at least two points are needed to write a signal back onto the file's time grid");
    std::vector<Real> x(records.size()), other(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        x[i] = records[i].x;
        other[i] =
            signalColumn(records[i], kind == SignalKind::Concentration ? SignalKind::Lalls : SignalKind::Concentration);
    }
    checkIncreasing(x.data(), nf);
    checkIncreasing(times, n);
    const Spline window(times, signal, n);
    const Spline file(x.data(), other.data(), nf);
    const Real dt = Real(std::fabs(x[1].value() - x[0].value()));
    const Real last = x[std::size_t(nf - 1)];
    std::vector<SignalData> out;
    Real t = Real(x[0].value() - dt.value());
    while (last.value() >= t.value()) {
        t = Real(t.value() + dt.value());
        if (out.size() == MaxRawRecords)
            throw TraceError(TraceError::TooManyPoints, long(out.size()) + 1,
                             "the file's time grid would take more than " + std::to_string(MaxRawRecords) + " records");
        SignalData r;
        r.x = t;
        const Real mine = window.at(t), theirs = file.at(t);
        r.y = kind == SignalKind::Concentration ? mine : theirs;
        r.z = kind == SignalKind::Concentration ? theirs : mine;
        out.push_back(r);
        if (progress) progress(static_cast<int>(out.size()));
    }
    files::writeRawData(target, out);
    return static_cast<long>(out.size());
}

Region regionPoints(const Real* times, const Real* values, int n, Real from, Real to)
{
    Region r;
    for (int i = 0; i < n; ++i) {
        const long double t = times[i].value();
        if (from.value() <= t && t <= to.value()) {
            r.times.push_back(times[i]);
            r.values.push_back(values[i]);
        }
    }
    return r;
}

}  // namespace elvano::signals

namespace elvano::signals {

std::string keptOriginalPath(const std::string& rawPath)
{
    const std::filesystem::path p(rawPath);
    return (p.parent_path() / (p.stem().string() + ".orig.qzc")).string();
}

bool keepOriginal(const std::string& rawPath)
{
    const std::string kept = keptOriginalPath(rawPath);
    std::error_code ec;
    if (std::filesystem::exists(kept, ec) || !std::filesystem::exists(rawPath, ec)) return false;
    // A measurement is at most a few megabytes; the limit only guards
    // against reading a device or a wrong file whole.
    const std::vector<std::uint8_t> bytes = files::readWholeFile(rawPath, std::size_t(1) << 30);
    files::writeFileAtomically(kept, bytes.data(), bytes.size());
    return true;
}

}  // namespace elvano::signals
