// The Python module "elvano": the evaluation of size-exclusion runs for
// notebooks and scripts, with numpy arrays in and out.  It binds the same
// code the program and elvano-eval run (the file family, the evaluation run,
// the simulator, the rheology library); nothing numerical is written again
// here.  Errors raise elvano.Error (a RuntimeError) carrying the library's
// message.
#include <atomic>
#include <cmath>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <thread>
#include <unistd.h>

#include "evaluation/core/batch.h"
#include "evaluation/core/broadening.h"
#include "evaluation/core/curveevaluation.h"
#include "evaluation/core/evaluation.h"
#include "evaluation/core/simulate.h"
#include "files/core/calibrationfile.h"
#include "files/core/family.h"
#include "files/core/fileio.h"
#include "files/core/instrumentimport.h"
#include "files/core/mmdfile.h"
#include "files/core/rawdatafile.h"
#include "files/core/settingsfile.h"
#include "libs/shear/shear.h"
#include "libs/svxcalib/svxcalib.h"

namespace py = pybind11;
using namespace svx;

namespace {

using Array = py::array_t<double, py::array::c_style>;

// A failure reported by a library's LASTERROR pair.
class LibraryFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Copies the values into a new numpy array that owns its memory, narrowing each to double. An
// empty vector gives an array of length 0.
Array toArray(const std::vector<long double>& v)
{
    Array a(static_cast<py::ssize_t>(v.size()));
    auto m = a.mutable_unchecked<1>();
    for (std::size_t i = 0; i < v.size(); ++i) m(py::ssize_t(i)) = double(v[i]);
    return a;
}

Array toArray(const std::vector<Real>& v)
{
    Array a(static_cast<py::ssize_t>(v.size()));
    auto m = a.mutable_unchecked<1>();
    for (std::size_t i = 0; i < v.size(); ++i) m(py::ssize_t(i)) = double(v[i].value());
    return a;
}

// A one-dimensional float64 array of the caller, refused when it has another
// shape or type (no silent conversion of, say, strings or 2-d tables).
std::vector<long double> fromArray(const py::handle& obj, const char* name)
{
    // Lists and scalars are refused here rather than converted, so the caller learns which
    // argument is wrong by its name.
    if (!py::isinstance<py::array>(obj)) throw py::type_error(std::string(name) + " must be a numpy array");
    const auto arr = py::reinterpret_borrow<py::array>(obj);
    if (arr.ndim() != 1)
        throw py::value_error(std::string(name) + " must be one-dimensional, not " + std::to_string(arr.ndim()) + "-d");
    const auto kind = arr.dtype().kind();
    // The dtype is checked before the conversion below, which would otherwise accept more than
    // plain numbers. Only floats and signed or unsigned integers pass; bool, complex and object
    // arrays do not.
    if (kind != 'f' && kind != 'i' && kind != 'u')
        throw py::type_error(std::string(name) + " must hold numbers (dtype float or int), not dtype " +
                             std::string(py::str(arr.dtype())));
    // Integer, float32 or strided arrays are converted to contiguous doubles here, so the loop can
    // read any accepted input by plain index.
    const Array d = Array::ensure(arr);
    std::vector<long double> out(std::size_t(d.size()));
    const auto r = d.unchecked<1>();
    for (py::ssize_t i = 0; i < d.size(); ++i) {
        // NaN and infinities stop at the boundary with their position, so the code behind this
        // function works on finite values only.
        if (!std::isfinite(r(i)))
            throw py::value_error(std::string(name) + "[" + std::to_string(i) + "] is not a finite number");
        out[std::size_t(i)] = r(i);
    }
    return out;
}

// A numerical value stored by the program: rounded to a Real, refused when it
// does not fit one.
Real toReal(long double v, const char* name)
{
    // tryFrom reports failure instead of throwing, which lets the message name the Python argument
    // and its value.
    Real r;
    if (!Real::tryFrom(v, &r))
        throw py::value_error(std::string(name) + " = " + std::to_string(double(v)) + " does not fit a Real");
    return r;
}

// ---- results ---------------------------------------------------------------

struct Result {
    std::string sample;
    std::string path;  // "conc" or "lalls"
    double Mn = 0, Mw = 0, Mz = 0;
    double pdMw = 0, pdMz = 0;  // computed in long double, as the result files give them
    double Mp = 0;
    // Empty when the evaluation gave no viscosity average; Python then sees None.
    std::optional<double> Mv;
    std::string model;
    // The volume limits the averages were taken over, shown to Python as the pair "limits".
    double vA = 0, vB = 0;
    int leftModel = 0, rightModel = 0;
    std::vector<Real> v, signal, baseline, masses;
    std::vector<long double> lgM, w;  // the distribution per lg M (concentration path)
    std::vector<std::string> notes;
    // Band-broadening correction (when a spreading was given).
    bool corrected = false;
    // Meaningful only while corrected is true. The zeros are never shown as results, since the
    // Python properties return None when it is false.
    double MnCorr = 0, MwCorr = 0, MzCorr = 0, sigmaAtPeak = 0;
    std::string error;  // evaluate_many: why this sample failed (empty on success)
};

// Copies everything it needs out of r, so the Result stays valid after the batch has moved on. It
// uses C++ types only and touches no Python object, because runBatch calls it while the GIL is
// released.
Result resultOf(const std::string& sample, const char* path, const elvano::evaluation::EvaluationResult& r)
{
    Result out;
    out.sample = sample;
    out.path = path;
    out.Mn = double(r.Mn.value());
    out.Mw = double(r.Mw.value());
    out.Mz = double(r.Mz.value());
    out.Mp = double(r.Mp.value());
    if (r.Mv) out.Mv = double(r.Mv->value());
    out.model = r.calibrationModel;
    out.pdMw = double(r.pdMw());
    out.pdMz = double(r.pdMz());
    // The limits the averages were taken over (on the light-scattering path
    // those of the concentration result when it exists).
    out.vA = double(r.averageFrom.value());
    out.vB = double(r.averageTo.value());
    out.leftModel = r.leftModel;
    out.rightModel = r.rightModel;
    out.v = r.v;
    out.signal = r.y;
    out.baseline = r.b;
    out.masses = r.masses;
    out.notes = r.notes;
    // The distribution as the ".qzm" holds it (|ln M|, W per ln M), given per
    // lg M: w(lg M) = W(ln M) * ln 10.
    for (const MMD& m : elvano::evaluation::distributionRecords(r)) {
        // Dividing by ln 10 turns ln M into lg M, and the density is multiplied by the same factor
        // so that the area under the curve is kept. For M = 100000, ln M = 11.513 gives lg M = 5,
        // and a density of 0.5 per ln M becomes 1.151 per lg M.
        out.lgM.push_back(m.x.value() / std::log(10.0L));
        out.w.push_back(m.y.value() * std::log(10.0L));
    }
    return out;
}

// The optional arguments shared by evaluate and evaluate_many. An empty member is None in Python
// and means that options() leaves the batch setting alone, except for the spreading, which is then
// looked up with the calibration.
struct Extra {
    std::optional<std::pair<double, double>> limits;
    std::optional<double> broadeningSigma;
    std::optional<std::string> model;
    std::optional<double> markHouwinkA;
};

// Checks the Python arguments and translates them into batch options. It runs before any sample is
// evaluated and while the GIL is held, so a bad argument raises ValueError for the whole call
// instead of becoming the error of each sample.
elvano::evaluation::BatchOptions options(const std::string& calibration, double sn, std::pair<int, int> models,
                                         bool lalls, const Extra& extra)
{
    elvano::evaluation::BatchOptions o;
    o.calibrationFile = calibration;
    // Exact comparison is sound here because 1.5, 2 and 3 are represented exactly in a double.
    // Anything else, for example 2.5, is refused and not rounded to the nearest choice.
    if (sn == 1.5)
        o.snFactor = Real(1.5L);
    else if (sn == 2 || sn == 3)
        o.snFactor = Real(static_cast<long double>(sn));
    else
        throw py::value_error("sn is 1.5, 2 or 3, not " + std::to_string(sn));
    for (int m : {models.first, models.second})
        if (m < 1 || m > 5) throw py::value_error("baseline models are 1..5, not " + std::to_string(m));
    o.leftModel = models.first;
    o.rightModel = models.second;
    o.lalls = lalls;
    // A single thread is the starting value; evaluate_many overwrites it with the caller's number.
    o.threads = 1;
    if (extra.limits) {
        const auto [a, b] = *extra.limits;
        // Written as a negated "less than" so that NaN is refused too: each comparison with NaN is
        // false. Equal limits are refused as well, since they enclose no volume.
        if (!(a < b)) throw py::value_error("limits must be (vA, vB) with vA < vB");
        o.limits = elvano::evaluation::PeakLimits{toReal(a, "vA"), toReal(b, "vB")};
    }
    if (extra.model) {
        if (!elvano::evaluation::isCalibrationModel(*extra.model))
            throw py::value_error("model is \"linear\", \"poly2\"..\"poly7\" or \"spline\", not \"" + *extra.model +
                                  "\"");
        o.calibrationModel = *extra.model;
    }
    if (extra.markHouwinkA) {
        // The negated comparison catches NaN along with zero and negative values. The upper bound
        // 2 itself is accepted.
        if (!(*extra.markHouwinkA > 0) || *extra.markHouwinkA > 2)
            throw py::value_error("mark_houwink_a is an exponent 0 < a <= 2");
        o.markHouwinkA = *extra.markHouwinkA;
    }
    if (extra.broadeningSigma) {
        // Zero is a valid spreading, unlike the exponent above; NaN fails the negated comparison.
        if (!(*extra.broadeningSigma >= 0) || *extra.broadeningSigma > 10)
            throw py::value_error("broadening_sigma is a spreading 0..10 ml");
        o.spreading = elvano::evaluation::Spreading{*extra.broadeningSigma, 0, 0};
    } else {
        // Because of this lookup, a result can carry corrected averages although the caller gave
        // no broadening_sigma.
        o.spreading =
            elvano::evaluation::readSpreading(calibration);  // the spreading stored with the calibration, if any
    }
    return o;
}

// Samples through the batch of elvano-eval (each folder read once, the
// result files of a group flushed together), keeping the results of the
// requested path as the batch makes them.  A sample that fails gets its
// error.  The light-scattering path runs the concentration path first, as it
// needs its results.  Releases the GIL while it runs.
std::vector<Result> runBatch(const std::vector<std::string>& samples, elvano::evaluation::BatchOptions o,
                             const std::string& path)
{
    const bool wantLalls = path == "lalls";
    // Keyed by sample path, because results arrive in the order the workers finish and not in the
    // order of the samples. A path listed twice shares one entry, so both of its places in the
    // output show the same result.
    std::map<std::string, Result> made;
    std::mutex madeMutex;
    // Called from the batch while the GIL is released, possibly by several threads at once, so it
    // must not create or touch Python objects. The numpy arrays are made later, when a property of
    // the Result is read. It captures locals by reference, which is valid because evaluateSamples
    // is called from this function.
    o.onResult = [&](const std::string& sample, const elvano::evaluation::EvaluationResult& r,
                     const elvano::evaluation::BroadeningCorrection* c) {
        // The light-scattering path also reports the result of the concentration run it needs
        // first. Only the detector that was asked for is kept, otherwise the two would overwrite
        // each other under the same key.
        if ((r.detector == elvano::evaluation::Detector::LightScattering) != wantLalls) return;
        Result res = resultOf(sample, wantLalls ? "lalls" : "conc", r);
        // c is null when no broadening correction was made for this result.
        if (c) {
            res.corrected = true;
            res.MnCorr = double(c->Mn.value());
            res.MwCorr = double(c->Mw.value());
            res.MzCorr = double(c->Mz.value());
            res.sigmaAtPeak = double(c->sigmaAtPeak);
        }
        // The lock covers only the insertion into the map; the conversion above works on locals
        // and can run in parallel.
        std::lock_guard<std::mutex> lock(madeMutex);
        made[sample] = std::move(res);
    };
    std::vector<elvano::evaluation::SampleOutcome> outcomes;
    {
        // The GIL is released for this block only. The destructor takes it back at the closing
        // brace, also when evaluateSamples throws, so the exception is translated with the GIL
        // held.
        py::gil_scoped_release release;
        outcomes = elvano::evaluation::evaluateSamples(samples, o);
    }
    // The output follows the order of the input, one Result per sample, whether it succeeded or
    // failed. The loop relies on outcomes having the same order and length as samples.
    std::vector<Result> out(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const auto it = made.find(samples[i]);
        // A stored result is not enough: a sample that also reported an error counts as failed,
        // and its numbers are left out of the returned Result.
        if (outcomes[i].errors.empty() && it != made.end()) {
            out[i] = it->second;
            continue;
        }
        out[i].sample = samples[i];
        out[i].path = path;
        std::string why;
        // Several errors are joined by line breaks without one in front: "a" and "b" give "a", a
        // line break, then "b".
        for (const std::string& e : outcomes[i].errors) why += (why.empty() ? "" : "\n") + e;
        // The error text must not stay empty for a failed sample, because the Python property ok
        // is defined as an empty error.
        out[i].error = why.empty() ? std::string("the sample was not evaluated") : why;
    }
    return out;
}

// Must run before the path is used: the rest of the code only asks whether it equals "lalls", so a
// misspelt path would silently run as "conc".
void checkPath(const std::string& path)
{
    if (path != "conc" && path != "lalls") throw py::value_error("path is \"conc\" or \"lalls\", not \"" + path + "\"");
}

// ---- instrument exports --------------------------------------------------------

// A column chosen by name or by 0-based index.
int columnIndex(const elvano::files::InstrumentTable& t, const py::object& c, const char* what)
{
    // An integer is taken as a position. Negative numbers are refused, so -1 does not mean the
    // last column as it would in Python.
    if (py::isinstance<py::int_>(c)) {
        const int i = c.cast<int>();
        if (i < 0 || std::size_t(i) >= t.columnNames.size())
            throw py::value_error(std::string(what) + " column " + std::to_string(i) +
                                  " does not exist (the table has " + std::to_string(t.columnNames.size()) + ")");
        return i;
    }
    const std::string name = c.cast<std::string>();
    // Names must match exactly, including case. When two columns have the same name the first one
    // is taken; the other can only be reached by its index.
    for (std::size_t i = 0; i < t.columnNames.size(); ++i)
        if (t.columnNames[i] == name) return int(i);
    throw py::value_error(std::string(what) + " column \"" + name + "\" is not in the table");
}

elvano::files::ColumnMapping mappingFor(const elvano::files::InstrumentTable& t, const py::object& time,
                                        const py::object& conc, const py::object& lalls,
                                        const std::optional<std::string>& timeUnit,
                                        const std::optional<std::string>& signalUnit)
{
    // Starts from the mapping the table suggests and replaces just the parts the caller named, so
    // None for an argument keeps the suggestion.
    elvano::files::ColumnMapping m = elvano::files::suggestedMapping(t);
    if (!time.is_none()) m.time = columnIndex(t, time, "time");
    if (!conc.is_none()) m.conc = columnIndex(t, conc, "concentration");
    if (!lalls.is_none()) m.lalls = columnIndex(t, lalls, "light-scattering");
    if (timeUnit) {
        const auto u = elvano::files::parseTimeUnit(*timeUnit);
        if (!u) throw py::value_error("time_unit is \"min\" or \"s\", not \"" + *timeUnit + "\"");
        m.timeUnit = *u;
    }
    if (signalUnit) {
        const auto u = elvano::files::parseSignalUnit(*signalUnit);
        if (!u) throw py::value_error("signal_unit is V, mV, uV or units, not \"" + *signalUnit + "\"");
        // One unit applies to both detector signals; there is no separate argument for each.
        m.concUnit = m.lallsUnit = *u;
    }
    return m;
}

py::dict readInstrumentExport(const std::string& path)
{
    const elvano::files::InstrumentTable t = elvano::files::readInstrumentTable(path);
    py::dict d;
    d["layout"] = t.layout == elvano::files::TextLayout::Arw ? "arw" : "delimited";
    py::dict meta;
    for (const auto& [k, v] : t.metadata) meta[py::str(k)] = v;
    d["metadata"] = meta;
    d["columns"] = t.columnNames;
    py::list data;
    // One array per column, in the order of "columns", so the same index fits both lists.
    for (const auto& c : t.columns) data.append(toArray(c));
    d["data"] = data;
    const elvano::files::HeaderParameters h = elvano::files::headerParameters(t);
    // Holds only the parameters the header states, so a caller must test for a key before reading
    // it. An export without any gives an empty dict.
    py::dict run;
    if (h.injectionVolume) run["injection_volume"] = double(*h.injectionVolume);
    if (h.flowRate) run["flow_rate"] = double(*h.flowRate);
    if (h.concentration) run["concentration"] = double(*h.concentration);
    d["run_parameters"] = run;
    return d;
}

std::string importInstrumentExport(const std::string& source, const std::string& target, const py::object& time,
                                   const py::object& conc, const py::object& lalls,
                                   const std::optional<std::string>& timeUnit,
                                   const std::optional<std::string>& signalUnit)
{
    // The table is read here only to turn column names into indices and to suggest the rest; the
    // import itself receives the source path and the finished mapping.
    const elvano::files::InstrumentTable t = elvano::files::readInstrumentTable(source);
    return elvano::files::importInstrumentRun(source, mappingFor(t, time, conc, lalls, timeUnit, signalUnit), target);
}

// ---- calibration models ------------------------------------------------------

// A fitted calibration curve lg M(v) (library SVXCALIB).
class Calibration {
public:
    static Calibration fit(const py::handle& volumes, const py::handle& lgMp, const std::string& model)
    {
        const auto v = fromArray(volumes, "volumes"), lg = fromArray(lgMp, "lg_mp");
        // The library gets one count for both arrays, so a shorter second array would be read past
        // its end.
        if (v.size() != lg.size()) throw py::value_error("volumes and lg_mp must have the same length");
        std::vector<double> dv(v.begin(), v.end()), dl(lg.begin(), lg.end());
        // The library reports a failed fit by returning null; the constructor turns that into an
        // exception, so a Calibration object always holds a fitted model.
        return Calibration(SVXCALIB_FIT(dv.data(), dl.data(), static_cast<int32_t>(dv.size()), code(model)));
    }
    static Calibration fromFile(const std::string& path, const std::string& model)
    {
        return Calibration(SVXCALIB_FIT_FILE(path.c_str(), code(model)));
    }
    std::string model() const { return SVXCALIB_MODEL_NAME(SVXCALIB_MODEL(m_.get())); }
    // lgM and slope differ only in the library function they hand to apply, which does the
    // conversions and the error check.
    Array lgM(const py::handle& v) const { return apply(v, SVXCALIB_LG_M); }
    Array slope(const py::handle& v) const { return apply(v, SVXCALIB_SLOPE); }
    py::tuple points() const
    {
        // The buffers must be sized from the library's own count before the next call fills them;
        // all three have one entry per standard.
        const std::size_t n = std::size_t(SVXCALIB_POINTS(m_.get()));
        std::vector<double> v(n), lg(n), res(n);
        SVXCALIB_POINT_DATA(m_.get(), v.data(), lg.data(), res.data());
        return py::make_tuple(toArray(std::vector<long double>(v.begin(), v.end())),
                              toArray(std::vector<long double>(lg.begin(), lg.end())),
                              toArray(std::vector<long double>(res.begin(), res.end())));
    }
    // Takes the third array of points(), so the residuals keep the order of the standards there.
    Array residuals() const { return points()[2].cast<Array>(); }
    double r2() const { return SVXCALIB_R2(m_.get()); }
    void checkFalling(double from, double to) const
    {
        if (!SVXCALIB_CHECK_FALLING(m_.get(), from, to)) throw LibraryFailure(SVXCALIB_LASTERRORTEXT());
    }

private:
    struct Free {
        void operator()(SvxCalibModel* m) const { SVXCALIB_FREE(m); }
    };
    // Takes ownership of the model returned by a fit. The exception copies the library's error
    // text.
    explicit Calibration(SvxCalibModel* m) : m_(m, Free{})
    {
        if (!m) throw LibraryFailure(SVXCALIB_LASTERRORTEXT());
    }
    static int16_t code(const std::string& model)
    {
        // The code 0 marks an unknown name. As code() is evaluated before the fit is called, a
        // wrong name raises ValueError, while a failed fit raises elvano.Error.
        const int16_t c = SVXCALIB_MODEL_CODE(model.c_str());
        if (c == 0)
            throw py::value_error("model is \"linear\", \"poly2\"..\"poly7\" or \"spline\", not \"" + model + "\"");
        return c;
    }
    Array apply(const py::handle& v, void (*f)(const SvxCalibModel*, const double*, double*, int32_t)) const
    {
        const auto in = fromArray(v, "v");
        std::vector<double> x(in.begin(), in.end()), out(x.size());
        f(m_.get(), x.data(), out.data(), static_cast<int32_t>(x.size()));
        // The library function returns nothing, so a failure, and with it an unusable out, shows
        // only in the library's error state. It has to be read right after the call.
        if (SVXCALIB_LASTERROR() != 0) throw LibraryFailure(SVXCALIB_LASTERRORTEXT());
        return toArray(std::vector<long double>(out.begin(), out.end()));
    }
    // Shared ownership lets Calibration objects be copied, for instance when fit returns one to
    // Python; the model is freed with the last copy.
    std::shared_ptr<SvxCalibModel> m_;
};

// ---- the module ------------------------------------------------------------

py::tuple readRaw(const std::string& path)
{
    // Splits the records into three parallel arrays: x is the time, y the concentration signal and
    // z the light-scattering signal.
    const auto records = elvano::files::readRawData(path);
    std::vector<Real> t, c, l;
    for (const SignalData& s : records) {
        t.push_back(s.x);
        c.push_back(s.y);
        l.push_back(s.z);
    }
    return py::make_tuple(toArray(t), toArray(c), toArray(l));
}

void writeRaw(const std::string& path, const py::handle& t, const py::handle& conc, const py::handle& lalls)
{
    const auto a = fromArray(t, "t"), b = fromArray(conc, "conc"), c = fromArray(lalls, "lalls");
    // The message gives all three lengths, so the odd one out can be seen at once.
    if (a.size() != b.size() || a.size() != c.size())
        throw py::value_error("t, conc and lalls must have the same length (" + std::to_string(a.size()) + ", " +
                              std::to_string(b.size()) + ", " + std::to_string(c.size()) + ")");
    // The length limit is checked before any record is built. Exactly MessCapacity records are
    // still allowed.
    if (a.size() > std::size_t(MessCapacity)) throw py::value_error("a run holds at most 5000 records");
    // All values are converted before the file is written, so one that does not fit a Real raises
    // ValueError without touching an existing file.
    std::vector<SignalData> records;
    for (std::size_t i = 0; i < a.size(); ++i)
        records.push_back({toReal(a[i], "t"), toReal(b[i], "conc"), toReal(c[i], "lalls")});
    elvano::files::writeRawData(path, records);
}

py::dict readSettings(const std::string& path)
{
    const elvano::files::RunSettings s = elvano::files::readRunSettings(path);
    py::dict d;
    d["flow_rate"] = double(s.conc.flowRate.value());
    d["loop_volume"] = double(s.conc.loopVolume.value());
    d["concentration"] = double(s.conc.concentration.value());
    d["detector_lag"] = double(s.conc.detectorLag.value());
    d["g0"] = double(s.detector.G0.value());
    d["attenuation"] = double(s.detector.attenuation.value());
    d["refractive_index"] = double(s.detector.refractiveIndex.value());
    d["dndc"] = double(s.detector.dndc.value());
    d["a2"] = double(s.detector.A2.value());
    d["angle"] = double(s.detector.angle.value());
    d["sigma_l"] = double(s.detector.sigmaL.value());
    return d;
}

py::tuple readCalibration(const std::string& path)
{
    std::vector<Real> v, lg;
    for (const auto& p : elvano::files::readCalibrationFile(path)) {
        v.push_back(p.volume);
        lg.push_back(p.lgMp);
    }
    return py::make_tuple(toArray(v), toArray(lg));
}

py::tuple readDistribution(const std::string& path)
{
    std::vector<long double> lgM, w;
    for (const MMD& m : elvano::files::readMmdFile(path)) {
        // The same change from ln M to lg M as in resultOf, so a distribution read from a file can
        // be compared directly with that of a Result.
        lgM.push_back(m.x.value() / std::log(10.0L));
        w.push_back(m.y.value() * std::log(10.0L));
    }
    return py::make_tuple(toArray(lgM), toArray(w));
}

// The library reads its distribution from a file, so arrays are first written to a temporary one.
// Both kinds of input then take the same way through BSW.
py::tuple shearModuli(const py::object& distribution)
{
    std::string path;
    std::optional<std::filesystem::path> temp;
    // Accepts a str or any object with __fspath__, such as pathlib.Path; everything else must be a
    // pair of arrays.
    if (py::isinstance<py::str>(distribution) || py::hasattr(distribution, "__fspath__")) {
        path = py::str(py::module_::import("os").attr("fspath")(distribution));
    } else {
        // (lg M, w(lg M)) arrays: written as the ".qzm" records the library reads.
        const auto pair = distribution.cast<py::tuple>();
        if (pair.size() != 2) throw py::value_error("distribution is a path or a pair (lg_m, w)");
        const auto lg = fromArray(pair[0], "lg_m"), w = fromArray(pair[1], "w");
        if (lg.size() != w.size()) throw py::value_error("lg_m and w must have the same length");
        if (lg.size() > std::size_t(MessCapacity)) throw py::value_error("a distribution holds at most 5000 points");
        std::vector<MMD> records;
        // The inverse of the conversion in readDistribution: lg M = 5 is stored as ln M = 11.513,
        // and a density of 1.151 per lg M as 0.5 per ln M. Arrays obtained from read_distribution
        // or a Result can therefore be passed in unchanged.
        for (std::size_t i = 0; i < lg.size(); ++i)
            records.push_back({toReal(lg[i] * std::log(10.0L), "lg_m"), toReal(w[i] / std::log(10.0L), "w")});
        // Process id and a hash of the thread id go into the name, so that calls running at the
        // same time in other processes or threads use files of their own.
        temp = std::filesystem::temp_directory_path() /
               ("elvano-shear-" + std::to_string(::getpid()) + "-" +
                std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id())) + ".qzm");
        elvano::files::writeMmdFile(temp->string(), records);
        path = temp->string();
    }
    Mess f, g1, g2;
    // BSW receives pointers to the first record of three fixed buffers and reports in n how many
    // records it filled.
    PMess pf = f.first(), pg1 = g1.first(), pg2 = g2.first();
    int16_t n = 0;
    BSW(path.c_str(), &n, &pf, &pg1, &pg2);
    // The error state is copied before anything else happens, so the clean-up below cannot change
    // what is reported.
    const int err = SHEAR_LASTERROR();
    const std::string text = SHEAR_LASTERRORTEXT();
    // Runs before the error check, so the temporary file is also removed when the library failed.
    // The error_code overload keeps a failed removal from throwing and hiding the real outcome. A
    // file named by the caller is never removed, as temp is then empty.
    if (temp) {
        std::error_code ec;
        std::filesystem::remove(*temp, ec);
    }
    if (err != 0) throw LibraryFailure(text);
    std::vector<Real> a, b, c;
    // Mess is indexed from 1: n = 3 reads the records 1, 2 and 3, and n = 0 returns three empty
    // arrays.
    for (int i = 1; i <= n; ++i) {
        a.push_back(f[i]);
        b.push_back(g1[i]);
        c.push_back(g2[i]);
    }
    return py::make_tuple(toArray(a), toArray(b), toArray(c));
}

py::dict simulateSample(const std::string& sample, const std::optional<std::string>& calibration, double mw,
                        double dispersity, const std::string& distribution, std::vector<double> column, double flow,
                        double lag, double runTime, double sampling, double broadening, double noise, double drift,
                        double concentration, double loopVolume, double a2, int standards, std::uint64_t seed)
{
    elvano::evaluation::SimulationParameters p;
    // Each distribution has two accepted spellings, which must match exactly; a capital letter is
    // refused.
    if (distribution == "lognormal" || distribution == "log-normal")
        p.distribution = elvano::evaluation::WeightDistribution::LogNormal;
    else if (distribution == "schulz-zimm" || distribution == "schulz")
        p.distribution = elvano::evaluation::WeightDistribution::SchulzZimm;
    else
        throw py::value_error("distribution is \"lognormal\" or \"schulz-zimm\", not \"" + distribution + "\"");
    p.Mw = mw;
    p.dispersity = dispersity;
    // The column coefficients are taken in the caller's order, constant term first, as the
    // docstring of simulate gives them.
    p.calibration.assign(column.begin(), column.end());
    p.flowRate = flow;
    p.detectorLag = lag;
    p.runTime = runTime;
    p.sampling = sampling;
    p.broadening = broadening;
    // Noise and, below, drift are each one argument applied to both detector traces.
    p.concNoise = p.lallsNoise = noise;
    p.concDrift = p.lallsDrift = drift;
    p.concentration = concentration;
    p.loopVolume = loopVolume;
    p.A2 = a2;
    p.standards = standards;
    p.seed = seed;
    elvano::evaluation::SimulatedSample s;
    // Parameters the simulator refuses reach Python as ValueError, like the checks made in this
    // module, and before any file is written.
    try {
        s = elvano::evaluation::simulate(p);
    } catch (const std::invalid_argument& e) {
        throw py::value_error(e.what());
    }
    // Without an explicit path the calibration file gets its name from the sample. The path really
    // used is returned under "calibration", so it can be passed straight on to evaluate.
    const std::string kal =
        calibration ? *calibration : elvano::files::companionPath(sample, elvano::files::ext::Calibration);
    elvano::evaluation::writeSample(s, sample, kal);
    // The traces come from the simulated records in memory and not from the file just written.
    std::vector<Real> t, c, l;
    for (const SignalData& r : s.records) {
        t.push_back(r.x);
        c.push_back(r.y);
        l.push_back(r.z);
    }
    py::dict d;
    d["sample"] = sample;
    d["calibration"] = kal;
    d["t"] = toArray(t);
    d["conc"] = toArray(c);
    d["lalls"] = toArray(l);
    // The averages belong to the simulated sample itself; they are reference values for an
    // evaluation and not the outcome of one.
    d["Mn"] = double(s.averages.Mn);
    d["Mw"] = double(s.averages.Mw);
    d["Mz"] = double(s.averages.Mz);
    return d;
}

}  // namespace

PYBIND11_MODULE(elvano, m)
{
    m.doc() =
        "ELVANO: evaluation of size-exclusion (GPC/SEC) chromatography runs.\n\n"
        "Units: time in min, elution volume in ml, detector signals as stored in the raw file,\n"
        "molar masses in g/mol, lg = decimal logarithm.";
    m.attr("__version__") = ELVANO_VERSION_STRING;
    // Static because the translator below captures nothing and still has to reach this object for
    // as long as the module is in use.
    static py::exception<std::runtime_error> error(m, "Error", PyExc_RuntimeError);
    // Maps the exception types of the libraries to elvano.Error. An exception that matches none of
    // the clauses leaves the rethrow and goes on to pybind11's other translators, so value_error
    // and type_error keep their Python types.
    py::register_exception_translator([](std::exception_ptr p) {
        try {
            if (p) std::rethrow_exception(p);
        } catch (const elvano::files::FileError& e) {
            error(e.what());
        } catch (const elvano::evaluation::EvaluationError& e) {
            error(e.what());
        } catch (const svx::LibError& e) {
            error(e.what());
        } catch (const LibraryFailure& e) {
            error(e.what());
        } catch (const elvano::files::InstrumentImportError& e) {
            error(elvano::files::instrumentImportLine(e, 0).c_str());
        }
    });

    // All members are read-only. The array properties build a new numpy array on each access, so
    // changing one does not alter the Result, and code that reads one in a loop should keep it in
    // a variable.
    py::class_<Result>(m, "Result", "The result of one evaluation path of one sample.")
        .def_readonly("sample", &Result::sample)
        .def_readonly("path", &Result::path, "\"conc\" (calibration) or \"lalls\" (light scattering)")
        .def_readonly("Mn", &Result::Mn, "number-average molar mass, g/mol")
        .def_readonly("Mw", &Result::Mw, "weight-average molar mass, g/mol")
        .def_readonly("Mz", &Result::Mz, "z-average molar mass, g/mol")
        .def_readonly("Mw_Mn", &Result::pdMw, "dispersity Mw/Mn")
        .def_readonly("Mp", &Result::Mp, "molar mass at the maximum of the distribution, g/mol (concentration path)")
        .def_readonly("Mv", &Result::Mv, "viscosity-average molar mass, g/mol (None without a Mark-Houwink exponent)")
        .def_readonly("model", &Result::model, "the calibration model the masses came from")
        .def_readonly("Mz_Mw", &Result::pdMz)
        .def_property_readonly(
            "limits", [](const Result& r) { return py::make_tuple(r.vA, r.vB); }, "(vA, vB): the peak limits in ml")
        .def_property_readonly("baseline_models",
                               [](const Result& r) { return py::make_tuple(r.leftModel, r.rightModel); })
        .def_property_readonly(
            "v", [](const Result& r) { return toArray(r.v); }, "elution volume of the peak region, ml")
        .def_property_readonly("signal", [](const Result& r) { return toArray(r.signal); })
        .def_property_readonly("baseline", [](const Result& r) { return toArray(r.baseline); })
        .def_property_readonly(
            "masses", [](const Result& r) { return toArray(r.masses); }, "M(v), g/mol (concentration path)")
        .def_property_readonly(
            "distribution", [](const Result& r) { return py::make_tuple(toArray(r.lgM), toArray(r.w)); },
            "(lg M, w(lg M)): the distribution per unit lg M (concentration path)")
        .def_readonly("notes", &Result::notes, "decisions the run made that the user should know")
        .def_property_readonly(
            "Mn_corr", [](const Result& r) { return r.corrected ? py::cast(r.MnCorr) : py::none(); },
            "Mn corrected for band broadening (None without a spreading)")
        .def_property_readonly("Mw_corr", [](const Result& r) { return r.corrected ? py::cast(r.MwCorr) : py::none(); })
        .def_property_readonly("Mz_corr", [](const Result& r) { return r.corrected ? py::cast(r.MzCorr) : py::none(); })
        .def_readonly("error", &Result::error, "evaluate_many: why this sample failed (empty on success)")
        .def_property_readonly("ok", [](const Result& r) { return r.error.empty(); })
        .def("__repr__", [](const Result& r) {
            // A failed sample shows its error in place of its averages, which would all read 0.
            if (!r.error.empty()) return "<elvano.Result " + r.sample + " failed: " + r.error + ">";
            char buf[160];
            // Only the path and three numbers go through the fixed buffer, and snprintf cuts at
            // its size. The sample name can be of any length and is joined as a string outside it.
            std::snprintf(buf, sizeof buf, " %s Mn=%.6g Mw=%.6g Mz=%.6g>", r.path.c_str(), r.Mn, r.Mw, r.Mz);
            return "<elvano.Result " + r.sample + buf;
        });

    // Has no constructor for Python; objects come from fit or from_file, which either return a
    // fitted model or raise.
    py::class_<Calibration>(m, "Calibration",
                            "A calibration curve lg M(v) fitted to narrow standards (v in ml, lg = decimal log).")
        .def_static(
            "fit", &Calibration::fit, py::arg("volumes"), py::arg("lg_mp"), py::arg("model") = "linear",
            "Fits \"linear\", \"poly2\"..\"poly7\" (least squares) or \"spline\" (natural, through the points).")
        .def_static("from_file", &Calibration::fromFile, py::arg("path"), py::arg("model") = "linear",
                    "Fits the model to every line of a calibration file (.kal).")
        .def_property_readonly("model", &Calibration::model)
        .def("lg_m", &Calibration::lgM, py::arg("v"), "lg M at the volumes v")
        .def("slope", &Calibration::slope, py::arg("v"), "d lg M / dv at the volumes v")
        .def_property_readonly("points", &Calibration::points, "(volumes, lg Mp, residuals lg Mp - lg M(v))")
        .def_property_readonly("residuals", &Calibration::residuals, "lg Mp - lg M(v) of each standard")
        .def_property_readonly("r2", &Calibration::r2, "coefficient of determination of the fit")
        .def("check_falling", &Calibration::checkFalling, py::arg("v_from"), py::arg("v_to"),
             "Raises elvano.Error naming where the slope changes sign unless lg M falls over [v_from, v_to].");

    m.def("read_instrument_export", &readInstrumentExport, py::arg("path"),
          "Reads an instrument text export (.arw, or delimited text with any header): dict(layout, metadata,\n"
          "columns, data (one array per column), run_parameters).  A refusal names the line.");
    m.def("import_instrument_export", &importInstrumentExport, py::arg("source"), py::arg("target") = "",
          py::arg("time") = py::none(), py::arg("conc") = py::none(), py::arg("lalls") = py::none(),
          py::arg("time_unit") = py::none(), py::arg("signal_unit") = py::none(),
          "Imports an instrument export as a raw-data file (.qzc, signals in V; the header beside it in .hdr) and\n"
          "returns its path.  Columns by name or 0-based index (default: as the table suggests).");
    m.def("read_raw", &readRaw, py::arg("path"), "Reads a raw-data file (.qzc): (t [min], conc, lalls).");
    m.def("write_raw", &writeRaw, py::arg("path"), py::arg("t"), py::arg("conc"), py::arg("lalls"),
          "Writes a raw-data file (.qzc) from three equally long 1-d arrays (values rounded to the file's 6-byte "
          "reals).");
    m.def("read_settings", &readSettings, py::arg("path"),
          "Reads a run settings file (.set): flow rate [ml/min], loop volume [ul], concentration [mg/ml], detector lag "
          "[ul] "
          "and the light-scattering constants.");
    m.def("read_calibration", &readCalibration, py::arg("path"),
          "Reads a calibration file (.kal): (volumes [ml], lg Mp).");
    m.def("read_distribution", &readDistribution, py::arg("path"),
          "Reads a distribution file (.qzm/.pex): (lg M, w(lg M)) per unit lg M.");
    m.def(
        "evaluate",
        [](const std::string& sample, const std::string& calibration, const std::string& path, double sn,
           std::pair<int, int> models, std::optional<std::pair<double, double>> limits,
           std::optional<double> broadeningSigma, std::optional<std::string> model, std::optional<double> a) {
            // Comes first because options() receives the path only as a yes or no for light
            // scattering and could not notice a wrong one.
            checkPath(path);
            elvano::evaluation::BatchOptions o =
                options(calibration, sn, models, path == "lalls", {limits, broadeningSigma, model, a});
            o.threads = 1;
            // A single sample takes the same way as many. front() is valid because runBatch
            // returns one Result for each sample, even a failed one.
            Result r = runBatch({sample}, std::move(o), path).front();
            // Unlike evaluate_many, which leaves the error in the Result, a failure is raised
            // here, so a returned Result always has ok set to True.
            if (!r.error.empty()) throw LibraryFailure(r.error);
            return r;
        },
        py::arg("sample"), py::arg("calibration"), py::arg("path") = "conc", py::arg("sn") = 1.5,
        py::arg("models") = std::pair<int, int>(5, 5), py::arg("limits") = py::none(),
        py::arg("broadening_sigma") = py::none(), py::arg("model") = py::none(), py::arg("mark_houwink_a") = py::none(),
        "Evaluates a sample (.qzc with its .set) as elvano-eval does and writes the same result files beside it.\n"
        "path: \"conc\" (through the calibration) or \"lalls\" (light scattering; runs the concentration path first).\n"
        "sn: signal/noise factor 1.5, 2 or 3.  models: (left, right) baseline models 1..5.\n"
        "limits: (vA, vB) in ml in place of the threshold limits.  broadening_sigma: the column spreading in ml\n"
        "(default: the one stored with the calibration, if any); the result then also has Mn_corr, Mw_corr, Mz_corr.\n"
        "model: the calibration model \"linear\", \"poly2\"..\"poly7\" or \"spline\" (default: the sample's own\n"
        "choice, else the calibration's, else linear).  mark_houwink_a: the exponent a for Mv.\n"
        "Raises elvano.Error.");
    m.def(
        "evaluate_many",
        [](const std::vector<std::string>& samples, const std::string& calibration, const std::string& path, double sn,
           std::pair<int, int> models, std::optional<std::pair<double, double>> limits,
           std::optional<double> broadeningSigma, std::optional<std::string> model, std::optional<double> a,
           unsigned threads) {
            checkPath(path);
            elvano::evaluation::BatchOptions o =
                options(calibration, sn, models, path == "lalls", {limits, broadeningSigma, model, a});
            // Replaces the single thread set by options(); the default 0 is passed on as it is.
            o.threads = threads;
            return runBatch(samples, std::move(o), path);
        },
        py::arg("samples"), py::arg("calibration"), py::arg("path") = "conc", py::arg("sn") = 1.5,
        py::arg("models") = std::pair<int, int>(5, 5), py::arg("limits") = py::none(),
        py::arg("broadening_sigma") = py::none(), py::arg("model") = py::none(), py::arg("mark_houwink_a") = py::none(),
        py::arg("threads") = 0,
        "Evaluates many samples in parallel (threads=0: one per core) without holding the GIL.  A sample that fails\n"
        "gives a Result whose .ok is False and .error says why; the others are evaluated.");
    // The defaults fit together: with column {12, -0.5}, lg M = 12 - 0.5 * 14 = 5 at 14 ml, which
    // is the default mw of 100000. At 1 ml/min that volume lies near the middle of the 30 min run,
    // and a sampling of 0.05 min divides the run into 600 steps.
    m.def("simulate", &simulateSample, py::arg("sample"), py::arg("calibration") = py::none(), py::arg("mw") = 100000.0,
          py::arg("dispersity") = 2.0, py::arg("distribution") = "lognormal",
          py::arg("column") = std::vector<double>{12.0, -0.5}, py::arg("flow") = 1.0, py::arg("lag") = 100.0,
          py::arg("run_time") = 30.0, py::arg("sampling") = 0.05, py::arg("broadening") = 0.0, py::arg("noise") = 1e-6,
          py::arg("drift") = 0.0, py::arg("concentration") = 2.0, py::arg("loop_volume") = 100.0, py::arg("a2") = 0.0,
          py::arg("standards") = 8, py::arg("seed") = 1,
          "Writes a simulated sample (.qzc, .set and a .kal of narrow standards) as elvano-simulate does and returns\n"
          "its traces and true averages: dict(t, conc, lalls, Mn, Mw, Mz, sample, calibration).\n"
          "column: lg M = c0 + c1 v [+ c2 v^2 + c3 v^3], v in ml.  mw in g/mol, flow in ml/min, lag in ul,\n"
          "run_time and sampling in min, broadening (Gaussian sigma) in ml, noise in V, drift in V/min.");
    m.def("shear_moduli", &shearModuli, py::arg("distribution"),
          "Reduced moduli of the melt by double reptation (library SHEAR) from a distribution file (.qzm/.pex) or a\n"
          "pair (lg_m, w): (lg omega [1/s], lg G'/G_N0, lg G''/G_N0).");
}
