// The exports of the calibration-model library.  Each export computes into
// its own storage and hands results to the caller only once every step has
// succeeded.
#include "libs/svxcalib/svxcalib.h"

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "files/core/calibrationfile.h"
#include "files/core/fileerror.h"
#include "libs/svxcalib/calib_model.h"
#include "types/svxstatus.h"

// Puts a flat C interface over the C++ calibration models. A fit export turns arrays or a
// calibration file into a heap-allocated handle, the query exports read that handle, and
// SVXCALIB_FREE ends its life. Apart from the free, the bodies run as lambdas inside svx::guarded,
// so a LibError becomes the library's status instead of crossing the C boundary, and the export
// returns the failure value its result variable was initialised with. A caller therefore tells
// failure from a genuine result by reading the status before the next call, which clears it.
SVX_DEFINE_LIBRARY_STATUS(SVXCALIB)

struct SvxCalibModel {
    // Held by value, and the model keeps its points in its own vectors, so the caller's arrays may
    // go once the fit has returned.
    svx::calib::Model model;
};

namespace {

using svx::LibError;
using svx::calib::Model;

// Returns the pointer it checked, so a call can be dereferenced in place, as in need(m,
// "model")->model.
template <class T>
T* need(T* p, const char* name)
{
    if (p == nullptr) throw LibError(SVX_ERR_ARGUMENT, std::string("the argument ") + name + " is missing (null)");
    return p;
}

SvxCalibModel* makeModel(const std::vector<long double>& v, const std::vector<long double>& y, int16_t model)
{
    // The fit runs before the handle is allocated; if it throws, there is nothing to release and
    // the caller's result stays null.
    auto m = std::make_unique<SvxCalibModel>(SvxCalibModel{Model::fit(v, y, model)});
    return m.release();
}

// R^2 can also be NaN after a successful call, when all lg Mp are equal; the status separates the
// two cases.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

SVX_API int16_t SVXCALIB_MODEL_CODE(const char* name)
{
    int16_t code = 0;
    svx::guarded(SVXCALIB_status(), "SVXCALIB_MODEL_CODE", [&] {
        // The null check has to come before the std::string is built, because constructing one
        // from a null pointer is undefined.
        const std::string s = need(name, "name");
        const auto c = svx::calib::modelFromName(s);
        if (!c)
            throw LibError(SVX_ERR_ARGUMENT,
                           "the calibration model \"" + s + "\" is unknown (linear, poly2..poly7 or spline)");
        code = static_cast<int16_t>(*c);
    });
    return code;
}

SVX_API const char* SVXCALIB_MODEL_NAME(int16_t model)
{
    // Indexed by model code, so 5 gives "poly5"; slot 0 only fills the gap below code 1. Literals
    // are returned because the std::string from modelName would not outlive the call.
    static const char* const names[] = {"", "linear", "poly2", "poly3", "poly4", "poly5", "poly6", "poly7", "spline"};
    const char* out = "";
    svx::guarded(SVXCALIB_status(), "SVXCALIB_MODEL_NAME", [&] {
        // Must stay ahead of the lookup: its throw is the bounds check for names[model].
        svx::calib::modelName(model);  // refuses a bad code
        out = names[model];
    });
    return out;
}

SVX_API SvxCalibModel* SVXCALIB_FIT(const double* volumes, const double* lgMp, int32_t n, int16_t model)
{
    SvxCalibModel* out = nullptr;
    svx::guarded(SVXCALIB_status(), "SVXCALIB_FIT", [&] {
        // A negative count would make volumes + n lie before volumes, an invalid range for the
        // vectors below.
        if (n < 0) throw LibError(SVX_ERR_ARGUMENT, "the count of points is negative");
        // With n = 0 null arrays are accepted here; the fit then refuses the empty set as too few
        // points.
        if (n > 0) {
            need(volumes, "volumes");
            need(lgMp, "lgMp");
        }
        std::vector<long double> v(volumes, volumes + n), y(lgMp, lgMp + n);
        out = makeModel(v, y, model);
    });
    return out;
}

SVX_API SvxCalibModel* SVXCALIB_FIT_FILE(const char* calibrationFile, int16_t model)
{
    SvxCalibModel* out = nullptr;
    svx::guarded(SVXCALIB_status(), "SVXCALIB_FIT_FILE", [&] {
        const std::string path = need(calibrationFile, "calibrationFile");
        // A file failure is a LibError with its own code and the path.
        const std::vector<elvano::files::CalibrationPoint> points = elvano::files::readCalibrationFile(path);
        std::vector<long double> v, y;
        for (const auto& p : points) {
            v.push_back(p.volume.value());
            y.push_back(p.lgMp.value());
        }
        // Fit errors know nothing of the file, so the path is put in front while the code is kept.
        // The read above stays outside the try, or its path would appear twice.
        try {
            out = makeModel(v, y, model);
        } catch (const LibError& e) {
            throw LibError(e.code(), path + ": " + e.what());
        }
    });
    return out;
}

SVX_API void SVXCALIB_FREE(SvxCalibModel* m)
{
    // Deleting a null handle does nothing, so it counts as success.
    SVXCALIB_status().clear();
    delete m;
}

SVX_API int16_t SVXCALIB_MODEL(const SvxCalibModel* m)
{
    int16_t code = 0;
    svx::guarded(SVXCALIB_status(), "SVXCALIB_MODEL",
                 [&] { code = static_cast<int16_t>(need(m, "model")->model.code()); });
    return code;
}

SVX_API int32_t SVXCALIB_POINTS(const SvxCalibModel* m)
{
    int32_t n = 0;
    svx::guarded(SVXCALIB_status(), "SVXCALIB_POINTS",
                 [&] { n = static_cast<int32_t>(need(m, "model")->model.volumes().size()); });
    return n;
}

SVX_API void SVXCALIB_POINT_DATA(const SvxCalibModel* m, double* volumes, double* lgMp, double* residuals)
{
    svx::guarded(SVXCALIB_status(), "SVXCALIB_POINT_DATA", [&] {
        const Model& md = need(m, "model")->model;
        // Computed before the first write; its size is the point count that all three arrays must
        // hold. A null array is skipped.
        const std::vector<long double> r = md.residuals();
        for (std::size_t i = 0; i < r.size(); ++i) {
            if (volumes) volumes[i] = static_cast<double>(md.volumes()[i]);
            if (lgMp) lgMp[i] = static_cast<double>(md.lgMp()[i]);
            if (residuals) residuals[i] = static_cast<double>(r[i]);
        }
    });
}

SVX_API double SVXCALIB_R2(const SvxCalibModel* m)
{
    double r = kNaN;
    svx::guarded(SVXCALIB_status(), "SVXCALIB_R2",
                 [&] { r = static_cast<double>(need(m, "model")->model.rSquared()); });
    return r;
}

SVX_API void SVXCALIB_LG_M(const SvxCalibModel* m, const double* v, double* out, int32_t n)
{
    svx::guarded(SVXCALIB_status(), "SVXCALIB_LG_M", [&] {
        const Model& md = need(m, "model")->model;
        // Comes after the handle check, so a null model fails even with n = 0, while an empty
        // request leaves v and out unexamined.
        if (n <= 0) return;
        need(v, "v");
        need(out, "out");
        // v[i] is read before out[i] is written, which is what lets both be the same array.
        for (int32_t i = 0; i < n; ++i) out[i] = static_cast<double>(md.lgM(v[i]));
    });
}

SVX_API void SVXCALIB_SLOPE(const SvxCalibModel* m, const double* v, double* out, int32_t n)
{
    svx::guarded(SVXCALIB_status(), "SVXCALIB_SLOPE", [&] {
        const Model& md = need(m, "model")->model;
        if (n <= 0) return;
        need(v, "v");
        need(out, "out");
        for (int32_t i = 0; i < n; ++i) out[i] = static_cast<double>(md.slope(v[i]));
    });
}

SVX_API uint8_t SVXCALIB_CHECK_FALLING(const SvxCalibModel* m, double from, double to)
{
    uint8_t ok = 0;
    svx::guarded(SVXCALIB_status(), "SVXCALIB_CHECK_FALLING", [&] {
        need(m, "model")->model.requireFalling(from, to);
        // Reached only if requireFalling did not throw.
        ok = 1;
    });
    return ok;
}

SVX_API void SVXCALIB_SLICES(const SvxCalibModel* m, PMess v, PMess h, int16_t n, Real vA, Real vB,
                             const double* markHouwinkA, PMess masses, PMess distribution, SvxSliceAverages* out)
{
    svx::guarded(SVXCALIB_status(), "SVXCALIB_SLICES", [&] {
        const Model& md = need(m, "model")->model;
        need(v, "v");
        need(h, "h");
        need(masses, "masses");
        need(distribution, "distribution");
        need(out, "out");
        std::optional<long double> a;
        if (markHouwinkA) a = *markHouwinkA;
        const svx::calib::SliceResult r = svx::calib::evaluateSlices(md, v, h, n, vA, vB, a);
        for (long i = 0; i < n; ++i) masses[i] = r.masses[std::size_t(i)];
        // Starts at index 1: point 1 has no backward difference, so distribution[0] keeps the
        // caller's value, while masses is filled from index 0.
        for (long i = 1; i < n; ++i) distribution[i] = r.distribution[std::size_t(i)];
        out->Mn = r.mn;
        out->Mw = r.mw;
        out->Mz = r.mz;
        out->Mp = r.mp;
        // Without an exponent Mv is set to 0, so no stale value remains; hasMv tells that 0 from a
        // result.
        out->Mv = r.mv ? *r.mv : Real(0);
        out->hasMv = r.mv ? 1 : 0;
    });
}
