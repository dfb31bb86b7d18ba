// MRQMIN: copies the caller's vectors and matrices, runs one step of the fit
// on the copies and on a copy of the kept fit, and writes everything back
// only when the step was not refused.
#include "libs/svxmath4/svxmath4.h"

#include "libs/svxmath4/mrqcore.h"
#include "types/svxstatus.h"

SVX_DEFINE_LIBRARY_STATUS(SVXMATH4)

namespace {

namespace m4 = svx::math4;

// The fit under way, from the initial call to the last one.
thread_local m4::FitState g_fit;

void loadMatrix(const Real* src, m4::Mat& m)
{
    for (int j = 1; j <= m4::kMaxParams; ++j)
        for (int k = 1; k <= m4::kMaxParams; ++k) m[j][k] = src[(j - 1) * m4::kMaxParams + (k - 1)];
}

void storeMatrix(const m4::Mat& m, Real* dst)
{
    for (int j = 1; j <= m4::kMaxParams; ++j)
        for (int k = 1; k <= m4::kMaxParams; ++k) dst[(j - 1) * m4::kMaxParams + (k - 1)] = m[j][k];
}

}  // namespace

SVX_API void MRQMIN(Real* x, Real* y, Real* sigma, int16_t count, Real* params, int16_t paramCount, int16_t* order,
                    int16_t fitCount, Real* covariance, Real* curvature, Real* chiSquared, Real* lambda)
{
    bool singular = false;
    const bool ok = svx::guarded(SVXMATH4_status(), "MRQMIN", [&] {
        if (!x || !y || !sigma || !params || !order || !covariance || !curvature || !chiSquared || !lambda)
            throw svx::LibError(SVX_ERR_ARGUMENT, "a pointer argument is null");
        m4::Vec p{};
        m4::Order o{};
        for (int j = 1; j <= m4::kMaxParams; ++j) {
            p[j] = params[j - 1];
            o[j] = order[j - 1];
        }
        m4::Mat cov, curv;
        loadMatrix(covariance, cov);
        loadMatrix(curvature, curv);
        Real chi = *chiSquared, lam = *lambda;
        m4::FitState fit = g_fit;

        m4::step(m4::Problem{x, y, sigma, count, paramCount, fitCount}, p, o, cov, curv, chi, lam, fit, singular);

        for (int j = 1; j <= m4::kMaxParams; ++j) {
            params[j - 1] = p[j];
            order[j - 1] = static_cast<int16_t>(o[j]);
        }
        storeMatrix(cov, covariance);
        storeMatrix(curv, curvature);
        *chiSquared = chi;
        *lambda = lam;
        g_fit = fit;
    });
    if (ok && singular)
        SVXMATH4_status().set(SVX_ERR_NUMERIC,
                              "MRQMIN: the curvature matrix is singular; the elimination "
                              "ended early and the covariance is not valid");
}
