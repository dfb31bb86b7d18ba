/*
 * Corrects the averages of a concentration evaluation for peak spreading in the columns, and keeps
 * the spreading and the results in companion files. The spreading is measured from narrow
 * standards by spreadingFromStandards or read back by readSpreading, and travels as three numbers:
 * sigma0, slope and v0. correctBroadening hands the net heights, the trace noise and these numbers
 * to the deconvolution, runs the corrected heights through the calibration and adds an analytic
 * correction for comparison. Library failures are read from a last-error state and thrown as
 * EvaluationError, so the check belongs directly behind the call it covers.
 */
#include "evaluation/core/broadening.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "evaluation/core/curveevaluation.h"
#include "files/core/evfile.h"
#include "files/core/family.h"
#include "files/core/keyvalue.h"
#include "files/core/textfile.h"
#include "libs/svxbroad/svxbroad.h"
#include "libs/svxcalib/svxcalib.h"
#include "libs/svxsigna/svxsigna.h"
#include "types/scitext.h"

namespace elvano::evaluation {

namespace fs = std::filesystem;

namespace {

// Ten significant digits without trailing zeros: 0.05 becomes "0.05" and 1/3 becomes
// "0.3333333333". A value read back from a companion is therefore rounded to that precision.
std::string number(long double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.10Lg", v);
    return buf;
}

void checkBroad(resources::Msg step)
{
    if (SVXBROAD_LASTERROR() == 0) return;
    throw EvaluationError(resources::Msg::BroadLibraryFailed,
                          {resources::MessageArg::word(step), std::string(SVXBROAD_LASTERRORTEXT())});
}

std::string kalx(const std::string& calibrationFile)
{
    return files::existingCompanion(calibrationFile, files::ext::CalibrationExtras);
}

// The net heights of the peak region.
std::vector<double> netHeights(const EvaluationResult& r)
{
    std::vector<double> h(r.v.size());
    for (std::size_t i = 0; i < h.size(); ++i) h[i] = static_cast<double>(r.y[i].value() - r.b[i].value());
    return h;
}

std::vector<double> volumes(const EvaluationResult& r)
{
    std::vector<double> v(r.v.size());
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<double>(r.v[i].value());
    return v;
}

}  // namespace

// The line may cross zero inside the volume range, hence the floor: with sigma0 = 0.1, slope =
// -0.02 and v0 = 20, volume 22 gives 0.06, while volume 30 would give -0.1 and returns 0.
long double Spreading::at(long double v) const { return std::max<long double>(0, sigma0 + slope * (v - v0)); }

std::optional<Spreading> readSpreading(const std::string& calibrationFile)
{
    const files::KeyValues kv = files::readKeyValues(kalx(calibrationFile));
    // spreading.sigma0 alone decides whether a spreading is stored. Without it the other keys are
    // not looked at; with it a missing slope or v0 counts as 0, which leaves a constant spreading.
    const auto sigma0 = kv.find("spreading.sigma0");
    if (sigma0 == kv.end()) return std::nullopt;
    auto value = [&](const char* key, long double fallback) {
        const auto it = kv.find(key);
        if (it == kv.end()) return fallback;
        // Infinity and NaN are refused here as well as text that is no number. A NaN would
        // otherwise slip through the sign test on sigma0 below, since every comparison with it is
        // false.
        long double x = 0;
        if (!svx::parseNumber(it->second, x) || !std::isfinite(x))
            throw EvaluationError(resources::Msg::BroadSpreadingNotNumber,
                                  {std::string(key), it->second, calibrationFile});
        return x;
    };
    Spreading s;
    s.sigma0 = value("spreading.sigma0", 0);
    s.slope = value("spreading.slope", 0);
    s.v0 = value("spreading.v0", 0);
    // Only sigma0 has to be non-negative. A negative slope is a legal falling line, and
    // Spreading::at cuts it off at 0.
    if (s.sigma0 < 0) throw EvaluationError(resources::Msg::BroadSpreadingNegative, {calibrationFile});
    return s;
}

void writeSpreading(const std::string& calibrationFile, const Spreading& s, const std::string& source)
{
    // The three numbers and their source go out in one update, so that an earlier slope or v0 is
    // replaced together with sigma0 and not mixed with the new line.
    files::updateKeyValues(kalx(calibrationFile), {{"spreading.sigma0", number(s.sigma0)},
                                                   {"spreading.slope", number(s.slope)},
                                                   {"spreading.v0", number(s.v0)},
                                                   {"spreading.source", source}});
}

long double calibrationLnSlope(const std::string& calibrationFile, long double v, const std::string& model)
{
    if (model != LinearModel) {
        const int16_t code = SVXCALIB_MODEL_CODE(model.c_str());
        // An unknown model name gives code 0 and skips the fit, so a bad name and a failed fit
        // both arrive at the null test below with the library's error text.
        SvxCalibModel* m = code ? SVXCALIB_FIT_FILE(calibrationFile.c_str(), code) : nullptr;
        if (!m)
            throw EvaluationError(resources::Msg::BroadCalibrationUnreadable, {std::string(SVXCALIB_LASTERRORTEXT())});
        // SVXCALIB_SLOPE works on arrays; a single volume is passed as an array of length 1. The
        // model is released before the return, and nothing between the fit and the release throws.
        const double at = static_cast<double>(v);
        double slope = 0;
        SVXCALIB_SLOPE(m, &at, &slope, 1);
        SVXCALIB_FREE(m);
        return static_cast<long double>(slope) * 2.302585L;  // d ln M / dv = ln 10 * d lg M / dv
    }
    // The straight line ln M = D - K v of the calibration path.
    Real D, K;
    UNIVERSAL_CALIBRATION(&D, &K, calibrationFile.c_str());
    if (SVXSIGNA_LASTERROR() != 0)
        throw EvaluationError(resources::Msg::BroadCalibrationUnreadable, {std::string(SVXSIGNA_LASTERRORTEXT())});
    // K is positive for a calibration that falls with volume, so the result is negative there: ln
    // M = 30 - 0.5 v gives -0.5. Callers that need the positive steepness negate it themselves.
    return -K.value();
}

SpreadingFromStandards spreadingFromStandards(const std::vector<std::string>& runs, long double dispersity,
                                              const std::string& calibrationFile, bool linear)
{
    if (runs.empty()) throw EvaluationError(resources::Msg::BroadNoStandard);
    // Written as a negated comparison so that NaN is refused too. Exactly 1 is allowed: ln 1 = 0,
    // so nothing is subtracted from the variance of the peak.
    if (!(dispersity >= 1)) throw EvaluationError(resources::Msg::BroadDispersity);
    SpreadingFromStandards out;
    std::vector<double> v, s;
    for (const std::string& run : runs) {
        const std::string name = fs::path(run).filename().string();
        try {
            EvaluationInput in = inputFromSample(run, Detector::Concentration);
            // Replaces whatever calibration the run's own settings named, so that all standards
            // are judged through the calibration the spreading is meant for.
            in.calibrationFile = calibrationFile;
            const EvaluationResult r = evaluate(in);
            const std::vector<double> x = volumes(r), h = netHeights(r);
            const int32_t n = static_cast<int32_t>(x.size());
            // The slope at the peak maximum first, then at the centre found.
            const long peak = std::max_element(h.begin(), h.end()) - h.begin();
            double center = x[static_cast<std::size_t>(peak)], sigma = 0;
            // center is both the volume at which the slope is looked up and an output of the call,
            // so the second pass starts from the centre the first one found. Only the values of
            // the last pass are kept.
            for (int pass = 0; pass < 2; ++pass) {
                SPREADING_OF_STANDARD(x.data(), h.data(), n, static_cast<double>(dispersity),
                                      static_cast<double>(calibrationLnSlope(calibrationFile, center)), &center,
                                      &sigma);
                checkBroad(resources::Msg::BroadStepStandard);
            }
            out.standards.push_back({run, center, sigma});
            v.push_back(center);
            s.push_back(sigma);
        } catch (const EvaluationError& e) {
            // The standard's file name is put in front of the reason. This handler comes before
            // the general one because it carries over both message variants of an EvaluationError,
            // where the general one has only what().
            throw EvaluationError(resources::Msg::NamedText,
                                  {name, resources::MessageArg(e.message(0), e.message(100))});
        } catch (const std::exception& e) {
            throw EvaluationError(resources::Msg::NamedText, {name, e.what()});
        }
    }
    double sigma0 = 0, slope = 0, v0 = 0;
    // v and s run in parallel, one entry per standard in the order of runs. A failing standard has
    // already ended the function by an exception, so the fit sees either the whole set or nothing.
    SPREADING_FIT(v.data(), s.data(), static_cast<int32_t>(v.size()), linear ? 1 : 0, &sigma0, &slope, &v0);
    checkBroad(resources::Msg::BroadStepFit);
    out.spreading = {sigma0, slope, v0};
    return out;
}

long double traceNoise(const EvaluationInput& in, const EvaluationResult& r)
{
    const long double mass = r.injectedMass.value(), flow = in.flowRate.value(), lag = r.scaledLag.value();
    std::vector<long double> d;
    for (std::size_t i = 1; i < in.time.size(); ++i) {
        // Times become volumes on the scale of the peak limits: with flow 0.5 and lag 0.2, time 10
        // lies at volume 5.2.
        const long double v0 = in.time[i - 1].value() * flow + lag, v1 = in.time[i].value() * flow + lag;
        // A pair counts only when both of its points lie on the same side outside the peak, given
        // rising times. With vL = 12 the pair 11.8, 11.9 is used, but 11.9, 12.1 is not, because
        // its difference may contain the start of the peak.
        const bool outside = v1 < r.vL.value() || v0 > r.vR.value();
        if (outside) d.push_back(std::fabs(in.signal[i].value() - in.signal[i - 1].value()) / mass);
    }
    // A median of fewer than ten differences says too little about the noise, so the evaluation's
    // own sigma is returned instead.
    if (d.size() < 10) return r.sigma.value();
    // The median absolute difference of white noise is 0.6745 sqrt(2) sigma;
    // drifts and single spikes hardly move it.
    std::nth_element(d.begin(), d.begin() + static_cast<long>(d.size() / 2), d.end());
    // With an even count this is the upper of the two middle values, for example the sixth
    // smallest of ten. The divisor is about 0.954, so a median difference of 0.00954 gives a noise
    // of 0.01.
    return d[d.size() / 2] / (0.6744897501960817L * std::sqrt(2.0L));
}

BroadeningCorrection correctBroadening(const EvaluationInput& in, const EvaluationResult& r, const Spreading& s)
{
    if (r.detector != Detector::Concentration) throw EvaluationError(resources::Msg::BroadConcentrationOnly);
    BroadeningCorrection c;
    c.spreading = s;
    c.noise = traceNoise(in, r);
    const std::vector<double> x = volumes(r), h = netHeights(r);
    const int32_t n = static_cast<int32_t>(x.size());
    std::vector<double> w(x.size());
    int32_t iterations = 0;
    // w must already have n elements, since the library writes the corrected heights straight into
    // it, one for each volume in x.
    BROADENING_DECONVOLUTION(x.data(), h.data(), n, static_cast<double>(c.noise), static_cast<double>(s.sigma0),
                             static_cast<double>(s.slope), static_cast<double>(s.v0), w.data(), &iterations, nullptr);
    checkBroad(resources::Msg::BroadStepDeconvolution);
    c.iterations = iterations;
    c.corrected.assign(w.begin(), w.end());

    // The corrected eluogram through the calibration path; its normalised
    // eluogram goes to a scratch temporary of the sample's result set, which
    // is removed with the set's writer.
    std::shared_ptr<files::ResultSetWriter> writer = r.writer;
    // A result from a batch brings its writer along; a single one gets a writer of its own here.
    // The local pointer keeps it, and with it the scratch file, alive until the function returns,
    // so the file has to be read before then.
    if (!writer) {
        try {
            writer = std::make_shared<files::ResultSetWriter>(r.sampleFile, nullptr);
        } catch (const files::FileError& e) {
            throw EvaluationError(resources::Msg::BroadScratchFile, {e.what()});
        }
    }
    const std::string bbq = writer->temporary(".bbq");
    // c.corrected was computed from the net heights, so the base line is already taken off. This
    // call runs for every model, because it also writes the scratch eluogram that the branch below
    // reads.
    const SliceAverages a = calibrationAverages(r.v, c.corrected, std::vector<Real>(c.corrected.size()), r.vA, r.vB,
                                                r.calibrationFile, bbq);
    c.Mn = a.Mn;
    c.Mw = a.Mw;
    c.Mz = a.Mz;
    // For a curved calibration the straight-line averages set just above are overwritten. The
    // eluogram is normalised again between the same limits, which keeps corrected and measured
    // averages comparable.
    if (r.calibrationModel != LinearModel) {
        // Through the sample's calibration curve, as the measured eluogram.
        std::vector<Real> e;
        for (const EV& rec : files::readEvFile(bbq)) e.push_back(rec.y);
        const SliceEvaluation m = evaluateThroughModel(r.calibrationFile, r.calibrationModel, r.v,
                                                       renormalisedEluogram(r.v, e, r.vA, r.vB), r.vA, r.vB);
        c.Mn = m.Mn;
        c.Mw = m.Mw;
        c.Mz = m.Mz;
    }

    // The peak position is the height-weighted mean volume between the limits, with heights at or
    // below 0 left out: heights 1 and 3 at volumes 20 and 22 give 86 / 4 = 21.5. If no positive
    // height remains, vMax stands in and the division by zero is avoided.
    long double s0 = 0, s1 = 0;
    for (std::size_t i = 0; i < x.size(); ++i)
        if (r.vA.value() <= x[i] && x[i] <= r.vB.value() && h[i] > 0) {
            s0 += h[i];
            s1 += h[i] * x[i];
        }
    const long double peak = s0 > 0 ? s1 / s0 : r.vMax.value();
    c.sigmaAtPeak = s.at(peak);
    double mn = 0, mw = 0, mz = 0;
    // The library is given the positive steepness, so a slope of -0.5 is passed as 0.5. Its input
    // is the measured averages of r, not the deconvoluted ones, which keeps the two corrections
    // independent of each other.
    HAMIELEC_CORRECTION(static_cast<double>(-calibrationLnSlope(r.calibrationFile, peak, r.calibrationModel)),
                        static_cast<double>(c.sigmaAtPeak), static_cast<double>(r.Mn.value()),
                        static_cast<double>(r.Mw.value()), static_cast<double>(r.Mz.value()), &mn, &mw, &mz);
    checkBroad(resources::Msg::BroadStepAnalytic);
    c.hamielecMn = mn;
    c.hamielecMw = mw;
    c.hamielecMz = mz;
    return c;
}

void saveBroadeningResults(const EvaluationResult& r, const std::optional<BroadeningCorrection>& c)
{
    // A batch knows the folder already (a folder read per sample would make
    // a large batch quadratic).
    const std::string path = r.writer ? r.writer->member(ext::BroadeningResults)
                                      : files::existingCompanion(r.sampleFile, ext::BroadeningResults);
    // Removing a file that does not exist sets no error code, so a sample without an earlier
    // correction passes quietly. Only a real failure to delete is thrown.
    if (!c) {
        std::error_code ec;
        fs::remove(path, ec);
        if (ec) throw files::FileError(files::FileErrorKind::Write, path, ec.message());
        return;
    }
    auto line = [](const char* key, const std::string& value) { return std::string(key) + " = " + value; };
    auto avg = [](const Real& x) { return svx::formatFixed(x.value(), 1, 0); };
    // The plain keys mn, mw and mz hold the measured averages, the -corr keys those after
    // deconvolution and the hamielec keys the analytic ones, so the three sets can be compared
    // within one file.
    files::writeTextLines(path, {
                                    "# Band-broadening correction of the concentration evaluation",
                                    line("spreading.sigma0", number(c->spreading.sigma0)),
                                    line("spreading.slope", number(c->spreading.slope)),
                                    line("spreading.v0", number(c->spreading.v0)),
                                    line("sigma-at-peak", number(c->sigmaAtPeak)),
                                    line("noise", number(c->noise)),
                                    line("iterations", std::to_string(c->iterations)),
                                    line("mn", avg(r.Mn)),
                                    line("mw", avg(r.Mw)),
                                    line("mz", avg(r.Mz)),
                                    line("mn-corr", avg(c->Mn)),
                                    line("mw-corr", avg(c->Mw)),
                                    line("mz-corr", avg(c->Mz)),
                                    line("hamielec.mn", avg(c->hamielecMn)),
                                    line("hamielec.mw", avg(c->hamielecMw)),
                                    line("hamielec.mz", avg(c->hamielecMz)),
                                });
}

}  // namespace elvano::evaluation

namespace elvano::evaluation {

std::string broadeningCsvFields(const EvaluationInput& in, const EvaluationResult& r, const Spreading& s,
                                std::vector<std::string>& errors, const std::string& name,
                                std::optional<BroadeningCorrection>* kept)
{
    // Every return supplies exactly three commas, as in ",52000,98000,150000", so the columns of a
    // CSV row stay aligned whether or not there is a correction.
    if (r.detector != Detector::Concentration) return ",,,";
    try {
        const BroadeningCorrection c = correctBroadening(in, r, s);
        // Saving stands inside the try, before kept is set: if the file cannot be written, the
        // fields stay empty, the error is listed and kept is left as the caller passed it.
        saveBroadeningResults(r, c);
        if (kept) *kept = c;
        char buf[128];
        std::snprintf(buf, sizeof buf, ",%.0Lf,%.0Lf,%.0Lf", c.Mn.value(), c.Mw.value(), c.Mz.value());
        return buf;
    } catch (const std::exception& e) {
        errors.push_back(name + " (conc): " + e.what());
        return ",,,";
    }
}

std::vector<std::string> spreadingReport(const SpreadingFromStandards& s)
{
    // Two small tables share one list, each under its own header line. A standard appears by file
    // name without its folder, for example "ps1.dat,21.5000,0.1200".
    std::vector<std::string> lines = {"standard,v,sigma"};
    for (const StandardSpreading& st : s.standards) {
        char buf[96];
        std::snprintf(buf, sizeof buf, ",%.4Lf,%.4Lf", st.volume, st.sigma);
        lines.push_back(fs::path(st.file).filename().string() + buf);
    }
    lines.push_back("sigma0,slope,v0");
    char buf[96];
    std::snprintf(buf, sizeof buf, "%.4Lf,%.5Lf,%.4Lf", s.spreading.sigma0, s.spreading.slope, s.spreading.v0);
    lines.push_back(buf);
    return lines;
}

}  // namespace elvano::evaluation
