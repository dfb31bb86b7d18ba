/*
 * Evaluates a concentration eluogram through a selectable calibration model and replaces the molar
 * masses, distribution and averages of a result with what the model yields.
 * evaluateThroughSampleModel is the whole path: it settles the model and the exponent, reads the
 * staged eluogram, normalises it by its area and has evaluateThroughModel do the slice
 * calculation. That last step and the normalisation also serve callers with an eluogram of their
 * own. Settings come from companion files of the sample and the calibration, and an explicitly
 * given value goes before both.
 */
#include "evaluation/core/curveevaluation.h"

#include <cstdio>
#include <memory>

#include "evaluation/core/evaluation.h"
#include "files/core/evfile.h"
#include "files/core/family.h"
#include "files/core/keyvalue.h"
#include "libs/svxcalib/svxcalib.h"
#include "libs/svxsigna/svxsigna.h"
#include "types/scitext.h"

namespace elvano::evaluation {

namespace {

constexpr const char* ModelKey = "calibration.model";
constexpr const char* MarkHouwinkKey = "mark-houwink.a";

std::string number(long double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.10Lg", v);
    return buf;
}

EvaluationError modelError(const std::string& detail) { return EvaluationError(resources::Msg::ModelFailed, {detail}); }

// Releases the fitted model on every way out, including the exceptions thrown after the fit. It
// must not be copied, because each copy would release the same model again.
struct Handle {
    SvxCalibModel* m;
    ~Handle() { SVXCALIB_FREE(m); }
};

}  // namespace

const std::vector<std::string>& calibrationModels()
{
    static const std::vector<std::string> names = {"linear", "poly2", "poly3", "poly4",
                                                   "poly5",  "poly6", "poly7", "spline"};
    return names;
}

// The comparison is exact, so "Poly2" or a name with a trailing blank is refused.
bool isCalibrationModel(const std::string& name)
{
    for (const std::string& n : calibrationModels())
        if (n == name) return true;
    return false;
}

namespace {

// The sample's settings: read once per evaluation (a missing companion costs
// a look through its folder for another spelling of the name).
files::KeyValues sampleSettings(const std::string& sampleFile)
{
    return files::readKeyValues(files::companionPath(sampleFile, files::ext::SampleExtras));
}

// The first source that names a model decides. An unknown name there throws instead of falling
// through to the next source, so a typing error in a companion cannot silently select the straight
// line.
std::string modelFrom(const files::KeyValues& sample, const std::string& sampleFile, const std::string& calibrationFile,
                      const std::string& given)
{
    if (!given.empty()) {
        if (!isCalibrationModel(given)) throw EvaluationError(resources::Msg::ModelUnknown, {given});
        return given;
    }
    auto known = [](const std::string& path, const std::string& v) {
        if (!isCalibrationModel(v)) throw EvaluationError(resources::Msg::ModelUnknownInFile, {path, v});
        return v;
    };
    if (const auto it = sample.find(ModelKey); it != sample.end())
        return known(files::companionPath(sampleFile, files::ext::SampleExtras), it->second);
    // With no calibration file there is no companion to look in, and the choice ends at the
    // straight line.
    if (!calibrationFile.empty()) {
        const std::string kalx = files::companionPath(calibrationFile, files::ext::CalibrationExtras);
        if (const std::optional<std::string> v = files::readKeyValue(kalx, ModelKey)) return known(kalx, *v);
    }
    return LinearModel;
}

std::optional<long double> markHouwinkFrom(const files::KeyValues& sample, const std::string& sampleFile,
                                           std::optional<long double> given)
{
    if (given) return given;
    const auto it = sample.find(MarkHouwinkKey);
    if (it == sample.end()) return std::nullopt;
    long double a = 0;
    if (!svx::parseNumber(it->second, a)) {
        const std::string path = files::companionPath(sampleFile, files::ext::SampleExtras);
        throw EvaluationError(resources::Msg::ModelExponentNotNumber, {path, it->second});
    }
    return a;
}

}  // namespace

std::string chooseCalibrationModel(const std::string& sampleFile, const std::string& calibrationFile,
                                   const std::string& given)
{
    // With a given model the sample's companion is not read at all; modelFrom returns before it
    // would look into the empty map.
    return modelFrom(given.empty() ? sampleSettings(sampleFile) : files::KeyValues{}, sampleFile, calibrationFile,
                     given);
}

std::optional<long double> chooseMarkHouwinkA(const std::string& sampleFile, std::optional<long double> given)
{
    return markHouwinkFrom(given ? files::KeyValues{} : sampleSettings(sampleFile), sampleFile, given);
}

SliceEvaluation evaluateThroughModel(const std::string& calibrationFile, const std::string& model,
                                     const std::vector<Real>& v, const std::vector<Real>& h, Real vA, Real vB,
                                     std::optional<long double> markHouwinkA)
{
    // Both limits matter further down: the arrays are fixed at MessCapacity elements, and n is
    // narrowed to 16 bits for the library call.
    if (v.size() != h.size() || v.size() < 2 || v.size() > static_cast<std::size_t>(MessCapacity))
        throw modelError("the eluogram must hold 2 to 5000 points of volume and height.");
    const int16_t code = SVXCALIB_MODEL_CODE(model.c_str());
    if (code == 0) throw modelError(SVXCALIB_LASTERRORTEXT());
    Handle m{SVXCALIB_FIT_FILE(calibrationFile.c_str(), code)};
    if (!m.m) throw modelError(SVXCALIB_LASTERRORTEXT());
    const long n = static_cast<long>(v.size());
    auto V = std::make_unique<Mess>(), H = std::make_unique<Mess>(), M = std::make_unique<Mess>(),
         W = std::make_unique<Mess>();
    // The library arrays count from 1 and the vectors from 0, so v[0] goes to V[1] and v[n-1] to
    // V[n]. first() points at element 1, from where the results are copied back.
    for (long i = 1; i <= n; ++i) {
        (*V)[i] = v[std::size_t(i - 1)];
        (*H)[i] = h[std::size_t(i - 1)];
    }
    double a = 0;
    if (markHouwinkA) a = static_cast<double>(*markHouwinkA);
    SvxSliceAverages avg{};
    // A null pointer in place of the exponent tells the library that none was chosen. An exponent
    // of 0 is thus still different from no exponent.
    SVXCALIB_SLICES(m.m, V->first(), H->first(), static_cast<int16_t>(n), vA, vB, markHouwinkA ? &a : nullptr,
                    M->first(), W->first(), &avg);
    if (SVXCALIB_LASTERROR() != 0) throw modelError(SVXCALIB_LASTERRORTEXT());
    SliceEvaluation r;
    r.masses.assign(M->first(), M->first() + n);
    r.distribution.assign(W->first(), W->first() + n);
    // The slices start at the second point, so the first has no distribution value of its own and
    // is set to a definite 0.
    r.distribution[0] = Real(0);
    r.Mn = avg.Mn;
    r.Mw = avg.Mw;
    r.Mz = avg.Mz;
    r.Mp = avg.Mp;
    if (avg.hasMv) r.Mv = avg.Mv;
    return r;
}

// All points are divided by the area between vA and vB, including those outside the limits: with
// an area of 0.98 a value of 0.49 becomes 0.5. An area of 0 is refused before the division. e
// needs at least as many entries as v.
std::vector<Real> renormalisedEluogram(const std::vector<Real>& v, const std::vector<Real>& e, Real vA, Real vB)
{
    const long n = static_cast<long>(v.size());
    auto V = std::make_unique<Mess>(), E = std::make_unique<Mess>();
    for (long i = 1; i <= n; ++i) {
        (*V)[i] = v[std::size_t(i - 1)];
        (*E)[i] = e[std::size_t(i - 1)];
    }
    Real area;
    INTEGRATION(V->first(), E->first(), vA, vB, &area, static_cast<Integer>(n));
    if (SVXSIGNA_LASTERROR() != 0 || area.value() == 0)
        throw EvaluationError(resources::Msg::ModelCannotIntegrate, {std::string(SVXSIGNA_LASTERRORTEXT())});
    std::vector<Real> out;
    for (long i = 1; i <= n; ++i) out.push_back(Real((*E)[i].value() / area.value()));
    return out;
}

void evaluateThroughSampleModel(EvaluationResult& r, const std::string& qzxPath, const std::string& givenModel,
                                std::optional<long double> givenMarkHouwinkA)
{
    // One read serves both settings. It is skipped only when model and exponent are both given,
    // since then neither helper looks into the map.
    const files::KeyValues sample =
        givenModel.empty() || !givenMarkHouwinkA ? sampleSettings(r.sampleFile) : files::KeyValues{};
    r.calibrationModel = modelFrom(sample, r.sampleFile, r.calibrationFile, givenModel);
    r.markHouwinkA = markHouwinkFrom(sample, r.sampleFile, givenMarkHouwinkA);
    std::vector<Real> e;
    for (const EV& rec : files::readEvFile(qzxPath)) e.push_back(rec.y);
    // renormalisedEluogram takes its count from v and indexes e with it, so a shorter file would
    // be read past its end.
    if (e.size() != r.v.size()) throw modelError("the eluogram file does not hold one record per point.");
    const std::vector<Real> h = renormalisedEluogram(r.v, e, r.vA, r.vB);
    // Masses, distribution and averages of r are touched only after this call has succeeded. The
    // model and exponent were set above, so they have already changed if it throws.
    SliceEvaluation s = evaluateThroughModel(r.calibrationFile, r.calibrationModel, r.v, h, r.vA, r.vB, r.markHouwinkA);
    r.masses = std::move(s.masses);
    r.distribution = std::move(s.distribution);
    r.Mn = s.Mn;
    r.Mw = s.Mw;
    r.Mz = s.Mz;
    r.Mp = s.Mp;
    // Assigned even when empty, so that an Mv from an earlier evaluation does not survive one
    // without an exponent.
    r.Mv = s.Mv;
}

std::map<std::string, std::optional<std::string>> resultExtras(const EvaluationResult& r)
{
    // An entry without a value asks for its key to be removed. The exponent and Mv start that way
    // and are filled in below when present, so a repeated evaluation without an exponent leaves no
    // old value behind.
    std::map<std::string, std::optional<std::string>> out = {
        {"calibration.model", r.calibrationModel},
        {"result.mn", number(r.Mn.value())},
        {"result.mw", number(r.Mw.value())},
        {"result.mz", number(r.Mz.value())},
        {"result.mp", number(r.Mp.value())},
        {"mark-houwink.a", std::nullopt},
        {"result.mv", std::nullopt},
    };
    if (r.markHouwinkA) out["mark-houwink.a"] = number(*r.markHouwinkA);
    if (r.Mv) out["result.mv"] = number(r.Mv->value());
    return out;
}

}  // namespace elvano::evaluation
